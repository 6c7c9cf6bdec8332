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
int CollateNames(const QString& aSort, const QByteArray& a, const QString& bSort,
                 const QByteArray& b) {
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
bool IsPlainName(const QByteArray& name) {
    for (const char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

// Bytes From .. From + 7 of Name as a big-endian word, zeros past its end:
// words compare as the bytes do, a name before its longer ones.
uint64_t PrefixWord(const QByteArray& name, qsizetype from) {
    unsigned char bytes[8] = {};
    if (from < name.size())
        std::memcpy(bytes, name.constData() + from, size_t(std::min<qsizetype>(8, name.size() - from)));
    uint64_t word = 0;
    for (const unsigned char b : bytes)
        word = word << 8 | b;
    return word;
}

template <typename T> bool NameLess(const TNamed<T>& a, const TNamed<T>& b) {
    if (a.SortName.isEmpty() && b.SortName.isEmpty())
        return a.Name < b.Name;
    const auto sortName = [](const TNamed<T>& n) {
        return n.SortName.isEmpty() ? QString::fromLatin1(n.Name) : n.SortName;
    };
    return CollateNames(sortName(a), a.Name, sortName(b), b.Name) < 0;
}

} // namespace

template <typename T> std::pair<T*, bool> TNamedList<T>::Insert(const QByteArray& Name) {
    // Names that come in order (a load of a saved store, a list written in
    // its stored order) are checked against the last one alone: the index
    // by name is made only once a name comes out of order, or for a look-up.
    if (!m_indexed && !m_items.empty() && m_items.back().Name == Name)
        return {m_items.back().Item, false};
    if (m_indexed) {
        if (T* found = m_index.value(Name))
            return {found, false};
    }
    const bool plain = IsPlainName(Name);
    TNamed<T> entry{Name, plain ? QString() : Win1251::Decode(Name), nullptr};
    const bool inOrder = m_items.empty() || NameLess(m_items.back(), entry);
    if (!inOrder && !m_indexed) {
        MakeIndex();
        if (T* found = m_index.value(Name))
            return {found, false};
    }
    entry.Item = &m_store.emplace_back();
    if (m_indexed)
        m_index.insert(Name, entry.Item);
    if (!inOrder)
        m_sorted = false;
    T* item = entry.Item;
    m_items.push_back(std::move(entry));
    m_words.push_back({PrefixWord(Name, 0), PrefixWord(Name, 8), plain});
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

template <typename T> T* TNamedList<T>::Find(const QByteArray& Name) const {
    MakeIndex();
    return m_index.value(Name);
}

template <typename T> void TNamedList<T>::Reserve(size_t Count) {
    m_items.reserve(m_items.size() + Count);
    m_words.reserve(m_words.size() + Count);
}

template <typename T> void TNamedList<T>::clear() {
    m_items.clear();
    m_words.clear();
    m_index.clear();
    m_indexed = false;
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
    // Sorted as indices beside the words, so that the names themselves are
    // visited only where the words do not decide.
    struct TKey {
        TSortWords Words;
        uint32_t Index;
    };
    std::vector<TKey> keys(m_items.size());
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = {m_words[i], uint32_t(i)};
    std::sort(keys.begin(), keys.end(), [this](const TKey& a, const TKey& b) {
        const TSortWords& x = a.Words;
        const TSortWords& y = b.Words;
        if (x.Plain && y.Plain && (x.High != y.High || x.Low != y.Low))
            return x.High != y.High ? x.High < y.High : x.Low < y.Low;
        return NameLess(m_items[a.Index], m_items[b.Index]);
    });
    std::vector<TNamed<T>> items;
    items.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        items.push_back(std::move(m_items[keys[i].Index]));
        m_words[i] = keys[i].Words;
    }
    m_items = std::move(items);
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

QByteArray ReadName(TStream& s) {
    const uint8_t length = ReadU8(s, "длина имени");
    return ReadBytes(s, length, "имя за концом данных");
}

// Reads the value of one key in the form its type code gives.
void ReadValue(TStream& s, TValue& v) {
    v.Kind = ReadU8(s, "тип значения");
    switch (v.Kind) {
    case vkString:
        v.StrValue = ReadBytes(s, ReadInt(s, "длина строки"), "неверная длина строки");
        break;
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
    case vkFloat:
        Need(s, 8, "значение за концом данных");
        v.FloatValue.emplace();
        s.ReadDouble(*v.FloatValue);
        break;
    case vkBinary:
        v.Block = ReadBytes(s, ReadInt(s, "размер блока"), "неверный размер блока");
        break;
    default:
        // An unknown type carries no value of ours; the key keeps its
        // initial values.
        break;
    }
}

void WriteName(TStream& s, const QByteArray& name) {
    s.WriteByte(uint8_t(name.size()));
    s.WriteBytes(name);
}

void WriteSized(TStream& s, const QByteArray& bytes) {
    s.WriteInt32(int32_t(bytes.size()));
    s.WriteBytes(bytes);
}

void WriteValue(TStream& s, const TValue& v) {
    s.WriteByte(v.Kind);
    switch (v.Kind) {
    case vkString:
        WriteSized(s, v.StrValue);
        break;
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
        s.WriteDouble(v.FloatValue.value_or(0));
        break;
    case vkBinary:
        WriteSized(s, v.Block);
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

} // namespace

QByteArray ConfigName(const QString& Name) {
    return Win1251::UpCase(Win1251::Encode(Name)).left(kMaxNameLength);
}

void TConfig::Clear() {
    m_sections.clear();
    m_last = nullptr;
    m_lastName.clear();
}

const TConfigSection* TConfig::FindSection(const QString& Name) const {
    return m_sections.Find(ConfigName(Name));
}

const TValue* TConfig::FindKey(const QString& Name, const TConfigSection& Section) const {
    return Section.Keys.Find(ConfigName(Name));
}

TConfigSection& TConfig::AddSection(const QByteArray& Name) {
    return *m_sections.Insert(Name).first;
}

TValue& TConfig::AddKey(const QByteArray& Name, TConfigSection& Section) {
    return *Section.Keys.Insert(Name).first;
}

const TValue* TConfig::Find(const QString& Section, const QString& Key) const {
    const TConfigSection* section = FindSection(Section);
    return section ? FindKey(Key, *section) : nullptr;
}

TValue& TConfig::Value(const QString& Section, const QString& Key) {
    if (!m_last || Section != m_lastName) {
        m_last = &AddSection(ConfigName(Section));
        m_lastName = Section;
    }
    return AddKey(ConfigName(Key), *m_last);
}

// ---- typed reads ------------------------------------------------------------

QString TConfig::ReadString(const QString& Section, const QString& Key,
                            const QString& Default) const {
    const TValue* v = Find(Section, Key);
    return v ? Win1251::Decode(v->StrValue) : Default;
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
    return v ? (v->FloatValue ? *v->FloatValue : Now()) : Default;
}

QByteArray TConfig::ReadBinary(const QString& Section, const QString& Key) const {
    const TValue* v = Find(Section, Key);
    return v ? v->Block : QByteArray();
}

// ---- typed writes -----------------------------------------------------------

void TConfig::WriteString(const QString& Section, const QString& Key, const QString& Value) {
    TValue& v = this->Value(Section, Key);
    v.Kind = vkString;
    v.StrValue = Win1251::Encode(Value);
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
    v.FloatValue = Value;
}

void TConfig::WriteBinary(const QString& Section, const QString& Key, const QByteArray& Data) {
    TValue& v = this->Value(Section, Key);
    v.Kind = vkBinary;
    v.Block = Data;
    v.Block.detach();
}

void TConfig::WriteBinary(const QString& Section, const QString& Key, const void* Data,
                          int32_t Size) {
    const qsizetype n = Data && Size > 0 ? Size : 0;
    WriteBinary(Section, Key, QByteArray(static_cast<const char*>(Data), n));
}

void TConfig::ReserveKeys(const QString& Section, size_t Count) {
    if (!m_last || Section != m_lastName) {
        m_last = &AddSection(ConfigName(Section));
        m_lastName = Section;
    }
    m_last->Keys.Reserve(Count);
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
            WriteValue(Stream, *key.Item);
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
    for (int32_t i = 0; i < count; ++i) {
        const QByteArray name = Win1251::UpCase(ReadName(Stream));
        const int32_t position = ReadInt(Stream, "позиция раздела");
        const auto [section, added] = m_sections.Insert(name);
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
    for (int32_t i = 0; i < count; ++i) {
        const QByteArray name = Win1251::UpCase(ReadName(Stream));
        auto [value, added] = Section.Keys.Insert(name);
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
