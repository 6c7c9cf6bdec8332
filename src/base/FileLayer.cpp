#include "FileLayer.h"

#include "Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_failAt = 0;
int g_count = 0;
int g_failError = 0;

// Counts one operation; true when it is the one that must fail.
bool Fails() {
    ++g_count;
    const bool fails = g_failAt > 0 && g_count == g_failAt;
    if (fails)
        errno = g_failError; // the reason a made-up failure was given
    return fails;
}

TFileFailure IoText(const QString& what, const QString& fileName, int error) {
    return {QStringLiteral("%1 \"%2\"").arg(what, QDir::toNativeSeparators(fileName)), fileName,
            error};
}

// Called right after the failed call, while errno still holds its reason.
TFileFailure IoText(const QString& what, const QString& fileName) {
    const int error = errno;
    return IoText(what, fileName, error);
}

} // namespace

namespace FileLayer {

void FailAt(int n, int systemError) {
    g_failAt = n;
    g_failError = systemError;
    g_count = 0;
}

int Operations() {
    return g_count;
}

bool Exists(const QString& fileName) {
    return QFileInfo(fileName).isFile();
}

bool ReadOnly(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.isFile())
        return false;
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & anyWrite);
}

void Rename(const QString& from, const QString& to) {
    // rename(2) replaces the target in one step, so a reader sees either
    // the old or the new file, never none.
    // The names are made first: freeing them must not run between the call
    // and the reading of its reason.
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (Fails() || std::rename(source.constData(), target.constData()) != 0)
        throw EWriteError(IoText(QStringLiteral("Cannot rename file to"), to));
}

void Copy(const QString& from, const QString& to, const std::function<void(int, int)>& progress) {
    // The copy grows under a temporary name and takes its own only when
    // complete, so a failed copy never leaves a partial file under it.
    constexpr qint64 block = 1 << 20;
    const QString temp = TempName(to);
    try {
        {
            TLayerFile source(from, TFileMode::OpenRead);
            TLayerFile target(temp, TFileMode::Create);
            const qint64 size = source.Size();
            const int blocks = int((size + block - 1) / block);
            QByteArray buffer;
            for (int i = 0; i < blocks; ++i) {
                const qint64 n = std::min(block, size - i * block);
                buffer.resize(n);
                source.ReadBuffer(buffer.data(), n);
                target.WriteBuffer(buffer.constData(), n);
                if (progress)
                    progress(i + 1, blocks);
            }
            target.Flush();
        }
        Rename(temp, to);
    } catch (...) {
        try {
            Remove(temp);
        } catch (...) {
        }
        throw;
    }
}

void Remove(const QString& fileName) {
    if (!QFileInfo::exists(fileName))
        return;
    // The system's own call: its reason is read right after it.
    const QByteArray name = QFile::encodeName(fileName);
    if (Fails() || ::unlink(name.constData()) != 0)
        throw EWriteError(IoText(QStringLiteral("Cannot delete file"), fileName));
}

QString TempName(const QString& fileName) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QFileInfo info(fileName);
    const QString prefix =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.');
    for (;;) {
        QString tag;
        for (int i = 0; i < 6; ++i)
            tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
        const QString name = prefix + tag + QStringLiteral(".tmp");
        if (!QFileInfo::exists(name))
            return name;
    }
}

TFileStamp Stamp(const QString& fileName) {
    TFileStamp stamp;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    stamp.Size = file.size();
    stamp.Header = file.read(12);
    return stamp;
}

} // namespace FileLayer

namespace {

// Counts the opening of a file before TMyFileStream opens it.
const QString& CountedOpen(const QString& fileName, TFileMode mode) {
    if (Fails()) {
        if (mode == TFileMode::Create)
            throw EFCreateError(IoText(QStringLiteral("Cannot create file"), fileName));
        throw EFOpenError(IoText(QStringLiteral("Cannot open file"), fileName));
    }
    return fileName;
}

} // namespace

TLayerFile::TLayerFile(const QString& fileName, TFileMode mode)
    : TMyFileStream(CountedOpen(fileName, mode), mode) {}

qint64 TLayerFile::Write(const void* buffer, qint64 count) {
    if (count <= 0)
        return 0;
    if (Fails())
        return 0; // WriteBuffer turns the short write into EWriteError
    return TMyFileStream::Write(buffer, count);
}

qint64 TLayerFile::Seek(qint64 offset, TSeekOrigin origin) {
    const qint64 here = TMyFileStream::Seek(0, TSeekOrigin::Current);
    const qint64 base = origin == TSeekOrigin::Beginning ? 0
                        : origin == TSeekOrigin::Current ? here
                                                         : Size();
    if (std::max<qint64>(0, base + offset) != here && Fails())
        throw EWriteError(IoText(QStringLiteral("Cannot seek in file"), FileName()));
    return TMyFileStream::Seek(offset, origin);
}

void TLayerFile::SetSize(qint64 size) {
    if (Fails())
        throw EWriteError(IoText(QStringLiteral("Cannot write file"), FileName()));
    TMyFileStream::SetSize(size);
}

void TLayerFile::Flush() {
    if (Fails())
        throw EWriteError(IoText(QStringLiteral("Cannot write file"), FileName()));
    TMyFileStream::Flush();
    // fsync through a second handle of the same file: the data must be on
    // the disk before a temporary file is renamed over a base. The system's
    // own calls, so that the reason of a failure is read right after it.
    const QByteArray name = QFile::encodeName(FileName());
    const int handle = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        throw EWriteError(IoText(QStringLiteral("Cannot write file"), FileName()));
    const bool synced = ::fsync(handle) == 0;
    const int error = errno;
    ::close(handle);
    if (!synced)
        throw EWriteError(IoText(QStringLiteral("Cannot write file"), FileName(), error));
}
