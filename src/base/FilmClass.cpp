/*
 * Sets up and tears down one film base. The constructor falls back to one shared silent host and
 * one shared set of silent prompts when none are given, and it takes the folder and reads the file
 * only for a non-empty file name. The destructor detaches the transfer partners before it
 * announces the films that are still held.
 */
#include "FilmClass.h"
#include "base/FilmRelease.h"

#include <QFileInfo>

namespace {

// One static instance serves every base built without a host, and it lives until the program
// exits.
THost& SilentHost() {
    static THost host;
    return host;
}

TPrompts& SilentPrompts() {
    static TSilentPrompts prompts;
    return prompts;
}

} // namespace

TFilmClass::TFilmClass(const QString& FileName, bool ReadSettings, const QString& Caption,
                       THost* Host, TPrompts* Prompts)
    : Caption(Caption), m_host(Host ? Host : &SilentHost()),
      m_prompts(Prompts ? Prompts : &SilentPrompts()) {
    SetModified(false);
    this->FileName = FileName;
    if (!FileName.isEmpty())
        BaseDir = QFileInfo(FileName).absolutePath() + QLatin1Char('/');
    if (!FileName.isEmpty())
        LoadBase(ReadSettings);
}

TFilmClass::~TFilmClass() {
    DetachPartners();
    // Whatever was not let go of at the close goes now.
    TFilmRelease::Instance().Announce(TFreedFilms(this));
}

void TFilmClass::SetModified(bool Value) {
    m_modified = Value;
    if (OnModified)
        OnModified(Value);
}

void TFilmClass::ShowState(const QString& text) {
    m_host->SetStatusText(1, text);
}
