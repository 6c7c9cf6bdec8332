#include "base/ProfileIni.h"

#include "base/FileLayer.h"
#include "base/Win1251.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

// A name's bytes as given, in the code page.
void EncodeName(QAnyStringView name, std::string& out) {
    name.visit([&out](auto view) {
        using TView = decltype(view);
        if constexpr (std::is_same_v<TView, QStringView>) {
            out.resize(size_t(view.size()));
            Win1251::EncodeTo(view.data(), view.size(), out.data());
        } else if constexpr (std::is_same_v<TView, QLatin1StringView>) {
            out.resize(size_t(view.size()));
            Win1251::EncodeTo(view, out.data());
        } else {
            const QString text = view.toString();
            out.resize(size_t(text.size()));
            Win1251::EncodeTo(text.constData(), text.size(), out.data());
        }
    });
}

void UpCase(std::string& text) {
    Win1251::UpCaseInPlace(text.data(), qsizetype(text.size()));
}

// A name as the file is looked up by: trimmed and upper-cased. Spelt, when
// given, gets the name as a new line spells it.
void NameKey(QAnyStringView name, std::string& key, std::string* spelt = nullptr) {
    EncodeName(name, key);
    size_t begin = 0;
    size_t end = key.size();
    while (begin < end && IsBlank(key[begin]))
        ++begin;
    while (end > begin && IsBlank(key[end - 1]))
        --end;
    if (begin > 0 || end < key.size())
        key = key.substr(begin, end - begin);
    if (spelt)
        *spelt = key;
    UpCase(key);
}

// The name of a key line, trimmed; false for a line that is no key.
bool KeyNameOf(std::string_view line, std::string_view& name) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    name = TrimBlanks(line.substr(0, eq));
    return !name.empty() && name.front() != ';' && name.front() != '[';
}

// The name of a section header line; false for a line that is none.
bool SectionNameOf(std::string_view line, std::string_view& name) {
    const std::string_view t = TrimBlanks(line);
    if (t.empty() || t.front() != '[')
        return false;
    size_t end = t.find(']', 1);
    if (end == std::string_view::npos)
        end = t.size();
    name = TrimBlanks(t.substr(1, end - 1));
    return true;
}

// A stored value without its blanks and one pair of enclosing quotes.
std::string_view Unquoted(std::string_view stored) {
    std::string_view v = TrimBlanks(stored);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// A value as it is stored, appended to Out.
void AppendValue(QStringView value, std::string& out) {
    const size_t begin = out.size();
    out.resize(begin + size_t(value.size()));
    char* const v = out.data() + begin;
    Win1251::EncodeTo(value.data(), value.size(), v);
    // A line holds one value: line breaks, and a NUL, which would make the
    // file unreadable as INI text, become blanks.
    for (qsizetype i = 0; i < value.size(); ++i)
        if (v[i] == '\r' || v[i] == '\n' || v[i] == '\0')
            v[i] = ' ';
    const std::string_view text(v, size_t(value.size()));
    const bool padded = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
    const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                        text.back() == text.front();
    if (padded || quoted) {
        out.insert(begin, 1, '"');
        out.push_back('"');
    }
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

QString TooLargeText(const QString& fileName) {
    return QStringLiteral("Файл %1 слишком велик для INI-файла (больше %2 МБ).")
        .arg(QDir::toNativeSeparators(fileName),
             QString::number(TProfileIni::MaxFileSize / (1024 * 1024)));
}

} // namespace

namespace {

size_t HashName(std::string_view name) {
    // FNV-1a; the table takes the low bits, so the high ones are folded in.
    uint64_t h = 14695981039346656037ull;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return size_t(h ^ (h >> 29));
}

} // namespace

template <class T> const T* TNameTable<T>::Find(std::string_view name) const {
    if (m_slots.empty())
        return nullptr;
    const size_t hash = HashName(name);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const int32_t item = m_slots[i];
        if (item < 0)
            return nullptr;
        const TItem& it = m_items[size_t(item)];
        if (it.Hash == hash && it.Name == name)
            return &it.Value;
    }
}

template <class T> bool TNameTable<T>::Insert(std::string_view name, const T& value) {
    if ((m_items.size() + 1) * 2 > m_slots.size())
        Grow();
    const size_t hash = HashName(name);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    for (; m_slots[i] >= 0; i = (i + 1) & mask) {
        const TItem& it = m_items[size_t(m_slots[i])];
        if (it.Hash == hash && it.Name == name)
            return false;
    }
    m_slots[i] = int32_t(m_items.size());
    m_items.push_back({std::string(name), hash, value});
    return true;
}

template <class T> void TNameTable<T>::Reserve(size_t Count) {
    size_t wanted = 16;
    while (wanted < 2 * Count)
        wanted *= 2;
    if (wanted <= m_slots.size())
        return;
    m_items.reserve(wanted / 2);
    m_slots.assign(wanted, -1);
    const size_t mask = wanted - 1;
    for (size_t item = 0; item < m_items.size(); ++item) {
        size_t i = m_items[item].Hash & mask;
        while (m_slots[i] >= 0)
            i = (i + 1) & mask;
        m_slots[i] = int32_t(item);
    }
}

template <class T> void TNameTable<T>::Grow() {
    Reserve(std::max<size_t>(8, m_slots.size()));
}

TProfileIni::TProfileIni(const QString& fileName) : m_fileName(fileName) {
    QByteArray bytes;
    if (QFileInfo(fileName).exists()) {
        TLayerFile file(fileName, TFileMode::OpenRead);
        const qint64 size = file.Size();
        if (size > MaxFileSize)
            throw ENotIniFile(TooLargeText(fileName));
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
    // The lines keep pointing into these bytes, so they must be owned here,
    // not raw data of the caller's.
    m_read = bytes;
    if (!m_read.data_ptr().d_ptr())
        m_read.detach();
    m_sections.clear();
    m_index.Clear();
    m_lastSection = -1;
    m_sections.emplace_back();
    const char* const data = m_read.constData();
    const qsizetype size = m_read.size();
    // The lines first, each section's counted, so that every section's tables
    // are made at their size at once rather than grown line by line.
    struct TSpan {
        qsizetype Begin;
        qsizetype End;
    };
    std::vector<TSpan> spans;
    std::vector<size_t> counts{0};
    for (qsizetype start = 0; start < size;) {
        const auto* newline =
            static_cast<const char*>(std::memchr(data + start, '\n', size_t(size - start)));
        qsizetype end = newline ? newline - data : size;
        const qsizetype next = newline ? end + 1 : size;
        if (end > start && data[end - 1] == '\r')
            --end;
        spans.push_back({start, end});
        std::string_view name;
        if (SectionNameOf(std::string_view(data + start, size_t(end - start)), name))
            counts.push_back(0);
        else
            ++counts.back();
        start = next;
    }
    m_sections.reserve(counts.size());
    const auto sized = [&counts](TSection& section, size_t number) {
        section.Lines.reserve(counts[number]);
        section.Keys.Reserve(counts[number]);
    };
    sized(m_sections.back(), 0);
    std::string upper;
    for (const TSpan& span : spans) {
        const std::string_view text(data + span.Begin, size_t(span.End - span.Begin));
        QByteArray line = QByteArray::fromRawData(data + span.Begin, span.End - span.Begin);

        std::string_view name;
        if (SectionNameOf(text, name)) {
            upper.assign(name);
            UpCase(upper);
            m_index.Insert(upper, int(m_sections.size()));
            TSection section;
            section.Header = std::move(line);
            sized(section, m_sections.size());
            m_sections.push_back(std::move(section));
            continue;
        }
        TSection& section = m_sections.back();
        const int at = int(section.Lines.size());
        if (KeyNameOf(text, name)) {
            section.LastKey = at;
            upper.assign(name);
            UpCase(upper);
            section.Keys.Insert(upper, {at, int(name.data() - text.data()), int(name.size())});
        }
        section.Lines.push_back(std::move(line));
    }
}

int TProfileIni::SectionIndex(QAnyStringView section) const {
    if (m_lastSection >= 0 && QAnyStringView::equal(section, m_lastName))
        return m_lastSection;
    std::string key;
    NameKey(section, key);
    const int* at = m_index.Find(key);
    if (!at)
        return -1;
    m_lastName = section.toString();
    m_lastSection = *at;
    return *at;
}

const TProfileIni::TSection* TProfileIni::Find(QAnyStringView section) const {
    const int at = SectionIndex(section);
    return at < 0 ? nullptr : &m_sections[size_t(at)];
}

TProfileIni::TSection& TProfileIni::Ensure(QAnyStringView section) {
    const int at = SectionIndex(section);
    if (at >= 0)
        return m_sections[size_t(at)];
    std::string key;
    std::string spelt;
    NameKey(section, key, &spelt);
    TSection fresh;
    fresh.Header = '[' + QByteArray(spelt.data(), qsizetype(spelt.size())) + ']';
    m_index.Insert(key, int(m_sections.size()));
    m_sections.push_back(std::move(fresh));
    return m_sections.back();
}

bool TProfileIni::Stored(QAnyStringView section, QAnyStringView key, QByteArrayView& value) const {
    const TSection* s = Find(section);
    if (!s)
        return false;
    std::string name;
    NameKey(key, name);
    const TKeyAt* at = s->Keys.Find(name);
    if (!at)
        return false;
    const QByteArray& line = s->Lines[size_t(at->Line)];
    value = QByteArrayView(line).sliced(line.indexOf('=') + 1);
    return true;
}

bool TProfileIni::SectionExists(QAnyStringView section) const {
    return Find(section) != nullptr;
}

bool TProfileIni::ValueExists(QAnyStringView section, QAnyStringView key) const {
    QByteArrayView value;
    return Stored(section, key, value);
}

QString TProfileIni::DecodeValue(const QByteArray& stored) {
    const std::string_view v = Unquoted(View(stored));
    return Win1251::Decode(v.data(), qsizetype(v.size()));
}

QByteArray TProfileIni::EncodeValue(const QString& value) {
    std::string v;
    AppendValue(value, v);
    return QByteArray(v.data(), qsizetype(v.size()));
}

QString TProfileIni::ReadString(QAnyStringView section, QAnyStringView key,
                                const QString& def) const {
    QByteArrayView stored;
    if (!Stored(section, key, stored))
        return def;
    const std::string_view v = Unquoted({stored.data(), size_t(stored.size())});
    return Win1251::Decode(v.data(), qsizetype(v.size()));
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

int32_t TProfileIni::ReadInteger(QAnyStringView section, QAnyStringView key, int32_t def) const {
    QByteArrayView stored;
    if (!Stored(section, key, stored))
        return def;
    // The code page keeps every byte through decoding and encoding, so the
    // stored bytes are the text's.
    const std::string_view v = Unquoted({stored.data(), size_t(stored.size())});
    int32_t value = 0;
    if (!ParseInteger(QByteArray::fromRawData(v.data(), qsizetype(v.size())), value))
        return def;
    return value;
}

bool TProfileIni::ReadBool(QAnyStringView section, QAnyStringView key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<int32_t> TProfileIni::Indices(QAnyStringView section,
                                          const QStringList& prefixes) const {
    std::vector<int32_t> indices;
    const TSection* s = Find(section);
    if (!s)
        return indices;
    std::vector<std::string> upper(size_t(prefixes.size()));
    for (qsizetype i = 0; i < prefixes.size(); ++i)
        NameKey(prefixes[i], upper[size_t(i)]);
    for (const auto& item : s->Keys.Items()) {
        const std::string_view name = item.Name;
        for (const std::string& p : upper) {
            if (name.size() <= p.size() || name.size() - p.size() > 10 ||
                name.compare(0, p.size(), p) != 0)
                continue;
            const std::string_view digits = name.substr(p.size());
            if (digits.size() > 1 && digits[0] == '0')
                continue;
            int64_t n = 0;
            bool allDigits = true;
            for (char c : digits) {
                allDigits = c >= '0' && c <= '9';
                if (!allDigits)
                    break;
                n = n * 10 + (c - '0');
            }
            if (allDigits && n <= INT32_MAX)
                indices.push_back(int32_t(n));
        }
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

int32_t TProfileIni::HighestIndex(QAnyStringView section, const QStringList& prefixes) const {
    const std::vector<int32_t> indices = Indices(section, prefixes);
    return indices.empty() ? -1 : indices.back();
}

int32_t TProfileIni::KeyCount(QAnyStringView section) const {
    const TSection* s = Find(section);
    return s ? int32_t(s->Keys.Size()) : 0;
}

void TProfileIni::WriteString(QAnyStringView section, QAnyStringView key, const QString& value) {
    m_value.clear();
    AppendValue(value, m_value);
    Put(section, key);
}

void TProfileIni::WriteInteger(QAnyStringView section, QAnyStringView key, int32_t value) {
    // Digits and a sign: stored as they are, never quoted.
    m_value = std::to_string(value);
    Put(section, key);
}

void TProfileIni::WriteBool(QAnyStringView section, QAnyStringView key, bool value) {
    m_value.assign(1, value ? '1' : '0');
    Put(section, key);
}

void TProfileIni::Put(QAnyStringView section, QAnyStringView key) {
    TSection& s = Ensure(section);
    std::string name;
    std::string spelt;
    NameKey(key, name, &spelt);
    if (TKeyAt* at = s.Keys.Find(name)) {
        // Rewritten in its line under the name as the file spells it; a line
        // that stays as it was is left alone.
        QByteArray& line = s.Lines[size_t(at->Line)];
        m_line.assign(line.constData() + at->NameBegin, size_t(at->NameSize));
        m_line += '=';
        m_line += m_value;
        if (View(line) != m_line) {
            line = QByteArray(m_line.data(), qsizetype(m_line.size()));
            at->NameBegin = 0;
        }
        return;
    }
    // After the last key, so comments and blank lines that close the
    // section stay behind it. Keys stand at or before LastKey, so no stored
    // line number moves.
    const int at = s.LastKey + 1;
    m_line = spelt;
    m_line += '=';
    m_line += m_value;
    s.Lines.insert(s.Lines.begin() + at, QByteArray(m_line.data(), qsizetype(m_line.size())));
    s.Keys.Insert(name, {at, 0, int(spelt.size())});
    s.LastKey = at;
}

QByteArray TProfileIni::Bytes() const {
    qsizetype size = 0;
    for (const TSection& s : m_sections) {
        if (&s != &m_sections.front())
            size += s.Header.size() + 2;
        for (const QByteArray& line : s.Lines)
            size += line.size() + 2;
    }
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    const auto put = [&out](const QByteArray& line) {
        std::memcpy(out, line.constData(), size_t(line.size()));
        out += line.size();
        *out++ = '\r';
        *out++ = '\n';
    };
    for (const TSection& s : m_sections) {
        if (&s != &m_sections.front())
            put(s.Header);
        for (const QByteArray& line : s.Lines)
            put(line);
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
