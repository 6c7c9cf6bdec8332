/*
 * Reads and writes the program's per-user values in a QSettings store: the bases to reopen, the
 * update-check values and the window placements. Each list and update function enters its fixed
 * key through TKeyScope. TKeyScope converts the key with RegistryKeyToGroup and leaves the group
 * when it goes out of scope, so an early return cannot leave the store inside the group. The
 * reopen list is keyed by index: writing sets Count to the last index, reading keeps only Base<n>
 * values with n from 0 to Count, and dropping removes one value.
 */
#include "ui/Registry.h"

#include "base/DateTime.h"
#include "base/PlatformUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QSet>
#include <QSettings>
#include <QtEndian>
#include <cstring>
#include <map>

namespace {

const QString BasePrefix = QStringLiteral("Base");

// Opens a registry key as a group for the lifetime of the object.
class TKeyScope {
public:
    // beginGroup and endGroup are paired by this object's lifetime.
    TKeyScope(QSettings& registry, const char* key) : m_registry(registry) {
        m_registry.beginGroup(RegistryKeyToGroup(QString::fromLatin1(key)));
    }
    ~TKeyScope() { m_registry.endGroup(); }

private:
    QSettings& m_registry;
};

} // namespace

std::vector<TReopenEntry> ReadAutoOpenList(QSettings& registry) {
    TKeyScope key(registry, AutoOpenKey);
    if (!registry.contains(QStringLiteral("Count")))
        registry.setValue(QStringLiteral("Count"), 0);
    bool ok = false;
    const int count = registry.value(QStringLiteral("Count")).toInt(&ok);
    // A Count that is not a number gives an empty list.
    if (!ok)
        return {};
    // The values that exist, not every index up to Count: a damaged count of
    // two billion must not mean two billion look-ups.
    std::map<int, QString> found;
    for (const QString& name : registry.childKeys()) {
        if (!name.startsWith(BasePrefix))
            continue;
        bool isIndex = false;
        const int index = name.mid(BasePrefix.size()).toInt(&isIndex);
        // This drops names that toInt accepts but that are not the plain spelling of their index,
        // such as "Base01", and any index above Count: with Count 2, Base3 is ignored.
        if (!isIndex || index < 0 || index > count || name != BasePrefix + QString::number(index))
            continue;
        const QString fileName = registry.value(name).toString();
        if (!fileName.isEmpty())
            found.emplace(index, fileName);
    }
    std::vector<TReopenEntry> list;
    // The map yields the entries in ascending index order, whatever order childKeys returned them
    // in.
    for (const auto& [index, fileName] : found)
        list.push_back({index, fileName});
    return list;
}

void WriteAutoOpenList(QSettings& registry, const QStringList& fileNames) {
    // Two copies of one file open at the close reopen it once.
    QStringList list;
    QSet<QString> seen;
    for (const QString& fileName : fileNames) {
        const QString identity = FileIdentity(fileName);
        // An empty identity is never counted as a duplicate, so every such name is kept.
        if (!identity.isEmpty() && seen.contains(identity))
            continue;
        seen.insert(identity);
        list << fileName;
    }
    TKeyScope key(registry, AutoOpenKey);
    // For example, three names with one duplicate leave two entries and Count = 1. An empty list
    // writes Count = -1, and then every index is above it when read.
    registry.setValue(QStringLiteral("Count"), int(list.size()) - 1);
    // Values left at indexes past the new end stay in the store, but reading skips them because
    // they exceed Count.
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].isEmpty())
            registry.remove(BasePrefix + QString::number(i));
        else
            registry.setValue(BasePrefix + QString::number(i), list[i]);
    }
}

void DropAutoOpenEntry(QSettings& registry, int index) {
    TKeyScope key(registry, AutoOpenKey);
    registry.remove(BasePrefix + QString::number(index));
}

void InitUpdateValues(QSettings& registry) {
    TKeyScope key(registry, UpdatesKey);
    if (registry.contains(QStringLiteral("CheckUpdates")))
        return;
    // Nothing is written once CheckUpdates exists, so an existing interval and last date survive.
    registry.setValue(QStringLiteral("CheckUpdates"), 1);
    const double now = Clock::Now();
    QByteArray bytes(sizeof now, '\0');
    // The date is stored as the little-endian bytes of the double, the layout ReadLastUpdate
    // decodes.
    qToLittleEndian(now, bytes.data());
    registry.setValue(QStringLiteral("LastUpdate"), bytes);
    registry.setValue(QStringLiteral("UpdateDays"), 7);
}

double ReadLastUpdate(QSettings& registry) {
    TKeyScope key(registry, UpdatesKey);
    const QByteArray bytes = registry.value(QStringLiteral("LastUpdate")).toByteArray();
    if (bytes.size() != sizeof(double))
        return 0;
    return qFromLittleEndian<double>(bytes.constData());
}

QString PlacementGroup() {
    return PlacementGroup(QStringLiteral("Position1"));
}

QString PlacementGroup(const QString& section) {
    // A program file "prog.exe" gives "prog/Position1"; completeBaseName removes only the last
    // suffix.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
           QLatin1Char('/') + section;
}

void RestoreWindowPlacement(const QString& group, QWidget& window, QMainWindow& docks) {
    const auto registry = OpenUserRegistry();
    registry->beginGroup(group);
    const QByteArray geometry = registry->value(QStringLiteral("Geometry")).toByteArray();
    const QByteArray state = registry->value(QStringLiteral("State")).toByteArray();
    // The group is closed before the values are applied, so the store is left at its root.
    registry->endGroup();
    // An empty value, meaning nothing has been saved yet, leaves the window and its docks as they
    // are.
    if (!geometry.isEmpty())
        window.restoreGeometry(geometry);
    if (!state.isEmpty())
        docks.restoreState(state);
}

void SaveWindowPlacement(const QString& group, const QWidget& window, const QMainWindow& docks) {
    const auto registry = OpenUserRegistry();
    registry->beginGroup(group);
    registry->setValue(QStringLiteral("Geometry"), window.saveGeometry());
    // Both values go under one group, the same string RestoreWindowPlacement reads them from.
    registry->setValue(QStringLiteral("State"), docks.saveState());
    registry->endGroup();
}
