// The frame of the settings dialog: the pages, loading on activation, the
// checks and the store on OK, and the grid the list pages share.
#include "settings/Unit17.h"

#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/MyUtils.h"
#include "base/Win1251.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "settings/SetupCodecPage.h"
#include "settings/SetupColorsPage.h"
#include "settings/SetupViewPage.h"
#include "ui/controls/MyListBox.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

// ------------------------------------------------------------------ grid

TSetupGrid::TSetupGrid(const QStringList& captions, const QList<int>& widths, int first,
                       int numberWidth, QWidget* parent)
    : TEditGrid(0, int(captions.size()), parent), m_first(first) {
    // The captions also fix the column count, which the base TEditGrid was given in the
    // initializer above.
    setHorizontalHeaderLabels(captions);
    // The header is shown only when at least one caption has text; with captions {"", ""} it stays
    // hidden and the grid starts straight with its rows.
    bool captioned = false;
    for (const QString& caption : captions)
        captioned = captioned || !caption.isEmpty();
    horizontalHeader()->setVisible(captioned);
    // Widths apply column by column from the left; a shorter list leaves the remaining columns at
    // their default width, and the last column always takes the leftover space.
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(i, widths[i]);
    horizontalHeader()->setStretchLastSection(true);
    // The vertical header carries the row numbers, not data; it is hidden when numberWidth is zero
    // or negative, and its width never goes below 1.
    QHeaderView* numbers = verticalHeader();
    numbers->setVisible(numberWidth > 0);
    numbers->setFixedWidth(std::max(numberWidth, 1));
    numbers->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Rows can be dragged by their number, so visual order and logical order differ until the next
    // SetRows; Rows and CurrentRow translate between them.
    numbers->setSectionsMovable(true);
    numbers->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Any typed key starts editing the current cell, so a user can overwrite a value without
    // double-clicking.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the next control instead of walking through its cells.
    setTabKeyNavigation(false);
    // A moved row takes its new number at once.
    connect(numbers, &QHeaderView::sectionMoved, this, [this] { SetRows(Rows()); });
}

// Rebuilds the grid in the order of rows and keeps the cursor near where it was: current is a
// visual index, so with 5 as the old row and 3 new rows the cursor lands on row 2, and with no old
// current row it lands on row 0.
void TSetupGrid::SetRows(const TSetupRows& rows) {
    const int current = CurrentRow();
    const int column = std::max(currentColumn(), 0);
    // Emptying the grid also forgets how rows were moved.
    setRowCount(0);
    setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        // Origin is kept hidden in the name cell's user data so that Rows can hand it back with
        // the row after edits and moves.
        auto* name = new QTableWidgetItem(rows[size_t(r)].Name);
        name->setData(Qt::UserRole, rows[size_t(r)].Origin);
        setItem(r, 0, name);
        // One-column grids hold names only, and their rows keep the Expr they had.
        if (columnCount() > 1)
            setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].Expr));
    }
    Renumber();
    // An empty list leaves no current cell, since clamping to -1 would not be a valid row.
    if (!rows.empty())
        setCurrentCell(std::clamp(current, 0, int(rows.size()) - 1), column);
}

// Reads rows in the order the user sees them, mapping each visual position to its logical row; a
// cell with no item leaves that field as a default TSetupRow has it.
TSetupRows TSetupGrid::Rows() const {
    TSetupRows rows;
    rows.reserve(size_t(rowCount()));
    for (int visual = 0; visual < rowCount(); ++visual) {
        const int r = verticalHeader()->logicalIndex(visual);
        TSetupRow row;
        if (const QTableWidgetItem* name = item(r, 0)) {
            row.Name = name->text();
            row.Origin = name->data(Qt::UserRole).toInt();
        }
        if (columnCount() > 1)
            if (const QTableWidgetItem* expr = item(r, 1))
                row.Expr = expr->text();
        rows.push_back(row);
    }
    return rows;
}

// Gives the visual position of the current row, -1 when there is none, which is the index SetRows
// expects back.
int TSetupGrid::CurrentRow() const {
    const int r = currentRow();
    return r < 0 ? -1 : verticalHeader()->visualIndex(r);
}

// Numbers count from m_first, so with m_first 1 the rows read 1, 2, 3; after a drag,
// SetRows(Rows()) rebuilds in visual order and this gives the moved row its new number.
void TSetupGrid::Renumber() {
    for (int r = 0; r < rowCount(); ++r)
        setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + m_first)));
}

// ------------------------------------------------------------------ form

namespace {

// The pages in Tag order: caption, and whether this program has it yet.
const struct {
    // The tab text, in the base's single-byte Russian text stored as UTF-8 here.
    const char* Caption;
    // A page that is not built gets its tab disabled.
    bool Built;
} PageList[10] = {
    {"\"Горячие\" клавиши", true},
    {"Вывод информации", true},
    {"Настройка поиска", true},
    {"Жанры", true},
    {"Коробки", true},
    {"Качество/Перевод", true},
    {"Цвета", true},
    {"Реквизиты", true},
    {"Разное", true},
    {"Кодеки", true},
};

} // namespace

// The choosers are made with this dialog as their parent before any page is created, and are
// shared by the view, colours and codec pages.
TSetupForm::TSetupForm(QWidget* parent)
    : QDialog(parent), m_choosers(TSetupChoosers::Dialogs(this)) {
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Настройки базы :"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    FormCreate();
}

TSetupForm::~TSetupForm() = default;

void TSetupForm::FormCreate() {
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setDocumentMode(true);
    m_viewPage = new TSetupViewPage(m_choosers);
    m_viewPage->OnCancel = [this] { reject(); };
    m_colorsPage = new TSetupColorsPage(m_choosers);
    m_codecPage = new TSetupCodecPage(m_choosers);
    // Whatever closes the dialog drops the working background picture.
    connect(this, &QDialog::finished, m_colorsPage, &TSetupColorsPage::DropWorkingPicture);
    // The array order must match PageList and the Tag numbers used throughout the form; a null
    // entry gets an empty placeholder widget, so every tag has a tab.
    QWidget* const built[10] = {
        MakeHotKeyPage(),  m_viewPage,   MakeSearchPage(), MakeGenresPage(), MakeBoxPage(),
        MakeQualityPage(), m_colorsPage, MakeOwnerPage(),  MakeMiscPage(),   m_codecPage};
    for (int tag = 0; tag < 10; ++tag) {
        QWidget* page = built[tag] ? built[tag] : new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(tag + 1));
        // The Tag property gives each page its index, the same one used for m_pageTag and the
        // focus table.
        page->setProperty("Tag", tag);
        m_pages->addTab(page, QString::fromUtf8(PageList[tag].Caption));
        m_pages->setTabEnabled(tag, PageList[tag].Built);
    }
    // All ten tabs show at once at the usual font; where they would make the
    // dialog wider than the screen, the tab bar shows its scroll arrows.
    m_pages->setUsesScrollButtons(true);
    m_pages->tabBar()->setElideMode(Qt::ElideNone);
    // The tab bar's own width plus the frame on both sides, capped at the screen's available width
    // less 40 so that the dialog still fits.
    int tabsWidth = m_pages->tabBar()->sizeHint().width() +
                    2 * m_pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        tabsWidth = std::min(tabsWidth, screen->availableGeometry().width() - 40);
    m_pages->setMinimumWidth(tabsWidth);
    layout->addWidget(m_pages);

    auto* buttons = new QHBoxLayout;
    m_saveAllButton = new QPushButton(QStringLiteral("Сохранить настройки в отдельный файл"));
    m_saveAllButton->setObjectName(QStringLiteral("SaveAllButton"));
    m_loadAllButton = new QPushButton(QStringLiteral("Считать настройки из отдельного файла"));
    m_loadAllButton->setObjectName(QStringLiteral("LoadAllButton"));
    connect(m_saveAllButton, &QPushButton::clicked, this, &TSetupForm::SaveAllButtonClick);
    connect(m_loadAllButton, &QPushButton::clicked, this, &TSetupForm::LoadAllButtonClick);
    m_okButton = new QPushButton(QStringLiteral("OK"));
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setDefault(true);
    m_closeButton = new QPushButton(QStringLiteral("Отмена"));
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    buttons->addWidget(m_saveAllButton);
    buttons->addWidget(m_loadAllButton);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons);

    // The dialog closes only when OKButtonClick agrees; a No to either of its questions leaves it
    // open with nothing stored.
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        if (OKButtonClick())
            accept();
    });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pages, &QTabWidget::currentChanged, this, &TSetupForm::PageControl1Change);
    m_pages->setCurrentIndex(0);
}

// Out-of-range tags are ignored; a disabled tab is remembered but not shown, and the signal is
// blocked so that PageControl1Change neither runs nor moves focus.
void TSetupForm::SetPageTag(int tag) {
    if (tag < 0 || tag > 9)
        return;
    m_pageTag = tag;
    if (m_pages->isTabEnabled(tag)) {
        const QSignalBlocker block(m_pages);
        m_pages->setCurrentIndex(tag);
    }
}

// On switch-on, only the tabs 0..8 and buttons that were enabled are disabled and remembered, so
// switching off re-enables exactly those; a second switch-on while the list is filled does
// nothing, so it never records controls it disabled itself.
void TSetupForm::SetCodecOnly(bool on) {
    if (on) {
        if (!m_codecOnlyDisabled.empty())
            return;
        for (int tag = 0; tag < 9; ++tag)
            if (m_pages->isTabEnabled(tag)) {
                m_pages->setTabEnabled(tag, false);
                m_codecOnlyDisabled.push_back(m_pages->widget(tag));
            }
        for (QPushButton* b : {m_saveAllButton, m_loadAllButton})
            if (b->isEnabled()) {
                b->setEnabled(false);
                m_codecOnlyDisabled.push_back(b);
            }
        // When the codec tab is not already current, the change goes through currentChanged, so
        // PageControl1Change records tag 9 and focuses the codec list.
        m_pages->setCurrentIndex(9);
        return;
    }
    // Widgets that are tabs are found again by index; the save and load buttons are not tabs and
    // are re-enabled directly.
    for (QWidget* w : m_codecOnlyDisabled) {
        const int tag = m_pages->indexOf(w);
        if (tag >= 0)
            m_pages->setTabEnabled(tag, true);
        else
            w->setEnabled(true);
    }
    m_codecOnlyDisabled.clear();
}

// Order matters: the pages are loaded from the base before the others are locked, and the lock and
// the base are both released after the modal run ends.
void TSetupForm::ExecCodecOnly(TFilmClass* base) {
    if (!base)
        return;
    SetBase(base);
    FormActivate();
    SetCodecOnly(true);
    exec();
    SetCodecOnly(false);
    SetBase(nullptr);
}

void TSetupForm::PageControl1Change(int index) {
    m_pageTag = index;
    FocusPageControl(index);
}

// A disabled tab gets no focus, and a page whose control is null is skipped; the table follows the
// same tag order as PageList.
void TSetupForm::FocusPageControl(int tag) {
    if (!m_pages->isTabEnabled(tag))
        return;
    QWidget* const controls[10] = {m_actionCombo,
                                   m_viewPage->ViewStringGrid(),
                                   m_searchGrid,
                                   m_genresGrid,
                                   m_boxGrid,
                                   m_perevGrid,
                                   m_colorsPage->FocusControl(),
                                   m_ownerEdits[0],
                                   m_newDays,
                                   m_codecPage->CodecListBox(0)};
    if (controls[tag])
        controls[tag]->setFocus(Qt::OtherFocusReason);
}

// Without a base nothing loads; otherwise every page is filled from the base, and then the
// remembered page is reselected.
void TSetupForm::FormActivate() {
    if (!m_base)
        return;
    setWindowTitle(QStringLiteral("Настройки базы : ") + m_base->FileName);
    LoadHotKeys();
    LoadViewModes();
    LoadSearchMasks();
    LoadGenres();
    LoadBoxes();
    LoadTranslationsQualities();
    LoadColors();
    LoadOwnerDetails();
    LoadMisc();
    LoadCodecs();
    // SetPageTag blocks the change signal, so focus is set explicitly here, on whichever tab is
    // actually current.
    SetPageTag(m_pageTag);
    FocusPageControl(m_pages->currentIndex());
}

// -------------------------------------------------------------------- OK

bool TSetupForm::OKButtonClick() {
    // With no base there is nothing to store, and the dialog simply closes.
    if (!m_base)
        return true;
    // Open cell editors are committed first, so text still being typed is included in the rows
    // that are checked and stored.
    for (TSetupGrid* grid : {m_searchGrid, m_genresGrid, m_boxGrid, m_perevGrid, m_qualityGrid})
        grid->CommitEdit();
    m_viewPage->CommitEdit();
    if (!ConfirmUnencodable() || !ConfirmRenamedFilms())
        return false;
    StoreAll();
    return true;
}

// Collects every text the pages will write, each with its page tag and field caption, and asks
// once, about the first text Windows-1251 cannot encode; the later texts are not checked, and the
// answer alone decides.
bool TSetupForm::ConfirmUnencodable() {
    struct TField {
        int Tag;
        QString Field;
        QString Text;
    };
    std::vector<TField> fields;
    const auto addRows = [&fields](int tag, const TSetupRows& rows, const QString& name,
                                   const QString& expr) {
        for (const TSetupRow& row : rows) {
            fields.push_back({tag, name, row.Name});
            if (!expr.isEmpty())
                fields.push_back({tag, expr, row.Expr});
        }
    };
    for (const TViewRow& row : m_viewPage->Rows()) {
        fields.push_back({1, QStringLiteral("Строка перед полем"), row.BefText});
        fields.push_back({1, QStringLiteral("Строка после поля"), row.AftText});
    }
    addRows(2, m_searchGrid->Rows(), QStringLiteral("Название маски"), QStringLiteral("Маска"));
    addRows(3, m_genresGrid->Rows(), QStringLiteral("Список жанров"), {});
    addRows(4, m_boxGrid->Rows(), QStringLiteral("Название коробки"), {});
    addRows(5, m_perevGrid->Rows(), QStringLiteral("Названия переводов"), {});
    // The quality names share tag 5 with the translations, since both are on the same page.
    addRows(5, m_qualityGrid->Rows(), QStringLiteral("Названия качества"), {});
    for (QLineEdit* edit : m_ownerEdits)
        fields.push_back({7, edit->property("Caption").toString(), edit->text()});
    fields.push_back({8, QStringLiteral("Расширения видео-файлов"), m_scanExtEdit->text()});
    fields.push_back({8, QStringLiteral("Расширения субтитров"), m_subExtEdit->text()});
    for (const TField& f : fields) {
        if (Win1251::CanEncode(f.Text))
            continue;
        const QString text =
            QStringLiteral("Страница \"%1\", поле \"%2\": знаки, которых нет в кодировке "
                           "Windows-1251, будут записаны как \"?\". Сохранить?")
                .arg(m_pages->tabText(f.Tag), f.Field);
        return m_base->Prompts().MessageDlg(text, TMsgDlgType::Confirmation, mbYesNo) ==
               TModalResult::Yes;
    }
    return true;
}

// Counts the films whose translation, quality or box would change, passing each grid's rows with
// the matching entry of m_loadedCounts (translations 0, qualities 1, boxes 2); at zero no question
// is asked.
bool TSetupForm::ConfirmRenamedFilms() {
    const int count = CountFilmsRenamed(m_base->Films, m_perevGrid->Rows(), m_loadedCounts[0],
                                        m_qualityGrid->Rows(), m_loadedCounts[1], m_boxGrid->Rows(),
                                        m_loadedCounts[2]);
    if (count == 0)
        return true;
    const QString text =
        QStringLiteral("У %1 фильмов изменятся перевод, качество или коробка. Сохранить?")
            .arg(count);
    return m_base->Prompts().MessageDlg(text, TMsgDlgType::Confirmation, mbYesNo) ==
           TModalResult::Yes;
}

// Writes every page back into the base; StoreSearchMasks reports whether the filter changed, and
// that decides how the windows are refreshed at the end.
void TSetupForm::StoreAll() {
    TFilmClass& base = *m_base;
    StoreHotKeys();
    StoreViewModes();
    const bool filterChanged =
        StoreSearchMasks(base, RowsToStore(m_searchGrid->Rows(), base.SearchMasks.Names.size()));
    base.Genres = GenresOfRows(RowsToStore(m_genresGrid->Rows(), base.Genres.size()));
    base.Boxes = RowNames(RowsToStore(m_boxGrid->Rows(), base.Boxes.size()));
    // The box picker is refilled straight after the boxes change, so it never offers the old list.
    base.Host().FillBoxPicker(base.Boxes);
    StoreColors();
    base.Translations = RowNames(RowsToStore(m_perevGrid->Rows(), base.Translations.size()));
    base.Qualities = RowNames(RowsToStore(m_qualityGrid->Rows(), base.Qualities.size()));
    StoreOwnerDetails();
    StoreMisc();
    StoreCodecFileName();
    // A base opened without its settings owns them from now on: they reach
    // the file when it closes.
    base.KeepFileSettings = false;
    ApplyToWindows(filterChanged);
}

// The window may be absent; each stored callback, when set, takes over its refresh, and for the
// columns the window's tree is used only when no callback is set.
void TSetupForm::ApplyToWindows(bool filterChanged) {
    TFilmClass& base = *m_base;
    THost& host = base.Host();
    TMyForm* window = TMyForm::FormOf(&base);
    if (window)
        window->SetTag(GradientCaptionTag(window->Tag(), base.UseGradient != 0));
    if (OnGradientStored)
        OnGradientStored(base);
    if (OnColumnsStored)
        OnColumnsStored(base);
    else if (window)
        window->Tree()->ApplyViewModes();
    if (OnDetailColorsStored)
        OnDetailColorsStored(base);
    // The filter index is read before the capture and written back after it, so the filter is
    // applied with the index it had before the capture.
    if (filterChanged) {
        // The tree is filled anew: its position is kept by film id.
        const int32_t index = base.ViewState.FilterIndex;
        host.CaptureBaseView(base);
        base.ViewState.FilterIndex = index;
        // A failed filter is reported in an error message, but the tree position is still restored
        // afterwards.
        try {
            host.ApplyFilterBox(base);
        } catch (const Exception& e) {
            base.Prompts().MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
        }
        host.ApplyTreePosition(base);
    } else if (window) {
        window->FillFilterCombo();
    }
    if (base.OnRepaintHost)
        base.OnRepaintHost();
}

// Only key presses are routed: to the hot key edit, the action combo, or whichever list grid is
// watched; the handler's return value decides whether the key is consumed.
bool TSetupForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_hotKeyEdit)
        return HotKeyEditKeyDown(key);
    if (watched == m_actionCombo)
        return ActionComboKeyDown(key);
    for (TSetupGrid* grid : {m_searchGrid, m_genresGrid, m_boxGrid, m_perevGrid, m_qualityGrid})
        if (watched == grid)
            return GridKeyDown(grid, key);
    return QDialog::eventFilter(watched, event);
}
