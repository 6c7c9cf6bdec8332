#pragma once
// An INI file with the behaviour of the Windows private-profile functions,
// held in memory: read once, changed key by key, written once.
//
// Bytes are Windows-1251 without a byte-order mark; lines end in CR LF when
// written and in CR LF or LF when read. Section and key names are trimmed and
// compared under the code page's upper-casing; the first section or key of a
// name is the one read and written. Every line that is no section or key of
// interest (comments, blank lines, later duplicates, text) keeps its bytes.
#include "base/Errors.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A file that cannot be an INI file (NUL bytes, or too large to be one).
class ENotIniFile : public Exception {
    using Exception::Exception;
};

class TProfileIni {
public:
    // Files larger than this are not taken for INI files.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    // Reads the file; a file that does not exist reads as an empty one.
    // Raises ENotIniFile for a file with NUL bytes or over MaxFileSize, and
    // EFOpenError when an existing file cannot be read.
    explicit TProfileIni(const QString& fileName);
    // An INI text in memory, for tests and tools; refused as a file is when
    // over MaxFileSize.
    static TProfileIni FromBytes(const QByteArray& bytes, const QString& fileName = {});

    const QString& FileName() const { return m_fileName; }

    bool SectionExists(QAnyStringView section) const;
    bool ValueExists(QAnyStringView section, QAnyStringView key) const;

    // Reads: Default when the section or key is missing or the text does
    // not convert.
    QString ReadString(QAnyStringView section, QAnyStringView key, const QString& def) const;
    // Decimal within 32 bits with an optional sign, or "$"/"0x" with 1..8
    // hexadecimal digits taken as the 32-bit pattern.
    int32_t ReadInteger(QAnyStringView section, QAnyStringView key, int32_t def) const;
    // True for any integer but 0.
    bool ReadBool(QAnyStringView section, QAnyStringView key, bool def) const;

    // Every N for which the section holds a key Prefix + N (N in canonical
    // decimal), over all the prefixes, ascending and each once.
    std::vector<int32_t> Indices(QAnyStringView section, const QStringList& prefixes) const;
    // The highest of them; -1 when none.
    int32_t HighestIndex(QAnyStringView section, const QStringList& prefixes) const;
    // The number of keys the section holds, 0 without it: no list stored in
    // it has more items, whatever count the file states.
    int32_t KeyCount(QAnyStringView section) const;

    // Writes: an existing key is rewritten in its line, a new one goes after
    // the last key of its section, a new section at the end of the file.
    void WriteString(QAnyStringView section, QAnyStringView key, const QString& value);
    void WriteInteger(QAnyStringView section, QAnyStringView key, int32_t value);
    void WriteBool(QAnyStringView section, QAnyStringView key, bool value);

    // The file as it would be written.
    QByteArray Bytes() const;
    // Writes Bytes() to a temporary file in the file's folder and renames it
    // over the file, keeping its permissions. Raises EStreamError (the file
    // left as it was).
    void UpdateFile() const;

    // Parses one integer text as ReadInteger does; false when it does not
    // convert.
    static bool ParseInteger(const QByteArray& text, int32_t& value);
    // A value as it is stored, and a stored value as it is read.
    static QByteArray EncodeValue(const QString& value);
    static QString DecodeValue(const QByteArray& stored);

private:
    TProfileIni() = default;
    void Parse(const QByteArray& bytes);

    // Upper-cased names to what they name, by open addressing over 32-bit
    // hashes. A slot keeps no name: Same tells from the line a value points
    // at whether it is the name looked for, so a name costs its slot only.
    template <class T> class THashSlots {
    public:
        template <class Same> const T* Find(uint32_t hash, Same&& same) const;
        // Stores Value unless Same finds the name stored already; false then.
        template <class Same> bool Insert(uint32_t hash, const T& value, Same&& same);
        // Room for Count names in all, so that storing them never grows it.
        void Reserve(size_t count);
        void Clear() {
            m_slots.clear();
            m_used = 0;
        }

    private:
        struct TSlot {
            uint32_t Hash = 0; // 0: free
            T Value{};
        };
        std::vector<TSlot> m_slots; // a power of two, at most half of them used
        size_t m_used = 0;
    };

    // A line: a span of the bytes read, or a line written since.
    struct TLine {
        uint32_t At = 0;   // offset in m_read; with Size == Written, number in m_written
        uint32_t Size = 0; // bytes, or Written
    };
    static constexpr uint32_t Written = UINT32_MAX;
    struct TSection {
        TLine Header;             // the "[...]" line; none for the lines before any
        std::vector<TLine> Lines; // the lines after the header
        int LastKey = -1;         // line of the last key line, -1 none
        int KeyCount = 0;         // the names of its keys
    };
    // Where the first key of a name stands.
    struct TKeyAt {
        int32_t Section = 0;
        int32_t Line = 0;
    };
    // A line written keeps where its name stands: it is found by the name
    // as written, which reading the line would not always give back (an
    // empty name, or one that holds "=" or "]").
    struct TWritten {
        std::string Text;
        uint32_t NameBegin = 0;
        uint32_t NameSize = 0;
    };
    std::string_view Text(const TLine& line) const;
    // The name of a key line or of a header, as read or as written.
    enum class TLineKind { Key, Header };
    std::string_view Name(const TLine& line, TLineKind kind) const;
    // Whether a key line is named Upper (upper-cased).
    bool KeyNamed(const TLine& line, std::string_view upper) const;
    // Line becomes a line written: Text, whose name is the NameSize bytes
    // from NameBegin.
    void SetText(TLine& line, std::string_view text, size_t nameBegin, size_t nameSize);
    // Whether a stored value is the name Upper (upper-cased).
    auto SameSection(std::string_view upper) const;
    auto SameKey(int section, std::string_view upper) const;

    // The section a name reads from, -1 / null when there is none.
    int SectionIndex(QAnyStringView section) const;
    const TSection* Find(QAnyStringView section) const;
    // The section a name writes to, made at the end when there is none.
    int Ensure(QAnyStringView section);
    // The stored value text of a key (after its "="); false when there is none.
    bool Stored(QAnyStringView section, QAnyStringView key, QByteArrayView& value) const;
    // Writes m_value, a value as it is stored, as the key's.
    void Put(QAnyStringView section, QAnyStringView key);

    QString m_fileName;
    // The bytes read, which the lines read point into.
    QByteArray m_read;
    // The lines written: a line rewritten again reuses its place.
    std::vector<TWritten> m_written;
    std::vector<TSection> m_sections; // m_sections[0] holds the lines before any header
    THashSlots<int32_t> m_index;      // section name -> first section
    THashSlots<TKeyAt> m_keys;        // section and key name -> its first key line
    // The section last looked up: a caller works through one section at a
    // time, and its name need not be upper-cased and hashed per key. So even
    // the reads of one object belong to one thread at a time.
    mutable QString m_lastName;
    mutable int m_lastSection = -1;
    std::string m_value; // a written value as it is stored
    std::string m_line;  // a written line as it is built
};
