/*
 * Bridges a film record's compressed description and the editor's document. Load unpacks the
 * bytes, fills the document and records whether the stored bytes must be kept; Replace lifts that
 * hold; Store packs the document back only when it was edited. Load must run before Store, since
 * Store trusts the flag and the modified state Load left.
 */
#include "DescriptionSession.h"

#include "Description.h"
#include "FilmTypes.h"
#include "ZCodec.h"

#include <QTextDocument>

QByteArray PackDescription(const QByteArray& unpacked) {
    // zlib level 9, window bits 15, memory level 9, default strategy.
    return CompressBlock(unpacked, 3, 15, 9, 0);
}

void TDescriptionSession::Load(const TFilmType& film, QTextDocument& doc) {
    // Reset, so a previous film's hold or notice does not carry over.
    m_kept = false;
    m_notice.clear();
    QByteArray unpacked;
    if (!film.Description.isEmpty()) {
        try {
            unpacked = DecompressBlock(film.Description);
        } catch (const EZDecompressionError& e) {
            // The document is emptied while the damaged block stays in the film untouched.
            ResetDescriptionDocument(doc);
            m_kept = true;
            m_notice = QStringLiteral("Описание повреждено: ") + e.Message();
            return;
        }
    }
    QString error;
    bool skipped = false;
    if (!LoadDescription(unpacked, doc, &error, &skipped)) {
        m_kept = true;
        m_notice = error;
    } else if (skipped) {
        // What was read stays in the document: replacing starts from it.
        m_kept = true;
        m_notice = UnreadableDescriptionNotice(unpacked.size());
    }
}

bool TDescriptionSession::Store(TFilmType& film, QTextDocument& doc) const {
    // LoadDescription leaves the document unmodified, so an unedited description is never
    // repacked.
    if (m_kept || !doc.isModified())
        return false;
    if (doc.isEmpty() && DescriptionPictureNames(doc).isEmpty()) {
        film.Description.clear();
        film.DescriptionSize = 0;
    } else {
        PicturesToJPEG(doc);
        film.Description = PackDescription(SaveDescription(doc));
        film.DescriptionSize = int32_t(film.Description.size());
    }
    film.DescriptionOffset = 0;
    return true;
}
