#include "base/ProfileIni.h"

#include "base/FileLayer.h"
#include "base/Win1251.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray TrimBlanks(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QByteArray NameKey(const QString& name) {
    return Win1251::UpCase(TrimBlanks(Win1251::Encode(name)));
}

// The name of a key line, trimmed; empty for a line that is no key.
QByteArray KeyNameOf(const QByteArray& line, qsizetype* equals = nullptr) {
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return {};
    const QByteArray name = TrimBlanks(line.left(eq));
    if (name.isEmpty() || name.startsWith(';') || name.startsWith('['))
        return {};
    if (equals)
        *equals = eq;
    return name;
}

// The name of a section header line; false for a line that is none.
bool SectionNameOf(const QByteArray& line, QByteArray& name) {
    const QByteArray t = TrimBlanks(line);
    if (!t.startsWith('['))
        return false;
    qsizetype end = t.indexOf(']', 1);
    if (end < 0)
        end = t.size();
    name = TrimBlanks(t.mid(1, end - 1));
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString NotIniText(const QString& fileName) {
    return QStringLiteral("Файл %1 не является INI-файлом.")
        .arg(QDir::toNativeSeparators(fileName));
}

} // namespace

TProfileIni::TProfileIni(const QString& fileName) : m_fileName(fileName) {
    QByteArray bytes;
    if (QFileInfo(fileName).exists()) {
        TLayerFile file(fileName, TFileMode::OpenRead);
        const qint64 size = file.Size();
        if (size > MaxFileSize)
            throw ENotIniFile(NotIniText(fileName));
        bytes.resize(size);
        file.ReadBuffer(bytes.data(), size);
        if (bytes.contains('\0'))
            throw ENotIniFile(NotIniText(fileName));
    }
    Parse(bytes);
}

TProfileIni TProfileIni::FromBytes(const QByteArray& bytes, const QString& fileName) {
    TProfileIni ini;
    ini.m_fileName = fileName;
    ini.Parse(bytes);
    return ini;
}

void TProfileIni::Parse(const QByteArray& bytes) {
    m_sections.clear();
    m_index.clear();
    m_sections.emplace_back();
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        if (end > start && bytes[end - 1] == '\r')
            --end;
        QByteArray line = bytes.mid(start, end - start);
        start = next;

        QByteArray name;
        if (SectionNameOf(line, name)) {
            const QByteArray key = Win1251::UpCase(name);
            if (!m_index.contains(key))
                m_index.insert(key, int(m_sections.size()));
            TSection section;
            section.Header = std::move(line);
            m_sections.push_back(std::move(section));
            continue;
        }
        TSection& section = m_sections.back();
        const int at = int(section.Lines.size());
        const QByteArray keyName = KeyNameOf(line);
        if (!keyName.isEmpty()) {
            section.LastKey = at;
            const QByteArray key = Win1251::UpCase(keyName);
            if (!section.Keys.contains(key)) {
                section.Keys.insert(key, at);
                section.Names.insert(key, keyName);
            }
        }
        section.Lines.push_back(std::move(line));
    }
}

const TProfileIni::TSection* TProfileIni::Find(const QString& section) const {
    const auto it = m_index.constFind(NameKey(section));
    return it == m_index.constEnd() ? nullptr : &m_sections[size_t(*it)];
}

TProfileIni::TSection& TProfileIni::Ensure(const QString& section) {
    const QByteArray key = NameKey(section);
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd())
        return m_sections[size_t(*it)];
    TSection fresh;
    fresh.Header = '[' + TrimBlanks(Win1251::Encode(section)) + ']';
    m_index.insert(key, int(m_sections.size()));
    m_sections.push_back(std::move(fresh));
    return m_sections.back();
}

const QByteArray* TProfileIni::Stored(const QString& section, const QString& key) const {
    const TSection* s = Find(section);
    if (!s)
        return nullptr;
    const auto it = s->Keys.constFind(NameKey(key));
    return it == s->Keys.constEnd() ? nullptr : &s->Lines[size_t(*it)];
}

bool TProfileIni::SectionExists(const QString& section) const {
    return Find(section) != nullptr;
}

bool TProfileIni::ValueExists(const QString& section, const QString& key) const {
    return Stored(section, key) != nullptr;
}

QString TProfileIni::DecodeValue(const QByteArray& stored) {
    QByteArray v = TrimBlanks(stored);
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.mid(1, v.size() - 2);
    return Win1251::Decode(v);
}

QByteArray TProfileIni::EncodeValue(const QString& value) {
    QByteArray v = Win1251::Encode(value);
    // A line holds one value: line breaks, and a NUL, which would make the
    // file unreadable as INI text, become blanks.
    v.replace('\r', ' ').replace('\n', ' ').replace('\0', ' ');
    const bool padded = !v.isEmpty() && (IsBlank(v.front()) || IsBlank(v.back()));
    const bool quoted = v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0];
    if (padded || quoted)
        return '"' + v + '"';
    return v;
}

QString TProfileIni::ReadString(const QString& section, const QString& key,
                                const QString& def) const {
    const QByteArray* line = Stored(section, key);
    if (!line)
        return def;
    return DecodeValue(line->mid(line->indexOf('=') + 1));
}

bool TProfileIni::ParseInteger(const QByteArray& text, int32_t& value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (n == 0)
        return false;
    const bool dollar = text[0] == '$';
    const bool zeroX = n >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (dollar || zeroX) {
        i = dollar ? 1 : 2;
        if (n - i < 1 || n - i > 8)
            return false;
        uint32_t pattern = 0;
        for (; i < n; ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0)
                return false;
            pattern = pattern << 4 | uint32_t(d);
        }
        value = int32_t(pattern);
        return true;
    }
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == n)
        return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}

int32_t TProfileIni::ReadInteger(const QString& section, const QString& key, int32_t def) const {
    const QByteArray* line = Stored(section, key);
    if (!line)
        return def;
    int32_t value = 0;
    if (!ParseInteger(Win1251::Encode(DecodeValue(line->mid(line->indexOf('=') + 1))), value))
        return def;
    return value;
}

bool TProfileIni::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

int32_t TProfileIni::HighestIndex(const QString& section, const QStringList& prefixes) const {
    const TSection* s = Find(section);
    if (!s)
        return -1;
    std::vector<QByteArray> upper;
    for (const QString& p : prefixes)
        upper.push_back(NameKey(p));
    int32_t highest = -1;
    for (auto it = s->Keys.constBegin(); it != s->Keys.constEnd(); ++it) {
        const QByteArray& name = it.key();
        for (const QByteArray& p : upper) {
            if (!name.startsWith(p) || name.size() == p.size() || name.size() - p.size() > 10)
                continue;
            const QByteArray digits = name.mid(p.size());
            if (digits.size() > 1 && digits[0] == '0')
                continue;
            bool ok = false;
            const qlonglong n = digits.toLongLong(&ok);
            bool allDigits = true;
            for (char c : digits)
                allDigits = allDigits && c >= '0' && c <= '9';
            if (ok && allDigits && n <= INT32_MAX)
                highest = std::max(highest, int32_t(n));
        }
    }
    return highest;
}

int32_t TProfileIni::KeyCount(const QString& section) const {
    const TSection* s = Find(section);
    return s ? int32_t(s->Keys.size()) : 0;
}

void TProfileIni::WriteString(const QString& section, const QString& key, const QString& value) {
    TSection& s = Ensure(section);
    const QByteArray name = NameKey(key);
    const QByteArray encoded = EncodeValue(value);
    const auto it = s.Keys.constFind(name);
    if (it != s.Keys.constEnd()) {
        s.Lines[size_t(*it)] = s.Names.value(name) + '=' + encoded;
        return;
    }
    // After the last key, so comments and blank lines that close the
    // section stay behind it. Keys stand at or before LastKey, so no stored
    // line number moves.
    const int at = s.LastKey + 1;
    const QByteArray spelt = TrimBlanks(Win1251::Encode(key));
    s.Lines.insert(s.Lines.begin() + at, spelt + '=' + encoded);
    s.Keys.insert(name, at);
    s.Names.insert(name, spelt);
    s.LastKey = at;
}

void TProfileIni::WriteInteger(const QString& section, const QString& key, int32_t value) {
    WriteString(section, key, QString::number(value));
}

void TProfileIni::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray TProfileIni::Bytes() const {
    qsizetype size = 0;
    for (const TSection& s : m_sections) {
        if (&s != &m_sections.front())
            size += s.Header.size() + 2;
        for (const QByteArray& line : s.Lines)
            size += line.size() + 2;
    }
    QByteArray bytes;
    bytes.reserve(size);
    for (const TSection& s : m_sections) {
        if (&s != &m_sections.front())
            bytes.append(s.Header).append("\r\n");
        for (const QByteArray& line : s.Lines)
            bytes.append(line).append("\r\n");
    }
    return bytes;
}

void TProfileIni::UpdateFile() const {
    const QByteArray bytes = Bytes();
    const QFileInfo info(m_fileName);
    const bool existed = info.exists();
    const QFileDevice::Permissions permissions =
        existed ? info.permissions() : QFileDevice::Permissions();
    // The profile functions refuse a read-only file; renaming over it would
    // not.
    if (existed && FileLayer::ReadOnly(m_fileName))
        throw EWriteError(TFileFailure{QStringLiteral("Cannot write file \"%1\"").arg(m_fileName),
                                       m_fileName, EACCES});
    const QString temp = FileLayer::TempName(m_fileName);
    try {
        {
            TLayerFile file(temp, TFileMode::Create);
            file.WriteBuffer(bytes.constData(), bytes.size());
            file.Flush();
        }
        if (existed)
            QFile::setPermissions(temp, permissions);
        FileLayer::Rename(temp, m_fileName);
    } catch (...) {
        try {
            FileLayer::Remove(temp);
        } catch (...) {
        }
        throw;
    }
}
