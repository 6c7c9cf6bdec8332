#pragma once
// The settings dialog of the active base: ten pages of the base's settings,
// loaded afresh at every showing and written back into the base on OK.
// The dialog is made once and kept; it remembers the page it showed last,
// whatever the base.
#include "base/SetupLists.h"
#include "base/Shortcuts.h"
#include "settings/EditGrid.h"
#include "settings/SetupChoosers.h"

#include <QDialog>
#include <QTableWidget>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TFilmClass;
class TSetupCodecPage;
class TSetupColorsPage;
class TSetupViewPage;

// A grid of a list page: rows can be moved with the mouse on the row
// numbers and edited in place. Rows are read in the order shown.
class TSetupGrid : public TEditGrid {
    Q_OBJECT
public:
    // Columns: the text columns and their widths; First is the number shown
    // on the first row (0 or 1); NumberWidth 0 hides the numbers.
    TSetupGrid(const QStringList& captions, const QList<int>& widths, int first, int numberWidth,
               QWidget* parent = nullptr);
    TSetupGrid(const TSetupGrid&) = delete;
    TSetupGrid& operator=(const TSetupGrid&) = delete;
    void SetRows(const TSetupRows& rows);
    TSetupRows Rows() const;
    int CurrentRow() const;

private:
    void Renumber();
    int m_first;
};

class TSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetupForm(QWidget* parent = nullptr);
    ~TSetupForm() override;

    // The base whose settings the dialog shows; null loads nothing.
    void SetBase(TFilmClass* base) { m_base = base; }
    TFilmClass* Base() const { return m_base; }

    // The Tag (0..9) of the page shown last; choosing one shows it when it
    // can be used, and keeps the Tag for the settings block either way.
    int PageTag() const { return m_pageTag; }
    void SetPageTag(int tag);

    QTabWidget* PageControl1() const { return m_pages; }

    // Loads every page from the base (the caption names its file).
    void FormActivate();
    // Checks and stores the pages into the base; false when the user chose
    // to go back to the dialog.
    bool OKButtonClick();

    // The page loaders and stores, in the order activation and OK run them.
    void LoadHotKeys();
    void StoreHotKeys();
    void LoadSearchMasks();
    void LoadGenres();
    void LoadBoxes();
    void LoadTranslationsQualities();
    void LoadOwnerDetails();
    void StoreOwnerDetails();
    void LoadMisc();
    void StoreMisc();

    // The settings INI file (SetupIniTransfer.cpp): write the base's settings
    // to a file, read them back from one; and the mask builder of the
    // current mask row.
    void SaveAllButtonClick();
    void LoadAllButtonClick();
    void MaskFindButtonClick();
    // The file dialogs of the INI buttons (not owned); the platform's own
    // while unset.
    class TWindowPrompts* FilePrompts = nullptr;

    // Controls by the names the settings pages give them.
    QListWidget* ActionCombo() const { return m_actionCombo; }
    QLineEdit* HotKeyEdit() const { return m_hotKeyEdit; }
    QPushButton* DelHotButton() const { return m_delHotButton; }
    TSetupGrid* SearchStringGrid() const { return m_searchGrid; }
    TSetupGrid* GenresStringGrid() const { return m_genresGrid; }
    TSetupGrid* BoxStringGrid() const { return m_boxGrid; }
    TSetupGrid* PerevStringGrid() const { return m_perevGrid; }
    TSetupGrid* QualityStringGrid() const { return m_qualityGrid; }
    QLineEdit* OwnerEdit(int index) const { return m_ownerEdits[size_t(index)]; }
    QSpinBox* NewDays() const { return m_newDays; }
    QSpinBox* FragmentEdit() const { return m_fragmentEdit; }
    QSpinBox* ElementSpinEdit() const { return m_elementSpinEdit; }
    QLineEdit* ScanExtEdit() const { return m_scanExtEdit; }
    QLineEdit* SubExtEdit() const { return m_subExtEdit; }
    QCheckBox* SubExtCheck() const { return m_subExtCheck; }
    QCheckBox* VideoExtCheck() const { return m_videoExtCheck; }
    QCheckBox* AutoNumCheckBox() const { return m_autoNumCheck; }
    QCheckBox* GradientCheckBox() const { return m_gradientCheck; }
    QComboBox* LineCombo() const { return m_lineCombo; }
    QLabel* GradImage(int which) const { return m_gradImage[size_t(which)]; }

    // The column, colours and codec pages.
    void LoadViewModes();
    void StoreViewModes();
    void LoadColors();
    void StoreColors();
    void LoadCodecs();
    void StoreCodecFileName();
    TSetupViewPage* ViewPage() const { return m_viewPage; }
    TSetupColorsPage* ColorsPage() const { return m_colorsPage; }
    TSetupCodecPage* CodecPage() const { return m_codecPage; }
    // The film edit dialog's opening: the codec page alone, the other pages
    // and the INI buttons disabled until it is switched off again.
    void SetCodecOnly(bool on);
    // Shows the dialog for the base in that way, modally.
    void ExecCodecOnly(TFilmClass* base);
    // The dialogs the pages open; tests answer in their place.
    TSetupChoosers& Choosers() { return m_choosers; }
    // The main window's part after OK: the columns reach the column lights
    // and the film tree, the detail colours the details pane. Unset, the
    // columns go to the base's window directly.
    std::function<void(TFilmClass&)> OnColumnsStored;
    std::function<void(TFilmClass&)> OnDetailColorsStored;
    // The gradient switch was stored: the panes' captions follow it.
    std::function<void(TFilmClass&)> OnGradientStored;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QWidget* MakeHotKeyPage();
    QWidget* MakeSearchPage();
    QWidget* MakeGenresPage();
    QWidget* MakeBoxPage();
    QWidget* MakeQualityPage();
    QWidget* MakeOwnerPage();
    QWidget* MakeMiscPage();
    QWidget* MakeCaptionPreview();
    void PageControl1Change(int index);
    void FocusPageControl(int tag);

    // Hot-key page.
    void ActionComboClick();
    bool HotKeyEditKeyDown(class QKeyEvent* event);
    void DelHotButtonClick();
    bool ActionComboKeyDown(QKeyEvent* event);

    // List pages.
    bool GridKeyDown(TSetupGrid* grid, QKeyEvent* event);
    void AddFindButtonClick();
    void DelFindButtonClick();
    void AddGridRow(TSetupGrid* grid);
    void DelGridRow(TSetupGrid* grid);

    // Misc page.
    void VideoExtCheckClick();
    void LineColorButtonClick();
    void RefreshLineCombo();
    void GradientCheckBoxClick();
    void RefreshWindowFrame(int which);
    void PreviewPanelClick(QToolButton* panel);

    // OK: the questions before anything is stored.
    bool ConfirmUnencodable();
    bool ConfirmRenamedFilms();
    void StoreAll();
    void ApplyToWindows(bool filterChanged);

    TFilmClass* m_base = nullptr;
    int m_pageTag = 0;
    int m_loadedCounts[3] = {}; // translations, qualities, boxes at activation
    // The pages show settings read from an INI file within the same showing.
    bool m_reloading = false;

    QTabWidget* m_pages = nullptr;
    QPushButton* m_saveAllButton = nullptr;
    QPushButton* m_loadAllButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_closeButton = nullptr;

    QListWidget* m_actionCombo = nullptr;
    QLineEdit* m_hotKeyEdit = nullptr;
    QPushButton* m_delHotButton = nullptr;

    TSetupGrid* m_searchGrid = nullptr;
    TSetupGrid* m_genresGrid = nullptr;
    TSetupGrid* m_boxGrid = nullptr;
    TSetupGrid* m_perevGrid = nullptr;
    TSetupGrid* m_qualityGrid = nullptr;

    std::array<QLineEdit*, 9> m_ownerEdits{};

    QSpinBox* m_newDays = nullptr;
    QLineEdit* m_scanExtEdit = nullptr;
    QLineEdit* m_subExtEdit = nullptr;
    QCheckBox* m_subExtCheck = nullptr;
    QCheckBox* m_videoExtCheck = nullptr;
    QSpinBox* m_fragmentEdit = nullptr;
    QCheckBox* m_backupCheck = nullptr;
    QSpinBox* m_elementSpinEdit = nullptr;
    QCheckBox* m_vertLinesCheck = nullptr;
    QCheckBox* m_horzLinesCheck = nullptr;
    QComboBox* m_lineCombo = nullptr;
    QCheckBox* m_autoNumCheck = nullptr;
    QToolButton* m_lineColorPanel = nullptr;
    QCheckBox* m_gradientCheck = nullptr;
    int32_t m_lineColor = 0;

    // Caption preview: start, end and text colour and the font of the
    // active (0) and inactive (1) sample; not stored.
    std::array<QLabel*, 2> m_gradImage{};
    std::array<std::array<QToolButton*, 3>, 2> m_gradPanels{};
    std::array<QLabel*, 2> m_endLabels{};
    std::array<QFontComboBox*, 2> m_gradFonts{};

    TSetupChoosers m_choosers;
    TSetupViewPage* m_viewPage = nullptr;
    TSetupColorsPage* m_colorsPage = nullptr;
    TSetupCodecPage* m_codecPage = nullptr;
    // What the codec-only opening disabled, to be enabled again.
    std::vector<QWidget*> m_codecOnlyDisabled;
};
