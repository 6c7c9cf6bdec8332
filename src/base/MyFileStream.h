#pragma once
// The file stream of base files. A read that would pass the end of the file
// reads nothing, moves to the end and sets EndReached: reads are all or nothing.
#include "Stream.h"

#include <QFile>

struct TFileFailure;

enum class TFileMode { Create, OpenRead, OpenReadWrite };

// The failure of a file operation ("Cannot open file", say) with the file
// and the system's reason (Error, read by the caller right after the call
// that failed; 0 when there is none).
TFileFailure FileFailure(const QString& what, const QString& fileName, int error);

// Opens File (constructed with FileName) in the mode. Raises EFCreateError /
// EFOpenError with the system's own reason, or "a folder" (EISDIR) when
// the name is one.
void OpenFile(QFile& file, const QString& fileName, TFileMode mode);

class TMyFileStream : public TStream {
public:
    // Raises EFCreateError / EFOpenError when the file cannot be made or opened.
    TMyFileStream(const QString& fileName, TFileMode mode);
    ~TMyFileStream() override;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() const override;
    void SetSize(qint64 size) override;
    [[noreturn]] void WriteFailed() override;
    // Pushes written bytes to the disk; raises EWriteError on failure.
    void Flush();
    const QString& FileName() const { return m_fileName; }

private:
    QString m_fileName;
    QFile m_file;
};
