#include "OldDescriptions.h"

#include "Description.h"
#include "FilmClass.h"
#include "MyFileStream.h"
#include "RtfReader.h"
#include "ZCodec.h"

#include <QTextDocument>

namespace {

// No description of an old base comes near this; a block that unpacks to
// more is taken for damage rather than filling the memory.
constexpr qint64 kMaxUnpacked = qint64(64) << 20;

} // namespace

TOldDescriptions::TOldDescriptions(const QString& fileName) : m_fileName(fileName) {}

TOldDescriptions::~TOldDescriptions() = default;

QByteArray TOldDescriptions::StoredBytes(const TFilmType& film) {
    if (!m_file)
        m_file = std::make_unique<TMyFileStream>(m_fileName, TFileMode::OpenRead);
    QByteArray block(film.DescriptionSize, Qt::Uninitialized);
    m_file->Seek(film.DescriptionOffset, TSeekOrigin::Beginning);
    if (m_file->Read(block.data(), block.size()) != block.size())
        return {};
    return block;
}

std::optional<QByteArray> TOldDescriptions::ConvertBlock(const QByteArray& block) {
    QByteArray rtf;
    try {
        rtf = DecompressBuf(block, 0, kMaxUnpacked);
    } catch (const EZDecompressionError&) {
        return std::nullopt;
    }
    // An empty text is no description.
    if (rtf.isEmpty())
        return QByteArray();
    if (!m_doc)
        m_doc = std::make_unique<QTextDocument>();
    m_doc->setUndoRedoEnabled(false);
    bool skipped = false;
    if (!ReadRtf(rtf, *m_doc, nullptr, &skipped) || skipped)
        return std::nullopt;
    PicturesToJPEG(*m_doc);
    return CompressBlock(SaveDescription(*m_doc));
}

void TOldDescriptions::Convert(TFilmType& film) {
    // A 0-byte block stays no description.
    if (film.DescriptionSize <= 0)
        return;
    const QByteArray block = StoredBytes(film);
    const auto converted = block.isEmpty() ? std::nullopt : ConvertBlock(block);
    if (!converted) {
        // The bytes stay in the file; the rewrite copies them as they are.
        ++m_kept;
        return;
    }
    film.Description = *converted;
    film.DescriptionSize = int32_t(converted->size());
    film.DescriptionOffset = 0;
}

void TOldDescriptions::Report(TFilmClass& base) const {
    if (m_kept == 0)
        return;
    base.Prompts().MessageDlg(
        QStringLiteral("Описания фильмов, которые не удалось прочитать, сохранены без "
                       "изменений: ") +
            QString::number(m_kept) + QStringLiteral("."),
        TMsgDlgType::Information, mbOK);
}
