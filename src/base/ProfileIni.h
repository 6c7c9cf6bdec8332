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

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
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
    // An INI text in memory, for tests and tools.
    static TProfileIni FromBytes(const QByteArray& bytes, const QString& fileName = {});

    const QString& FileName() const { return m_fileName; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // Reads: Default when the section or key is missing or the text does
    // not convert.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal within 32 bits with an optional sign, or "$"/"0x" with 1..8
    // hexadecimal digits taken as the 32-bit pattern.
    int32_t ReadInteger(const QString& section, const QString& key, int32_t def) const;
    // True for any integer but 0.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // The highest N for which the section holds a key Prefix + N (N in
    // canonical decimal), over all the prefixes; -1 when none.
    int32_t HighestIndex(const QString& section, const QStringList& prefixes) const;
    // The number of keys the section holds, 0 without it: no list stored in
    // it has more items, whatever count the file states.
    int32_t KeyCount(const QString& section) const;

    // Writes: an existing key is rewritten in its line, a new one goes after
    // the last key of its section, a new section at the end of the file.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int32_t value);
    void WriteBool(const QString& section, const QString& key, bool value);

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

    struct TSection {
        QByteArray Header;                   // the "[...]" line, empty for the lines before any
        std::vector<QByteArray> Lines;       // the lines after the header
        QHash<QByteArray, int> Keys;         // upper-cased name -> line of its first key
        QHash<QByteArray, QByteArray> Names; // upper-cased name -> name as spelt
        int LastKey = -1;                    // line of the last key line, -1 none
    };
    // The section a name reads from, null when there is none.
    const TSection* Find(const QString& section) const;
    TSection& Ensure(const QString& section);
    // The stored value text of a key; null when there is none.
    const QByteArray* Stored(const QString& section, const QString& key) const;

    QString m_fileName;
    std::vector<TSection> m_sections; // m_sections[0] holds the lines before any header
    QHash<QByteArray, int> m_index;   // upper-cased section name -> first section
};
