#pragma once
// Import plug-ins without their dialog: listing them, and a run that adds
// the films a plug-in delivers to a base.
//
// The blocks a plug-in gets from the host's callbacks belong to the film
// being read. After each ReadPluginFile the host checks the record (every
// pointer null or inside this film's blocks and large enough, counts within
// their blocks, texts terminated inside theirs), copies it into a film
// record of its own and frees the blocks.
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

// ---- The checked copy, for tests and benchmarks of the records.

// The blocks handed out for one film.
class TImportArena {
public:
    TImportArena();
    ~TImportArena();
    TImportArena(const TImportArena&) = delete;
    TImportArena& operator=(const TImportArena&) = delete;

    void* Alloc(size_t size);
    // Bytes of the block holding [p, p + size), from p to its end; 0 when
    // that range is in no block.
    size_t Room(const void* p, size_t size) const;
    // Whether p is where a block of at least Size bytes starts.
    bool IsBlock(const void* p, size_t size) const;
    // The bytes of all blocks.
    size_t Bytes() const;
    // A callback was handed a pointer outside the film's blocks.
    bool Misused = false;
    void Clear();

    // The film record the plug-in is given: blank, as a new film starts,
    // every part in this arena.
    kv_film* NewFilm();

private:
    struct TImpl;
    std::unique_ptr<TImpl> m_impl;
};

// The host's callbacks, working on the arena made current here.
void SetCurrentImportArena(TImportArena* arena);
void ImportGetMem(void** p, int32_t size);
void ImportSetStrLength(char** s, int32_t len);

// Checks Film against the arena and copies it into Out (a blank record);
// false at the first fault.
bool CopyImportedFilm(const kv_film* film, const TImportArena& arena, TFilmType& out);
