#pragma once
// Import plug-ins without their dialog: listing them, and a run that adds
// the films a plug-in delivers to a base.
//
// The blocks a plug-in gets from the host's callbacks belong to the film
// being read. After each ReadPluginFile the host checks the record (every
// pointer null or inside this film's blocks and large enough, counts within
// their blocks, texts terminated inside theirs), copies it into a film
// record of its own and frees the blocks.
#include "ext/ImportRecords.h"
#include "ext/kinolent_plugin.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TFilmClass;
struct TFilmType;

// One listed import plug-in.
struct TPlugins {
    QString FileName; // the library's path
    bool NeededFile = false;
    QString Name; // GetPluginName, or the file name and why it is unusable
    QString Mask; // GetFileExt
    bool Error = false;
};

// The import plug-ins of these folders, each folder's by name. Each library
// is loaded only while its names are read. TextCut is set when a plug-in's
// text was longer than the limit and was cut.
std::vector<TPlugins> ScanImportPlugins(const QStringList& folders, bool* textCut);

struct TImportOutcome {
    enum Kind {
        NotRun,   // the library did not load again or lacks a routine
        Refused,  // CreatePluginFile gave Code
        BadCount, // the count (Code) was below 0 or too large
        Damaged,  // film number Code was not a sound record
        Done,
    } Result = NotRun;
    int Code = 0;
    int Added = 0;
};

// The largest count an import may announce.
inline constexpr int MaxImportCount = 1000000;

// Imports into Base through the library at Path. Every film added gets the
// base's next id, joins the disk-number index and, when it matches the
// filter, the film tree; the base is marked modified when films were added
// or the run completed. Progress(i, count) before film i (1-based).
TImportOutcome RunImport(TFilmClass& base, const QString& path, const QString& fileName,
                         const std::function<void(int, int)>& progress);

// What the user is told about an outcome; empty when nothing is to be said.
QString ImportOutcomeMessage(const TImportOutcome& outcome);
