#pragma once
// The base information window: disk numbers of the active base in a grid of
// free and used numbers, the films of a chosen number and moving them to
// another number, and how much of the base belongs to deleted films. It is
// made once and kept, so the first number shown, the colours and the sort
// of the disk list last for the whole run.
#include "base/BaseInfo.h"

#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeView;
class TPrompts;
class TDiskGridModel;
class TFilmClass;
class TFreedFilms;

class TStatisticForm : public QDialog {
    Q_OBJECT
public:
    // Prompts (not owned) ask for the new number and report a wrong one;
    // null gives message boxes.
    explicit TStatisticForm(QWidget* parent = nullptr, TPrompts* prompts = nullptr);
    ~TStatisticForm() override;

    // The page to show: 0 genres and boxes, 1 disk numbers, 2 fragmentation.
    int Mode = 0;
    int32_t FirstNumber = 0;
    int ColCount = DiskGridDefaultColumns;

    // The input box of the change command; tests answer it. nullopt: Cancel.
    std::function<std::optional<QString>(const QString& caption, const QString& prompt)> InputQuery;
    // The colour dialog of the colour panels; an invalid colour: Cancel.
    std::function<QColor(const QColor& current)> ChooseColor;

    // Rebuilds the pages from the active base (also run when shown), the
    // list of the selected disk number included.
    void FormActivate();
    // Films of a base are about to be freed: the lists of that base go.
    void FilmsFreed(const TFreedFilms& freed);
    void FillDiskGrid();
    void FillFragmentation();
    void NumGridSelectCell(int column, int row);
    void pmnuChangeDiskClick();
    // One step of the grid's scrolling; true when the key must not move
    // the grid's cursor.
    bool ScrollGrid(TGridScroll action);
    void pnFreeBackClick(QFrame* panel);

    // The colours of the four panels: free background, free text, used
    // background, used text.
    QColor PanelColor(int panel) const;

    QTabWidget* PageControl1() const { return m_pages; }
    QTableView* NumGrid() const { return m_grid; }
    QTreeView* DiskInfoTree() const { return m_diskTree; }
    QTreeView* DelFilmsTree() const { return m_delTree; }
    TBaseInfoFilmModel& DiskInfoModel() const { return *m_diskModel; }
    TBaseInfoFilmModel& DelFilmsModel() const { return *m_delModel; }
    const std::vector<TDiskGridCell>& Cells() const { return m_cells; }
    QGroupBox* DiskGroup() const { return m_diskGroup; }
    QGroupBox* NumbersGroup() const { return m_numbersGroup; }
    QLabel* TotalFilmsLabel() const { return m_labels[0]; }
    QLabel* DeletedFilmsLabel() const { return m_labels[1]; }
    QLabel* TotalMemoryLabel() const { return m_labels[2]; }
    QLabel* DeletedMemoryLabel() const { return m_labels[3]; }
    QProgressBar* FilmsGauge() const { return m_gauges[0]; }
    QProgressBar* MemoryGauge() const { return m_gauges[1]; }
    QPushButton* CloseButton() const { return m_close; }
    QFrame* Panel(int panel) const { return m_panels[panel]; }
    QMenu* GridMenu() const { return m_menu; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeGenrePage();
    QWidget* MakeDiskPage();
    QWidget* MakeFragmentPage();
    void SetColumnCount(int count);
    int32_t CellNumber(int column, int row) const;
    TPrompts& Prompts();

    TPrompts* m_prompts;
    std::unique_ptr<TPrompts> m_ownPrompts;
    QTabWidget* m_pages = nullptr;
    QTableView* m_grid = nullptr;
    TDiskGridModel* m_gridModel = nullptr;
    QTreeView* m_diskTree = nullptr;
    QTreeView* m_delTree = nullptr;
    TBaseInfoFilmModel* m_diskModel = nullptr;
    TBaseInfoFilmModel* m_delModel = nullptr;
    QGroupBox* m_numbersGroup = nullptr;
    QGroupBox* m_diskGroup = nullptr;
    QLabel* m_labels[4] = {};
    QProgressBar* m_gauges[2] = {};
    QFrame* m_panels[4] = {};
    QPushButton* m_close = nullptr;
    QMenu* m_menu = nullptr;
    std::vector<TDiskGridCell> m_cells;
    // The base the grid and lists were filled from.
    const TFilmClass* m_filled = nullptr;
};

// The base information window of the program (null until the main window
// made it).
extern TStatisticForm* StatisticForm;
