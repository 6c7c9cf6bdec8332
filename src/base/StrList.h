#pragma once
// The string list of film titles and detail lines. Items are kept as their
// stored Windows-1251 bytes (an empty item is the "nil" block); an index
// outside the list reads as empty and a Put there is ignored.
#include <QByteArray>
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
    void PutBytes(int index, const QByteArray& bytes);
    int GetCount() const { return int(m_items.size()); }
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

    bool operator==(const TStrList& other) const { return m_items == other.m_items; }

private:
    std::vector<QByteArray> m_items;
    std::vector<void*> m_objects;
};
