#pragma once
// Objects a script can hold: the built-in string list and opaque host
// objects. The run owns them; whatever a script leaves is freed when the
// run ends.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <cstdint>

namespace kscript {

class ScriptObject {
public:
    explicit ScriptObject(int classId) : ClassId(classId) {}
    virtual ~ScriptObject() = default;
    const int ClassId; // 1: TStringList; other ids: registered host classes
};

// TStringList: plain lines, optionally kept sorted (without regard to case,
// under the program's Windows-1251 table).
class TScriptStringList : public ScriptObject {
public:
    TScriptStringList() : ScriptObject(1) {}
    QList<QByteArray> Lines;
    bool Sorted = false;

    int Add(const QByteArray& s);
    // Binary search of a sorted list: True when found; Index is where S is
    // or would go.
    bool Find(const QByteArray& s, int& index) const;
    int IndexOf(const QByteArray& s) const;
    void Sort();
    QByteArray Text() const; // each line followed by CR LF
    void SetText(const QByteArray& text);
    QByteArray CommaText() const;
    void SetCommaText(const QByteArray& text);
    // What the lines take in memory: their bytes and, per line, the list's
    // slot, the text's header and the allocator's share.
    static constexpr int64_t kLineBytes = 64;
    int64_t Bytes() const;
};

// A host object handed to a script (a window, the application): the script
// can pass it on but cannot reach into it.
class HostObject : public ScriptObject {
public:
    HostObject(int classId, QObject* object) : ScriptObject(classId), Object(object) {}
    QPointer<QObject> Object;
};

} // namespace kscript
