// The list pages of the settings dialog: search masks, genres, boxes, and
// the translation and quality names.
#include "settings/Unit17.h"

#include "base/FilmClass.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Returns an unparented button. The layout in GridPage or MakeQualityPage reparents it once it is
// added to a page, and the object name is set here because no parent exists yet.
QPushButton* MakeButton(const QString& name, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    return button;
}

// Plain text format keeps a label from ever being read as rich text, whatever string it is given.
QLabel* MakeLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A page of one grid with its label and the add and delete buttons below.
QWidget* GridPage(const QString& label, TSetupGrid* grid, QPushButton* add, QPushButton* del,
                  QPushButton* extra = nullptr) {
    // The grid gets stretch factor 1 so it takes all spare height, and the trailing stretch keeps
    // the buttons packed to the left. Only the search page passes an extra button.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    if (!label.isEmpty())
        layout->addWidget(MakeLabel(label));
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    if (extra)
        buttons->addWidget(extra);
    buttons->addStretch();
    layout->addLayout(buttons);
    return page;
}

} // namespace

// Two columns, the mask's name and the mask itself. MaskFindButtonClick reads and writes column 1
// of the current row. The form is installed as the grid's event filter, as on every list page, so
// it sees the grid's key presses before the grid does.
QWidget* TSetupForm::MakeSearchPage() {
    m_searchGrid = new TSetupGrid({QStringLiteral("Название маски"), QStringLiteral("Маска")},
                                  {200, 460}, 1, 30);
    m_searchGrid->setObjectName(QStringLiteral("SearchStringGrid"));
    m_searchGrid->installEventFilter(this);
    QPushButton* add =
        MakeButton(QStringLiteral("AddFindButton"), QStringLiteral("Добавить строку"));
    QPushButton* del =
        MakeButton(QStringLiteral("DelFindButton"), QStringLiteral("Удалить строку"));
    QPushButton* mask =
        MakeButton(QStringLiteral("MaskFindButton"), QStringLiteral("Маска поиска"));
    connect(mask, &QPushButton::clicked, this, &TSetupForm::MaskFindButtonClick);
    connect(add, &QPushButton::clicked, this, &TSetupForm::AddFindButtonClick);
    connect(del, &QPushButton::clicked, this, &TSetupForm::DelFindButtonClick);
    return GridPage(QStringLiteral("Маски сортировки : "), m_searchGrid, add, del, mask);
}

QWidget* TSetupForm::MakeGenresPage() {
    // One untitled column. The row header cannot be dragged here, so the genre order on screen is
    // the order that was loaded.
    m_genresGrid = new TSetupGrid({QString()}, {428}, 1, 0);
    m_genresGrid->setObjectName(QStringLiteral("GenresStringGrid"));
    m_genresGrid->verticalHeader()->setSectionsMovable(false);
    m_genresGrid->installEventFilter(this);
    QPushButton* add =
        MakeButton(QStringLiteral("AddGenresButton"), QStringLiteral("Добавить строку"));
    QPushButton* del =
        MakeButton(QStringLiteral("DelGenresButton"), QStringLiteral("Удалить строку"));
    connect(add, &QPushButton::clicked, this, [this] { AddGridRow(m_genresGrid); });
    connect(del, &QPushButton::clicked, this, [this] { DelGridRow(m_genresGrid); });
    return GridPage(QStringLiteral("Список жанров : "), m_genresGrid, add, del);
}

QWidget* TSetupForm::MakeBoxPage() {
    m_boxGrid = new TSetupGrid({QStringLiteral("Название коробки")}, {348}, 0, 30);
    m_boxGrid->setObjectName(QStringLiteral("BoxStringGrid"));
    m_boxGrid->installEventFilter(this);
    QPushButton* add =
        MakeButton(QStringLiteral("AddBoxButton"), QStringLiteral("Добавить строку"));
    QPushButton* del = MakeButton(QStringLiteral("DelBoxButton"), QStringLiteral("Удалить строку"));
    connect(add, &QPushButton::clicked, this, [this] { AddGridRow(m_boxGrid); });
    connect(del, &QPushButton::clicked, this, [this] { DelGridRow(m_boxGrid); });
    return GridPage(QString(), m_boxGrid, add, del);
}

// Both grids are built from the table below. Each entry holds the address of the form member that
// must receive its grid, so LoadTranslationsQualities finds them later. Each grid's add and delete
// buttons sit stacked to its right.
QWidget* TSetupForm::MakeQualityPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const struct {
        TSetupGrid** Grid;
        const char* Name;
        const char* Label;
        const char* Add;
        const char* Del;
    } grids[] = {
        {&m_perevGrid, "PerevStringGrid", "Названия переводов", "AddPerevButton", "DelPerevButton"},
        {&m_qualityGrid, "QualityStringGrid", "Названия качества", "AddQualityButton",
         "DelQualityButton"},
    };
    for (const auto& g : grids) {
        TSetupGrid* grid = new TSetupGrid({QString()}, {440}, 0, 25);
        *g.Grid = grid;
        grid->setObjectName(QString::fromLatin1(g.Name));
        grid->installEventFilter(this);
        QPushButton* add = MakeButton(QString::fromLatin1(g.Add), QStringLiteral("Добавить"));
        QPushButton* del = MakeButton(QString::fromLatin1(g.Del), QStringLiteral("Удалить"));
        // The lambdas capture the grid pointer by value, so each button pair stays bound to its
        // own grid rather than to the last one made in the loop.
        connect(add, &QPushButton::clicked, this, [this, grid] { AddGridRow(grid); });
        connect(del, &QPushButton::clicked, this, [this, grid] { DelGridRow(grid); });
        layout->addWidget(MakeLabel(QString::fromUtf8(g.Label)));
        auto* row = new QHBoxLayout;
        row->addWidget(grid, 1);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(add);
        buttons->addWidget(del);
        buttons->addStretch();
        row->addLayout(buttons);
        layout->addLayout(row, 1);
    }
    return page;
}

// ------------------------------------------------------------ load, store

void TSetupForm::LoadSearchMasks() {
    m_searchGrid->SetRows(MaskRows(m_base->SearchMasks));
}

void TSetupForm::LoadGenres() {
    m_genresGrid->SetRows(ListRows(m_base->Genres, 1));
}

void TSetupForm::LoadBoxes() {
    m_boxGrid->SetRows(ListRows(m_base->Boxes, 1));
    // The counts as loaded are kept by index: 0 for translations, 1 for qualities, 2 for boxes.
    m_loadedCounts[2] = int(m_base->Boxes.size());
}

void TSetupForm::LoadTranslationsQualities() {
    m_perevGrid->SetRows(ListRows(m_base->Translations, 1));
    m_qualityGrid->SetRows(ListRows(m_base->Qualities, 1));
    m_loadedCounts[0] = int(m_base->Translations.size());
    m_loadedCounts[1] = int(m_base->Qualities.size());
}

// ----------------------------------------------------------------- buttons

void TSetupForm::AddFindButtonClick() {
    // Text still in an open cell editor is committed first. Otherwise Rows() would miss it, and
    // SetRows would throw it away when it rebuilds the grid.
    m_searchGrid->CommitEdit();
    TSetupRows rows = m_searchGrid->Rows();
    // The grid is rebuilt only when AddMaskRow reports that it added a row; otherwise it is left
    // as it was.
    if (AddMaskRow(rows))
        m_searchGrid->SetRows(rows);
}

void TSetupForm::DelFindButtonClick() {
    DelGridRow(m_searchGrid);
}

void TSetupForm::AddGridRow(TSetupGrid* grid) {
    grid->CommitEdit();
    TSetupRows rows = grid->Rows();
    // Same pattern as the search grid, but the row is always added and the grid is always rebuilt.
    AddRow(rows);
    grid->SetRows(rows);
}

void TSetupForm::DelGridRow(TSetupGrid* grid) {
    grid->CommitEdit();
    TSetupRows rows = grid->Rows();
    // The row to delete is the grid's current row, taken after the edit was committed.
    DeleteRow(rows, grid->CurrentRow());
    grid->SetRows(rows);
}

// Returns true when the key was consumed. While a cell is being edited every key goes to the
// editor. Only Shift, Ctrl and Alt count as held, so keypad or meta flags don't block the
// translation grid. Other grids ignore modifiers, so Ctrl+Insert adds a row there too.
bool TSetupForm::GridKeyDown(TSetupGrid* grid, QKeyEvent* event) {
    if (grid->Editing())
        return false;
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The translation grid takes its keys only without modifiers.
    if (grid == m_perevGrid && held != Qt::NoModifier)
        return false;
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the whole dialog as a cancel.
        reject();
        return true;
    }
    if (event->key() == Qt::Key_Insert) {
        if (grid == m_searchGrid)
            AddFindButtonClick();
        else
            AddGridRow(grid);
        return true;
    }
    if (event->key() == Qt::Key_Delete) {
        DelGridRow(grid);
        return true;
    }
    return false;
}
