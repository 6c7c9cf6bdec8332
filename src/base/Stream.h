#pragma once
// Byte streams of the base files: an abstract stream with little-endian
// helpers, a memory stream, and the stored string form (int32 length + bytes).
#include <QByteArray>
#include <QString>
#include <cstdint>

class TPackedText;

enum class TSeekOrigin { Beginning, Current, End };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read.
    virtual qint64 Read(void* buffer, qint64 count) = 0;
    virtual qint64 Write(const void* buffer, qint64 count) = 0;
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;
    virtual qint64 Size() const = 0;
    virtual void SetSize(qint64 size) = 0;
    // Raises the error of a short write; a file stream names its file and
    // the system's reason.
    [[noreturn]] virtual void WriteFailed();

    qint64 Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(qint64 pos) { Seek(pos, TSeekOrigin::Beginning); }
    // Bytes between the position and the end.
    qint64 Left() { return std::max<qint64>(0, Size() - Position()); }

    // Set when a read would pass the end (see TMyFileStream); a reader that
    // finds a damaged length calls MarkEndReached instead of allocating.
    bool EndReached() const { return m_endReached; }
    void ClearEndReached() { m_endReached = false; }
    void MarkEndReached();

    // Whole reads and writes; raise EReadError / EWriteError when short.
    void ReadBuffer(void* buffer, qint64 count);
    void WriteBuffer(const void* buffer, qint64 count);

    // Little-endian values. The Read* forms return false (value 0) when the
    // stream ran out.
    bool ReadInt32(int32_t& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadByte(uint8_t& value);
    bool ReadDouble(double& value);
    int32_t ReadInt32Or(int32_t fallback);
    void WriteInt32(int32_t value);
    void WriteUInt16(uint16_t value);
    void WriteByte(uint8_t value);
    void WriteDouble(double value);
    void WriteBytes(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }

protected:
    bool m_endReached = false;
};

// A stream over a byte array in memory. Reads are partial like the class
// library's memory stream.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray data) : m_data(std::move(data)) {}
    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() const override { return m_data.size(); }
    void SetSize(qint64 size) override;
    const QByteArray& Data() const { return m_data; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// The stored string: int32 byte count, then the Windows-1251 bytes. A count
// above 32768 (as unsigned) reads as empty and its bytes are not skipped; a
// count larger than what is left reads as empty and sets end-reached.
QByteArray ReadStrBytes(TStream& stream);
QString ReadStr(TStream& stream);
void WriteStrBytes(TStream& stream, const QByteArray& bytes);
void WriteStr(TStream& stream, const QString& text);
void WriteStr(TStream& stream, const TPackedText& text);
