#pragma once
// The description of the film being edited: loaded into the editor's
// document when the film edit dialog opens, stored back into the working
// copy after OK only when the document changed. A description the program
// cannot show (another program's format, a damaged one, RTF with content
// the reader drops) is kept byte for byte until the user agrees to replace
// it.
#include <QString>

class QTextDocument;
struct TFilmType;

class TDescriptionSession {
public:
    // Fills Doc from the copy's compressed description.
    void Load(const TFilmType& film, QTextDocument& doc);
    // True while the stored bytes are not what the document shows.
    bool Kept() const { return m_kept; }
    // What stands in for a kept description (its format and size, or
    // zlib's message for a damaged block).
    QString Notice() const { return m_notice; }
    // The user agreed to replace a kept description with what the document
    // holds.
    void Replace() { m_kept = false; }
    // After OK: a changed document becomes the copy's description (pictures
    // as JPEG, the "KLD1" container, the compressed block); an empty
    // document leaves the film without a description. True when stored.
    bool Store(TFilmType& film, QTextDocument& doc) const;

private:
    bool m_kept = false;
    QString m_notice;
};

// The compressed block of a description's bytes, as a base stores it.
QByteArray PackDescription(const QByteArray& unpacked);
