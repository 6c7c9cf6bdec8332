#include "StrList.h"

#include "Errors.h"
#include "Stream.h"
#include "Win1251.h"

QString TStrList::Get(int index) const {
    return Win1251::Decode(GetBytes(index));
}

QByteArray TStrList::GetBytes(int index) const {
    if (index < 0 || index >= GetCount())
        return {};
    return m_items[size_t(index)];
}

void TStrList::Put(int index, const QString& text) {
    PutBytes(index, Win1251::Encode(text));
}

void TStrList::PutBytes(int index, const QByteArray& bytes) {
    if (index < 0 || index >= GetCount())
        return;
    m_items[size_t(index)] = bytes;
}

void* TStrList::GetObject(int index) const {
    if (index < 0 || size_t(index) >= m_objects.size())
        return nullptr;
    return m_objects[size_t(index)];
}

void TStrList::PutObject(int index, void* object) {
    if (index < 0 || index >= GetCount())
        return;
    if (m_objects.size() <= size_t(index))
        m_objects.resize(size_t(index) + 1, nullptr);
    m_objects[size_t(index)] = object;
}

void TStrList::Clear() {
    m_items.clear();
    m_objects.clear();
}

void TStrList::Delete(int index) {
    if (index < 0 || index >= GetCount())
        return;
    m_items.erase(m_items.begin() + index);
    if (size_t(index) < m_objects.size())
        m_objects.erase(m_objects.begin() + index);
}

void TStrList::Insert(int index, const QString& text) {
    if (index < 0 || index > GetCount())
        return;
    m_items.insert(m_items.begin() + index, QByteArray());
    if (size_t(index) < m_objects.size())
        m_objects.insert(m_objects.begin() + index, nullptr);
    Put(index, text);
}

int TStrList::Add(const QString& text) {
    Insert(GetCount(), text);
    return GetCount() - 1;
}

void TStrList::SetCount(int newCount) {
    if (newCount < 0)
        throw EListError(QStringLiteral("List count out of bounds (%1)").arg(newCount));
    m_items.resize(size_t(newCount));
}

void TStrList::Assign(const TStrList& source) {
    if (&source == this)
        return;
    Clear();
    SetCount(source.GetCount());
    for (int i = 0; i < source.GetCount(); ++i) {
        PutBytes(i, source.GetBytes(i));
        if (void* obj = source.GetObject(i))
            PutObject(i, obj);
    }
}

int TStrList::IndexOf(const QString& text) const {
    const QByteArray key = Win1251::Encode(text);
    for (int i = 0; i < GetCount(); ++i)
        if (Win1251::CompareText(m_items[size_t(i)], key) == 0)
            return i;
    return -1;
}

QString TStrList::Text() const {
    QString out;
    for (const auto& item : m_items)
        out += Win1251::Decode(item) + QStringLiteral("\r\n");
    return out;
}

QStringList TStrList::ToStringList() const {
    QStringList out;
    out.reserve(GetCount());
    for (const auto& item : m_items)
        out << Win1251::Decode(item);
    return out;
}

TStrList TStrList::FromStringList(const QStringList& lines) {
    TStrList list;
    for (const auto& line : lines)
        list.Add(line);
    return list;
}

void TStrList::SaveToStream(TStream& stream) const {
    stream.WriteInt32(GetCount());
    for (const auto& item : m_items)
        WriteStrBytes(stream, item);
}

void TStrList::LoadFromStream(TStream& stream) {
    Clear();
    int32_t count = 0;
    if (!stream.ReadInt32(count))
        return;
    if (count < 0)
        SetCount(count); // raises the list error
    // Every item takes at least its four-byte length.
    if (qint64(count) * 4 > stream.Left()) {
        stream.MarkEndReached();
        return;
    }
    SetCount(count);
    for (int i = 0; i < count; ++i) {
        int32_t n = 0;
        if (!stream.ReadInt32(n))
            return;
        if (n <= 0)
            continue;
        if (n > stream.Left()) {
            stream.MarkEndReached();
            return;
        }
        QByteArray bytes(n, Qt::Uninitialized);
        if (stream.Read(bytes.data(), n) != n)
            return;
        m_items[size_t(i)] = std::move(bytes);
    }
}
