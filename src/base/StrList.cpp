#include "StrList.h"

#include "Errors.h"
#include "Stream.h"
#include "Win1251.h"

#include <cstring>

namespace {

uint32_t Word(const char* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void PutWord(char* at, uint32_t value) {
    std::memcpy(at, &value, sizeof value);
}

} // namespace

int TStrList::GetCount() const {
    return m_data.isEmpty() ? 0 : int(Word(m_data.constData()));
}

template <class Item> void TStrList::Rebuild(int count, Item&& item) {
    if (count <= 0) {
        m_data = QByteArray();
        return;
    }
    qsizetype text = 0;
    for (int i = 0; i < count; ++i)
        text += QByteArrayView(item(i)).size();
    const qsizetype head = 4 + 4 * qsizetype(count);
    QByteArray data(head + text, Qt::Uninitialized);
    char* out = data.data();
    PutWord(out, uint32_t(count));
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView bytes(item(i));
        if (!bytes.isEmpty())
            std::memcpy(out + head + end, bytes.data(), size_t(bytes.size()));
        end += bytes.size();
        PutWord(out + 4 + 4 * i, uint32_t(end));
    }
    m_data = std::move(data);
}

QString TStrList::Get(int index) const {
    const QByteArrayView bytes = View(index);
    return Win1251::Decode(bytes.data(), bytes.size());
}

QByteArrayView TStrList::View(int index) const {
    const int count = GetCount();
    if (index < 0 || index >= count)
        return {};
    const char* data = m_data.constData();
    const uint32_t start = index == 0 ? 0 : Word(data + 4 * index);
    const uint32_t end = Word(data + 4 + 4 * index);
    if (end == start)
        return {};
    return QByteArrayView(data + 4 + 4 * qsizetype(count) + start, end - start);
}

QByteArray TStrList::GetBytes(int index) const {
    return View(index).toByteArray();
}

void TStrList::Put(int index, const QString& text) {
    PutBytes(index, Win1251::Encode(text));
}

void TStrList::PutBytes(int index, const QByteArray& bytes) {
    if (index < 0 || index >= GetCount())
        return;
    const TStrList old = *this;
    Rebuild(GetCount(), [&](int i) { return i == index ? QByteArrayView(bytes) : old.View(i); });
}

void TStrList::SetItems(const QByteArrayView* items, int count) {
    m_objects.clear();
    Rebuild(count, [&](int i) { return items[i]; });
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
    m_data = QByteArray();
    m_objects.clear();
}

void TStrList::Delete(int index) {
    const int count = GetCount();
    if (index < 0 || index >= count)
        return;
    const TStrList old = *this;
    Rebuild(count - 1, [&](int i) { return old.View(i < index ? i : i + 1); });
    if (size_t(index) < m_objects.size())
        m_objects.erase(m_objects.begin() + index);
}

void TStrList::Insert(int index, const QString& text) {
    const int count = GetCount();
    if (index < 0 || index > count)
        return;
    const QByteArray bytes = Win1251::Encode(text);
    const TStrList old = *this;
    Rebuild(count + 1, [&](int i) {
        return i == index ? QByteArrayView(bytes) : old.View(i < index ? i : i - 1);
    });
    if (size_t(index) < m_objects.size())
        m_objects.insert(m_objects.begin() + index, nullptr);
}

int TStrList::Add(const QString& text) {
    Insert(GetCount(), text);
    return GetCount() - 1;
}

void TStrList::SetCount(int newCount) {
    if (newCount < 0)
        throw EListError(QStringLiteral("List count out of bounds (%1)").arg(newCount));
    const int count = GetCount();
    if (newCount == count)
        return;
    const TStrList old = *this;
    Rebuild(newCount, [&](int i) { return i < count ? old.View(i) : QByteArrayView(); });
}

void TStrList::Assign(const TStrList& source) {
    if (&source == this)
        return;
    m_data = source.m_data;
    m_objects = source.m_objects;
}

int TStrList::IndexOf(const QString& text) const {
    const QByteArray key = Win1251::Encode(text);
    for (int i = 0; i < GetCount(); ++i)
        if (Win1251::CompareText(GetBytes(i), key) == 0)
            return i;
    return -1;
}

QString TStrList::Text() const {
    QString out;
    for (int i = 0; i < GetCount(); ++i)
        out += Get(i) + QStringLiteral("\r\n");
    return out;
}

QStringList TStrList::ToStringList() const {
    QStringList out;
    out.reserve(GetCount());
    for (int i = 0; i < GetCount(); ++i)
        out << Get(i);
    return out;
}

TStrList TStrList::FromStringList(const QStringList& lines) {
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(lines.size()));
    for (const auto& line : lines)
        bytes.push_back(Win1251::Encode(line));
    const std::vector<QByteArrayView> items(bytes.begin(), bytes.end());
    TStrList list;
    list.SetItems(items.data(), int(items.size()));
    return list;
}

void TStrList::SaveToStream(TStream& stream) const {
    const int count = GetCount();
    stream.WriteInt32(count);
    for (int i = 0; i < count; ++i) {
        const QByteArrayView bytes = View(i);
        stream.WriteInt32(int32_t(bytes.size()));
        if (!bytes.isEmpty())
            stream.WriteBuffer(bytes.data(), bytes.size());
    }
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
    // Items as read so far, kept also when the stream ends early.
    std::vector<QByteArray> items(static_cast<size_t>(count));
    const auto keep = [&] {
        std::vector<QByteArrayView> views(items.begin(), items.end());
        SetItems(views.data(), count);
    };
    for (int i = 0; i < count; ++i) {
        int32_t n = 0;
        if (!stream.ReadInt32(n))
            return keep();
        if (n <= 0)
            continue;
        if (n > stream.Left()) {
            stream.MarkEndReached();
            return keep();
        }
        QByteArray bytes(n, Qt::Uninitialized);
        if (stream.Read(bytes.data(), n) != n)
            return keep();
        items[size_t(i)] = std::move(bytes);
    }
    keep();
}
