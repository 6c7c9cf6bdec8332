/*
 * Keeps a string list in one pooled block: a head word with the count and two flags, an optional
 * pointer to an object vector, a table of cumulative item end offsets (16- or 32-bit), then the
 * item bytes back to back. Each change rebuilds the whole block through Rebuild from a function
 * that yields each item's bytes. The old block is freed only afterwards, so items may be read from
 * it meanwhile. Texts pass through Win1251 encoding, and the stream form is a count followed by
 * each item's length and bytes.
 */
#include "StrList.h"

#include "Errors.h"
#include "RecordPool.h"
#include "Stream.h"
#include "Win1251.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using TObjects = std::vector<void*>;

// The top bit of the head selects 32-bit ends and the next bit marks an object vector. The low 30
// bits hold the count, so the count is at most 0x3FFFFFFF.
constexpr uint32_t WideEnds = 0x80000000u;
constexpr uint32_t HasObjects = 0x40000000u;
constexpr uint32_t CountMask = 0x3FFFFFFFu;
// Item ends take 16 bits while the text area is at most this long.
constexpr size_t NarrowTextLimit = 0xFFFF;

template <class T> T Load(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class T> void Store(char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

uint32_t Word(const char* at) {
    return Load<uint32_t>(at);
}

// Where the parts of a block lie, from its head.
struct TShape {
    uint32_t Count = 0;
    bool Wide = false;
    bool Objects = false;

    // With objects, the ends follow a 16-byte prefix whose vector pointer sits at offset 8. Three
    // narrow items without objects put the ends at 4 and the text at 4 + 2*3 = 10.
    size_t Ends() const { return Objects ? 16 : 4; }
    size_t EndSize() const { return Wide ? 4 : 2; }
    size_t Text() const { return Ends() + EndSize() * Count; }
    uint32_t Head() const { return Count | (Wide ? WideEnds : 0) | (Objects ? HasObjects : 0); }
};

// A null block stands for the empty list: count 0, no flags.
TShape ShapeOf(const char* block) {
    if (!block)
        return {};
    const uint32_t head = Word(block);
    return {head & CountMask, (head & WideEnds) != 0, (head & HasObjects) != 0};
}

// The end of item Index within the text area.
uint32_t EndOf(const char* block, const TShape& shape, size_t index) {
    // Ends are cumulative, so item i spans from the end of item i-1 (0 for the first item) to its
    // own end.
    const char* at = block + shape.Ends() + shape.EndSize() * index;
    return shape.Wide ? Word(at) : Load<uint16_t>(at);
}

size_t BlockSize(const char* block) {
    const TShape shape = ShapeOf(block);
    // The size is the text offset plus the last end. Narrow items "ab", "" and "cde" have ends 2,
    // 2, 5 and give 10 + 5 = 15 bytes.
    return shape.Text() + (shape.Count ? EndOf(block, shape, shape.Count - 1) : 0);
}

TObjects* ObjectsOf(const char* block) {
    if (!block || !ShapeOf(block).Objects)
        return nullptr;
    TObjects* objects;
    // The pointer may be unaligned in the block, hence the memcpy.
    std::memcpy(&objects, block + 8, sizeof objects);
    return objects;
}

} // namespace

// Copies the block byte for byte, then gives the copy its own vector holding the same object
// pointers, so the two lists never delete one vector. If that allocation throws, the new block is
// freed before rethrowing.
TStrList::TStrList(const TStrList& other) {
    if (!other.m_block)
        return;
    const size_t size = BlockSize(other.m_block);
    char* block = static_cast<char*>(RecordPool::Allocate(size));
    std::memcpy(block, other.m_block, size);
    if (const TObjects* objects = ObjectsOf(other.m_block)) {
        TObjects* copy = nullptr;
        try {
            copy = new TObjects(*objects);
        } catch (...) {
            RecordPool::Free(block, size);
            throw;
        }
        std::memcpy(block + 8, &copy, sizeof copy);
    }
    m_block = block;
}

TStrList& TStrList::operator=(const TStrList& other) {
    // Builds the copy first, so a throwing copy leaves this list unchanged.
    if (&other != this)
        *this = TStrList(other);
    return *this;
}

TStrList& TStrList::operator=(TStrList&& other) noexcept {
    if (&other != this) {
        // Takes over other's block and nulls other's pointer, so other no longer frees it.
        Replace(other.m_block);
        other.m_block = nullptr;
    }
    return *this;
}

void TStrList::Replace(char* block) noexcept {
    // The vector is kept when the new block points at the same one, as it does when Rebuild hands
    // the vector on. The pool is given the old block's size, which is computed from its own head.
    if (m_block) {
        TObjects* objects = ObjectsOf(m_block);
        if (objects && objects != ObjectsOf(block))
            delete objects;
        RecordPool::Free(m_block, BlockSize(m_block));
    }
    m_block = block;
}

// Compares the count, end width, ends and text bytes; objects are not compared.
bool TStrList::operator==(const TStrList& other) const {
    const TShape a = ShapeOf(m_block);
    const TShape b = ShapeOf(other.m_block);
    if (a.Count != b.Count || a.Wide != b.Wide)
        return false;
    if (a.Count == 0)
        return true;
    const size_t size = BlockSize(m_block) - a.Ends();
    return size == BlockSize(other.m_block) - b.Ends() &&
           std::memcmp(m_block + a.Ends(), other.m_block + b.Ends(), size) == 0;
}

int TStrList::GetCount() const {
    return int(ShapeOf(m_block).Count);
}

template <class Item> void TStrList::Rebuild(int count, Item&& item, void* objects) {
    // A count of zero or below leaves the list empty, with a null block.
    if (count <= 0) {
        Replace(nullptr);
        return;
    }
    if (uint32_t(count) > CountMask)
        throw EListError(QStringLiteral("List count out of bounds (%1)").arg(count));
    size_t text = 0;
    // The first pass only sums the lengths, and the second copies them, so item must yield the
    // same bytes both times for each index.
    for (int i = 0; i < count; ++i)
        text += size_t(QByteArrayView(item(i)).size());
    // Ends widen to 32 bits once the text passes 0xFFFF bytes; 70000 bytes of text would not fit a
    // 16-bit end.
    const TShape shape{uint32_t(count), text > NarrowTextLimit, objects != nullptr};
    char* block = static_cast<char*>(RecordPool::Allocate(shape.Text() + text));
    Store<uint32_t>(block, shape.Head());
    if (objects)
        std::memcpy(block + 8, &objects, sizeof objects);
    char* ends = block + shape.Ends();
    char* out = block + shape.Text();
    size_t end = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView bytes(item(i));
        if (!bytes.isEmpty())
            std::memcpy(out + end, bytes.data(), size_t(bytes.size()));
        end += size_t(bytes.size());
        if (shape.Wide)
            Store<uint32_t>(ends + 4 * size_t(i), uint32_t(end));
        else
            Store<uint16_t>(ends + 2 * size_t(i), uint16_t(end));
    }
    // The items may be views into the old block: it goes only now.
    Replace(block);
}

QString TStrList::Get(int index) const {
    const QByteArrayView bytes = View(index);
    return Win1251::Decode(bytes.data(), bytes.size());
}

QByteArrayView TStrList::View(int index) const {
    const TShape shape = ShapeOf(m_block);
    if (index < 0 || uint32_t(index) >= shape.Count)
        return {};
    // An index out of range and an empty item both give an empty view.
    const uint32_t start = index == 0 ? 0 : EndOf(m_block, shape, size_t(index) - 1);
    const uint32_t end = EndOf(m_block, shape, size_t(index));
    if (end == start)
        return {};
    return QByteArrayView(m_block + shape.Text() + start, end - start);
}

QByteArray TStrList::GetBytes(int index) const {
    return View(index).toByteArray();
}

void TStrList::Put(int index, const QString& text) {
    PutBytes(index, Win1251::Encode(text));
}

void TStrList::PutBytes(int index, const QByteArray& bytes) {
    // An index outside the list is ignored, and the object vector is handed on to the new block.
    if (index < 0 || index >= GetCount())
        return;
    Rebuild(
        GetCount(), [&](int i) { return i == index ? QByteArrayView(bytes) : View(i); },
        ObjectsOf(m_block));
}

void TStrList::SetItems(const QByteArrayView* items, int count) {
    // The items may be views into this list's own block.
    TStrList old = std::move(*this);
    Rebuild(
        count, [&](int i) { return items[i]; }, nullptr);
}

void* TStrList::GetObject(int index) const {
    const TObjects* objects = ObjectsOf(m_block);
    // An index past the vector's end gives null, because the vector grows only as far as PutObject
    // has written.
    if (!objects || index < 0 || size_t(index) >= objects->size())
        return nullptr;
    return (*objects)[size_t(index)];
}

void TStrList::PutObject(int index, void* object) {
    if (index < 0 || index >= GetCount())
        return;
    TObjects* objects = ObjectsOf(m_block);
    // The first object rebuilds the block with the objects prefix. Ownership is released only
    // after Rebuild succeeded, so a throw frees the vector.
    if (!objects) {
        auto made = std::make_unique<TObjects>();
        Rebuild(
            GetCount(), [&](int i) { return View(i); }, made.get());
        objects = made.release();
    }
    // Grows with nulls up to the index: putting at 5 into an empty vector gives six entries, 0 to
    // 4 null.
    if (objects->size() <= size_t(index))
        objects->resize(size_t(index) + 1, nullptr);
    (*objects)[size_t(index)] = object;
}

void TStrList::Clear() {
    Replace(nullptr);
}

void TStrList::Delete(int index) {
    const int count = GetCount();
    if (index < 0 || index >= count)
        return;
    // The object entry goes first, so objects stay lined up with items once the items shift.
    TObjects* objects = ObjectsOf(m_block);
    if (objects && size_t(index) < objects->size())
        objects->erase(objects->begin() + index);
    Rebuild(
        count - 1, [&](int i) { return View(i < index ? i : i + 1); }, objects);
}

void TStrList::Insert(int index, const QString& text) {
    const int count = GetCount();
    if (index < 0 || index > count)
        return;
    const QByteArray bytes = Win1251::Encode(text);
    TObjects* objects = ObjectsOf(m_block);
    Rebuild(
        count + 1,
        [&](int i) { return i == index ? QByteArrayView(bytes) : View(i < index ? i : i - 1); },
        objects);
    // Entries shift only when the vector reaches Index; a shorter vector still lines up, because
    // its missing tail reads as null.
    if (objects && size_t(index) < objects->size())
        objects->insert(objects->begin() + index, nullptr);
}

int TStrList::Add(const QString& text) {
    Insert(GetCount(), text);
    return GetCount() - 1;
}

void TStrList::SetCount(int newCount) {
    // A negative count throws EListError. Growing adds empty items, and shrinking drops the tail
    // items and their objects.
    if (newCount < 0)
        throw EListError(QStringLiteral("List count out of bounds (%1)").arg(newCount));
    const int count = GetCount();
    if (newCount == count)
        return;
    TObjects* objects = ObjectsOf(m_block);
    if (objects && objects->size() > size_t(newCount))
        objects->resize(size_t(newCount));
    Rebuild(
        newCount, [&](int i) { return i < count ? View(i) : QByteArrayView(); }, objects);
}

void TStrList::Assign(const TStrList& source) {
    if (&source == this)
        return;
    *this = source;
}

int TStrList::IndexOf(const QString& text) const {
    // The first item that Win1251::CompareText holds equal to the encoded text is returned, -1
    // when none is.
    const QByteArray key = Win1251::Encode(text);
    for (int i = 0; i < GetCount(); ++i)
        if (Win1251::CompareText(GetBytes(i), key) == 0)
            return i;
    return -1;
}

QString TStrList::Text() const {
    QString out;
    // Each item is followed by CR LF, the last one too, and an empty list gives empty text.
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
    // The encoded arrays must outlive the views, so they stay in bytes until SetItems has copied
    // them.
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
    // Empty items write only their length 0.
    stream.WriteInt32(count);
    for (int i = 0; i < count; ++i) {
        const QByteArrayView bytes = View(i);
        stream.WriteInt32(int32_t(bytes.size()));
        if (!bytes.isEmpty())
            stream.WriteBuffer(bytes.data(), bytes.size());
    }
}

void TStrList::LoadFromStream(TStream& stream) {
    // Cleared first, so a stream that fails at the count leaves an empty list.
    Clear();
    int32_t count = 0;
    if (!stream.ReadInt32(count))
        return;
    // A negative count goes through SetCount, which throws the list error.
    if (count < 0)
        SetCount(count); // raises the list error
    // Every item takes at least its four-byte length.
    if (qint64(count) * 4 > stream.Left()) {
        // A count of 1000 needs at least 4000 bytes left; with fewer, the list stays empty.
        stream.MarkEndReached();
        return;
    }
    // Items as read so far, kept also when the stream ends early.
    std::vector<QByteArray> items(static_cast<size_t>(count));
    // Stores the full count of items, with those not yet read left empty.
    const auto keep = [&] {
        std::vector<QByteArrayView> views(items.begin(), items.end());
        SetItems(views.data(), count);
    };
    for (int i = 0; i < count; ++i) {
        int32_t n = 0;
        if (!stream.ReadInt32(n))
            return keep();
        // A length of zero or below reads as an empty item.
        if (n <= 0)
            continue;
        // A length beyond the remaining bytes is caught before anything is allocated.
        if (n > stream.Left()) {
            stream.MarkEndReached();
            return keep();
        }
        QByteArray bytes(n, Qt::Uninitialized);
        // On a short read this item stays empty, and the items before it are kept.
        if (stream.Read(bytes.data(), n) != n)
            return keep();
        items[size_t(i)] = std::move(bytes);
    }
    keep();
}
