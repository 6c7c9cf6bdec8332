#pragma once
// The film edit dialog: one film record created or changed in a working copy
// that the main window hands in (Film) and settles after OK (RecordModified
// tells a light change from a new version). The first page holds titles,
// text fields, flags and lists; the media page the disks, files and streams
// (Unit2Media.cpp); the look-up script page runs the look-up scripts
// (Unit2Scripts.cpp).
#include "base/FieldCalc.h"

#include <QDialog>
#include <QPersistentModelIndex>
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QImage;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QTextCursor;
class QToolButton;
class TCompiler;
class TDescriptionSession;
class TFilmClass;
class TForm13;
class TLookUpComboBox;
class TPrompts;
struct TAudioStream;
struct TDiskInfo;
struct TFilmType;
struct TVideoFile;
struct TVideoStream;
enum class TEditChange;

class TEditFilmDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEditFilmDlg(QWidget* parent = nullptr);
    ~TEditFilmDlg() override;

    // ---- Set by the caller before the dialog is shown.
    // The working copy, not owned.
    TFilmType* Film = nullptr;
    // The base the film belongs to (its lists, friends, masks, disk-number
    // index), not owned.
    TFilmClass* Base = nullptr;
    // Questions and messages; null gives message boxes over the dialog.
    TPrompts* Prompts = nullptr;
    // The look-up lists of the three auto-completing boxes.
    QStringList GenreLookupList;
    QStringList CountryLookupList;
    QStringList LangLookupList;
    // File pickers (tests replace them): several video files, one folder.
    std::function<QStringList(const QString& folder)> ChooseFiles;
    std::function<QString(const QString& folder)> ChooseFolder;
    // The folders whose "*.kvs" files the look-up page lists.
    QStringList ScriptFolders;
    // Opens a script in the script editor; unset, editing is disabled.
    std::function<void(const QString& path)> EditScript;
    // Puts a taken-over picture into the description document at its caret.
    std::function<void(const QImage& picture)> InsertDescriptionPicture;
    // The codec buttons: the settings dialog on its codec page (set by the
    // main window); afterwards both codec names are looked up again.
    std::function<void()> EditCodecs;
    void EditCodecButton1Click();

    // ---- State.
    QStringList ScanMasks;
    QStringList SubtitleMasks;
    QStringList ScriptFiles;
    int CurrentDisk = 0;
    uint8_t InfoChanged = 0;
    uint8_t CloseAllowed = 1;
    uint8_t RecordModified = 0;
    bool Scanning() const { return m_scanning; }
    // The running look-up script's binding; null while none runs.
    std::unique_ptr<TCompiler> Compiler;
    // The title picker's current group of this dialog's scripts.
    QPersistentModelIndex CurrentGroup;

    // ---- Handlers.
    void FormActivate();
    // Opens the description editor (a description the program cannot show
    // is replaced only when the user agrees).
    void AddCommentButtonClick();
    // After OK, for both roads of the main window: a description changed in
    // the editor becomes the working copy's; true when it was stored.
    bool StoreDescription(TFilmType& film);
    // Validates, writes the controls back into Film and closes with OK;
    // false (dialog stays open, Film unchanged) when a field is invalid or
    // the user declined.
    bool OKBtnClick();
    void CancelBtnClick();
    // Closes with Cancel without the Cancel question (Esc in some fields).
    void CloseDialog();
    void Button3Click();
    void Button4Click();
    void OriginalListBoxDblClick();
    void SecondListBoxDblClick();
    void DelButton1Click();
    void DelButton2Click();
    void UpButton1Click();
    void DownButton1Click();
    void UpButton2Click();
    void DownButton2Click();
    void ActersEditChange();
    void GenreEditChange();
    void NewCheckBoxClick(QCheckBox* box);
    void ActersEditMouseMove(QLineEdit* edit);
    void UpdateLookUpCombo(TLookUpComboBox* combo);
    void FillFriendPicker();
    void FriendComboBoxChange(int index);
    void MediaTypeComboBoxChange(int index);
    void PageControl1Change(int index);
    // Refills the box picker with the base's box names, item 0 selected.
    void FillBoxPicker(const QStringList& boxes);
    // Refills the translation and quality pickers.
    void FillTranslationQuality(const QStringList& translations, const QStringList& qualities);

    // Media page (Unit2Media.cpp).
    void BuildDiskTabs();
    static void SelectTab(QTabBar* tabSet, int index);
    void TabSet1Change(int newTab);
    void DisksSpinEdit1Change();
    void DiskNumSpinEditChange();
    void ErrorButtonClick();
    void FilesListBoxClick(bool bySender);
    void SelectLastFile();
    void ShowAudioControls(bool visible);
    void ShowVideoControls(bool visible);
    void ATabSetChange(int newTab);
    void VTabSetChange(int newTab);
    bool AddFile(const QString& path);
    void AddFilesButtonClick();
    void RemoveFileButtonClick();
    void ScanDiskButtonClick();
    void StopScan() { m_stopScan = true; }
    void Label22MouseMove();
    void DiskNumSpinEditEnter();
    // The base information window on its disk-number page.
    void DiskNumSpinEditDblClick();
    // Look-up page (Unit2Scripts.cpp).
    void BuildScriptList();
    void RunButtonClick();
    void StopButtonClick();
    void EditButtonClick();
    void ScriptCompile();
    void ScriptIdle();
    // A typed key of the size or time field; true when the key was handled.
    bool CalcKeyPress(TCalcField field, QLineEdit* edit, QKeyEvent* event);

    // ---- Components, named as the form names them.
    // The description editor, created with the dialog; its document holds
    // the description of the film being edited.
    TForm13* Form13 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QPushButton* AddCommentButton = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QProgressBar* ScanProgress = nullptr;
    QPushButton* StopScanButton = nullptr;

    QLineEdit* OriginalEdit = nullptr;
    QPushButton* Button3 = nullptr;
    QListWidget* OriginalListBox = nullptr;
    QToolButton* DelButton1 = nullptr;
    QToolButton* UpButton1 = nullptr;
    QToolButton* DownButton1 = nullptr;
    QLineEdit* SecondEdit = nullptr;
    QPushButton* Button4 = nullptr;
    QListWidget* SecondListBox = nullptr;
    QToolButton* DelButton2 = nullptr;
    QToolButton* UpButton2 = nullptr;
    QToolButton* DownButton2 = nullptr;
    QCheckBox* NewCheckBox = nullptr;
    QCheckBox* SelectCheckBox = nullptr;
    QCheckBox* ViewCheckBox = nullptr;
    QCheckBox* SubtCheckBox = nullptr;
    QLineEdit* ManagerEdit = nullptr;
    QLineEdit* ScenarioEdit = nullptr;
    QLineEdit* BookEdit = nullptr;
    QLineEdit* ProducerEdit = nullptr;
    QLineEdit* ActersEdit = nullptr;
    QComboBox* FilterCombo = nullptr;
    TLookUpComboBox* CountryEdit = nullptr;
    QLineEdit* CompanyEdit = nullptr;
    QLineEdit* CommentEdit = nullptr;
    QLineEdit* URLEdit = nullptr;
    TLookUpComboBox* GenreEdit = nullptr;
    QComboBox* GenreCombo = nullptr;
    QLineEdit* YearEdit = nullptr;
    QComboBox* PerevCombo = nullptr;
    QComboBox* QualityCombo = nullptr;
    QSpinBox* RatingSpinEdit = nullptr;
    TLookUpComboBox* LangEdit = nullptr;
    QLineEdit* MPAAEdit = nullptr;

    QComboBox* MediaTypeComboBox = nullptr;
    QSpinBox* DisksSpinEdit = nullptr;
    QTabBar* TabSet1 = nullptr;
    QListWidget* FilesListBox = nullptr;
    QPushButton* AddFilesButton = nullptr;
    QPushButton* RemoveFileButton = nullptr;
    QPushButton* ScanDiskButton = nullptr;
    QLabel* SizeLabel = nullptr;
    QLineEdit* SizeEdit = nullptr;
    QLabel* Label17 = nullptr;
    QPushButton* ErrorButton = nullptr;
    QSpinBox* DiskNumSpinEdit = nullptr;
    QLabel* Label22 = nullptr;
    QLineEdit* DiskLabelEdit = nullptr;
    QLineEdit* SNEdit = nullptr;
    QLineEdit* FSEdit = nullptr;
    QComboBox* FriendComboBox = nullptr;
    QLabel* Label27 = nullptr;
    QPushButton* mxFlatButton1 = nullptr;
    // The friends manager on the dialog's base (">>>"); unset, the button
    // does nothing.
    std::function<void()> ManageFriends;
    QGroupBox* AudioGroup = nullptr;
    QTabBar* ATabSet = nullptr;
    QSpinBox* ChannelsSpinEdit = nullptr;
    QLineEdit* HzBPSEdit = nullptr;
    QLineEdit* ACodecEdit = nullptr;
    QLineEdit* ATimeEdit = nullptr;
    QLineEdit* ACNameEdit = nullptr;
    QPushButton* EditCodecButton1 = nullptr;
    QGroupBox* VideoGroup = nullptr;
    QTabBar* VTabSet = nullptr;
    QLineEdit* ScreenEdit = nullptr;
    QLineEdit* TimeEdit = nullptr;
    QLineEdit* CodecEdit = nullptr;
    QDoubleSpinBox* FrameRateEdit = nullptr;
    QLineEdit* VCNameEdit = nullptr;
    QPushButton* EditCodecsButton2 = nullptr;

    QListWidget* ScriptsListBox = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QToolButton* RunButton = nullptr;
    QToolButton* StopButton = nullptr;
    QToolButton* EditButton = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The media type names, in MediaType order.
    static const QStringList& MediaTypeNames();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreatePage1();
    void CreatePage3();
    void CreatePage2();
    void CreateButtons();
    void Change(TEditChange change);
    void LoadControls();
    bool ConfirmTexts();
    void WriteBack();
    bool KeyPress(QWidget* widget, QKeyEvent* event);
    TDiskInfo* ShownDisk() const;
    TVideoFile* SelectedFile() const;
    void ResetStreamFields(bool audio, bool video);
    void ShowAudioStream(const TAudioStream* stream);
    void ShowVideoStream(const TVideoStream* stream);
    void LookUpCodecName(QLineEdit* nameEdit, int32_t code, bool audio);
    void SetScanning(bool on);
    void SetDefaultPickers();
    void SetRunning(bool on);
    void TakeOver();
    void ResetCalculators();
    TPrompts& Ask();

    bool m_loading = false;
    bool m_loadingDisk = false;
    bool m_refreshingFiles = false;
    bool m_scanning = false;
    bool m_stopScan = false;
    bool m_resultsShown = false; // the last DisplayResults of this run said OK
    std::unique_ptr<TPrompts> m_ownPrompts;
    std::unique_ptr<TDescriptionSession> m_description;
};

// Puts a taken-over picture into a description document at the cursor, as
// one of the document's own pictures (the clipboard is left alone); the
// description editor points InsertDescriptionPicture here.
void InsertPictureAtCaret(QTextCursor cursor, const QImage& picture);

// The one film edit dialog of the program (null until it is made).
extern TEditFilmDlg* EditFilmDlg;
