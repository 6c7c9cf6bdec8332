#include "MyFileStream.h"

#include "Errors.h"

#include <QFileInfo>
#include <cerrno>

TFileFailure FileFailure(const QString& what, const QString& fileName, const QFile& file) {
    // A folder opens for reading and Qt refuses it itself, so errno holds
    // whatever an earlier call left there: say what it is instead.
    const int error = QFileInfo(fileName).isDir() ? EISDIR : errno;
    return {QStringLiteral("%1 \"%2\". %3").arg(what, fileName, file.errorString()), fileName,
            error};
}

TMyFileStream::TMyFileStream(const QString& fileName, TFileMode mode)
    : m_fileName(fileName), m_file(fileName) {
    bool ok = false;
    // A refusal of Qt's own sets no errno: no stale reason then.
    errno = 0;
    switch (mode) {
    case TFileMode::Create:
        ok = m_file.open(QIODevice::ReadWrite | QIODevice::Truncate);
        if (!ok)
            throw EFCreateError(
                FileFailure(QStringLiteral("Cannot create file"), fileName, m_file));
        return;
    case TFileMode::OpenRead:
        ok = m_file.open(QIODevice::ReadOnly);
        break;
    case TFileMode::OpenReadWrite:
        ok = m_file.open(QIODevice::ReadWrite);
        break;
    }
    if (!ok)
        throw EFOpenError(FileFailure(QStringLiteral("Cannot open file"), fileName, m_file));
}

TMyFileStream::~TMyFileStream() = default;

qint64 TMyFileStream::Read(void* buffer, qint64 count) {
    if (count <= 0)
        return 0;
    if (m_file.pos() + count > m_file.size()) {
        MarkEndReached();
        return 0;
    }
    const qint64 n = m_file.read(static_cast<char*>(buffer), count);
    return n < 0 ? 0 : n;
}

qint64 TMyFileStream::Write(const void* buffer, qint64 count) {
    if (count <= 0)
        return 0;
    const qint64 n = m_file.write(static_cast<const char*>(buffer), count);
    return n < 0 ? 0 : n;
}

qint64 TMyFileStream::Seek(qint64 offset, TSeekOrigin origin) {
    qint64 base = origin == TSeekOrigin::Beginning ? 0
                  : origin == TSeekOrigin::Current ? m_file.pos()
                                                   : m_file.size();
    const qint64 target = std::max<qint64>(0, base + offset);
    if (target != m_file.pos())
        m_file.seek(target);
    return m_file.pos();
}

qint64 TMyFileStream::Size() const {
    return m_file.size();
}

void TMyFileStream::SetSize(qint64 size) {
    if (!m_file.resize(std::max<qint64>(0, size)))
        WriteFailed();
}

void TMyFileStream::Flush() {
    if (!m_file.flush())
        WriteFailed();
}

void TMyFileStream::WriteFailed() {
    throw EWriteError(FileFailure(QStringLiteral("Cannot write file"), m_fileName, m_file));
}
