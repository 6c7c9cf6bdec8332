/*
 * A modal dialog with three tabs over ActiveBase: genre and box lists, a grid of disk numbers with
 * the films of the chosen number, and fragmentation figures with the deleted films. showEvent
 * calls FormActivate, which fills the disk grid and the fragmentation page from the base and
 * selects the tab given by Mode. The grid's cells live in m_cells, and TDiskGridModel reads them
 * and ColCount by reference, so every refill must be followed by Reset or Repaint. FirstNumber and
 * ColCount decide which numbers are visible; keys, the wheel and resizing change them through
 * ScrollGrid and SetColumnCount. m_filled holds the base that was shown last, so FilmsFreed clears
 * the views only when that base frees films.
 */
#include "settings/Statistic.h"

#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "base/MyUtils.h"
#include "base/gui/WidgetPrompts.h"
#include "ui/Unit1.h"

#include <QAbstractTableModel>
#include <QColorDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

// Set by each new form and cleared by the destructor only while it still points at that form.
TStatisticForm* StatisticForm = nullptr;

namespace {

const QString HintText = QStringLiteral("Нажмите для получения информации о диске №");

// A cell's role carrying whether its number is in use.
constexpr int UsedRole = Qt::UserRole + 1;

} // namespace

// The numbers of the grid, row by row.
class TDiskGridModel : public QAbstractTableModel {
public:
    // Holds references to the form's cell vector and column count instead of copies, so it sees
    // every refill. Reset is for a change of shape (a new width or an emptied vector) and Repaint
    // is for new contents of the same shape. The row count is the fixed DiskGridRows.
    TDiskGridModel(const std::vector<TDiskGridCell>& cells, const int& columns, QObject* parent)
        : QAbstractTableModel(parent), m_cells(cells), m_columns(columns) {}
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    void Repaint() {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : DiskGridRows;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Cell k is row * columns + column: with 10 columns, row 2 column 3 is cell 23. A cell
        // past the vector's end, for example after FilmsFreed empties it, returns no data, so the
        // delegate paints it in the free colours with no number.
        const size_t k = size_t(index.row()) * size_t(m_columns) + size_t(index.column());
        if (!index.isValid() || k >= m_cells.size())
            return {};
        const TDiskGridCell& cell = m_cells[k];
        switch (role) {
        case Qt::DisplayRole:
            return QString::number(cell.Number);
        case Qt::ToolTipRole:
            return HintText + QString::number(cell.Number);
        case UsedRole:
            // A cell counts as used when it points at a disk index entry.
            return cell.Entry != nullptr;
        default:
            return {};
        }
    }

private:
    const std::vector<TDiskGridCell>& m_cells;
    const int& m_columns;
};

namespace {

// A filled rectangle with a solid border and the number centred: used
// numbers in the used colours and bold, free ones in the free colours.
class TNumGridDelegate : public QStyledItemDelegate {
public:
    explicit TNumGridDelegate(TStatisticForm* form) : QStyledItemDelegate(form), m_form(form) {}
    // Panel indexes follow the panel order in MakeDiskPage: 0 is the free background, 1 the free
    // text, 2 the used background and 3 the used text. The border is drawn one pixel in from the
    // right and bottom edges so neighbouring borders do not overlap. The focused cell's border
    // takes the text colour instead of the mid tone.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool used = index.data(UsedRole).toBool();
        const QRect r = option.rect.adjusted(0, 0, -1, -1);
        painter->save();
        painter->fillRect(option.rect, m_form->PanelColor(used ? 2 : 0));
        QPen pen(option.state & QStyle::State_HasFocus ? option.palette.color(QPalette::Text)
                                                       : option.palette.color(QPalette::Mid));
        painter->setPen(pen);
        painter->drawRect(r);
        QFont font = option.font;
        font.setBold(used);
        painter->setFont(font);
        painter->setPen(m_form->PanelColor(used ? 3 : 1));
        painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, index.data().toString());
        painter->restore();
    }

private:
    TStatisticForm* m_form;
};

// A flat list with whole-row focus, used both for a disk's films and for the deleted films.
QTreeView* MakeFilmTree(QWidget* parent, const char* name, TBaseInfoFilmModel* model) {
    auto* tree = new QTreeView(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setModel(model);
    return tree;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& title, const char* name = nullptr) {
    auto* group = new QGroupBox(title, parent);
    if (name)
        group->setObjectName(QString::fromLatin1(name));
    return group;
}

// Only the three header labels are set; nothing in this file adds rows to these lists.
QTreeWidget* MakeEmptyList(QWidget* parent, const QString& first) {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(
        {first, QStringLiteral("Тип носителя"), QStringLiteral("Количество фильмов")});
    return list;
}

} // namespace

TStatisticForm::TStatisticForm(QWidget* parent, TPrompts* prompts)
    : QDialog(parent), m_prompts(prompts) {
    StatisticForm = this;
    setObjectName(QStringLiteral("StatisticForm"));
    setWindowTitle(QStringLiteral("Информация о базе"));
    setModal(true);
    connect(&TFilmRelease::Instance(), &TFilmRelease::FilmsFreed, this,
            &TStatisticForm::FilmsFreed);
    // Number entry and colour choice go through these replaceable functions, which default here to
    // the Qt dialogs.
    InputQuery = [this](const QString& caption, const QString& prompt) -> std::optional<QString> {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    ChooseColor = [this](const QColor& current) { return QColorDialog::getColor(current, this); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setDocumentMode(true);
    layout->addWidget(m_pages, 1);
    m_pages->addTab(MakeGenrePage(), QStringLiteral("Статистика по жанрам"));
    m_pages->addTab(MakeDiskPage(), QStringLiteral("Статистика по номерам дисков"));
    m_pages->addTab(MakeFragmentPage(), QStringLiteral("Фрагментация"));

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(2, 2, 2, 2);
    bottomLayout->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Закрыть"), bottom);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setAutoDefault(false);
    // The filter lets Escape on the Close button close the dialog.
    m_close->installEventFilter(this);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    bottomLayout->addWidget(m_close);
    layout->addWidget(bottom);

    // The starting width fits DiskGridDefaultColumns columns plus 30 pixels for margins.
    resize(DiskGridDefaultColumns * DiskGridColumnWidth + 30, 520);
}

TStatisticForm::~TStatisticForm() {
    if (StatisticForm == this)
        StatisticForm = nullptr;
}

// Uses the prompts given to the constructor. Without them, a widget-based one is created on first
// use and kept for the form's lifetime.
TPrompts& TStatisticForm::Prompts() {
    if (m_prompts)
        return *m_prompts;
    if (!m_ownPrompts)
        m_ownPrompts = std::make_unique<TWidgetPrompts>(this);
    return *m_ownPrompts;
}

QWidget* TStatisticForm::MakeGenrePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(page);
    QGroupBox* genres = MakeGroup(page, QStringLiteral("Жанры"), "GroupBox1");
    (new QVBoxLayout(genres))->addWidget(MakeEmptyList(genres, QStringLiteral("Жанры")));
    QGroupBox* boxes = MakeGroup(page, QStringLiteral("Коробки"), "GroupBox2");
    (new QVBoxLayout(boxes))->addWidget(MakeEmptyList(boxes, QStringLiteral("Коробки")));
    layout->addWidget(genres);
    layout->addWidget(boxes);
    return page;
}

QWidget* TStatisticForm::MakeDiskPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);

    // This title is replaced by DiskUsageCaption on every FillDiskGrid.
    m_numbersGroup = MakeGroup(
        page, QStringLiteral("Использовано номеров - 0 / Свободных промежуточных номеров - 0"),
        "GroupBox3");
    auto* numbersLayout = new QVBoxLayout(m_numbersGroup);
    numbersLayout->setContentsMargins(2, 2, 2, 2);
    m_grid = new QTableView(m_numbersGroup);
    m_grid->setObjectName(QStringLiteral("NumGrid"));
    // The model gets m_cells and ColCount by reference, so both must be members that live as long
    // as the form.
    m_gridModel = new TDiskGridModel(m_cells, ColCount, this);
    m_grid->setModel(m_gridModel);
    m_grid->setItemDelegate(new TNumGridDelegate(this));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultSectionSize(DiskGridColumnWidth);
    m_grid->horizontalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setShowGrid(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setCursor(Qt::PointingHandCursor);
    m_grid->setMouseTracking(true);
    // The fixed height shows exactly DiskGridRows rows of 24 pixels, and both scroll bars are off.
    // Scrolling changes FirstNumber and refills the cells; the view itself does not move.
    m_grid->setFixedHeight(DiskGridRows * 24 + 2 * m_grid->frameWidth());
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid gets key presses and its viewport gets wheel and mouse-move events.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    // Every change of the current cell loads the films of that cell's number.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    NumGridSelectCell(current.column(), current.row());
            });
    numbersLayout->addWidget(m_grid);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("ppmnGrid"));
    QAction* change = m_menu->addAction(QStringLiteral("Сменить номер диска"));
    change->setObjectName(QStringLiteral("pmnuChangeDisk"));
    connect(change, &QAction::triggered, this, &TStatisticForm::pmnuChangeDiskClick);
    // The design never gave this item an action.
    QAction* release = m_menu->addAction(QStringLiteral("Освободить номер диска"));
    release->setObjectName(QStringLiteral("pmnuFreeDisk"));
    release->setEnabled(false);
    // A right click first makes the cell under the pointer current, so the menu's change acts on
    // that cell. Outside any cell the previous current cell stays.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = m_grid->indexAt(pos);
        if (at.isValid())
            m_grid->setCurrentIndex(at);
        m_menu->popup(m_grid->viewport()->mapToGlobal(pos));
    });

    QGroupBox* colours = MakeGroup(page, QStringLiteral("Цвета"), "GroupBox4");
    auto* coloursLayout = new QGridLayout(colours);
    const QPalette pal = palette();
    const struct {
        const char* Name;
        const char* Label;
        QColor Color;
    } panels[4] = {
        {"pnFreeBack", "Фон свободного номера", QColor(0, 255, 0)},
        {"pnFreeColor", "Цвет свободного номера", pal.color(QPalette::WindowText)},
        {"pnBusyBack", "Фон занятого номера", pal.color(QPalette::Highlight)},
        {"pnBusyColor", "Цвет занятого номера", pal.color(QPalette::HighlightedText)},
    };
    // The grid's four colours are stored in the panels' window palettes and PanelColor reads them
    // back by index, so this order fixes what the delegate paints. The panels are laid out two per
    // row, each one followed by its label.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QFrame(colours);
        panel->setObjectName(QString::fromLatin1(panels[i].Name));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setFixedSize(40, 18);
        panel->setAutoFillBackground(true);
        panel->setCursor(Qt::PointingHandCursor);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, panels[i].Color);
        panel->setPalette(p);
        panel->installEventFilter(this);
        m_panels[i] = panel;
        auto* label = new QLabel(QString::fromUtf8(panels[i].Label), colours);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        coloursLayout->addWidget(panel, i / 2, (i % 2) * 2);
        coloursLayout->addWidget(label, i / 2, (i % 2) * 2 + 1);
    }
    coloursLayout->setColumnStretch(1, 1);
    coloursLayout->setColumnStretch(3, 1);

    m_diskGroup = MakeGroup(page, QStringLiteral(" Информация о диске "), "GroupBox5");
    auto* diskLayout = new QVBoxLayout(m_diskGroup);
    diskLayout->setContentsMargins(2, 2, 2, 2);
    m_diskModel = new TBaseInfoFilmModel({{1, QStringLiteral("Второе название")},
                                          {0, QStringLiteral("Оригинальное название")},
                                          {2, QStringLiteral("Дисков")},
                                          {3, QStringLiteral("Жанр")},
                                          {4, QStringLiteral("Коробка")}},
                                         this);
    m_diskModel->Sortable = true;
    // The list starts sorted on tag 0, descending.
    m_diskModel->SetSort(0, Qt::DescendingOrder);
    m_diskTree = MakeFilmTree(m_diskGroup, "DiskInfoTree", m_diskModel);
    m_diskTree->installEventFilter(this);
    QHeaderView* header = m_diskTree->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(m_diskModel->ColumnOfTag(0), Qt::DescendingOrder);
    // The model works out the new sort tag and order from the clicked column. The indicator is
    // then set from the model so the header matches the actual sort.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        m_diskModel->HeaderClick(column);
        m_diskTree->header()->setSortIndicator(m_diskModel->ColumnOfTag(m_diskModel->SortTag()),
                                               m_diskModel->SortOrder());
    });
    diskLayout->addWidget(m_diskTree);

    layout->addWidget(m_numbersGroup);
    layout->addWidget(colours);
    layout->addWidget(m_diskGroup, 1);
    return page;
}

QWidget* TStatisticForm::MakeFragmentPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(page);
    const char* labelNames[4] = {"TotalFilmsLabel", "DeletedFilmsLabel", "TotalMemoryLabel",
                                 "DeletedMemoryLabel"};
    const char* gaugeNames[2] = {"FilmsGauge", "MemoryGauge"};
    const QString titles[2] = {QStringLiteral(" Фильмы "),
                               QStringLiteral(" Память занимаемая фильмами ")};
    QFont fixed(QStringLiteral("Courier New"));
    // A monospace font keeps the figures in the labels aligned.
    fixed.setStyleHint(QFont::Monospace);
    for (int g = 0; g < 2; ++g) {
        QGroupBox* group = MakeGroup(page, titles[g], g == 0 ? "GroupBox6" : "GroupBox7");
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->setContentsMargins(3, 3, 3, 3);
        for (int i = 0; i < 2; ++i) {
            QLabel*& label = m_labels[g * 2 + i];
            label = new QLabel(group);
            label->setObjectName(QString::fromLatin1(labelNames[g * 2 + i]));
            label->setTextFormat(Qt::PlainText);
            label->setFont(fixed);
            groupLayout->addWidget(label);
        }
        QProgressBar*& gauge = m_gauges[g];
        gauge = new QProgressBar(group);
        gauge->setObjectName(QString::fromLatin1(gaugeNames[g]));
        gauge->setRange(0, 100);
        gauge->setValue(0);
        gauge->setAlignment(Qt::AlignCenter);
        // The red chunk is the deleted share, drawn against the green background.
        gauge->setStyleSheet(QStringLiteral(
            "QProgressBar { background: #00a000; border: 1px solid gray; color: black; }"
            "QProgressBar::chunk { background: red; }"));
        groupLayout->addWidget(gauge);
        layout->addWidget(group);
    }
    QGroupBox* deleted = MakeGroup(page, QStringLiteral(" Удаленные фильмы  : "), "GroupBox8");
    auto* deletedLayout = new QVBoxLayout(deleted);
    deletedLayout->setContentsMargins(2, 2, 2, 2);
    // The tags name the cell texts of BaseInfoFilmText, shared with the disk list.
    m_delModel = new TBaseInfoFilmModel({{1, QStringLiteral("Второе название")},
                                         {0, QStringLiteral("Оригинальное название")},
                                         {3, QStringLiteral("Жанр")},
                                         {4, QStringLiteral("Коробка")}},
                                        this);
    m_delTree = MakeFilmTree(deleted, "DelFilmsTree", m_delModel);
    deletedLayout->addWidget(m_delTree);
    layout->addWidget(deleted, 1);
    return page;
}

QColor TStatisticForm::PanelColor(int panel) const {
    // panel must be 0 to 3.
    return m_panels[panel]->palette().color(QPalette::Window);
}

void TStatisticForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Refilling on every show makes the figures match the base as it is at opening.
    FormActivate();
}

void TStatisticForm::FormActivate() {
    TFilmClass* base = ActiveBase;
    // Without an active base nothing changes, not even the title or the tab.
    if (!base)
        return;
    setWindowTitle(QStringLiteral("Информация о базе - ") +
                   AbbreviateMiddle(base->FileName, 25, 5, QStringLiteral(".")));
    FillDiskGrid();
    FillFragmentation();
    // The disk list shows the selected number of this base, as it is now.
    const QModelIndex cell = m_grid->currentIndex();
    if (cell.isValid())
        NumGridSelectCell(cell.column(), cell.row());
    else
        m_diskModel->Clear();
    m_filled = base;
    // Mode picks the tab, clamped to 0 to 2. Tabs 1 and 2 also give focus to their grid or list.
    m_pages->setCurrentIndex(std::clamp(Mode, 0, 2));
    if (Mode == 1)
        m_grid->setFocus();
    else if (Mode == 2)
        m_delTree->setFocus();
}

void TStatisticForm::FillDiskGrid() {
    TFilmClass* base = ActiveBase;
    // Both values are validated first because resizing and scrolling set them freely.
    ColCount = ValidGridColumns(ColCount);
    FirstNumber = ClampFirstNumber(FirstNumber, ColCount);
    static const TDiskIndex none;
    const QModelIndex current = m_grid->currentIndex();
    // With no base the cells come from an empty static index.
    m_cells = ::FillDiskGrid(FirstNumber, ColCount, base ? base->DiskIndex : none);
    if (m_gridModel->columnCount() == ColCount) {
        m_gridModel->Repaint();
    } else {
        // A same-width refill only repaints. A width change resets the model, which loses the
        // current cell, so the cell is restored with its column clamped to the new last column:
        // column 9 becomes column 5 when the width drops to 6.
        m_gridModel->Reset();
        if (current.isValid())
            m_grid->setCurrentIndex(
                m_gridModel->index(current.row(), std::min(current.column(), ColCount - 1)));
    }
    m_numbersGroup->setTitle(DiskUsageCaption(base ? base->DiskIndex : none));
    m_filled = base;
}

void TStatisticForm::FilmsFreed(const TFreedFilms& freed) {
    // Events for any other base are ignored.
    if (freed.Base() != m_filled)
        return;
    // Everything here is cheap to fill again and is filled at the next opening.
    m_diskModel->Clear();
    m_delModel->Clear();
    m_cells.clear();
    m_gridModel->Reset();
    if (freed.WholeBase())
        m_filled = nullptr;
}

// FirstNumber + column + row * ColCount, computed in 64 bits and capped at MaxDiskNumber. With
// FirstNumber 1 and 10 columns, row 2 column 3 gives 24. This number is shown even when m_cells is
// empty.
int32_t TStatisticForm::CellNumber(int column, int row) const {
    return int32_t(
        std::min<int64_t>(int64_t(FirstNumber) + column + int64_t(row) * ColCount, MaxDiskNumber));
}

void TStatisticForm::NumGridSelectCell(int column, int row) {
    const int32_t number = CellNumber(column, row);
    m_diskGroup->setTitle(QStringLiteral(" Информация о диске № ") + QString::number(number));
    // Uses the same cell index as the model. An out-of-range cell, a number with no entry or no
    // active base clears the film list, while the title still shows the number.
    const size_t k = size_t(row) * size_t(ColCount) + size_t(column);
    const TDiskIndexEntry* entry = k < m_cells.size() ? m_cells[k].Entry : nullptr;
    TFilmClass* base = ActiveBase;
    if (!entry || !base) {
        m_diskModel->Clear();
        return;
    }
    m_diskModel->SetFilms(entry->Films, base->Boxes);
    m_filled = base;
}

void TStatisticForm::FillFragmentation() {
    TFilmClass* base = ActiveBase;
    const TFragmentationInfo info = FragmentationStats(base ? &base->Films : nullptr);
    m_delModel->SetFilms(info.DeletedFilms, base ? base->Boxes : QStringList());
    m_filled = base;
    const TFragmentationTexts texts = FragmentationTexts(info);
    m_labels[0]->setText(texts.TotalFilms);
    m_labels[1]->setText(texts.DeletedFilms);
    m_labels[2]->setText(texts.TotalMemory);
    m_labels[3]->setText(texts.DeletedMemory);
    m_gauges[0]->setValue(texts.FilmsPercent);
    m_gauges[1]->setValue(texts.MemoryPercent);
}

void TStatisticForm::pmnuChangeDiskClick() {
    TFilmClass* base = ActiveBase;
    if (!base)
        return;
    const QModelIndex current = m_grid->currentIndex();
    // Without a current cell the top-left cell is used.
    const int column = current.isValid() ? current.column() : 0;
    const int row = current.isValid() ? current.row() : 0;
    const int32_t oldNumber = CellNumber(column, row);
    int32_t newNumber = 0;
    // Asks again after each invalid answer until a valid number arrives or the user cancels.
    for (;;) {
        const std::optional<QString> answer = InputQuery(
            QStringLiteral("Смена номера диска"), QStringLiteral("Введите новый номер диска : "));
        if (!answer)
            return;
        const TDiskAnswer kind = ParseDiskNumber(*answer, newNumber);
        if (kind == TDiskAnswer::Cancel)
            return;
        if (kind == TDiskAnswer::Valid)
            break;
        Prompts().MessageDlg(QStringLiteral("Введен неверный номер диска"), TMsgDlgType::Error,
                             mbOK);
    }
    // If the new number is already in use, the user must confirm. No leaves everything unchanged.
    if (FindDiskEntry(newNumber, &base->DiskIndex) &&
        Prompts().MessageDlg(DiskBusyQuestion(oldNumber, newNumber), TMsgDlgType::Warning,
                             mbYesNo) == TModalResult::No)
        return;
    ChangeDiskNumber(*base, oldNumber, newNumber);
    // After the change the grid is refilled and the same cell position is selected again, so the
    // list shows that cell's films as they are now.
    FillDiskGrid();
    NumGridSelectCell(column, row);
}

bool TStatisticForm::ScrollGrid(TGridScroll action) {
    const QModelIndex current = m_grid->currentIndex();
    // ScrollDiskGrid computes the new first number from the action and the current cell.
    const TGridScrollResult result =
        ScrollDiskGrid(action, FirstNumber, ColCount, current.isValid() ? current.row() : 0,
                       current.isValid() ? current.column() : 0);
    // Refills only when the first number moved, then selects the same cell position, which now
    // holds a different number.
    if (result.FirstNumber != FirstNumber) {
        FirstNumber = result.FirstNumber;
        FillDiskGrid();
        if (current.isValid())
            NumGridSelectCell(current.column(), current.row());
    }
    // The event filter consumes the key only when this is true; otherwise the view handles it
    // itself.
    return result.Swallowed;
}

// Serves all four panels. An invalid colour means the dialog was cancelled and the panel stays as
// it was. The grid is repainted because the delegate reads its colours from the panels.
void TStatisticForm::pnFreeBackClick(QFrame* panel) {
    const QColor chosen = ChooseColor(panel->palette().color(QPalette::Window));
    if (!chosen.isValid())
        return;
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, chosen);
    panel->setPalette(p);
    m_grid->viewport()->update();
}

void TStatisticForm::SetColumnCount(int count) {
    // An unchanged count returns early, so resizes that keep the same number of columns skip the
    // refill.
    count = ValidGridColumns(count);
    if (count == ColCount)
        return;
    ColCount = count;
    FillDiskGrid();
}

void TStatisticForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The width decides the column count. If DiskGridColumnWidth were 50, a width of 620 would ask
    // for 12 columns before validation.
    SetColumnCount(width() / DiskGridColumnWidth);
}

bool TStatisticForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape on the grid, the disk list or Close clicks Close, which accepts the dialog.
        if (key->key() == Qt::Key_Escape &&
            (watched == m_grid || watched == m_diskTree || watched == m_close)) {
            m_close->click();
            return true;
        }
        // Only unmodified paging and arrow keys on the grid go to ScrollGrid.
        if (watched == m_grid &&
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            std::optional<TGridScroll> action;
            switch (key->key()) {
            case Qt::Key_PageDown:
                action = TGridScroll::PageDown;
                break;
            case Qt::Key_PageUp:
                action = TGridScroll::PageUp;
                break;
            case Qt::Key_Up:
                action = TGridScroll::Up;
                break;
            case Qt::Key_Down:
                action = TGridScroll::Down;
                break;
            case Qt::Key_Left:
                action = TGridScroll::Left;
                break;
            case Qt::Key_Right:
                action = TGridScroll::Right;
                break;
            default:
                break;
            }
            if (action && ScrollGrid(*action))
                return true;
        }
    } else if (event->type() == QEvent::Wheel && watched == m_grid->viewport()) {
        // The wheel direction comes from the sign of the vertical delta, and a zero delta (a
        // horizontal-only wheel) scrolls nothing.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0)
            ScrollGrid(delta < 0 ? TGridScroll::WheelDown : TGridScroll::WheelUp);
        // Wheel events on the viewport are always consumed, so the view never scrolls itself.
        return true;
    } else if (event->type() == QEvent::MouseMove && watched == m_grid->viewport()) {
        const QModelIndex at =
            m_grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The tooltip shows the number under the pointer. The event is not consumed.
        if (at.isValid())
            m_grid->setToolTip(HintText + QString::number(CellNumber(at.column(), at.row())));
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A mouse release on a colour panel opens its colour chooser.
        for (QFrame* panel : m_panels)
            if (watched == panel) {
                pnFreeBackClick(panel);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}
