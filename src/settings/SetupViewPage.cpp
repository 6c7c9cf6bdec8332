/*
 * A page that edits how each column of the film list is shown: its lengths in characters and in
 * pixels, the text before and after it, whether it is visible, and its colours. SetRows fills the
 * main grid, and Rows() reads it back in the order shown on screen. Colours and stored lengths
 * live in side arrays indexed by logical row, so rows can be reordered by dragging their headers.
 * Every edit, move or accepted colour change calls RefreshPreview, which rebuilds m_preview; the
 * two sample grids then paint a sample film as marked and unmarked. m_filling suppresses these
 * refreshes while the grid is being filled.
 */
#include "settings/SetupViewPage.h"

#include "base/FilmCellPlan.h"
#include "base/FilmClass.h"
#include "base/ViewModesCfg.h"
#include "settings/ColorForm.h"
#include "settings/EditGrid.h"
#include "settings/Unit17.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// The length cells take digits only: three for characters, four for pixels.
class TViewCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Validators are added only when the default editor is a QLineEdit. "\d{0,3}" allows empty up
    // to 999 in the characters column; "\d{0,4}" allows up to 9999 in the pixels column.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* line = qobject_cast<QLineEdit*>(editor);
        const int column = index.column();
        if (line && (column == TSetupViewPage::vcCharLen || column == TSetupViewPage::vcPixelLen)) {
            const QString pattern = column == TSetupViewPage::vcCharLen
                                        ? QStringLiteral("\\d{0,3}")
                                        : QStringLiteral("\\d{0,4}");
            // The validator is parented to the editor, so it is deleted along with the editor.
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
        }
        return editor;
    }
};

// A preview cell in the colours and font of its column, for a marked (0) or
// an unmarked (1) film; the selected cell on the cursor colour.
class TSampleDelegate : public QStyledItemDelegate {
public:
    // Holds a reference, not a copy, so painting always uses the latest m_preview that
    // RefreshPreview built. Column c of the sample is drawn with m_modes[c].
    TSampleDelegate(const TViewModes& modes, int which, QObject* parent)
        : QStyledItemDelegate(parent), m_modes(modes), m_which(which) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const TViewPole& pole = m_modes[size_t(index.column())];
        const bool marked = m_which == 0;
        // A selected cell is filled with the cursor colour instead of the background colour.
        const bool selected = option.state & QStyle::State_Selected;
        const QColor cursor = StoredToColor(marked ? pole.SelCursor : pole.NoSelCursor);
        painter->save();
        painter->fillRect(
            option.rect, selected ? cursor : StoredToColor(marked ? pole.SelBack : pole.NoSelBack));
        painter->setFont(StoredFontToQFont(
            marked ? TStoredFont{pole.SelFName, pole.SelFSize, pole.SelFStyle}
                   : TStoredFont{pole.NoSelFName, pole.NoSelFSize, pole.NoSelFStyle}));
        painter->setPen(StoredToColor(marked ? pole.SelFore : pole.NoSelFore));
        painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          index.data().toString());
        // Focus is shown as a dotted frame in the cursor colour.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(cursor, 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

private:
    const TViewModes& m_modes;
    int m_which;
};

// One row of 13 non-editable cells. The height is fixed at the 24-pixel row plus the always-on
// horizontal scroll bar plus both frame edges, so exactly one row shows. Each cell gets an item up
// front, so RefreshPreview can set text on item(0, c) without a null check.
QTableWidget* MakeSampleGrid(const char* name, QWidget* parent) {
    auto* grid = new QTableWidget(1, 13, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setRowHeight(0, 24);
    grid->setFixedHeight(24 + grid->horizontalScrollBar()->sizeHint().height() +
                         2 * grid->frameWidth());
    for (int c = 0; c < 13; ++c)
        grid->setItem(0, c, new QTableWidgetItem);
    return grid;
}

} // namespace

TSetupViewPage::TSetupViewPage(const TSetupChoosers& choosers, QWidget* parent)
    : QWidget(parent), m_choosers(choosers), m_sampleFilm(BuildSampleFilm()) {
    // One colour dialog is made here and reused by every ViewStringGridAction call.
    m_colorsForm = new TColorsForm(m_choosers, this);
    auto* layout = new QVBoxLayout(this);
    m_grid = new TEditGrid(13, vcCount, this);
    m_grid->setObjectName(QStringLiteral("ViewStringGrid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Символов"), QStringLiteral("Точек"), QStringLiteral("Строка перед полем"),
         QStringLiteral("Строка после поля"), QStringLiteral("Видно"), QStringLiteral("Цвет")});
    const int widths[vcCount] = {70, 50, 110, 110, 35, 35};
    for (int c = 0; c < vcCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    QHeaderView* rows = m_grid->verticalHeader();
    // The vertical header is 130 pixels wide and carries the row names. Its sections are movable,
    // so the user can reorder the list's columns by dragging.
    rows->setFixedWidth(130);
    rows->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rows->setSectionsMovable(true);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(20);
    m_grid->setItemDelegate(new TViewCellDelegate(m_grid));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // Tab navigation is off so Tab moves focus out of the grid. Keys reach eventFilter first,
    // because the page is installed as the grid's filter.
    m_grid->setTabKeyNavigation(false);
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    const char* const names[2] = {"SelSampleGrid", "NoSelSampleGrid"};
    const char* const labels[2] = {"Пример отмеченного фильма : ",
                                   "Пример неотмеченного фильма : "};
    // Index 0 is the marked sample and 1 the unmarked one, matching TSampleDelegate's which.
    for (int which = 0; which < 2; ++which) {
        layout->addWidget(new QLabel(QString::fromUtf8(labels[which])));
        QTableWidget* sample = MakeSampleGrid(names[which], this);
        sample->setItemDelegate(new TSampleDelegate(m_preview, which, sample));
        connect(sample, &QTableWidget::currentCellChanged, this,
                [this, which](int row, int column, int, int previousColumn) {
                    SampleCellChanged(which, row, column, previousColumn);
                });
        m_samples[size_t(which)] = sample;
        layout->addWidget(sample);
    }
    auto* create = new QPushButton(QStringLiteral("Создать заново"));
    create->setObjectName(QStringLiteral("CreateViewButton"));
    connect(create, &QPushButton::clicked, this, &TSetupViewPage::CreateViewButtonClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(create);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Each single change rebuilds the preview, except during SetRows and PaintColorCell, which set
    // m_filling.
    connect(m_grid, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling)
            RefreshPreview();
    });
    connect(rows, &QHeaderView::sectionMoved, this, &TSetupViewPage::RefreshPreview);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // The logical row is turned into a visual index here, because ViewStringGridAction takes a
        // visual row and maps it back.
        ViewStringGridAction(m_grid->verticalHeader()->visualIndex(row), column, true);
    });
}

TSetupViewPage::~TSetupViewPage() = default;

void TSetupViewPage::LoadViewModes(const TViewModes& modes) {
    // The loaded modes are kept so StoreViewModes can pass them to ViewModesOfRows alongside the
    // grid's rows.
    m_loaded = modes;
    SetRows(ViewRowsOf(modes));
}

void TSetupViewPage::SetRows(const TViewRows& rows) {
    // With m_filling set, the many setItem calls trigger no refresh; one RefreshPreview runs at
    // the end instead.
    m_filling = true;
    // Emptying the grid also forgets how rows were moved.
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const TViewRow& row = rows[size_t(r)];
        m_grid->setVerticalHeaderItem(r, new QTableWidgetItem(row.Name));
        const QString texts[vcCount] = {row.CharLen,
                                        row.PixelLen,
                                        row.BefText,
                                        row.AftText,
                                        VisibleText(row.Visible),
                                        QStringLiteral("Текст")};
        for (int c = 0; c < vcCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Visible and colour cells cannot be typed into; they change only through
            // ViewStringGridAction.
            if (c == vcVisible || c == vcColor)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(r, c, item);
        }
        m_colors[size_t(r)] = row.Colors;
        m_storedCharLen[size_t(r)] = row.StoredCharLen;
        m_storedPixelLen[size_t(r)] = row.StoredPixelLen;
        PaintColorCell(r);
    }
    m_filling = false;
    RefreshPreview();
}

// Shows the column's marked-film background and text colours on its "Текст" cell. m_filling is
// saved and restored rather than cleared, so the call works both inside SetRows, where it is
// already true, and after the colour dialog, where it is false. Either way the colour change
// itself triggers no refresh.
void TSetupViewPage::PaintColorCell(int logicalRow) {
    QTableWidgetItem* item = m_grid->item(logicalRow, vcColor);
    if (!item)
        return;
    const TColumnColors& colors = m_colors[size_t(logicalRow)];
    const bool filling = m_filling;
    m_filling = true;
    item->setBackground(StoredToColor(colors.SelBack));
    item->setForeground(StoredToColor(colors.SelFore));
    m_filling = filling;
}

TViewRows TSetupViewPage::Rows() const {
    TViewRows rows;
    const QHeaderView* header = m_grid->verticalHeader();
    // Rows are read in visual order. For example, if logical row 3 was dragged to the top, visual
    // 0 maps to logical 3, and that row comes first.
    for (int visual = 0; visual < m_grid->rowCount(); ++visual) {
        const int r = header->logicalIndex(visual);
        const auto text = [this, r](int c) {
            const QTableWidgetItem* item = m_grid->item(r, c);
            return item ? item->text() : QString();
        };
        TViewRow row;
        if (const QTableWidgetItem* name = m_grid->verticalHeaderItem(r))
            row.Name = name->text();
        row.CharLen = text(vcCharLen);
        row.PixelLen = text(vcPixelLen);
        row.BefText = text(vcBefText);
        row.AftText = text(vcAftText);
        // Any text other than VisibleText(true) reads as not visible.
        row.Visible = text(vcVisible) == VisibleText(true);
        row.Colors = m_colors[size_t(r)];
        row.StoredCharLen = m_storedCharLen[size_t(r)];
        row.StoredPixelLen = m_storedPixelLen[size_t(r)];
        rows.push_back(row);
    }
    return rows;
}

TViewModes TSetupViewPage::StoreViewModes() const {
    return ViewModesOfRows(Rows(), m_loaded);
}

void TSetupViewPage::CommitEdit() {
    m_grid->CommitEdit();
}

// Resets the current grid through DefaultViewModes and refills it. m_loaded is not changed here.
void TSetupViewPage::CreateViewButtonClick() {
    CommitEdit();
    TViewModes modes = StoreViewModes();
    DefaultViewModes(modes);
    SetRows(ViewRowsOf(modes));
}

// row is a visual index; anything outside the grid is ignored. The visible cell toggles, so any
// text other than the "true" text becomes true. The colour dialog opens only when an Exec chooser
// is set. Its title names the column only for a double-click and is restored afterwards.
void TSetupViewPage::ViewStringGridAction(int row, int column, bool doubleClick) {
    if (row < 0 || row >= m_grid->rowCount())
        return;
    const int r = m_grid->verticalHeader()->logicalIndex(row);
    if (column == vcVisible) {
        QTableWidgetItem* item = m_grid->item(r, vcVisible);
        item->setText(VisibleText(item->text() != VisibleText(true)));
        return; // itemChanged rebuilds the preview
    }
    if (column != vcColor || !m_choosers.Exec)
        return;
    TColorsForm& dialog = *m_colorsForm;
    const QString title = dialog.windowTitle();
    if (doubleClick)
        dialog.setWindowTitle(QStringLiteral("Настройки колонки - \"") +
                              m_grid->verticalHeaderItem(r)->text() + QStringLiteral("\""));
    // The dialog works on this row's entry in m_colors directly, so its choices land there whether
    // or not it is accepted.
    dialog.ColumnColors = &m_colors[size_t(r)];
    dialog.FormActivate();
    // Choices are taken at once, whatever closes the dialog.
    const bool ok = m_choosers.Exec(dialog) == QDialog::Accepted;
    dialog.setWindowTitle(title);
    // The cell is repainted in all cases, but the preview is rebuilt only on acceptance.
    PaintColorCell(r);
    if (ok)
        RefreshPreview();
}

void TSetupViewPage::RefreshPreview() {
    // m_preview must be updated first, because both sample delegates read it by reference when
    // they paint.
    m_preview = StoreViewModes();
    const TPreviewCells cells = BuildSamplePreview(*m_sampleFilm, m_preview);
    for (QTableWidget* sample : m_samples) {
        for (int c = 0; c < 13; ++c) {
            const TPreviewCell& cell = cells[size_t(c)];
            // A width of 0 hides the sample column; other widths are applied as given.
            sample->setColumnHidden(c, cell.Width == 0);
            if (cell.Width > 0)
                sample->setColumnWidth(c, cell.Width);
            sample->item(0, c)->setText(cell.Text);
        }
        // The viewport is repainted explicitly, because colours and fonts may have changed even
        // where the cell text did not.
        sample->viewport()->update();
    }
}

// Acts only when the new current cell is hidden, such as when the keyboard moves into a zero-width
// column. The visible widths are gathered, and PreviewCellAfterMove picks a target. A previous
// column of -1 (no cell) is treated as 0. The cursor moves only to a target that is visible and
// different.
void TSetupViewPage::SampleCellChanged(int which, int row, int column, int previousColumn) {
    QTableWidget* sample = m_samples[size_t(which)];
    if (row < 0 || column < 0 || !sample->isColumnHidden(column))
        return;
    TPreviewCells cells;
    for (int c = 0; c < 13; ++c)
        cells[size_t(c)].Width = sample->isColumnHidden(c) ? 0 : sample->columnWidth(c);
    const int target = PreviewCellAfterMove(cells, std::max(previousColumn, 0), column);
    if (target != column && !sample->isColumnHidden(target))
        sample->setCurrentCell(0, target);
}

// Handles only key presses on the main grid while no cell is being edited. Escape calls OnCancel
// if it is set, and the key is consumed either way.
bool TSetupViewPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_grid || event->type() != QEvent::KeyPress || m_grid->Editing())
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        if (OnCancel)
            OnCancel();
        return true;
    }
    const int column = m_grid->currentColumn();
    // Return, Enter or Space on the visible or colour column acts like a double-click, except that
    // the dialog title is left unchanged.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        (column == vcVisible || column == vcColor)) {
        ViewStringGridAction(m_grid->verticalHeader()->visualIndex(m_grid->currentRow()), column,
                             false);
        return true;
    }
    // Only digits go into the length cell.
    if (column == vcCharLen) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Printable non-digit keys are swallowed, so the AnyKeyPressed trigger cannot open an
        // editor seeded with a letter. The pixels column relies on the delegate's validator alone.
        if (!text.isEmpty() && !text.at(0).isDigit() && key != Qt::Key_Backspace &&
            key != Qt::Key_Return && key != Qt::Key_Enter && text.at(0).isPrint())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------ the dialog's part

void TSetupForm::LoadViewModes() {
    // Both dialog calls assume m_base is set.
    m_viewPage->LoadViewModes(m_base->ViewModes);
}

void TSetupForm::StoreViewModes() {
    m_base->ViewModes = m_viewPage->StoreViewModes();
}
