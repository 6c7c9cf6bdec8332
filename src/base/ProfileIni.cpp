/*
 * Holds an INI text as the bytes read plus, per section, a list of line spans into them, so lines
 * that are never changed are written back byte for byte. Parse splits the bytes into sections and
 * fills two open-addressing tables: one maps hashed upper-cased section names to section numbers,
 * the other maps section-plus-key names to the first key line. Reads go through SectionIndex and
 * Stored to a key's line, then unquote and decode its value. Writes build the stored value in
 * m_value, and Put either replaces the key's line with an entry in m_written or inserts a new line
 * after the section's last key. Bytes rebuilds the text with CR LF ends, and UpdateFile writes it
 * through a temporary file that is renamed over the original.
 */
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

// Strips only spaces and tabs, not CR or other control bytes; an all-blank text becomes empty.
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
    // Out is sized at one byte per UTF-16 unit or Latin-1 character before encoding into it; a
    // UTF-8 view is first converted to QString, so that its length counts units rather than bytes.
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
    // Copies only when there is something to trim.
    if (begin > 0 || end < key.size())
        key = key.substr(begin, end - begin);
    // Spelt is taken after trimming but before upper-casing, so a new line keeps the caller's
    // case: " Width " gives spelt "Width" and key "WIDTH".
    if (spelt)
        *spelt = key;
    UpCase(key);
}

// The name of a key line, trimmed; false for a line that is no key.
bool KeyNameOf(std::string_view line, std::string_view& name) {
    // The first '=' ends the name, so "a=b=c" is named "a". A name starting with ';' or '[' is a
    // comment or header, and an empty name as in "=x" is no key.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    name = TrimBlanks(line.substr(0, eq));
    return !name.empty() && name.front() != ';' && name.front() != '[';
}

// Whether a line is a section header.
bool IsHeader(std::string_view line) {
    // Uses the same test as SectionNameOf, a first non-blank byte of '['; Parse relies on the two
    // agreeing when it counts sections and then fills them.
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    return i < line.size() && line[i] == '[';
}

// The name of a section header line; false for a line that is none.
bool SectionNameOf(std::string_view line, std::string_view& name) {
    const std::string_view t = TrimBlanks(line);
    if (t.empty() || t.front() != '[')
        return false;
    // A header without ']' takes the rest of the line: "[ Main ] ;x" gives "Main", and "[abc"
    // gives "abc".
    size_t end = t.find(']', 1);
    if (end == std::string_view::npos)
        end = t.size();
    name = TrimBlanks(t.substr(1, end - 1));
    return true;
}

// A stored value without its blanks and one pair of enclosing quotes.
std::string_view Unquoted(std::string_view stored) {
    std::string_view v = TrimBlanks(stored);
    // Only a matching pair is removed: "'x'" gives x, while a value opening with a double quote
    // and closing with a single one stays as it is.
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
    // A value with outer blanks, or one already enclosed in matching quotes, is wrapped in double
    // quotes so that Unquoted gives it back exactly: " a" is stored with double quotes around it,
    // and "'x'" is stored as "'x'" inside double quotes, which reads back as 'x'.
    const bool padded = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
    const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                        text.back() == text.front();
    if (padded || quoted) {
        out.insert(begin, 1, '"');
        out.push_back('"');
    }
}

// -1 marks a byte that is no hexadecimal digit; ParseInteger rejects the whole text on it.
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

// MaxFileSize is shown in whole megabytes, so 16 * 1024 * 1024 shows as 16.
QString TooLargeText(const QString& fileName) {
    return QStringLiteral("Файл %1 слишком велик для INI-файла (больше %2 МБ).")
        .arg(QDir::toNativeSeparators(fileName),
             QString::number(TProfileIni::MaxFileSize / (1024 * 1024)));
}

} // namespace

namespace {

// An upper-cased name's hash, never 0; Seed keeps apart names of different
// sections.
uint32_t NameHash(std::string_view upper, uint32_t seed) {
    // FNV-1a; the table takes the low bits, so the high ones are folded in.
    uint64_t h = 14695981039346656037ull ^ (uint64_t(seed) * 0x9E3779B97F4A7C15ull);
    // Sections hash with seed 0 and keys with their section's number, so one key name used in many
    // sections is spread over the table.
    for (char c : upper)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // 0 marks a free slot in THashSlots, so a fold that comes out as 0 is mapped to 1.
    const auto folded = uint32_t(h ^ (h >> 32));
    return folded ? folded : 1;
}

// A name as a line spells it against one upper-cased.
bool SameUpper(std::string_view spelt, std::string_view upper) {
    // Only the spelt side goes through the code page's upper-case table, so Upper must already be
    // upper-cased; texts of different byte lengths never match.
    if (spelt.size() != upper.size())
        return false;
    const unsigned char* const up = Win1251::UpCaseTable();
    for (size_t i = 0; i < spelt.size(); ++i)
        if (char(up[static_cast<unsigned char>(spelt[i])]) != upper[i])
            return false;
    return true;
}

// Whether a key line read is named Upper (trimmed and upper-cased): what
// KeyNameOf finds, without looking past the name.
bool KeyLineNamed(std::string_view line, std::string_view upper) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    // Takes exactly as many bytes as Upper holds after the leading blanks; if they match and hold
    // no '=', only blanks may follow before the '='. "  Width = 5" matches "WIDTH", while
    // "Widths=5" fails because 's' follows.
    const std::string_view name = line.substr(i, upper.size());
    if (!SameUpper(name, upper) || name.find('=') != std::string_view::npos)
        return false;
    i += upper.size();
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    return i < line.size() && line[i] == '=';
}

// Visit(text, offset) for every line of the bytes, without its line end.
template <class Visit> void ForEachLine(const char* data, qsizetype size, Visit&& visit) {
    // Offsets fit in 32 bits because input is capped at MaxFileSize. "a\r\nb" visits "a" at 0 and
    // "b" at 3, and a final newline yields no empty last line.
    for (qsizetype start = 0; start < size;) {
        const auto* newline =
            static_cast<const char*>(std::memchr(data + start, '\n', size_t(size - start)));
        qsizetype end = newline ? newline - data : size;
        const qsizetype next = newline ? end + 1 : size;
        // Only a CR directly before the LF or the end is dropped; a CR inside a line stays in its
        // text.
        if (end > start && data[end - 1] == '\r')
            --end;
        visit(std::string_view(data + start, size_t(end - start)), uint32_t(start));
        start = next;
    }
}

} // namespace

template <class T>
template <class Same>
const T* TProfileIni::THashSlots<T>::Find(uint32_t hash, Same&& same) const {
    // A table that was never reserved or inserted into has no slots.
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    // Linear probing stops at the first free slot; one always exists, because Insert keeps at most
    // half of the slots used.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot& slot = m_slots[i];
        if (slot.Hash == 0)
            return nullptr;
        // Equal hashes only narrow the search; Same confirms the name by reading the line that the
        // value points at.
        if (slot.Hash == hash && same(slot.Value))
            return &slot.Value;
    }
}

template <class T>
template <class Same>
bool TProfileIni::THashSlots<T>::Insert(uint32_t hash, const T& value, Same&& same) {
    // Grows before the insert would pass half full: with 8 slots and 4 used, (4 + 1) * 2 = 10 > 8,
    // so Reserve(8) makes 16 slots. An empty table gets Reserve(4), which makes 8 slots.
    if ((m_used + 1) * 2 > m_slots.size())
        Reserve(std::max<size_t>(4, m_slots.size()));
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    // Entries are never removed, so a stored duplicate lies on the probe path before the first
    // free slot and is found there.
    for (; m_slots[i].Hash != 0; i = (i + 1) & mask)
        if (m_slots[i].Hash == hash && same(m_slots[i].Value))
            return false;
    m_slots[i] = {hash, value};
    ++m_used;
    return true;
}

template <class T> void TProfileIni::THashSlots<T>::Reserve(size_t count) {
    if (count == 0)
        return;
    // Picks the smallest power of two, at least 8, that is at least twice Count: Count 3 gives 8
    // and Count 5 gives 16. A request that this does not exceed keeps the current slots.
    size_t wanted = 8;
    while (wanted < 2 * count)
        wanted *= 2;
    if (wanted <= m_slots.size())
        return;
    std::vector<TSlot> grown(wanted);
    const size_t mask = wanted - 1;
    for (const TSlot& slot : m_slots) {
        if (slot.Hash == 0)
            continue;
        // Rehashing needs no Same call, since the stored entries are already distinct; each goes
        // to the first free slot on its probe path.
        size_t i = slot.Hash & mask;
        while (grown[i].Hash != 0)
            i = (i + 1) & mask;
        grown[i] = slot;
    }
    m_slots = std::move(grown);
}

std::string_view TProfileIni::Text(const TLine& line) const {
    // A Size of Written sends the lookup to m_written; a read line cannot reach that size, since
    // files are capped at MaxFileSize.
    if (line.Size == Written)
        return m_written[line.At].Text;
    return {m_read.constData() + line.At, line.Size};
}

std::string_view TProfileIni::Name(const TLine& line, TLineKind kind) const {
    std::string_view name;
    // A written line's name comes from its stored span, not from parsing the text again.
    if (line.Size == Written) {
        const TWritten& w = m_written[line.At];
        name = std::string_view(w.Text).substr(w.NameBegin, w.NameSize);
    } else if (kind == TLineKind::Header) {
        SectionNameOf(Text(line), name);
    } else {
        KeyNameOf(Text(line), name);
    }
    return name;
}

// A read line is matched in place, without extracting and upper-casing its name, which would
// otherwise happen on every probe.
bool TProfileIni::KeyNamed(const TLine& line, std::string_view upper) const {
    return line.Size == Written ? SameUpper(Name(line, TLineKind::Key), upper)
                                : KeyLineNamed(Text(line), upper);
}

void TProfileIni::SetText(TLine& line, std::string_view text, size_t nameBegin, size_t nameSize) {
    // A read line switches to a new m_written entry only once; later rewrites of the same line
    // overwrite that entry in place.
    if (line.Size != Written) {
        line = {uint32_t(m_written.size()), Written};
        m_written.emplace_back();
    }
    TWritten& w = m_written[line.At];
    w.Text.assign(text);
    w.NameBegin = uint32_t(nameBegin);
    w.NameSize = uint32_t(nameSize);
}

// The lambda keeps Upper as a view, so the string behind it must live until the Find or Insert
// that uses the lambda returns.
auto TProfileIni::SameSection(std::string_view upper) const {
    return [this, upper](int32_t section) {
        return SameUpper(Name(m_sections[size_t(section)].Header, TLineKind::Header), upper);
    };
}

auto TProfileIni::SameKey(int section, std::string_view upper) const {
    return [this, section, upper](const TKeyAt& at) {
        // The section check is needed because hashes from different sections can be equal; a key
        // matches only within its own section.
        return at.Section == section &&
               KeyNamed(m_sections[size_t(section)].Lines[size_t(at.Line)], upper);
    };
}

TProfileIni::TProfileIni(const QString& fileName) : m_fileName(fileName) {
    QByteArray bytes;
    // A missing file leaves the bytes empty, which parses to one section with no lines.
    if (QFileInfo(fileName).exists()) {
        TLayerFile file(fileName, TFileMode::OpenRead);
        const qint64 size = file.Size();
        if (size > MaxFileSize)
            throw ENotIniFile(TooLargeText(fileName));
        bytes.resize(size);
        file.ReadBuffer(bytes.data(), size);
        // A NUL byte marks the file as no INI text; written values never hold one, because
        // AppendValue turns NULs into blanks.
        if (bytes.contains('\0'))
            throw ENotIniFile(NotIniText(fileName));
    }
    Parse(bytes);
}

TProfileIni TProfileIni::FromBytes(const QByteArray& bytes, const QString& fileName) {
    // The lines read are 32-bit spans into the bytes.
    if (bytes.size() > MaxFileSize)
        throw ENotIniFile(TooLargeText(fileName));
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
    // All tables and the lookup cache are reset, so no state from earlier content survives.
    m_written.clear();
    m_sections.clear();
    m_index.Clear();
    m_keys.Clear();
    m_lastSection = -1;
    const char* const data = m_read.constData();
    const qsizetype size = m_read.size();
    // Twice over the lines: first counting each section's lines and the
    // lines that may be keys, so that every list and table is made once at
    // its size, then filling them. A line read costs one span into the bytes.
    std::vector<uint32_t> counts{0};
    // counts begins with one entry for the lines before any header, and each header adds one.
    // keyLines counts every line holding '=', which bounds the key lines from above, so m_keys
    // never grows while it is filled.
    size_t keyLines = 0;
    ForEachLine(data, size, [&](std::string_view text, uint32_t) {
        if (IsHeader(text)) {
            counts.push_back(0);
            return;
        }
        ++counts.back();
        keyLines += text.find('=') != std::string_view::npos ? 1 : 0;
    });
    m_sections.reserve(counts.size());
    // Section 0 has no header and is never entered in m_index, so no section name finds it.
    m_sections.emplace_back().Lines.reserve(counts[0]);
    m_keys.Reserve(keyLines);
    // Reserves one name per header; repeated headers take no slot, which only leaves spare room.
    m_index.Reserve(counts.size() - 1);
    std::string upper;
    ForEachLine(data, size, [&](std::string_view text, uint32_t at) {
        const TLine line{at, uint32_t(text.size())};
        std::string_view name;
        if (SectionNameOf(text, name)) {
            // The number is this section's place in m_sections, and it matches its entry in counts
            // because IsHeader and SectionNameOf pick the same lines.
            const auto number = int32_t(m_sections.size());
            upper.assign(name);
            UpCase(upper);
            // For a repeated name, Insert finds the earlier section and keeps it, so the first
            // section of a name is the one read and written. The later one still gets its own
            // TSection, so its lines are written back.
            m_index.Insert(NameHash(upper, 0), number, SameSection(upper));
            TSection& section = m_sections.emplace_back();
            section.Header = line;
            section.Lines.reserve(counts[size_t(number)]);
            return;
        }
        const auto number = int32_t(m_sections.size() - 1);
        TSection& section = m_sections.back();
        const auto lineNumber = int32_t(section.Lines.size());
        section.Lines.push_back(line);
        if (KeyNameOf(text, name)) {
            // LastKey follows every key line, repeats included, so new keys go after the last of
            // them.
            section.LastKey = lineNumber;
            upper.assign(name);
            UpCase(upper);
            // Insert returns false for a name already in this section, so KeyCount counts distinct
            // names and the first line of a name stays the one found.
            if (m_keys.Insert(NameHash(upper, uint32_t(number)), {number, lineNumber},
                              SameKey(number, upper)))
                ++section.KeyCount;
        }
    });
}

int TProfileIni::SectionIndex(QAnyStringView section) const {
    // The cache compares the name exactly as passed, so "main" after "Main" takes the full path.
    // Only found sections are cached, and section numbers never change once made, so an entry
    // stays valid until Parse clears it.
    if (m_lastSection >= 0 && QAnyStringView::equal(section, m_lastName))
        return m_lastSection;
    std::string key;
    NameKey(section, key);
    const int32_t* at = m_index.Find(NameHash(key, 0), SameSection(key));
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

int TProfileIni::Ensure(QAnyStringView section) {
    const int at = SectionIndex(section);
    if (at >= 0)
        return at;
    std::string key;
    std::string spelt;
    NameKey(section, key, &spelt);
    const auto number = int32_t(m_sections.size());
    TSection& fresh = m_sections.emplace_back();
    SetText(fresh.Header, '[' + spelt + ']', 1, spelt.size());
    // A new name: no stored section is the same.
    m_index.Insert(NameHash(key, 0), number, [](int32_t) { return false; });
    return number;
}

bool TProfileIni::Stored(QAnyStringView section, QAnyStringView key, QByteArrayView& value) const {
    const int s = SectionIndex(section);
    if (s < 0)
        return false;
    std::string name;
    NameKey(key, name);
    const TKeyAt* at = m_keys.Find(NameHash(name, uint32_t(s)), SameKey(s, name));
    if (!at)
        return false;
    const std::string_view line = Text(m_sections[size_t(s)].Lines[size_t(at->Line)]);
    // The value is the rest of the line, blanks and quotes included; callers unquote it.
    const std::string_view stored = line.substr(line.find('=') + 1);
    value = QByteArrayView(stored.data(), qsizetype(stored.size()));
    return true;
}

bool TProfileIni::SectionExists(QAnyStringView section) const {
    return Find(section) != nullptr;
}

bool TProfileIni::ValueExists(QAnyStringView section, QAnyStringView key) const {
    QByteArrayView value;
    return Stored(section, key, value);
}

// Applies the same unquoting and decoding as ReadString, to a value held outside any file.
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
    // Blanks around the value and one matching pair of quotes are removed before decoding.
    const std::string_view v = Unquoted({stored.data(), size_t(stored.size())});
    return Win1251::Decode(v.data(), qsizetype(v.size()));
}
bool TProfileIni::ParseInteger(const QByteArray& text, int32_t& value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (n == 0)
        return false;
    // The hexadecimal forms take 1 to 8 digits and no sign, and give the bit pattern: "$FFFFFFFF"
    // and "0xffffffff" both give -1, while "$" or "0x" alone fails.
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
    // v may reach INT32_MAX + 1 so that "-2147483648" converts; "2147483648" reaches the same
    // value and fails the check after the sign. The loop stops as soon as v passes that limit, so
    // long digit runs cannot overflow int64.
    int64_t v = 0;
    for (; i < n; ++i) {
        // A blank, a decimal point or any other byte fails the whole text; an empty text or a lone
        // sign has already failed above.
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
    // fromRawData wraps the stored bytes without copying them; they belong to m_read or m_written,
    // so they outlive the call.
    if (!ParseInteger(QByteArray::fromRawData(v.data(), qsizetype(v.size())), value))
        return def;
    return value;
}

bool TProfileIni::ReadBool(QAnyStringView section, QAnyStringView key, bool def) const {
    // A missing or unconvertible value gives def; "0" reads as false and any other integer, such
    // as "$10" or "-1", reads as true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<int32_t> TProfileIni::Indices(QAnyStringView section,
                                          const QStringList& prefixes) const {
    std::vector<int32_t> indices;
    const TSection* s = Find(section);
    if (!s)
        return indices;
    // Prefixes are trimmed and upper-cased like key names, so the comparison ignores case under
    // the code page.
    std::vector<std::string> upper(size_t(prefixes.size()));
    for (qsizetype i = 0; i < prefixes.size(); ++i)
        NameKey(prefixes[i], upper[size_t(i)]);
    // Every key line: a later duplicate repeats a name, which adds nothing.
    std::string name;
    for (const TLine& line : s->Lines) {
        // Lines written are keys; lines read, when they read as keys.
        std::string_view spelt;
        if (line.Size == Written)
            spelt = Name(line, TLineKind::Key);
        else if (!KeyNameOf(Text(line), spelt))
            continue;
        name.assign(spelt);
        UpCase(name);
        for (const std::string& p : upper) {
            // The suffix must be 1 to 10 bytes: more than 10 digits cannot fit in 32 bits, and 10
            // digits still fit in int64 for the check below. A key that equals the prefix has no
            // digits and is skipped.
            if (name.size() <= p.size() || name.size() - p.size() > 10 ||
                name.compare(0, p.size(), p) != 0)
                continue;
            const std::string_view digits = std::string_view(name).substr(p.size());
            // Only canonical decimals count: "Item0" gives 0 but "Item01" is skipped, so each
            // index has one spelling.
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
            // With the prefix "Item", the keys "item3", "ITEM10", a later duplicate "Item3" and
            // "ItemX" give {3, 10} after sorting and dropping repeats.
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
    return s ? int32_t(s->KeyCount) : 0;
}

void TProfileIni::WriteString(QAnyStringView section, QAnyStringView key, const QString& value) {
    // m_value and m_line are members reused across writes, so their buffers are kept; Put takes
    // m_value as already encoded and quoted.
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
    const int number = Ensure(section);
    std::string name;
    std::string spelt;
    NameKey(key, name, &spelt);
    const uint32_t hash = NameHash(name, uint32_t(number));
    TSection& s = m_sections[size_t(number)];
    if (const TKeyAt* at = m_keys.Find(hash, SameKey(number, name))) {
        // Rewritten in its line under the name as the file spells it; a line
        // that stays as it was is left alone.
        TLine& line = s.Lines[size_t(at->Line)];
        // Found under the name, the line spells it in as many bytes.
        const std::string_view text = Text(line);
        // For a read line the name keeps the file's own case: KeyNamed matched name.size() bytes
        // after the leading blanks, so those bytes are the name. Blanks around '=' are not kept,
        // so "  Width = 5" rewritten with 10 becomes "Width=10".
        const std::string_view fileName =
            line.Size == Written ? Name(line, TLineKind::Key)
                                 : text.substr(text.find_first_not_of(" \t"), name.size());
        m_line.assign(fileName);
        m_line += '=';
        m_line += m_value;
        // Unchanged content keeps the line as a span of m_read, so nothing is added to m_written.
        if (text != m_line)
            SetText(line, m_line, 0, fileName.size());
        return;
    }
    // After the last key, so comments and blank lines that close the
    // section stay behind it. Keys stand at or before LastKey, so no stored
    // line number moves.
    const int at = s.LastKey + 1;
    m_line = spelt;
    m_line += '=';
    m_line += m_value;
    TLine line;
    SetText(line, m_line, 0, spelt.size());
    // Lines after LastKey, such as comments and blank lines, move down by one; no key stands among
    // them, so no TKeyAt needs updating.
    s.Lines.insert(s.Lines.begin() + at, line);
    // Find has just failed for this name, so the insert needs no comparison.
    m_keys.Insert(hash, {number, at}, [](const TKeyAt&) { return false; });
    ++s.KeyCount;
    s.LastKey = at;
}

QByteArray TProfileIni::Bytes() const {
    // The exact output size is computed first, so the buffer is filled once without growing: each
    // line plus 2 bytes for CR LF.
    qsizetype size = 0;
    for (const TSection& s : m_sections) {
        // Section 0 has no header line.
        if (&s != &m_sections.front())
            size += qsizetype(Text(s.Header).size()) + 2;
        for (const TLine& line : s.Lines)
            size += qsizetype(Text(line).size()) + 2;
    }
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    const auto put = [this, &out](const TLine& line) {
        const std::string_view text = Text(line);
        std::memcpy(out, text.data(), text.size());
        out += text.size();
        *out++ = '\r';
        *out++ = '\n';
    };
    for (const TSection& s : m_sections) {
        if (&s != &m_sections.front())
            put(s.Header);
        for (const TLine& line : s.Lines)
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
            // The inner scope closes the file before the permissions are set and the rename runs.
            TLayerFile file(temp, TFileMode::Create);
            file.WriteBuffer(bytes.constData(), bytes.size());
            file.Flush();
        }
        // A new file keeps whatever permissions the temporary file was created with.
        if (existed)
            QFile::setPermissions(temp, permissions);
        FileLayer::Rename(temp, m_fileName);
    } catch (...) {
        // Any failure removes the temporary file, ignores a failure to remove it, and rethrows the
        // first exception.
        try {
            FileLayer::Remove(temp);
        } catch (...) {
        }
        throw;
    }
}
