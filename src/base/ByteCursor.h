#pragma once
// Reading little-endian values and stored strings straight out of a window of
// a file's bytes, with the checks and the end-of-file behaviour of the file
// streams: a read that would pass the end of the file reads nothing, moves to
// the end and sets EndReached. A read that would pass the end of the window
// while the file goes on sets Short instead: the caller then decodes again
// from a larger window, so what it gets never depends on where a window ends.
#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <cstdint>
#include <cstring>

class TByteCursor {
public:
    // Window holds Available bytes of the file from file offset Offset; the
    // file is FileSize bytes long.
    TByteCursor(const char* window, qint64 offset, qint64 available, qint64 fileSize)
        : m_window(window), m_offset(offset), m_windowEnd(offset + available), m_fileSize(fileSize),
          m_pos(offset) {}

    qint64 Position() const { return m_pos; }
    // Bytes of the file between the position and its end.
    qint64 Left() const { return m_fileSize > m_pos ? m_fileSize - m_pos : 0; }
    bool EndReached() const { return m_endReached; }
    bool Short() const { return m_short; }
    void MarkEndReached() {
        m_endReached = true;
        m_pos = m_fileSize;
    }
    // Moves on by Count bytes (not read), at most to the end of the file.
    void Skip(qint64 count) { m_pos = count < Left() ? m_pos + count : m_fileSize; }

    // Count bytes from the position, or null (nothing read) when they are
    // not all there.
    const char* Take(qint64 count) {
        if (count > Left()) {
            MarkEndReached();
            return nullptr;
        }
        if (m_pos + count > m_windowEnd) {
            // Whatever follows is decoded again from a larger window.
            m_short = true;
            m_pos = m_fileSize;
            return nullptr;
        }
        const char* at = m_window + (m_pos - m_offset);
        m_pos += count;
        return at;
    }

    // The Read forms give 0 and false when the bytes are not there.
    bool ReadInt32(int32_t& value) {
        const char* at = Take(4);
        value = at ? qFromLittleEndian<int32_t>(at) : 0;
        return at != nullptr;
    }
    int32_t Int32() {
        int32_t value;
        ReadInt32(value);
        return value;
    }
    uint8_t Byte() {
        const char* at = Take(1);
        return at ? uint8_t(*at) : 0;
    }
    double Double() {
        const char* at = Take(8);
        if (!at)
            return 0;
        const uint64_t bits = qFromLittleEndian<uint64_t>(at);
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }
    // A stored string as ReadStrBytes reads it: a count above 32768 (as
    // unsigned) or 0 gives an empty text and its bytes are not skipped; a
    // count larger than what is left gives an empty text and the end.
    QByteArray StrBytes() { return StrView().toByteArray(); }
    // The same bytes seen in the window, valid while the window is.
    QByteArrayView StrView() {
        int32_t count;
        if (!ReadInt32(count) || uint32_t(count) > 32768u || count == 0)
            return {};
        const char* at = Take(count);
        return at ? QByteArrayView(at, count) : QByteArrayView();
    }

private:
    const char* m_window;
    qint64 m_offset;
    qint64 m_windowEnd;
    qint64 m_fileSize;
    qint64 m_pos;
    bool m_endReached = false;
    bool m_short = false;
};
