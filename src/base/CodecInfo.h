#pragma once
// The codec information file ("codec.lmp"): a base's codec descriptions and
// their small pictures, kept beside the base file.
#include "FilmTypes.h"
#include "Stream.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

// One codec picture: a Windows bitmap file image, kept byte for byte as it was
// stored or loaded so that rewriting the file changes nothing. It is decoded
// only to be shown.
class TCodecPicture {
public:
    TCodecPicture() = default; // the empty picture
    // A bitmap file image, put in the stored form (40-byte information header,
    // colour table, pixel bits); raises EReadError when it is not one that can
    // be shown. The picture picker loads files through this.
    static TCodecPicture FromBmp(const QByteArray& fileImage);
    static TCodecPicture FromBmpFile(const QString& fileName);
    // Stored bytes as they are, checked only when shown.
    static TCodecPicture FromStored(const QByteArray& fileImage);

    bool IsEmpty() const { return m_bmp.isEmpty(); }
    const QByteArray& Bmp() const { return m_bmp; }
    // The picture for display; a 32-bit picture keeps its alpha channel. A null
    // image when the bytes are not a bitmap.
    QImage ToImage() const;

    bool operator==(const TCodecPicture&) const = default;

private:
    QByteArray m_bmp;
};

using TCodecInfoList = std::vector<TCodecInfoStruc>;
using TCodecPictureList = std::vector<TCodecPicture>;

// Writes the entries and pictures to FileName, replacing the file as a whole
// (a failed save leaves the old file). Without entries the file is left
// empty. Raises EFCreateError / EWriteError.
void SaveCodecFile(const QString& FileName, const TCodecInfoList& Infos,
                   const TCodecPictureList& Pictures);

// Replaces Infos and Pictures with the content of the file. Returns false and
// changes nothing when the file does not exist. A file without the magic
// loads as no entries. A damaged file raises EReadError and changes nothing.
bool LoadCodecFile(const QString& FileName, TCodecInfoList& Infos, TCodecPictureList& Pictures);

// The same from a stream holding the file; FileName names it in messages.
void ReadCodecInfo(TStream& Stream, const QString& FileName, TCodecInfoList& Infos,
                   TCodecPictureList& Pictures);

void ClearCodecInfo(TCodecInfoList& Infos, TCodecPictureList& Pictures);

// The codec file name comes from a base, so the base must not be able to make
// the program overwrite another file: a file may be written when it already is
// a codec information file, or when it is new or empty and lies in the base's
// own folder.
bool CanWriteCodecFile(const QString& FileName, const QString& BaseDir);

// The settings writer's step: rewrites the base's codec file when it exists
// and CanWriteCodecFile allows it; never creates it. Returns whether it wrote.
bool SaveBaseCodecFile(const QString& FileName, const QString& BaseDir, const TCodecInfoList& Infos,
                       const TCodecPictureList& Pictures);
