#pragma once
// The two small interfaces through which the core reaches the main window:
// the host (status panels, progress bar, busy animation, look-up lists, the
// other open bases) and the prompts (message boxes, the read-error choice,
// file dialogs). The GUI implements them; tests fake them. The core never
// runs the event loop.
#include "base/FilmTypes.h"

#include <QString>
#include <cstdint>
#include <vector>

class TFilmClass;
class TOldBaseConverter;

// The three look-up lists of the film edit dialog that the base reader fills.
enum class TLookupList { Genre, Country, Language };

class THost {
public:
    virtual ~THost() = default;

    // Status panel 1 (the state text) and panel 2.
    virtual void SetStatusText(int panel, const QString& text) {
        (void)panel;
        (void)text;
    }
    // The progress bar of the main window.
    virtual void SetProgressVisible(bool visible) { (void)visible; }
    virtual void SetProgressMax(int max) { (void)max; }
    virtual void SetProgressPosition(int position) { (void)position; }
    // The busy animation.
    virtual void SetBusy(bool busy) { (void)busy; }

    // Adds a non-empty text to one of the sorted look-up lists unless it is
    // already there (AddUniqueString).
    virtual void AddLookupText(TLookupList list, const QString& text) {
        (void)list;
        (void)text;
    }

    // The open bases of the main window, in list order.
    virtual std::vector<TFilmClass*> OpenBases() { return {}; }
    // Closes the window of an open base and frees it; it leaves OpenBases.
    virtual void FreeBase(TFilmClass* base) { (void)base; }
    // Gives the window of an open base the focus.
    virtual void FocusBase(TFilmClass* base) { (void)base; }
    // The caption of a base's window changed (its Caption field holds it).
    virtual void BaseCaptionChanged(TFilmClass* base) { (void)base; }
    // The base window is to be shown (after its settings were read).
    virtual void ShowBaseWindow(TFilmClass* base) { (void)base; }

    // The readers of older base versions; none until they are installed.
    virtual TOldBaseConverter* OldBaseConverter() { return nullptr; }
};

// Message box kinds and buttons as the message dialogs of the program use them.
enum class TMsgDlgType { Warning, Error, Information, Confirmation };
enum TMsgDlgBtn : unsigned {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};
using TMsgDlgButtons = unsigned;
inline constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
enum class TModalResult { None, OK, Cancel, Abort, Retry, Ignore, Yes, No };

// What the read-error dialog shows: the reader's record of the damage and
// the text that names the damaged part ("описание фильма.").
struct TReadErrorReport {
    TReadErrorInfo Info;
    QString PartText;
};

// The user's answer to a damaged record.
enum class TReadErrorChoice { Skip, Stop };

class TPrompts {
public:
    virtual ~TPrompts() = default;
    // A message box with its text, kind and buttons; returns the button.
    virtual TModalResult MessageDlg(const QString& text, TMsgDlgType type,
                                    TMsgDlgButtons buttons) = 0;
    // The read-error dialog; any way of closing it but "skip" means stop.
    virtual TReadErrorChoice ReadError(const TReadErrorReport& report) = 0;
    // A save dialog; an empty result means cancelled.
    virtual QString ChooseSaveFile(const QString& caption, const QString& folder,
                                   const QString& filter) = 0;
};

// Prompts for work without a user (benchmarks, tools): every question is
// answered with its careful choice (No, OK, stop, no file).
class TSilentPrompts : public TPrompts {
public:
    TModalResult MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons buttons) override {
        if (buttons & mbNo)
            return TModalResult::No;
        if (buttons & mbCancel)
            return TModalResult::Cancel;
        return TModalResult::OK;
    }
    TReadErrorChoice ReadError(const TReadErrorReport&) override { return TReadErrorChoice::Stop; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
};
