#pragma once
// A read-only file stream with a read-ahead window, for the readers of base
// files: they ask for a few bytes at a time over 100,000 records.
#include "base/Errors.h"
#include "base/MyFileStream.h"
#include "base/Stream.h"

#include <QFile>
#include <algorithm>
#include <cstring>

// A read-only file stream with a read-ahead window: the header and the
// search for the next record read through it, and the records are decoded
// straight out of its window (Span). Reads are all or nothing like
// TMyFileStream's.
class TReadAheadFile : public TStream {
public:
    explicit TReadAheadFile(const QString& fileName) : m_file(fileName) {
        OpenFile(m_file, fileName, TFileMode::OpenRead);
        m_size = m_file.size();
    }

    qint64 Read(void* buffer, qint64 count) override {
        if (count <= 0)
            return 0;
        if (m_pos + count > m_size) {
            MarkEndReached();
            return 0;
        }
        const char* at = Span(m_pos, count);
        if (m_available < count) {
            MarkEndReached();
            return 0;
        }
        std::memcpy(buffer, at, size_t(count));
        m_pos += count;
        return count;
    }
    qint64 Write(const void*, qint64) override { return 0; }
    qint64 Seek(qint64 offset, TSeekOrigin origin) override {
        const qint64 base = origin == TSeekOrigin::Beginning ? 0
                            : origin == TSeekOrigin::Current ? m_pos
                                                             : m_size;
        m_pos = std::clamp<qint64>(base + offset, 0, m_size);
        return m_pos;
    }
    qint64 Size() const override { return m_size; }
    void SetSize(qint64) override { throw EWriteError(QStringLiteral("Stream write error")); }

    // The bytes of the file from Pos, at least Count of them where the file
    // has them; Available() says how many the window holds from there.
    const char* Span(qint64 pos, qint64 count) {
        const qint64 wanted = std::min(count, m_size - pos);
        if (pos < m_start || pos + wanted > m_start + m_window.size()) {
            m_start = pos;
            m_window.resize(std::max<qint64>(wanted, WindowSize));
            m_file.seek(pos);
            const qint64 got = m_file.read(m_window.data(), m_window.size());
            m_window.resize(std::max<qint64>(got, 0));
        }
        m_available = m_start + m_window.size() - pos;
        return m_window.constData() + (pos - m_start);
    }
    qint64 Available() const { return m_available; }

    // The first place in From .. Limit - 1 where the four bytes of Tag
    // begin, or -1.
    qint64 FindTag(uint32_t tag, qint64 from, qint64 limit) {
        constexpr qint64 chunk = 1 << 16;
        const QByteArray needle(reinterpret_cast<const char*>(&tag), 4);
        for (qint64 at = std::max<qint64>(from, 0); at < limit; at += chunk) {
            m_file.seek(at);
            const QByteArray bytes = m_file.read(std::min(chunk + 3, m_size - at));
            const qsizetype i = bytes.indexOf(needle);
            if (i >= 0)
                return at + i < limit ? at + i : -1;
        }
        return -1;
    }

private:
    // Records and the descriptions between them are read in large pieces.
    static constexpr qint64 WindowSize = 1 << 20;
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    qint64 m_start = 0;
    qint64 m_available = 0;
    QByteArray m_window;
};
