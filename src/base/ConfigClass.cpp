#include "ConfigClass.h"

#include "DateTime.h"
#include "Errors.h"
#include "Win1251.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kMaxNameLength = 255;

// Names are ordered by the common locale collation, ignoring case:
// punctuation, digits, Latin, then Cyrillic, as Windows orders them (the
// Russian tailoring would put Cyrillic first). Names that collate equal fall
// back to their bytes, which keeps the order total and look-ups exact.
int CollateNames(const QString& aSort, QByteArrayView a, const QString& bSort, QByteArrayView b) {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::English, QLocale::UnitedStates)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    if (a == b)
        return 0;
    const int c = collator.compare(aSort, bSort);
    if (c != 0)
        return c;
    return a < b ? -1 : 1;
}

// A name of digits and upper-case Latin letters only, as nearly every key is
// ("G17", "MASKNAME3"). The collation gives each of these characters a weight
// of its own, digits before letters, so two such names collate as their bytes
// compare, without the collator.
bool IsPlainName(QByteArrayView name) {
    for (const char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

// The name decoded for the collation; empty for a plain name.
QString SortNameOf(QByteArrayView name) {
    return IsPlainName(name) ? QString() : Win1251::Decode(name.data(), name.size());
}

// Whether name a comes before name b; aSort and bSort are their SortNameOf.
bool NameLess(QByteArrayView a, const QString& aSort, QByteArrayView b, const QString& bSort) {
    if (aSort.isEmpty() && bSort.isEmpty())
        return a < b;
    const auto sortName = [](QByteArrayView name, const QString& sort) {
        return sort.isEmpty() ? QString::fromLatin1(name) : sort;
    };
    return CollateNames(sortName(a, aSort), a, sortName(b, bSort), b) < 0;
}

// Bytes From .. From + 7 of Name as a big-endian word, zeros past its end:
// words compare as the bytes do, a name before its longer ones.
uint64_t PrefixWord(QByteArrayView name, qsizetype from) {
    unsigned char bytes[8] = {};
    if (from < name.size())
        std::memcpy(bytes, name.data() + from, size_t(std::min<qsizetype>(8, name.size() - from)));
    uint64_t word = 0;
    for (const unsigned char b : bytes)
        word = word << 8 | b;
    return word;
}

} // namespace

QByteArrayView TNameStore::Keep(QByteArrayView name) {
    const size_t size = size_t(name.size());
    if (size > m_left) {
        const size_t block = std::max(m_nextBlock, size);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(block));
        m_free = m_blocks.back().get();
        m_left = block;
        m_nextBlock = std::min(2 * m_nextBlock, LastBlock);
    }
    if (size > 0)
        std::memcpy(m_free, name.data(), size);
    const QByteArrayView kept(m_free, qsizetype(size));
    m_free += size;
    m_left -= size;
    return kept;
}

void TNameStore::clear() {
    m_blocks.clear();
    m_free = nullptr;
    m_left = 0;
    m_nextBlock = FirstBlock;
}

template <typename T> std::pair<T*, bool> TNamedList<T>::Insert(QByteArrayView Name) {
    // Names that come in order (a load of a saved store, a list written in
    // its stored order) are checked against the last one alone: the index
    // by name is made only once a name comes out of order, or for a look-up.
    if (!m_indexed && !m_items.empty() && m_items.back().Name == Name)
        return {m_items.back().Item, false};
    if (m_indexed) {
        if (T* found = m_index.value(Name))
            return {found, false};
    }
    QString sortName = SortNameOf(Name);
    const bool inOrder =
        m_items.empty() || NameLess(m_items.back().Name, m_lastSortName, Name, sortName);
    if (!inOrder && !m_indexed) {
        MakeIndex();
        if (T* found = m_index.value(Name))
            return {found, false};
    }
    T* item = &m_store.Add();
    const QByteArrayView kept = m_names.Keep(Name);
    if (m_indexed)
        m_index.insert(kept, item);
    if (!inOrder)
        m_sorted = false;
    m_items.push_back({kept, item});
    m_lastSortName = std::move(sortName);
    return {item, true};
}

template <typename T> void TNamedList<T>::MakeIndex() const {
    if (m_indexed)
        return;
    m_index.reserve(qsizetype(m_items.size()));
    for (const TNamed<T>& named : m_items)
        m_index.insert(named.Name, named.Item);
    m_indexed = true;
}

template <typename T> T* TNamedList<T>::Find(QByteArrayView Name) const {
    MakeIndex();
    return m_index.value(Name);
}

template <typename T> void TNamedList<T>::Reserve(size_t Count) {
    m_items.reserve(m_items.size() + Count);
}

template <typename T> void TNamedList<T>::clear() {
    m_items.clear();
    m_lastSortName.clear();
    m_index.clear();
    m_indexed = false;
    m_names.clear();
    m_store.clear();
    m_sorted = true;
}

template <typename T> typename TNamedList<T>::const_iterator TNamedList<T>::begin() const {
    Sort();
    return m_items.cbegin();
}

template <typename T> void TNamedList<T>::Sort() const {
    if (m_sorted)
        return;
    // Sorted as indices beside the first 16 bytes of each name, big-endian in
    // two words: plain names are nearly all ordered by these alone, so the
    // names themselves are visited only where the words do not decide.
    struct TKey {
        uint64_t High;
        uint64_t Low;
        bool Plain;
        uint32_t Index;
    };
    std::vector<TKey> keys(m_items.size());
    std::vector<QString> sortNames(m_items.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const QByteArrayView name = m_items[i].Name;
        sortNames[i] = SortNameOf(name);
        keys[i] = {PrefixWord(name, 0), PrefixWord(name, 8), sortNames[i].isEmpty(), uint32_t(i)};
    }
    std::sort(keys.begin(), keys.end(), [&](const TKey& x, const TKey& y) {
        if (x.Plain && y.Plain && (x.High != y.High || x.Low != y.Low))
            return x.High != y.High ? x.High < y.High : x.Low < y.Low;
        return NameLess(m_items[x.Index].Name, sortNames[x.Index], m_items[y.Index].Name,
                        sortNames[y.Index]);
    });
    std::vector<TNamed<T>> items;
    items.reserve(keys.size());
    for (const TKey& key : keys)
        items.push_back(m_items[key.Index]);
    m_items = std::move(items);
    m_lastSortName = keys.empty() ? QString() : sortNames[keys.back().Index];
    m_sorted = true;
}

template class TNamedList<TValue>;
template class TNamedList<TConfigSection>;

namespace {

// ---- damaged streams ------------------------------------------------------

[[noreturn]] void Damaged(const QString& what) {
    throw EReadError(QStringLiteral("Данные настроек повреждены: %1.").arg(what));
}

// Every read first checks that the bytes are there, so a damaged stream
// never makes the loader read past its end or allocate from a bad length.
void Need(TStream& s, qint64 count, const char* what) {
    if (count < 0 || count > s.Left())
        Damaged(QString::fromUtf8(what));
}

int32_t ReadInt(TStream& s, const char* what) {
    Need(s, 4, what);
    int32_t v;
    s.ReadInt32(v);
    return v;
}

uint8_t ReadU8(TStream& s, const char* what) {
    Need(s, 1, what);
    uint8_t v;
    s.ReadByte(v);
    return v;
}

QByteArray ReadBytes(TStream& s, qint64 count, const char* what) {
    Need(s, count, what);
    QByteArray bytes(count, Qt::Uninitialized);
    s.ReadBuffer(bytes.data(), count);
    return bytes;
}

// A count of entries that each take at least minSize bytes.
int32_t ReadCount(TStream& s, qint64 minSize, const char* what) {
    const int32_t n = ReadInt(s, what);
    if (n < 0 || qint64(n) * minSize > s.Left())
        Damaged(QString::fromUtf8(what));
    return n;
}

// A stored name, upper-cased, into Out (room for kMaxNameLength bytes).
QByteArrayView ReadName(TStream& s, char* out) {
    const uint8_t length = ReadU8(s, "длина имени");
    Need(s, length, "имя за концом данных");
    s.ReadBuffer(out, length);
    Win1251::UpCaseInPlace(out, length);
    return QByteArrayView(out, length);
}

// Reads the value of one key in the form its type code gives.
void ReadValue(TStream& s, TValue& v) {
    v.Kind = ReadU8(s, "тип значения");
    switch (v.Kind) {
    case vkString: {
        const QByteArray bytes = ReadBytes(s, ReadInt(s, "длина строки"), "неверная длина строки");
        v.SetStrBytes(bytes.constData(), bytes.size());
        break;
    }
    case vkByte:
        v.ByteValue = ReadU8(s, "значение за концом данных");
        break;
    case vkWord:
        Need(s, 2, "значение за концом данных");
        s.ReadUInt16(v.WordValue);
        break;
    case vkInteger:
        v.IntValue = ReadInt(s, "значение за концом данных");
        break;
    case vkBool:
        v.BoolValue = ReadU8(s, "значение за концом данных");
        break;
    case vkFloat: {
        Need(s, 8, "значение за концом данных");
        double value = 0;
        s.ReadDouble(value);
        v.SetFloat(value);
        break;
    }
    case vkBinary:
        v.SetBlock(ReadBytes(s, ReadInt(s, "размер блока"), "неверный размер блока"));
        break;
    default:
        // An unknown type carries no value of ours; the key keeps its
        // initial values.
        break;
    }
}

void WriteName(TStream& s, QByteArrayView name) {
    s.WriteByte(uint8_t(name.size()));
    s.WriteBuffer(name.data(), name.size());
}

void WriteSized(TStream& s, QByteArrayView bytes) {
    s.WriteInt32(int32_t(bytes.size()));
    s.WriteBuffer(bytes.data(), bytes.size());
}

// The string field is encoded here, through Scratch, one byte per character
// as Win1251::Encode makes it.
void WriteValue(TStream& s, const TValue& v, std::vector<char>& scratch) {
    s.WriteByte(v.Kind);
    switch (v.Kind) {
    case vkString: {
        const QString& text = v.Text();
        scratch.resize(size_t(text.size()));
        Win1251::EncodeTo(text.constData(), text.size(), scratch.data());
        WriteSized(s, QByteArrayView(scratch.data(), text.size()));
        break;
    }
    case vkByte:
        s.WriteByte(v.ByteValue);
        break;
    case vkWord:
        s.WriteUInt16(v.WordValue);
        break;
    case vkInteger:
        s.WriteInt32(v.IntValue);
        break;
    case vkBool:
        s.WriteByte(v.BoolValue);
        break;
    case vkFloat:
        s.WriteDouble(v.FloatValue().value_or(0));
        break;
    case vkBinary:
        WriteSized(s, v.Block());
        break;
    default:
        break;
    }
}

int32_t StoredPosition(qint64 position) {
    if (position > std::numeric_limits<int32_t>::max())
        throw EWriteError(QStringLiteral("Данные настроек не помещаются в файл размером до 2 ГБ."));
    return int32_t(position);
}

// ConfigName into Out (room for kMaxNameLength bytes), without a heap copy:
// one byte per character, so the first characters make the first bytes.
QByteArrayView ConfigNameTo(const QString& name, char* out) {
    const qsizetype size = std::min<qsizetype>(name.size(), kMaxNameLength);
    Win1251::EncodeTo(name.constData(), size, out);
    Win1251::UpCaseInPlace(out, size);
    return QByteArrayView(out, size);
}

} // namespace

QByteArray ConfigName(const QString& Name) {
    char name[kMaxNameLength];
    return ConfigNameTo(Name, name).toByteArray();
}

QString TValue::Str() const {
    return Win1251::CanEncode(m_text) ? m_text : Win1251::Decode(Win1251::Encode(m_text));
}

void TValue::SetStrBytes(const char* bytes, qsizetype size) {
    m_text = Win1251::Decode(bytes, size);
}

std::optional<double> TValue::FloatValue() const {
    return m_rare ? m_rare->Float : std::nullopt;
}

void TValue::SetFloat(double value) {
    Rare().Float = value;
}

const QByteArray& TValue::Block() const {
    static const QByteArray none;
    return m_rare ? m_rare->Block : none;
}

void TValue::SetBlock(QByteArray block) {
    block.detach(); // never the caller's buffer
    Rare().Block = std::move(block);
}

TValue::TRare& TValue::Rare() {
    if (!m_rare)
        m_rare = std::make_unique<TRare>();
    return *m_rare;
}

void TConfig::Clear() {
    m_sections.clear();
    m_last = nullptr;
    m_lastName.clear();
}

const TConfigSection* TConfig::FindSection(const QString& Name) const {
    char name[kMaxNameLength];
    return m_sections.Find(ConfigNameTo(Name, name));
}

const TValue* TConfig::FindKey(const QString& Name, const TConfigSection& Section) const {
    char name[kMaxNameLength];
    return Section.Keys.Find(ConfigNameTo(Name, name));
}

TConfigSection& TConfig::SectionToWrite(const QString& Name) {
    if (!m_last || Name != m_lastName) {
        char name[kMaxNameLength];
        m_last = m_sections.Insert(ConfigNameTo(Name, name)).first;
        m_lastName = Name;
    }
    return *m_last;
}

const TValue* TConfig::Find(const QString& Section, const QString& Key) const {
    const TConfigSection* section = FindSection(Section);
    return section ? FindKey(Key, *section) : nullptr;
}

TValue& TConfig::Value(const QString& Section, const QString& Key) {
    char name[kMaxNameLength];
    return *SectionToWrite(Section).Keys.Insert(ConfigNameTo(Key, name)).first;
}

// ---- typed reads ------------------------------------------------------------

QString TConfig::ReadString(const QString& Section, const QString& Key,
                            const QString& Default) const {
    const TValue* v = Find(Section, Key);
    return v ? v->Str() : Default;
}

uint8_t TConfig::ReadByte(const QString& Section, const QString& Key, uint8_t Default) const {
    const TValue* v = Find(Section, Key);
    return v ? v->ByteValue : Default;
}

uint16_t TConfig::ReadWord(const QString& Section, const QString& Key, uint16_t Default) const {
    const TValue* v = Find(Section, Key);
    return v ? v->WordValue : Default;
}

int32_t TConfig::ReadInteger(const QString& Section, const QString& Key, int32_t Default) const {
    const TValue* v = Find(Section, Key);
    return v ? v->IntValue : Default;
}

bool TConfig::ReadBool(const QString& Section, const QString& Key, bool Default) const {
    const TValue* v = Find(Section, Key);
    return v ? v->BoolValue != 0 : Default;
}

double TConfig::ReadFloat(const QString& Section, const QString& Key, double Default) const {
    const TValue* v = Find(Section, Key);
    if (!v)
        return Default;
    const std::optional<double> value = v->FloatValue();
    return value ? *value : Now();
}

QByteArray TConfig::ReadBinary(const QString& Section, const QString& Key) const {
    const TValue* v = Find(Section, Key);
    return v ? v->Block() : QByteArray();
}

// ---- typed writes -----------------------------------------------------------

void TConfig::WriteString(const QString& Section, const QString& Key, const QString& Value) {
    TValue& v = this->Value(Section, Key);
    v.Kind = vkString;
    v.SetStr(Value);
}

void TConfig::WriteByte(const QString& Section, const QString& Key, uint8_t Value) {
    TValue& v = this->Value(Section, Key);
    v.Kind = vkByte;
    v.ByteValue = Value;
}

void TConfig::WriteWord(const QString& Section, const QString& Key, uint16_t Value) {
    TValue& v = this->Value(Section, Key);
    v.Kind = vkWord;
    v.WordValue = Value;
}

void TConfig::WriteInteger(const QString& Section, const QString& Key, int32_t Value) {
    TValue& v = this->Value(Section, Key);
    v.Kind = vkInteger;
    v.IntValue = Value;
}

void TConfig::WriteBool(const QString& Section, const QString& Key, bool Value) {
    TValue& v = this->Value(Section, Key);
    v.Kind = vkBool;
    v.BoolValue = Value ? 1 : 0;
}

void TConfig::WriteFloat(const QString& Section, const QString& Key, double Value) {
    TValue& v = this->Value(Section, Key);
    v.Kind = vkFloat;
    v.SetFloat(Value);
}

void TConfig::WriteBinary(const QString& Section, const QString& Key, const QByteArray& Data) {
    TValue& v = this->Value(Section, Key);
    v.Kind = vkBinary;
    v.SetBlock(Data);
}

void TConfig::WriteBinary(const QString& Section, const QString& Key, const void* Data,
                          int32_t Size) {
    const qsizetype n = Data && Size > 0 ? Size : 0;
    WriteBinary(Section, Key, QByteArray(static_cast<const char*>(Data), n));
}

void TConfig::ReserveKeys(const QString& Section, size_t Count) {
    SectionToWrite(Section).Keys.Reserve(Count);
}

// ---- stream -----------------------------------------------------------------

void TConfig::SaveToStream(TStream& Stream, qint64 Position) {
    Stream.SetPosition(Position);
    Stream.WriteInt32(int32_t(m_sections.size()));
    std::vector<qint64> placeholders;
    placeholders.reserve(m_sections.size());
    for (const auto& section : m_sections) {
        WriteName(Stream, section.Name);
        placeholders.push_back(Stream.Position());
        Stream.WriteInt32(0);
    }
    std::vector<char> scratch;
    size_t i = 0;
    for (const auto& named : m_sections) {
        TConfigSection& section = *named.Item;
        const qint64 here = Stream.Position();
        section.DataPosition = StoredPosition(here);
        Stream.SetPosition(placeholders[i++]);
        Stream.WriteInt32(section.DataPosition);
        Stream.SetPosition(here);
        Stream.WriteInt32(int32_t(section.Keys.size()));
        for (const auto& key : section.Keys) {
            WriteName(Stream, key.Name);
            WriteValue(Stream, *key.Item, scratch);
        }
    }
}

void TConfig::LoadFromStream(TStream& Stream, qint64 Position) {
    Clear();
    if (Position < 0 || Position > Stream.Size())
        Damaged(QStringLiteral("начало за пределами потока"));
    Stream.SetPosition(Position);
    // A table entry takes at least a length byte and a position.
    const int32_t count = ReadCount(Stream, 5, "число разделов");
    char name[kMaxNameLength];
    for (int32_t i = 0; i < count; ++i) {
        const QByteArrayView upper = ReadName(Stream, name);
        const int32_t position = ReadInt(Stream, "позиция раздела");
        const auto [section, added] = m_sections.Insert(upper);
        if (added)
            section->DataPosition = position;
    }
    // Sections of a sound stream never share their data, so all of them
    // together read no more than the stream holds; a damaged table that points
    // many sections at one block is caught by this budget before it costs time.
    qint64 budget = Stream.Size();
    for (auto& section : m_sections)
        LoadSection(Stream, *section.Item, budget);
}

void TConfig::LoadSection(TStream& Stream, TConfigSection& Section, qint64& Budget) {
    const qint64 start = Section.DataPosition;
    if (start < 0 || start > Stream.Size())
        Damaged(QStringLiteral("позиция раздела"));
    Stream.SetPosition(start);
    // A key takes at least a length byte and a type code.
    const int32_t count = ReadCount(Stream, 2, "число ключей");
    char name[kMaxNameLength];
    for (int32_t i = 0; i < count; ++i) {
        auto [value, added] = Section.Keys.Insert(ReadName(Stream, name));
        if (added) {
            ReadValue(Stream, *value);
        } else {
            TValue later; // a repeated key: the first one stays
            ReadValue(Stream, later);
        }
        if (Stream.Position() - start > Budget)
            Damaged(QStringLiteral("разделы перекрываются"));
    }
    Budget -= Stream.Position() - start;
}
