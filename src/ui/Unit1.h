#pragma once
// The main window: the frame of menus, toolbars, status bar and docking area
// that keeps the open bases, creates, opens, saves and closes them, follows
// the active base with its commands and caption, and hosts the base core
// (status panels, progress bar, busy animation, look-up lists, prompts).
#include "base/GenresWork.h"
#include "base/Host.h"
#include "ui/Prompts.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class TMyForm;
class TBusyAnimation;
class TColumnLights;
class TSidePanes;
class TDockPanel;
class TEditFilmDlg;
class TFilmClass;
struct TCompareResult;
class TFilmCommands;
class TLayoutIndicator;
class TNProgressBar;

// The base whose window is active; null when no base is open.
extern TFilmClass* ActiveBase;
// The folder of the program file, with a trailing "/".
extern QString ProgramDir;

class TForm1 : public QMainWindow, public THost {
    Q_OBJECT
public:
    // Prompts are not owned; null gives message boxes and file dialogs.
    explicit TForm1(TWindowPrompts* prompts = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // THost.
    void SetStatusText(int panel, const QString& text) override;
    void SetProgressVisible(bool visible) override;
    void SetProgressMax(int max) override;
    void SetProgressPosition(int position) override;
    void SetBusy(bool busy) override;
    void AddLookupText(TLookupList list, const QString& text) override;
    std::vector<TFilmClass*> OpenBases() override { return m_openBases; }
    void FreeBase(TFilmClass* base) override;
    void FocusBase(TFilmClass* base) override;
    void BaseCaptionChanged(TFilmClass* base) override;
    void ShowBaseWindow(TFilmClass* base) override;
    std::optional<TWindowPlace> GetWindowPlacement(TSettingsWindow window,
                                                   TFilmClass* base) override;
    void SetWindowPlacement(TSettingsWindow window, TFilmClass* base,
                            const TWindowPlace& place) override;
    void ShowSettingsWindow(TSettingsWindow window, TFilmClass* base) override;
    void DockSettingsWindow(TSettingsWindow window, TFilmClass* base) override;
    void SetWindowMenuChecked(TSettingsWindow window, bool checked) override;
    int MainWindowHeight() override { return height(); }
    void ApplyShortcuts(const THotKeys& hotKeys) override;
    int SetupPageTag() override;
    void SetSetupPage(int tag) override;
    void WriteDockLayout(TStream& stream) override;
    void ResetDockBounds() override;
    void ApplyFilterBox(TFilmClass& base) override;
    void ApplyTreeColumns(TFilmClass& base, bool defaults) override;
    void ApplyTreePosition(TFilmClass& base) override;
    void CaptureBaseView(TFilmClass& base) override;
    void BeginTreeUpdate(TFilmClass& base) override;
    void EndTreeUpdate(TFilmClass& base) override;
    TOldBaseConverter* OldBaseConverter() override;
    // The conversion window of older bases, made on first use.
    class TShowCnvForm* ShowCnvForm();

    TWindowPrompts& Prompts() const { return *m_prompts; }

    // Status panels 1 to 3: the last text given to each.
    QString StatusPanel1() const { return m_statusTexts[0]; }
    QString StatusPanel2() const { return m_statusTexts[1]; }
    QString StatusPanel3() const { return m_statusTexts[2]; }
    void SetStatusPanel1(const QString& text) { SetStatusText(1, text); }
    void SetStatusPanel2(const QString& text) { SetStatusText(2, text); }
    void SetStatusPanel3(const QString& text) { SetStatusText(3, text); }

    const QStringList& GenreLookupList() const { return m_lookup[0].List(); }
    const QStringList& CountryLookupList() const { return m_lookup[1].List(); }
    const QStringList& LangLookupList() const { return m_lookup[2].List(); }

    // The index of ActiveBase in OpenBases, -1 when none.
    int IndexOfActiveBase() const;
    // The window of an open base (null for one not open).
    TMyForm* BaseWindow(TFilmClass* base) const;
    // A command by the objectName of its button or menu item.
    QAction* Command(const QString& name) const;
    TDockPanel* DockArea() const { return m_dockArea; }
    TNProgressBar* PBar() const { return m_pbar; }
    TBusyAnimation* Animated() const { return m_animated; }
    TLayoutIndicator* LayoutIndicator() const { return m_layoutIndicator; }
    QSystemTrayIcon* RxTrayIcon1() const { return m_trayIcon; }
    QTimer* OpenBasesTimer() const { return m_openBasesTimer; }

    // Opens a base file reading its settings; it becomes the active base.
    // Null when it could not be opened (the user has been told why).
    TFilmClass* OpenBase(const QString& fileName);
    // The same, but a file open already (under any spelling of its name) is
    // activated instead of opened again.
    TFilmClass* OpenBaseOnce(const QString& fileName);

    // Commands.
    void OpenBaseMenuClick();
    void OpenBaseMenu1Click();
    void CreateBaseMenuItemClick();
    void SpeedButton2Click();
    void SaveAsBaseMenuItemClick();
    void CloseBaseMenuClick();
    // The settings dialog of the active base (SetupCommand.cpp).
    void SetupMenuItemClick();
    class TSetupForm& SetupForm();
    // "Сохранить настройки в INI файл...": the settings dialog's save all.
    void SaveIniMenuItemClick();
    // Friends (FriendCommands.cpp): the friends manager on the active base,
    // and the lent-films panel of the "Окна" menu.
    void ManageFriendButtonClick();
    void SendFilmsMenuItemClick();
    class TUManagerForm& UManagerForm();
    class TViewSendFilmForm& SendFilmsPanel();
    // The panel follows the active base: only what changed, or all anew.
    void RefreshLentPanel(bool onlyChanged);
    void ExitMenuItemClick();
    // The base information window, made with this window (BaseInfoCommands.cpp).
    void FragmentMenuItemClick();
    // The script editor, modal (ScriptEditorCommands.cpp).
    void ScriptEditorMenuItemClick();
    void DiskNumbersMenuItemClick();
    class TStatisticForm& StatisticDialog();

    // Film commands (FilmCommands.cpp).
    void CopyFilmButtonClick();
    void DeleteFilmButtonClick();
    void ShowDeletedMenuItemClick();
    void RestoreFilmMenuClick();
    void ReindexBaseMenuClick();
    // The purge of the active base's recycle bin (also the bin window's).
    void ReindexBase();
    void SpeedButton10Click();
    void BaseFindMenuItemClick();
    void CreateAssocMenuClick();
    void ShorcutMenuItemClick();
    TFilmCommands& FilmCommands() const { return *m_filmCommands; }

    // Shows a base's window and runs its activation.
    void ShowBase(TFilmClass* base);
    // Closes a base's window: the close question, then the end of the
    // base. False when the base is still open.
    bool CloseBaseWindow(TFilmClass* base);

    // Events of the bases.
    void BaseActivated(TFilmClass* base);
    void RefreshAfterFailure();
    bool BaseClosing(TFilmClass* base);
    // The base's window did not close after all: the base is listed and
    // shown as before its close began.
    void BaseStaysOpen(TFilmClass* base);
    void BaseModifiedChanged(bool value);
    void BaseHighlightChanged(int kind, bool checked);

    // Film editing (FilmEditCommands.cpp): the edit and new-film roads
    // through the film edit dialog, made on first use.
    void EditFilm(TFilmClass* base, const QString& caption);
    void NewFilm(TFilmClass* base, const QString& caption);
    void SpeedButton3Click();
    void SpeedButton4Click();
    TEditFilmDlg* EditFilmDialog();
    void FillBoxPicker(const QStringList& boxes) override;

    // Column lights and highlight buttons (ColumnLights.cpp).
    TColumnLights& ColumnLights() const { return *m_columnLights; }
    void RefreshLedsAndMarks();
    void LoadColumnLeds(TFilmClass* base);
    // Applies a base's column records to its tree: fonts, row height,
    // background, widths and visibility.
    void ApplyColumns(TFilmClass* base);
    // The side panes, the recycle-bin window and its badge (SidePanes.cpp).
    TSidePanes& Panes() const { return *m_panes; }
    void UpdateDetailsRowHeights(TFilmClass* base);
    // Pairs of bases and small windows (TransferCommands.cpp): the
    // comparison, the film transfer mode, the about box, the calculator.
    class TTransferCommands& TransferCommands() const;
    void CompareButtonClick();
    void DiskSwapMenuItemClick();
    void DisableSwapButtonClick();
    void SendFilmButton1Click();
    // The transfer menu item: starts the mode, or ends it while it is on.
    void TransferMenuItemClick();
    void AboutMenuItemClick();
    void TimeCalcMenuItemClick();
    // The transfer controls follow the partners of the (active) base.
    void ApplyTransferControls(TFilmClass* base);
    // A base that ends breaks its links; its partners get their icons back.
    void TransferBaseEnding(TFilmClass* base);
    // True while a comparison runs: the close then waits for its end.
    bool DeferCloseWhileComparing();
    // A fixed key of the help menu is dropped while a hot key uses it, so
    // that the hot key fires.
    void FreeFixedShortcuts();
    // A command whose handler lives outside this file becomes usable.
    void MarkCommandBuilt(const QString& name) { m_built.insert(name); }

    void EnableBaseCommands(TFilmClass* base);
    void DisableBaseCommands();

    // Start-up: the command-line bases, opened by the one-shot timer.
    void SetStartFiles(const QStringList& files) { m_startFiles = files; }
    void FormActivate();
    void OpenBasesTimerTimer();
    // Whether a Ctrl key is down at this moment (tests replace it).
    std::function<bool()> CtrlHeld;

    // Tray behaviour on minimize; off where the desktop has no tray.
    bool TrayAvailable = false;
    void AppMinimize();
    void RxTrayIcon1DblClick();

signals:
    // The window closed and its bases are closed: the program may end.
    void Closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct TOpenBase {
        std::unique_ptr<TFilmClass> Base;
        QPointer<TMyForm> Window;
        // Its window is closing: the base's own close runs from there.
        bool WindowClosing = false;
        // Where the close found the base, for a close that fails: its place
        // in OpenBases (-1: not listed) and the base then active.
        struct TBeforeClose {
            int Index = -1;
            TFilmClass* Active = nullptr;
        };
        std::optional<TBeforeClose> BeforeClose = std::nullopt;
    };

    void CreateActions();
    QAction* AddCommand(const QString& name, const QString& text, bool built,
                        const QString& icon = {});
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void CreateTray();
    void RestorePlacement();
    void SavePlacement();

    // Takes a new base: events set, appended to OpenBases, window made.
    TFilmClass* AddBase(std::unique_ptr<TFilmClass> base);
    void SetBaseEvents(TFilmClass* base);
    std::unique_ptr<TFilmClass> CreateBase(const QString& fileName, bool readSettings,
                                           const QString& caption);
    QString ChooseBaseToOpen();
    // SaveBase with its errors shown (followed by Advice); true when the
    // base was written.
    bool SaveBaseAs(TFilmClass* base, const QString& fileName, const QString& advice = {});
    // The save question of a modified base that closes; false when the user
    // cancelled a save, and the base stays open with its changes.
    bool SaveBeforeClose(TFilmClass* base);
    // The end of a base: its settings block written back when it owns the
    // file's settings, its window gone, the object freed.
    void EndBase(TFilmClass* base);
    void RemoveFromOpenBases(TFilmClass* base);
    void ShowError(const QString& text);
    void ApplyCommandStates(const std::map<QString, bool>& states);
    void ActivateBaseWindow(TFilmClass* base);
    void RunComparison(TFilmClass* a, TFilmClass* b, bool secondTitles);
    // The two result bases of a comparison that ran to its end, filled with
    // the films each side lacks.
    void MakeComparisonResults(TFilmClass* a, TFilmClass* b, const TCompareResult& found, int turns,
                               QStringList& failures);
    void SetBaseIcon(TFilmClass* base, const QString& name);
    void RefreshTransferIcon(TFilmClass* base);
    void FocusChanged(QWidget* now);
    void ResetProgress();

    TQtPrompts m_ownPrompts;
    TWindowPrompts* m_prompts;
    std::unique_ptr<TFilmCommands> m_filmCommands;
    // Gives the activation back after a modal window; it goes before this
    // window's widgets do.
    std::unique_ptr<class TModalActivation> m_modalActivation;
    QPointer<class TShowCnvForm> m_showCnv;
    std::unique_ptr<class TOldBaseReader> m_oldBaseReader;
    TColumnLights* m_columnLights = nullptr;               // owned as a child object
    TSidePanes* m_panes = nullptr;                         // owned as a child object
    class TTransferCommands* m_transferCommands = nullptr; // owned as a child object
    std::vector<TFilmClass*> m_openBases;
    std::map<TFilmClass*, TOpenBase> m_owned;
    // A base is read before its window exists: the column and position
    // calls of its settings are kept here and applied when the window comes.
    struct TPendingView {
        bool Columns = false;
        bool Defaults = false;
        bool Position = false;
    };
    std::map<const TFilmClass*, TPendingView> m_pendingViews;
    TLookupTexts m_lookup[3];
    QString m_statusTexts[3];
    QStringList m_startFiles;
    bool m_firstActivation = false;
    bool m_closing = false;

    QHash<QString, QAction*> m_commands;
    QSet<QString> m_built;
    TDockPanel* m_dockArea = nullptr;
    QLabel* m_statusLabels[3] = {};
    TLayoutIndicator* m_layoutIndicator = nullptr;
    TNProgressBar* m_pbar = nullptr;
    TBusyAnimation* m_animated = nullptr;
    QTimer* m_openBasesTimer = nullptr;
    QTimer* m_updateTimer = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QMenu* m_popupMenu1 = nullptr;
    // Floating windows hidden while the main window is in the tray.
    QList<QPointer<QWidget>> m_trayHidden;
};

// The main window of the program (null when there is none).
extern TForm1* Form1;
