#pragma once
// The string list of film titles and detail lines. Items are kept as their
// stored Windows-1251 bytes (an empty item is the "nil" block); an index
// outside the list reads as empty and a Put there is ignored.
//
// A base holds three lists per film, so a list is one pointer and all its
// items live in one exactly sized block from the record pool: one allocation
// per list instead of one per item and one for the item array. Changing an
// item rebuilds the block (lists are short).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class TStream;

class TStrList {
public:
    TStrList() = default;
    // Copies are independent: items and objects are copied.
    TStrList(const TStrList& other);
    TStrList(TStrList&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    TStrList& operator=(const TStrList& other);
    TStrList& operator=(TStrList&& other) noexcept;
    ~TStrList() { Replace(nullptr); }

    QString Get(int index) const;
    void Put(int index, const QString& text);
    QByteArray GetBytes(int index) const;
    // The item's bytes without a copy, valid until the list changes.
    QByteArrayView View(int index) const;
    void PutBytes(int index, const QByteArray& bytes);
    int GetCount() const;
    int Count() const { return GetCount(); }
    // Objects are references the list does not own. They follow their items
    // through Insert and Delete; SetItems and Clear drop them.
    void* GetObject(int index) const;
    void PutObject(int index, void* object);
    void Clear();
    void Delete(int index);
    void Insert(int index, const QString& text);
    int Add(const QString& text);
    // Frees the items at NewCount and above; new items are empty. Raises
    // EListError for a negative count.
    void SetCount(int newCount);
    void Assign(const TStrList& source);
    int IndexOf(const QString& text) const;
    // The items joined with CR LF, each line ended by CR LF.
    QString Text() const;
    QStringList ToStringList() const;
    static TStrList FromStringList(const QStringList& lines);

    // Stream form: int32 count, then per item int32 length and the bytes.
    void SaveToStream(TStream& stream) const;
    // A negative count raises EListError; a count or item length larger than
    // the bytes left is not allocated: the list stays as read so far and the
    // stream's end-reached flag is set.
    void LoadFromStream(TStream& stream);
    // Replaces the items by Count texts.
    void SetItems(const QByteArrayView* items, int count);

    // The same items (objects are not compared).
    bool operator==(const TStrList& other) const;

private:
    // Rebuilds the block with Count items, item I being Item(I). Objects is
    // the object array the new block owns: the old block's (taken over) or
    // null for none.
    template <class Item> void Rebuild(int count, Item&& item, void* objects);
    // Frees the block (and its objects unless Block took them over) and
    // holds Block instead.
    void Replace(char* block) noexcept;

    // Null for an empty list. Else: a 32-bit head (the item count, a flag
    // for 32-bit item ends and a flag for an object array); when there are
    // objects, the pointer to their array at byte 8; the end of each item's
    // bytes within the text area, 16 bits each while the text area is under
    // 64 KB and 32 bits beyond; then the text area.
    char* m_block = nullptr;
};
