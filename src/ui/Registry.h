#pragma once
// The program-wide values of the main window in the per-user store: the
// bases to reopen at start, the update-check values and the group that keeps
// the window's placement.
#include <QString>
#include <QStringList>
#include <vector>

class QMainWindow;
class QSettings;
class QWidget;

inline constexpr char AutoOpenKey[] = "SOFTWARE\\Vasko\\AutoOpen";
inline constexpr char UpdatesKey[] = "\\Software\\Vasko\\Kinolent\\Updates";

// One remembered base: its index in the list of the last close and its file.
struct TReopenEntry {
    int Index = 0;
    QString FileName;
};

// The bases remembered at the last close, in index order, up to "Count"
// inclusive; empty values are left out. A key without "Count" gets
// "Count" = 0 written.
std::vector<TReopenEntry> ReadAutoOpenList(QSettings& registry);
// "Count" := the number of bases - 1; "Base" + i := the file name of base i.
// A base without a file name takes its index but leaves no value: one left
// there by an earlier close is removed, so a base closed long ago does not
// come back. A file named twice (two copies of one base) is written once.
void WriteAutoOpenList(QSettings& registry, const QStringList& fileNames);
// Forgets the remembered base at Index (it failed to open).
void DropAutoOpenEntry(QSettings& registry, int index);

// Writes "CheckUpdates" = 1, "LastUpdate" = now (the eight bytes of the date
// double) and "UpdateDays" = 7 when "CheckUpdates" is missing.
void InitUpdateValues(QSettings& registry);
// The date "LastUpdate" holds; 0 when it is missing or not eight bytes.
double ReadLastUpdate(QSettings& registry);

// The group of the main window's placement: the program file's name, then
// "Position1".
QString PlacementGroup();
// The group of another window's placement beside "Position1" ("EditForm").
QString PlacementGroup(const QString& section);
// A window's placement and the places of the toolbars of Docks (the window
// itself, or a main-window area inside it) in Group.
void RestoreWindowPlacement(const QString& group, QWidget& window, QMainWindow& docks);
void SaveWindowPlacement(const QString& group, const QWidget& window, const QMainWindow& docks);
