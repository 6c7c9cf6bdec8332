#pragma once
// The string list of film titles and detail lines. Items are kept as their
// stored Windows-1251 bytes (an empty item is the "nil" block); an index
// outside the list reads as empty and a Put there is ignored.
//
// A base holds three lists per film, so all items of a list live in one
// block: one allocation per list instead of one per item and one for the
// item array. Changing an item rebuilds the block (lists are short).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

class TStream;

class TStrList {
public:
    TStrList() = default;

    QString Get(int index) const;
    void Put(int index, const QString& text);
    QByteArray GetBytes(int index) const;
    // The item's bytes without a copy, valid until the list changes.
    QByteArrayView View(int index) const;
    void PutBytes(int index, const QByteArray& bytes);
    int GetCount() const;
    int Count() const { return GetCount(); }
    // Objects are references the list does not own.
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

    bool operator==(const TStrList& other) const { return m_data == other.m_data; }

private:
    // Rebuilds the block with Count items, item I being Item(I).
    template <class Item> void Rebuild(int count, Item&& item);

    // Empty for an empty list; else the item count, the end of each item's
    // bytes within the text area (32 bits each), then the text area.
    QByteArray m_data;
    std::vector<void*> m_objects;
};
