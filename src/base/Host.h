#pragma once
// The two small interfaces through which the core reaches the main window:
// the host (status panels, progress bar, busy animation, look-up lists, the
// other open bases) and the prompts (message boxes, the read-error choice,
// file dialogs). The GUI implements them; tests fake them. The core never
// runs the event loop.
#include "base/FilmTypes.h"

#include "base/Shortcuts.h"
#include "base/WindowPlace.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class TFilmClass;
class TOldBaseConverter;
class TStream;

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

    // ---- Settings block of a base: the windows, menus and base window
    // state it stores and restores.

    // The windows whose placements the block keeps, as "W1" .. "W7".
    enum TSettingsWindow {
        swMain = 0,  // the main window
        swBase,      // the base's own window (the base argument names it)
        swComment,   // the film description pane
        swTrash,     // the recycle-bin window
        swRecycled,  // the recycle-bin badge
        swDetails,   // the film details pane
        swSendFilms, // the lent-films panel
    };
    // The placement of a window; none for a window the program does not have
    // (yet), whose stored placement the block then keeps.
    virtual std::optional<TWindowPlace> GetWindowPlacement(TSettingsWindow window,
                                                           TFilmClass* base) {
        (void)window;
        (void)base;
        return std::nullopt;
    }
    // Bounds from a stored record, and the dock orientation when it was
    // docked; neither shows nor docks the window. The record comes from a
    // file, maybe from another screen: the GUI keeps the window on a visible
    // screen (KeepOnScreen of WindowPlace.h).
    virtual void SetWindowPlacement(TSettingsWindow window, TFilmClass* base,
                                    const TWindowPlace& place) {
        (void)window;
        (void)base;
        (void)place;
    }
    virtual void ShowSettingsWindow(TSettingsWindow window, TFilmClass* base) {
        (void)window;
        (void)base;
    }
    // Docks the window into the main window's docking area.
    virtual void DockSettingsWindow(TSettingsWindow window, TFilmClass* base) {
        (void)window;
        (void)base;
    }
    // The checked state of the window's item in the "Окна" menu.
    virtual void SetWindowMenuChecked(TSettingsWindow window, bool checked) {
        (void)window;
        (void)checked;
    }
    // Height of the main window in pixels; -1 when there is none.
    virtual int MainWindowHeight() { return -1; }
    // The active keyboard layout's name, empty when the platform has none.
    virtual QString KeyboardLayoutName() { return {}; }
    virtual void ActivateKeyboardLayout(const QString& name) { (void)name; }
    // The Tag (0..9) of the settings dialog's active page, -1 without the
    // dialog (the block then keeps its stored page); and choosing one.
    virtual int SetupPageTag() { return -1; }
    virtual void SetSetupPage(int tag) { (void)tag; }
    // Puts the hot keys on the main menu (ApplyShortcuts).
    virtual void ApplyShortcuts(const THotKeys& hotKeys) { (void)hotKeys; }
    // Refills the film edit dialog's box picker with the names, item 0 selected.
    virtual void FillBoxPicker(const QStringList& boxes) { (void)boxes; }
    // The base window's filter box and film tree. CaptureBaseView fills
    // base.ViewState from the window before the block is written.
    virtual void CaptureBaseView(TFilmClass& base) { (void)base; }
    // Holds back and releases the repainting of the base's film tree.
    virtual void BeginTreeUpdate(TFilmClass& base) { (void)base; }
    virtual void EndTreeUpdate(TFilmClass& base) { (void)base; }
    // Fills the filter box from base.ViewState and applies the selected
    // filter (FilterComboChange); a filter that does not convert raises.
    virtual void ApplyFilterBox(TFilmClass& base) { (void)base; }
    // Columns of the film tree from base.ViewModes (visibility, kind, caption,
    // width), the tree colour from base.BackColor, then the sort of
    // base.ViewState. For the defaults of a new base: column 2 focused, one
    // ascending sort by column 2 without changing the header's sort column,
    // every column but 2 hidden.
    virtual void ApplyTreeColumns(TFilmClass& base, bool defaults) {
        (void)base;
        (void)defaults;
    }
    // Selects base.ViewState.Selected, then sets the top node, focused node
    // and focused column.
    virtual void ApplyTreePosition(TFilmClass& base) { (void)base; }
    // The layout of the docking area, written after the settings store.
    virtual void WriteDockLayout(TStream& stream) { (void)stream; }
    virtual void ResetDockBounds() {}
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
    // A plain system message box with its own caption (the settings reader's
    // docking error).
    virtual void SystemMessageBox(const QString& text, const QString& caption) {
        (void)caption;
        MessageDlg(text, TMsgDlgType::Error, mbOK);
    }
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
