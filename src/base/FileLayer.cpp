#include "FileLayer.h"

#include "Errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace {

int g_failAt = 0;
int g_count = 0;

// Counts one operation; true when it is the one that must fail.
bool Fails() {
    ++g_count;
    return g_failAt > 0 && g_count == g_failAt;
}

QString IoText(const QString& what, const QString& fileName) {
    return QStringLiteral("%1 \"%2\"").arg(what, QDir::toNativeSeparators(fileName));
}

} // namespace

namespace FileLayer {

void FailAt(int n) {
    g_failAt = n;
    g_count = 0;
}

int Operations() {
    return g_count;
}

bool Exists(const QString& fileName) {
    return QFileInfo(fileName).isFile();
}

void Rename(const QString& from, const QString& to) {
    // rename(2) replaces the target in one step, so a reader sees either
    // the old or the new file, never none.
    if (Fails() ||
        std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw EWriteError(IoText(QStringLiteral("Cannot rename file to"), to));
}

void Copy(const QString& from, const QString& to, const std::function<void(int, int)>& progress) {
    constexpr qint64 block = 1 << 20;
    TLayerFile source(from, TFileMode::OpenRead);
    TLayerFile target(to, TFileMode::Create);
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
    target.Close();
}

void Remove(const QString& fileName) {
    if (!QFileInfo::exists(fileName))
        return;
    if (Fails() || !QFile::remove(fileName))
        throw EWriteError(IoText(QStringLiteral("Cannot delete file"), fileName));
}

QString TempName(const QString& folder) {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    quint32 tick = quint32(clock.msecsSinceReference());
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    for (;;) {
        const QString name =
            dir + QStringLiteral("%1.tmp").arg(tick, 8, 16, QLatin1Char('0')).toUpper();
        if (!QFileInfo::exists(name))
            return name;
        ++tick;
    }
}

} // namespace FileLayer

TLayerFile::TLayerFile(const QString& fileName, TFileMode mode)
    : m_fileName(fileName), m_file(fileName) {
    const bool failed = Fails();
    if (mode == TFileMode::Create) {
        if (failed || !m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFCreateError(IoText(QStringLiteral("Cannot create file"), fileName) +
                                (failed ? QString() : QStringLiteral(". ") + m_file.errorString()));
        return;
    }
    const auto flags = mode == TFileMode::OpenRead ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    if (failed || !m_file.open(flags))
        throw EFOpenError(IoText(QStringLiteral("Cannot open file"), fileName) +
                          (failed ? QString() : QStringLiteral(". ") + m_file.errorString()));
}

TLayerFile::~TLayerFile() = default;

qint64 TLayerFile::Read(void* buffer, qint64 count) {
    if (count <= 0)
        return 0;
    if (m_file.pos() + count > m_file.size()) {
        MarkEndReached();
        return 0;
    }
    const qint64 n = m_file.read(static_cast<char*>(buffer), count);
    return n < 0 ? 0 : n;
}

qint64 TLayerFile::Write(const void* buffer, qint64 count) {
    if (count <= 0)
        return 0;
    if (Fails())
        return 0; // WriteBuffer turns the short write into EWriteError
    const qint64 n = m_file.write(static_cast<const char*>(buffer), count);
    return n < 0 ? 0 : n;
}

qint64 TLayerFile::Seek(qint64 offset, TSeekOrigin origin) {
    const qint64 base = origin == TSeekOrigin::Beginning ? 0
                        : origin == TSeekOrigin::Current ? m_file.pos()
                                                         : m_file.size();
    const qint64 target = std::max<qint64>(0, base + offset);
    if (target != m_file.pos()) {
        if (Fails() || !m_file.seek(target))
            throw EWriteError(IoText(QStringLiteral("Cannot seek in file"), m_fileName));
    }
    return m_file.pos();
}

qint64 TLayerFile::Size() const {
    return m_file.size();
}

void TLayerFile::SetSize(qint64 size) {
    if (Fails() || !m_file.resize(std::max<qint64>(0, size)))
        throw EWriteError(IoText(QStringLiteral("Cannot write file"), m_fileName));
}

void TLayerFile::Flush() {
    // fsync, so that a file renamed over a base afterwards is on the disk.
    if (Fails() || !m_file.flush() || ::fsync(m_file.handle()) != 0)
        throw EWriteError(IoText(QStringLiteral("Cannot write file"), m_fileName));
}

void TLayerFile::Close() {
    if (!m_file.isOpen())
        return;
    Flush();
    m_file.close();
}
