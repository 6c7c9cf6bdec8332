/*
 * Implements the little-endian helpers on top of each stream's virtual Read and Write, a memory
 * stream over a QByteArray, and the stored string form: an int32 byte count, then Windows-1251
 * bytes. The Read* helpers report a short read by returning false with a zero value, while
 * ReadBuffer and WriteBuffer raise errors instead. The string reader checks a count against the
 * bytes left and sets end-reached rather than allocating. The string writers encode short texts
 * straight into a stack buffer next to their count.
 */
#include "Stream.h"

#include "Errors.h"
#include "PackedText.h"
#include "Win1251.h"

#include <QtEndian>
#include <cstring>

// Seeking to the end after setting the flag leaves no bytes to read, so later reads come back
// short or as zero values instead of parsing on from a damaged spot.
void TStream::MarkEndReached() {
    m_endReached = true;
    Seek(0, TSeekOrigin::End);
}

// A zero or negative count does nothing; a partial read raises EReadError, unlike the Read*
// helpers, which only return false.
void TStream::ReadBuffer(void* buffer, qint64 count) {
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, qint64 count) {
    if (count > 0 && Write(buffer, count) != count)
        WriteFailed();
}

void TStream::WriteFailed() {
    throw EWriteError(QStringLiteral("Stream write error"));
}

bool TStream::ReadInt32(int32_t& value) {
    unsigned char b[4];
    if (Read(b, 4) != 4) {
        value = 0;
        return false;
    }
    value = qFromLittleEndian<int32_t>(b);
    return true;
}

int32_t TStream::ReadInt32Or(int32_t fallback) {
    int32_t v;
    return ReadInt32(v) ? v : fallback;
}

bool TStream::ReadUInt16(uint16_t& value) {
    unsigned char b[2];
    if (Read(b, 2) != 2) {
        value = 0;
        return false;
    }
    value = qFromLittleEndian<uint16_t>(b);
    return true;
}

bool TStream::ReadByte(uint8_t& value) {
    if (Read(&value, 1) != 1) {
        value = 0;
        return false;
    }
    return true;
}

bool TStream::ReadDouble(double& value) {
    unsigned char b[8];
    if (Read(b, 8) != 8) {
        value = 0;
        return false;
    }
    // The eight bytes are taken as the double's 64-bit pattern in little-endian order and copied
    // bit for bit into the value; memcpy does this without type punning.
    uint64_t bits = qFromLittleEndian<uint64_t>(b);
    std::memcpy(&value, &bits, 8);
    return true;
}

void TStream::WriteInt32(int32_t value) {
    unsigned char b[4];
    qToLittleEndian(value, b);
    WriteBuffer(b, 4);
}

void TStream::WriteUInt16(uint16_t value) {
    unsigned char b[2];
    qToLittleEndian(value, b);
    WriteBuffer(b, 2);
}

void TStream::WriteByte(uint8_t value) {
    WriteBuffer(&value, 1);
}

void TStream::WriteDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    unsigned char b[8];
    qToLittleEndian(bits, b);
    WriteBuffer(b, 8);
}

// Reads are partial: with 10 bytes held and the position at 8, a request for 4 copies 2, moves the
// position to 10 and sets end-reached.
qint64 TMemoryStream::Read(void* buffer, qint64 count) {
    if (count <= 0)
        return 0;
    // A null array has no bytes (its data pointer is a one-byte placeholder).
    const qint64 available = m_data.isNull() ? 0 : m_data.size() - m_pos;
    // After a Seek past the end, available is negative, so it is clamped to 0 and nothing is
    // copied.
    const qint64 n = std::min<qint64>(count, std::max<qint64>(0, available));
    if (n > 0)
        std::memcpy(buffer, m_data.constData() + m_pos, size_t(n));
    m_pos += n;
    if (n < count)
        m_endReached = true;
    return n;
}

qint64 TMemoryStream::Write(const void* buffer, qint64 count) {
    if (count <= 0)
        return 0;
    // Writing past the end grows the array to the position plus the count.
    if (m_pos + count > m_data.size())
        m_data.resize(m_pos + count);
    std::memcpy(m_data.data() + m_pos, buffer, size_t(count));
    m_pos += count;
    return count;
}

qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin) {
    qint64 base = origin == TSeekOrigin::Beginning ? 0
                  : origin == TSeekOrigin::Current ? m_pos
                                                   : m_data.size();
    // A seek before the start clamps to 0; a position past the end is kept.
    m_pos = std::max<qint64>(0, base + offset);
    return m_pos;
}

void TMemoryStream::SetSize(qint64 size) {
    m_data.resize(std::max<qint64>(0, size));
    // Shrinking pulls the position back to the new end.
    m_pos = std::min<qint64>(m_pos, m_data.size());
}

QByteArray ReadStrBytes(TStream& stream) {
    int32_t count;
    if (!stream.ReadInt32(count))
        return {};
    // Cast to unsigned, a negative count exceeds 32768 too, so both read as empty and leave their
    // bytes unread; a zero count is the stored empty string.
    if (static_cast<uint32_t>(count) > 32768u || count == 0)
        return {};
    // For a count of 1000 with 50 bytes left, nothing is allocated: end-reached is set, the
    // position moves to the end and the result is empty.
    if (count > stream.Left()) {
        stream.MarkEndReached();
        return {};
    }
    QByteArray bytes(count, Qt::Uninitialized);
    if (stream.Read(bytes.data(), count) != count)
        return {};
    return bytes;
}

QString ReadStr(TStream& stream) {
    return Win1251::Decode(ReadStrBytes(stream));
}

void WriteStrBytes(TStream& stream, const QByteArray& bytes) {
    stream.WriteInt32(static_cast<int32_t>(bytes.size()));
    stream.WriteBytes(bytes);
}

namespace {

void EncodeView(QStringView text, char* out) {
    Win1251::EncodeTo(text.constData(), text.size(), out);
}
void EncodeView(QLatin1StringView text, char* out) {
    Win1251::EncodeTo(text, out);
}

template <class View> void WriteStrView(TStream& stream, View text) {
    // Short texts, nearly all of them, go out in one write from the stack.
    constexpr qsizetype Short = 256;
    const qsizetype size = text.size();
    // The byte count equals the character count, as each character is encoded into one byte of the
    // buffer; texts over 256 characters use a heap array.
    if (size > Short) {
        QByteArray bytes(size, Qt::Uninitialized);
        EncodeView(text, bytes.data());
        WriteStrBytes(stream, bytes);
        return;
    }
    char buffer[4 + Short];
    // The count and the bytes are laid out together so one WriteBuffer puts them out; five
    // characters make 9 bytes.
    qToLittleEndian(static_cast<int32_t>(size), buffer);
    EncodeView(text, buffer + 4);
    stream.WriteBuffer(buffer, 4 + size);
}

} // namespace

void WriteStr(TStream& stream, const QString& text) {
    WriteStrView(stream, QStringView(text));
}

void WriteStr(TStream& stream, const TPackedText& text) {
    // The generic lambda hands whichever view Visit passes to WriteStrView, where the matching
    // EncodeView overload encodes it.
    text.Visit([&stream](auto view) { WriteStrView(stream, view); });
}
