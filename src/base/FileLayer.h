#pragma once
// The file operations of saving a base: opening, writing, seeking, flushing,
// renaming, copying and deleting. They all pass one counter so that a test
// can make the Nth operation fail as a full disk or a lost drive would.
#include "MyFileStream.h"
#include "Stream.h"

#include <functional>

namespace FileLayer {

// The Nth counted operation from now raises the error its kind raises on a
// real failure, with SystemError as the system's reason (0: none); 0
// switches failing off. Operations() counts since the call.
void FailAt(int n, int systemError = 0);
int Operations();

bool Exists(const QString& fileName);
// An existing file that must not be written: this user may not, or it has
// no write permission for anyone (a read-only file, which the program
// leaves alone even where the system would let its user write it).
bool ReadOnly(const QString& fileName);
// Moves From over To, replacing To in one step.
void Rename(const QString& from, const QString& to);
// Copies From to To in blocks; Progress gets (done, total) in blocks. A
// failed copy leaves To as it was.
void Copy(const QString& from, const QString& to,
          const std::function<void(int, int)>& progress = {});
// Deletes a file; a file that is not there is no error.
void Remove(const QString& fileName);
// A name for a temporary file that will become FileName, in its folder and
// named after it, so that a user recognises a leftover: ".films.mvk.X7Q2KD.tmp"
// for "films.mvk". It does not exist yet.
QString TempName(const QString& fileName);

// What a base remembers of its file to notice that another program wrote it:
// the size and the 12 header bytes. A file that cannot be read has Size -1.
struct TFileStamp {
    qint64 Size = -1;
    QByteArray Header;
    bool operator==(const TFileStamp&) const = default;
};
TFileStamp Stamp(const QString& fileName);

} // namespace FileLayer

// A file opened through the layer: a TMyFileStream whose opening, writes,
// seeks, flushes and size changes are counted.
class TLayerFile : public TMyFileStream {
public:
    // Raises EFCreateError / EFOpenError.
    TLayerFile(const QString& fileName, TFileMode mode);

    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    void SetSize(qint64 size) override;
    // Pushes what was written to the disk (fsync); raises EWriteError.
    void Flush();
};
