#pragma once
// The descriptions of 3.06a bases: compressed RTF, turned into the program's
// own description block while the films are converted.
#include "base/FilmTypes.h"

#include <QString>
#include <memory>

class TFilmClass;
class TMyFileStream;

class TOldDescriptions {
public:
    explicit TOldDescriptions(const QString& fileName);
    ~TOldDescriptions();
    // Converts the description of a film just read (its bytes still in the
    // file at DescriptionOffset). One that cannot be read keeps its bytes.
    void Convert(TFilmType& film);
    // Tells the user how many descriptions kept their bytes, if any.
    void Report(TFilmClass& base) const;
    int Kept() const { return m_kept; }

private:
    QString m_fileName;
    std::unique_ptr<TMyFileStream> m_file;
    int m_kept = 0;
};
