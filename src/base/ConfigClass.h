#pragma once
// TConfig: the sectioned store of typed values behind the settings block of
// every base and the language files. Sections and keys are named without
// regard to case; names are kept upper-cased as Windows-1251 bytes. The store
// is saved into a stream at a given position and loaded back from one.
#include "Stream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Type codes of a value, as stored.
enum TValueKind : uint8_t {
    vkString = 0,
    vkByte = 1,
    vkWord = 2,
    vkInteger = 3,
    vkBool = 4,
    vkFloat = 5,
    vkBinary = 6,
};

// One key's value. Every typed field is kept; the type code says which one
// is saved. A read of another type than the one written yields that field's
// initial value.
struct TValue {
    int32_t IntValue = 0;
    uint16_t WordValue = 0;
    uint8_t Kind = vkString;
    uint8_t ByteValue = 0;
    uint8_t BoolValue = 0; // any non-zero byte is true; kept as read

    // The string field. Its bytes are Windows-1251, whose every byte value
    // has a character of its own, so it is kept as text: a written text stays
    // the caller's shared string until the save encodes it into the stream.
    const QString& Text() const { return m_text; }
    // The text as it reads back: a character the code page lacks as "?".
    QString Str() const;
    void SetStr(const QString& text) { m_text = text; }
    void SetStrBytes(const char* bytes, qsizetype size);

    // None until a double is written or loaded: it then reads as the current
    // date and time, which is not worth a clock reading for every key made.
    std::optional<double> FloatValue() const;
    void SetFloat(double value);
    // The binary field.
    const QByteArray& Block() const;
    void SetBlock(QByteArray block);

private:
    // The fields few keys use, kept apart so that a long list of strings
    // costs little memory per key.
    struct TRare {
        std::optional<double> Float;
        QByteArray Block;
    };
    TRare& Rare();

    QString m_text;
    std::unique_ptr<TRare> m_rare;
};

// A name and what it names. The name's bytes belong to the list.
template <typename T> struct TNamed {
    QByteArrayView Name; // upper-cased Windows-1251 bytes
    T* Item = nullptr;
};

// Items that never move, made in blocks that grow with the list, so that a
// long list costs a few allocations rather than one per item.
template <typename T> class TStableStore {
public:
    T& Add() {
        if (m_used == m_blockSize) {
            m_blockSize = m_blocks.empty() ? FirstBlock : std::min(2 * m_blockSize, LastBlock);
            m_blocks.push_back(std::make_unique<T[]>(m_blockSize));
            m_used = 0;
        }
        return m_blocks.back()[m_used++];
    }
    void clear() {
        m_blocks.clear();
        m_blockSize = m_used = 0;
    }

private:
    static constexpr size_t FirstBlock = 8;
    static constexpr size_t LastBlock = 1024;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    size_t m_blockSize = 0;
    size_t m_used = 0;
};

// The bytes of many short names, kept in place in blocks of many names.
class TNameStore {
public:
    QByteArrayView Keep(QByteArrayView name);
    void clear();

private:
    static constexpr size_t FirstBlock = 256;
    static constexpr size_t LastBlock = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    size_t m_left = 0;
    size_t m_nextBlock = FirstBlock;
};

// Names and what they name, found by name and walked in name order. An added
// name is appended and the order restored once, when it is next walked (a
// save), so adding n names costs one sort, not n insertions into the middle.
// Names added in order need no index by name until one is looked up.
template <typename T> class TNamedList {
public:
    using const_iterator = typename std::vector<TNamed<T>>::const_iterator;

    // The entry named Name (added when missing) and whether it is new.
    std::pair<T*, bool> Insert(QByteArrayView Name);
    T* Find(QByteArrayView Name) const;
    // Room for Count more names, for a writer that knows how many come.
    void Reserve(size_t Count);
    size_t size() const { return m_items.size(); }
    void clear();
    const_iterator begin() const;
    const_iterator end() const { return m_items.cend(); }

private:
    void Sort() const;
    void MakeIndex() const;

    // Sorted lazily: begin() puts them in order.
    mutable std::vector<TNamed<T>> m_items;
    mutable bool m_sorted = true;
    // The last entry's name decoded for the collation; empty for a plain name.
    mutable QString m_lastSortName;
    // Made on the first look-up or the first name out of order, then kept.
    mutable QHash<QByteArrayView, T*> m_index;
    mutable bool m_indexed = false;
    TNameStore m_names;
    TStableStore<T> m_store;
};

struct TConfigSection {
    TNamedList<TValue> Keys;
    // Absolute stream position of the section's data at the last save or load.
    int32_t DataPosition = 0;
};

class TConfig {
public:
    TConfig() = default;
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;
    ~TConfig() = default;

    void Clear();

    // Reads return Default when the section or the key is absent.
    QString ReadString(const QString& Section, const QString& Key, const QString& Default) const;
    uint8_t ReadByte(const QString& Section, const QString& Key, uint8_t Default) const;
    uint16_t ReadWord(const QString& Section, const QString& Key, uint16_t Default) const;
    int32_t ReadInteger(const QString& Section, const QString& Key, int32_t Default) const;
    bool ReadBool(const QString& Section, const QString& Key, bool Default) const;
    double ReadFloat(const QString& Section, const QString& Key, double Default) const;
    // A copy of the stored block; empty when absent or empty.
    QByteArray ReadBinary(const QString& Section, const QString& Key) const;

    void WriteString(const QString& Section, const QString& Key, const QString& Value);
    void WriteByte(const QString& Section, const QString& Key, uint8_t Value);
    void WriteWord(const QString& Section, const QString& Key, uint16_t Value);
    void WriteInteger(const QString& Section, const QString& Key, int32_t Value);
    void WriteBool(const QString& Section, const QString& Key, bool Value);
    void WriteFloat(const QString& Section, const QString& Key, double Value);
    void WriteBinary(const QString& Section, const QString& Key, const QByteArray& Data);
    void WriteBinary(const QString& Section, const QString& Key, const void* Data, int32_t Size);
    // Makes room for Count more keys in Section before a long list is written.
    void ReserveKeys(const QString& Section, size_t Count);

    // Writes the whole store starting at Position and leaves the stream at the
    // end of what it wrote.
    void SaveToStream(TStream& Stream, qint64 Position);
    // Replaces the content with the store saved at Position. A damaged stream
    // (a count, length or position that does not fit the stream) raises
    // EReadError; the store then holds what was read before the damage.
    void LoadFromStream(TStream& Stream, qint64 Position);

    // Look-up without regard to case; nullptr when absent.
    const TConfigSection* FindSection(const QString& Name) const;
    const TValue* FindKey(const QString& Name, const TConfigSection& Section) const;

private:
    TConfigSection& SectionToWrite(const QString& Name);
    TValue& Value(const QString& Section, const QString& Key);
    const TValue* Find(const QString& Section, const QString& Key) const;
    void LoadSection(TStream& Stream, TConfigSection& Section, qint64& Budget);

    TNamedList<TConfigSection> m_sections;
    // The section written last and the name it was asked by: writers put
    // many keys into one section in a row.
    QString m_lastName;
    TConfigSection* m_last = nullptr;
};

// The stored form of a name: Windows-1251, upper-cased, at most 255 bytes.
QByteArray ConfigName(const QString& Name);
