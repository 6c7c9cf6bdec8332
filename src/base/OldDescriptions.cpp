#include "OldDescriptions.h"

#include "FilmClass.h"
#include "MyFileStream.h"

TOldDescriptions::TOldDescriptions(const QString& fileName) : m_fileName(fileName) {}

TOldDescriptions::~TOldDescriptions() = default;

void TOldDescriptions::Convert(TFilmType& film) {
    // The bytes stay in the file; the rewrite copies them as they are.
    if (film.DescriptionSize > 0)
        ++m_kept;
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
