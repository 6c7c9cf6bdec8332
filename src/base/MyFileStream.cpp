#include "MyFileStream.h"

#include "Errors.h"

#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileFailure FileFailure(const QString& what, const QString& fileName, int error) {
    QString text = QStringLiteral("%1 \"%2\"").arg(what, fileName);
    if (error != 0)
        text += QStringLiteral(". ") + qt_error_string(error);
    return {text, fileName, error};
}

namespace {

// Opens the file with the system's own call and hands the handle to File.
// False with the reason (0: none the system gave) when it cannot.
bool OpenHandle(QFile& file, const QString& fileName, TFileMode mode, int& error) {
    int flags = O_CLOEXEC;
    QIODevice::OpenMode openMode = QIODevice::ReadWrite;
    switch (mode) {
    case TFileMode::Create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case TFileMode::OpenRead:
        flags |= O_RDONLY;
        openMode = QIODevice::ReadOnly;
        break;
    case TFileMode::OpenReadWrite:
        flags |= O_RDWR;
        break;
    }
    // The name is made first, so that the reason is read right after the
    // call: Qt's own open would run code of its own in between.
    const QByteArray name = QFile::encodeName(fileName);
    const int handle = ::open(name.constData(), flags, 0666);
    if (handle < 0) {
        error = errno;
        return false;
    }
    // Closed on every way out until the file holds it.
    auto closeHandle = qScopeGuard([handle] { ::close(handle); });
    struct stat info {};
    if (::fstat(handle, &info) != 0) {
        error = errno;
        return false;
    }
    // A folder opens for reading: refuse it as what it is.
    if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
        return false;
    }
    if (!file.open(handle, openMode, QFileDevice::AutoCloseHandle)) {
        error = 0;
        return false;
    }
    closeHandle.dismiss();
    return true;
}

} // namespace

void OpenFile(QFile& file, const QString& fileName, TFileMode mode) {
    int error = 0;
    if (OpenHandle(file, fileName, mode, error))
        return;
    if (mode == TFileMode::Create)
        throw EFCreateError(FileFailure(QStringLiteral("Cannot create file"), fileName, error));
    throw EFOpenError(FileFailure(QStringLiteral("Cannot open file"), fileName, error));
}

TMyFileStream::TMyFileStream(const QString& fileName, TFileMode mode)
    : m_fileName(fileName), m_file(fileName) {
    OpenFile(m_file, fileName, mode);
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
    // Called right after the write, resize or flush that failed.
    const int error = errno;
    throw EWriteError(FileFailure(QStringLiteral("Cannot write file"), m_fileName, error));
}
