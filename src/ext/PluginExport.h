#pragma once
// An export run through an info plug-in, without its dialog: the selected
// films of a base, in tree order, sent one by one.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TFilmClass;
class TPluginFunctions;
struct TFilmType;

struct TExportRequest {
    QString FileName; // the target file, as typed
    bool WithDescription = false;
    // The films of the selected nodes in tree order; null for a node
    // without film data.
    std::vector<TFilmType*> Films;
    // Before each node: its number (1-based) of the count. The dialog keeps
    // its window alive here.
    std::function<void(int position, int count)> Progress;
};

struct TExportResult {
    bool Opened = false; // Direct_Send_Open accepted the run
    int Sent = 0;        // Direct_Send_Data calls
    // Titles of the films whose description could not be read (they were
    // sent with an empty one).
    QStringList UnreadableDescriptions;
};

// Nothing is sent by a plug-in with Error set. Descriptions not in memory
// are read from the base's file and stay in the record.
TExportResult RunExport(TFilmClass& base, const TPluginFunctions& plugin,
                        const TExportRequest& request);

// The message naming the films whose description was sent empty; empty
// when there is none.
QString UnreadableDescriptionsMessage(const QStringList& titles);
