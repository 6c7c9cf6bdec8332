#pragma once
// The descriptions of 3.06a bases: compressed RTF, turned into the program's
// own description block while the films are converted.
#include "base/FilmTypes.h"

#include <QString>
#include <memory>
#include <optional>

class QTextDocument;
class TFilmClass;
class TMyFileStream;

class TOldDescriptions {
public:
    explicit TOldDescriptions(const QString& fileName);
    ~TOldDescriptions();
    // Converts the description of a film just read (its bytes still in the
    // file at DescriptionOffset) into the program's own block, held in
    // memory. One that does not unpack, an RTF text the reader refuses or
    // one with content it skips keeps its bytes and is counted.
    void Convert(TFilmType& film);
    // Tells the user how many descriptions kept their bytes, if any.
    void Report(TFilmClass& base) const;
    int Kept() const { return m_kept; }

private:
    QByteArray StoredBytes(const TFilmType& film);
    // The new block of an old one (empty: no description); none when it
    // cannot be converted.
    std::optional<QByteArray> ConvertBlock(const QByteArray& block);

    QString m_fileName;
    std::unique_ptr<TMyFileStream> m_file;
    // One hidden document for all the films of a base.
    std::unique_ptr<QTextDocument> m_doc;
    int m_kept = 0;
};
