/*
 * Edits one film record in a three-page dialog. The constructor builds fixed-position controls and
 * makes the dialog the event filter of each child that exists at that point, so KeyPress decides
 * what Enter and Escape do across the pages. FormActivate fills the controls from Film when the
 * dialog is shown, with m_loading set so the filling marks nothing as changed. Later edits go
 * through Change, which sets InfoChanged and RecordModified. OKBtnClick checks the year and the
 * Windows-1251 texts before WriteBack copies the controls into the film. Cancel, Escape and reject
 * all refuse to close while a scan or a look-up script runs.
 */
#include "ui/Unit2.h"
#include "ui/Unit2Layout.h"

#include "base/DateTime.h"
#include "base/DescriptionSession.h"
#include "base/FilmClass.h"
#include "base/FilmEditing.h"
#include "base/Host.h"
#include "base/Win1251.h"
#include "base/gui/WidgetPrompts.h"
#include "ext/script/MyCompiler.h"
#include "ui/Unit13.h"
#include "ui/controls/LookUpComboBox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <cmath>

// The live dialog: the constructor sets it, and the destructor clears it only while it still
// points to that instance.
TEditFilmDlg* EditFilmDlg = nullptr;

namespace {

using Unit2Layout::AddLabel;
using Unit2Layout::Place;

// Every line edit is 21 pixels high; the name and geometry go to Place.
QLineEdit* AddEdit(QWidget* parent, const char* name, int x, int y, int w) {
    return Place(new QLineEdit(parent), name, x, y, w, 21);
}

// Arrow buttons are 22 by 18 pixels, the same size as the delete buttons that sit below them.
QToolButton* AddArrow(QWidget* parent, const char* name, Qt::ArrowType arrow, int x, int y) {
    auto* button = Place(new QToolButton(parent), name, x, y, 22, 18);
    button->setArrowType(arrow);
    return button;
}

// Collects the texts in row order; an empty list gives an empty QStringList.
QStringList ListItems(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Replaces whatever the list held with the lines, in their order.
void SetListItems(QListWidget* list, const TStrList& lines) {
    list->clear();
    for (int i = 0; i < lines.Count(); ++i)
        list->addItem(lines.Get(i));
}

// Takes item b out and inserts it at row a. For neighbours with a = b - 1 this swaps them: for
// rows 2 and 3, item 3 goes to row 2 and the old row 2 moves down to 3. MoveUp and MoveDown pass
// only such neighbours.
void Exchange(QListWidget* list, int a, int b) {
    QListWidgetItem* item = list->takeItem(b);
    list->insertItem(a, item);
}

// The text fields whose contents are stored, with the names their labels show.
struct TNamedField {
    const char* Label;
    // A pointer to member, so the static table in ConfirmTexts reaches the edit of whichever
    // dialog runs it.
    QLineEdit* TEditFilmDlg::*Edit;
};

} // namespace

TEditFilmDlg::TEditFilmDlg(QWidget* parent) : QDialog(parent) {
    EditFilmDlg = this;
    setObjectName(QStringLiteral("EditFilmDlg"));
    setWindowTitle(QStringLiteral("Изменение информации о фильме"));
    // The tab widget stands at 4,4 and is 404 pixels high, so it ends at 408 and leaves the row
    // from y 416 for the buttons that CreateButtons places.
    setFixedSize(619, 447);
    // The controls stand at fixed pixel places: the captions need the small
    // dialog font those places were measured for.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    PageControl1 = Place(new QTabWidget(this), "PageControl1", 4, 4, 611, 404);
    PageControl1->setDocumentMode(false);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    // The tab order is TabSheet1, TabSheet3, TabSheet2, so index 2 is TabSheet2, the page
    // PageControl1Change tests for.
    PageControl1->addTab(TabSheet1, QStringLiteral("Редактирование описания фильма"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Информация о носителях"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Найти описание в Internet"));

    // The pages are built before the filter loop below, so their controls receive the filter.
    CreatePage1();
    CreatePage3();
    CreatePage2();
    CreateButtons();
    connect(PageControl1, &QTabWidget::currentChanged, this, &TEditFilmDlg::PageControl1Change);

    // Every key goes through the keys table first.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // No push button is default, so QDialog's own Enter handling clicks none of them and Enter is
    // decided in KeyPress alone.
    for (auto* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    SetDefaultPickers();
    // The editor keeps its own keys: made after the keys table is set up.
    Form13 = new TForm13(this);
    // The session that loads and stores the film's description between the film and the editor's
    // document.
    m_description = std::make_unique<TDescriptionSession>();
    // Forwards pictures to Form13's InsertPicture; the lambda captures this, so it is bound to
    // this dialog.
    InsertDescriptionPicture = [this](const QImage& picture) { Form13->InsertPicture(picture); };
}

TEditFilmDlg::~TEditFilmDlg() {
    if (EditFilmDlg == this)
        EditFilmDlg = nullptr;
}

// An injected Prompts object always wins; otherwise one TWidgetPrompts, parented to this dialog,
// is made on first use and reused.
TPrompts& TEditFilmDlg::Ask() {
    if (Prompts)
        return *Prompts;
    if (!m_ownPrompts)
        m_ownPrompts = std::make_unique<TWidgetPrompts>(this);
    return *m_ownPrompts;
}

// ------------------------------------------------------------ construction

void TEditFilmDlg::CreatePage1() {
    // All coordinates on this page are relative to the first tab page.
    QWidget* p = TabSheet1;
    AddLabel(p, QStringLiteral("Оригинальное название"), 8, 4);
    OriginalEdit = AddEdit(p, "OriginalEdit", 8, 20, 232);
    Button3 = Place(new QPushButton(QStringLiteral("Ввести"), p), "Button3", 244, 19, 54, 23);
    // The list starts at x 8 and is 262 wide, so it ends at 270; its up, down and delete buttons
    // stand just right of it at x 276.
    OriginalListBox = Place(new QListWidget(p), "OriginalListBox", 8, 46, 262, 58);
    UpButton1 = AddArrow(p, "UpButton1", Qt::UpArrow, 276, 46);
    DownButton1 = AddArrow(p, "DownButton1", Qt::DownArrow, 276, 66);
    DelButton1 = Place(new QToolButton(p), "DelButton1", 276, 86, 22, 18);
    DelButton1->setText(QStringLiteral("X"));
    DelButton1->setToolTip(QStringLiteral("Удалить название"));

    AddLabel(p, QStringLiteral("Второе название"), 306, 4);
    SecondEdit = AddEdit(p, "SecondEdit", 306, 20, 232);
    Button4 = Place(new QPushButton(QStringLiteral("Ввести"), p), "Button4", 542, 19, 54, 23);
    SecondListBox = Place(new QListWidget(p), "SecondListBox", 306, 46, 262, 58);
    UpButton2 = AddArrow(p, "UpButton2", Qt::UpArrow, 574, 46);
    DownButton2 = AddArrow(p, "DownButton2", Qt::DownArrow, 574, 66);
    DelButton2 = Place(new QToolButton(p), "DelButton2", 574, 86, 22, 18);
    DelButton2->setText(QStringLiteral("X"));
    DelButton2->setToolTip(QStringLiteral("Удалить название"));

    NewCheckBox = Place(new QCheckBox(QStringLiteral("Новый"), p), "NewCheckBox", 8, 108, 110, 20);
    SelectCheckBox =
        Place(new QCheckBox(QStringLiteral("Отмеченный"), p), "SelectCheckBox", 124, 108, 130, 20);
    ViewCheckBox =
        Place(new QCheckBox(QStringLiteral("Просмотрен"), p), "ViewCheckBox", 260, 108, 130, 20);
    SubtCheckBox =
        Place(new QCheckBox(QStringLiteral("Субтитры"), p), "SubtCheckBox", 396, 108, 110, 20);

    // One labelled line edit: the label at X,Y and the edit 16 pixels below it, W wide. For the
    // director row the label is at 8,132 and the edit at 8,148, 290 wide.
    struct TRow {
        const char* Label;
        QLineEdit* TEditFilmDlg::*Edit;
        const char* Name;
        int X, Y, W;
    };
    const TRow rows[] = {
        {"Режиссер", &TEditFilmDlg::ManagerEdit, "ManagerEdit", 8, 132, 290},
        {"Сценарист", &TEditFilmDlg::ScenarioEdit, "ScenarioEdit", 8, 172, 290},
        {"Книга", &TEditFilmDlg::BookEdit, "BookEdit", 8, 212, 290},
        {"Продюсер", &TEditFilmDlg::ProducerEdit, "ProducerEdit", 8, 252, 290},
        {"Актеры", &TEditFilmDlg::ActersEdit, "ActersEdit", 306, 132, 176},
        {"Компания", &TEditFilmDlg::CompanyEdit, "CompanyEdit", 306, 212, 290},
        {"Возрастное ограничение (MPAA)", &TEditFilmDlg::MPAAEdit, "MPAAEdit", 114, 292, 184},
        {"Комментарий", &TEditFilmDlg::CommentEdit, "CommentEdit", 306, 292, 290},
        {"Год", &TEditFilmDlg::YearEdit, "YearEdit", 124, 332, 50},
        {"URL", &TEditFilmDlg::URLEdit, "URLEdit", 478, 332, 118},
    };
    for (const TRow& row : rows) {
        AddLabel(p, QString::fromUtf8(row.Label), row.X, row.Y);
        // Stores the new edit in the member the row names, so later code reaches it by that
        // member.
        this->*row.Edit = AddEdit(p, row.Name, row.X, row.Y + 16, row.W);
    }
    // Sits right of ActersEdit, which ends at 306 + 176 = 482. Its index 0, 1 or 2 goes to
    // FilterActors.
    FilterCombo = Place(new QComboBox(p), "FilterCombo", 486, 148, 110, 21);
    FilterCombo->addItems({QStringLiteral("- Все языки -"), QStringLiteral("- Английский -"),
                           QStringLiteral("- Русский -")});
    FilterCombo->setCurrentIndex(0);

    // Follows the row layout, with the combo 16 pixels below its label. NoInsert keeps Qt from
    // adding typed text as an item; UpdateLookUpCombo adds it on focus-out instead.
    auto lookUp = [p](const char* label, const char* name, int x, int y, int w) {
        AddLabel(p, QString::fromUtf8(label), x, y);
        auto* combo = Place(new TLookUpComboBox(p), name, x, y + 16, w, 21);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->SetFlat(true);
        combo->SetDropListCount(8);
        combo->setMaxVisibleItems(8);
        combo->SetShortCut(0x8028); // Alt+Down
        return combo;
    };
    CountryEdit = lookUp("Страна", "CountryEdit", 306, 172, 290);
    GenreEdit = lookUp("Жанр ", "GenreEdit", 306, 252, 290);
    // The languages leave room for the long caption of the age limit beside.
    LangEdit = lookUp("Языки", "LangEdit", 8, 292, 100);
    LangEdit->SetAlwaysComplete(true);

    AddLabel(p, QStringLiteral("Коробка"), 8, 332);
    GenreCombo = Place(new QComboBox(p), "GenreCombo", 8, 348, 110, 21);
    AddLabel(p, QStringLiteral("Перевод"), 180, 332);
    PerevCombo = Place(new QComboBox(p), "PerevCombo", 180, 348, 118, 21);
    AddLabel(p, QStringLiteral("Качество"), 306, 332);
    QualityCombo = Place(new QComboBox(p), "QualityCombo", 306, 348, 110, 21);
    AddLabel(p, QStringLiteral("Рейтинг"), 422, 332);
    // Ratings run from 0 to 100, which fits the uint8_t that WriteBack stores.
    RatingSpinEdit = Place(new QSpinBox(p), "RatingSpinEdit", 422, 348, 50, 21);
    RatingSpinEdit->setRange(0, 100);
    RatingSpinEdit->setSingleStep(1);

    // At most four digits: the year of a film fits its field.
    // Only digits are typed; a negative year read from a base is shown as it is.
    YearEdit->setMaxLength(5);
    // Accepts "", "-", "2004" and "-12" but not "12345". The validator is parented to YearEdit and
    // goes with it.
    YearEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,4}")), YearEdit));

    connect(Button3, &QPushButton::clicked, this, &TEditFilmDlg::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TEditFilmDlg::Button4Click);
    connect(OriginalListBox, &QListWidget::itemDoubleClicked, this,
            &TEditFilmDlg::OriginalListBoxDblClick);
    connect(SecondListBox, &QListWidget::itemDoubleClicked, this,
            &TEditFilmDlg::SecondListBoxDblClick);
    connect(DelButton1, &QToolButton::clicked, this, &TEditFilmDlg::DelButton1Click);
    connect(DelButton2, &QToolButton::clicked, this, &TEditFilmDlg::DelButton2Click);
    connect(UpButton1, &QToolButton::clicked, this, &TEditFilmDlg::UpButton1Click);
    connect(DownButton1, &QToolButton::clicked, this, &TEditFilmDlg::DownButton1Click);
    connect(UpButton2, &QToolButton::clicked, this, &TEditFilmDlg::UpButton2Click);
    connect(DownButton2, &QToolButton::clicked, this, &TEditFilmDlg::DownButton2Click);

    // Each of these counts only as a plain text-field change. ActersEdit has its own handler
    // below.
    for (QLineEdit* edit : {YearEdit, CompanyEdit, ManagerEdit, ScenarioEdit, ProducerEdit,
                            MPAAEdit, CommentEdit, URLEdit, BookEdit})
        connect(edit, &QLineEdit::textChanged, this, &TEditFilmDlg::GenreEditChange);
    for (TLookUpComboBox* combo : {GenreEdit, CountryEdit, LangEdit})
        connect(combo, &QComboBox::editTextChanged, this, &TEditFilmDlg::GenreEditChange);
    for (QComboBox* combo : {GenreCombo, PerevCombo, QualityCombo})
        connect(combo, &QComboBox::currentIndexChanged, this, &TEditFilmDlg::GenreEditChange);
    connect(RatingSpinEdit, &QSpinBox::valueChanged, this, &TEditFilmDlg::GenreEditChange);
    connect(ActersEdit, &QLineEdit::textChanged, this, &TEditFilmDlg::ActersEditChange);
    // Changing the language filter reruns the actor filter on the current text.
    connect(FilterCombo, &QComboBox::currentIndexChanged, this, &TEditFilmDlg::ActersEditChange);
    for (QCheckBox* box : {NewCheckBox, SelectCheckBox, ViewCheckBox})
        connect(box, &QCheckBox::toggled, this, [this, box] { NewCheckBoxClick(box); });
    // Mouse tracking marks the edits whose tooltip shows their whole text; eventFilter picks them
    // out by hasMouseTracking.
    for (QLineEdit* edit : {ActersEdit, CompanyEdit, ManagerEdit, ScenarioEdit, ProducerEdit,
                            MPAAEdit, CommentEdit, URLEdit, BookEdit})
        edit->setMouseTracking(true);
}

void TEditFilmDlg::CreateButtons() {
    AddCommentButton =
        Place(new QPushButton(QStringLiteral("Создать/редактировать описание фильма"), this),
              "AddCommentButton", 8, 416, 250, 25);
    connect(AddCommentButton, &QPushButton::clicked, this, &TEditFilmDlg::AddCommentButtonClick);
    // The progress bar and the Stop button start hidden; the Stop button runs StopScan.
    ScanProgress = Place(new QProgressBar(this), "ScanProgress", 266, 419, 120, 19);
    ScanProgress->setTextVisible(false);
    ScanProgress->hide();
    StopScanButton =
        Place(new QPushButton(QStringLiteral("Стоп"), this), "StopScanButton", 390, 416, 50, 25);
    StopScanButton->hide();
    connect(StopScanButton, &QPushButton::clicked, this, &TEditFilmDlg::StopScan);
    OKBtn = Place(new QPushButton(QStringLiteral("OK"), this), "OKBtn", 450, 416, 78, 25);
    CancelBtn =
        Place(new QPushButton(QStringLiteral("Отмена"), this), "CancelBtn", 533, 416, 78, 25);
    // The lambda drops OKBtnClick's result, which the clicked signal has no use for.
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &TEditFilmDlg::CancelBtnClick);
}

// ---------------------------------------------------------------- showing

void TEditFilmDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example a restore after minimizing.
    // Only a show made by the program refills the controls, so unsaved edits survive a restore.
    if (!event->spontaneous())
        FormActivate();
}

void TEditFilmDlg::FormActivate() {
    // Without a film there is nothing to fill; the rollback below restores m_loading on every
    // return.
    if (!Film)
        return;
    // What the controls report while they are filled is no edit; after it,
    // however the filling ended, edits count again.
    const QScopedValueRollback loading(m_loading, true);
    setWindowTitle(EditDialogCaption(*Film));

    // The look-up combos are refilled from their lists on each show, which drops items that
    // focus-out added during an earlier edit.
    const std::pair<TLookUpComboBox*, const QStringList*> lookUps[] = {
        {GenreEdit, &GenreLookupList},
        {CountryEdit, &CountryLookupList},
        {LangEdit, &LangLookupList}};
    for (const auto& [combo, list] : lookUps) {
        combo->clear();
        combo->addItems(*list);
    }

    // The dialog always opens on the first page, with focus in the original title.
    PageControl1->setCurrentIndex(0);
    OriginalEdit->setFocus();
    FillFriendPicker();

    // Without a base both mask lists stay empty.
    ScanMasks = Base ? SplitMasks(Base->ScanExt) : QStringList();
    SubtitleMasks = Base ? SplitMasks(Base->SubExt) : QStringList();
    ResetCalculators();

    // The controls are filled before the description and the disk tabs are loaded.
    LoadControls();
    m_description->Load(*Film, *Form13->rve->document());
    BuildDiskTabs();
    SelectTab(TabSet1, 0);
    TabSet1Change(TabSet1->currentIndex());

    // Cleared last, so the dialog opens unchanged and closable whatever the previous film left in
    // these flags.
    RecordModified = 0;
    InfoChanged = 0;
    CloseAllowed = 1;
}

void TEditFilmDlg::LoadControls() {
    const TFilmType& f = *Film;
    // The edit shows the first title and the list shows all of them.
    OriginalEdit->setText(f.OriginalTitles.Get(0));
    SetListItems(OriginalListBox, f.OriginalTitles);
    SecondEdit->setText(f.TranslatedTitles.Get(0));
    SetListItems(SecondListBox, f.TranslatedTitles);
    const std::pair<QCheckBox*, uint8_t> switches[] = {{NewCheckBox, f.IsNew},
                                                       {SelectCheckBox, f.Marked},
                                                       {ViewCheckBox, f.Viewed},
                                                       {SubtCheckBox, f.Subtitles}};
    for (const auto& [box, value] : switches) {
        // Blocked so toggled does not reach NewCheckBoxClick; the captions are set from the stored
        // values just below.
        const QSignalBlocker block(box);
        box->setChecked(value != 0);
    }
    NewCheckBox->setText(SwitchCaption(QStringLiteral("Новый"), f.IsNew != 0));
    SelectCheckBox->setText(SwitchCaption(QStringLiteral("Отмеченный"), f.Marked != 0));
    ViewCheckBox->setText(SwitchCaption(QStringLiteral("Просмотрен"), f.Viewed != 0));
    ManagerEdit->setText(f.Details.Get(dlDirector));
    ScenarioEdit->setText(f.Details.Get(dlWriter));
    BookEdit->setText(f.Details.Get(dlBook));
    ProducerEdit->setText(f.Details.Get(dlProducer));
    ActersEdit->setText(f.Details.Get(dlActors));
    CountryEdit->setEditText(f.Details.Get(dlCountry));
    CompanyEdit->setText(f.Details.Get(dlCompany));
    CommentEdit->setText(f.Details.Get(dlComment));
    URLEdit->setText(f.Details.Get(dlWebAddress));
    GenreEdit->setEditText(f.Details.Get(dlGenre));
    // An index past the combo's items shows no choice: a Box of 7 with five boxes gives -1.
    GenreCombo->setCurrentIndex(f.Box < GenreCombo->count() ? f.Box : -1);
    YearEdit->setText(QString::number(f.Year));
    PerevCombo->setCurrentIndex(f.Translation < PerevCombo->count() ? f.Translation : -1);
    QualityCombo->setCurrentIndex(f.Quality < QualityCombo->count() ? f.Quality : -1);
    RatingSpinEdit->setValue(f.Rating);
    LangEdit->setEditText(f.Details.Get(dlLanguages));
    MPAAEdit->setText(f.Details.Get(dlMPAA));
    // The index is also checked against negative values, because WriteBack stores -1 when nothing
    // is chosen.
    MediaTypeComboBox->setCurrentIndex(
        f.MediaType >= 0 && f.MediaType < MediaTypeComboBox->count() ? f.MediaType : -1);
    // Shows the count of disks, one more than the last index: a last index of 2 shows 3.
    DisksSpinEdit->setValue(f.LastDiskIndex() + 1);
    // A label breaks its lines only at a line feed.
    Label17->setText(QStringLiteral("Дата создания  : ") + DateTimeToStr(f.Created) +
                     QLatin1Char('\n') + QStringLiteral("Дата изменения : ") +
                     DateTimeToStr(f.Modified));
}

void TEditFilmDlg::FillBoxPicker(const QStringList& boxes) {
    // The settings dialog refills the picker while a film is being edited:
    // the film's box stays chosen.
    const int chosen = GenreCombo->currentIndex();
    // With signals blocked, refilling the picker does not count as an edit.
    const QSignalBlocker block(GenreCombo);
    GenreCombo->clear();
    GenreCombo->addItems(boxes);
    GenreCombo->setCurrentIndex(chosen >= 0 && chosen < boxes.size() ? chosen
                                : boxes.isEmpty()                    ? -1
                                                                     : 0);
}

// With signals blocked, this refill records no change. Each combo ends on the first item its new
// list gives.
void TEditFilmDlg::FillTranslationQuality(const QStringList& translations,
                                          const QStringList& qualities) {
    const QSignalBlocker block1(PerevCombo);
    const QSignalBlocker block2(QualityCombo);
    PerevCombo->clear();
    PerevCombo->addItems(translations);
    QualityCombo->clear();
    QualityCombo->addItems(qualities);
}

// ------------------------------------------------------------ change flags

void TEditFilmDlg::Change(TEditChange change) {
    // While FormActivate fills the controls, nothing is marked.
    if (m_loading)
        return;
    // EditChangeFlags decides for each kind of change whether it sets the info flag, the record
    // flag, both or neither.
    const TEditFlags flags = EditChangeFlags(change);
    if (flags.Info)
        InfoChanged = 1;
    if (flags.Record)
        RecordModified = 1;
}

void TEditFilmDlg::GenreEditChange() {
    Change(TEditChange::TextField);
}

void TEditFilmDlg::ActersEditChange() {
    // A film's actors are filtered only when the user asks, never while the
    // dialog loads them.
    if (!m_loading) {
        // setText emits textChanged, so this handler runs again with the filtered text.
        const QString filtered = FilterActors(ActersEdit->text(), FilterCombo->currentIndex());
        if (filtered != ActersEdit->text())
            ActersEdit->setText(filtered);
    }
    Change(TEditChange::Actors);
}

void TEditFilmDlg::NewCheckBoxClick(QCheckBox* box) {
    // The caption is worked out from the box's current text and state.
    box->setText(SwitchCaption(box->text(), box->isChecked()));
    Change(TEditChange::Switch);
}

void TEditFilmDlg::ActersEditMouseMove(QLineEdit* edit) {
    edit->setToolTip(LongTextHint(edit->text()));
}

void TEditFilmDlg::UpdateLookUpCombo(TLookUpComboBox* combo) {
    // Each focus-out appends the current text, also when it is empty or already listed.
    combo->addItem(combo->currentText());
}

// ----------------------------------------------------------------- titles

namespace {

// Adds the same text to the widget and to the film's list, keeping both in the same order, then
// clears the edit for the next title. Empty text is ignored.
void EnterTitle(QLineEdit* edit, QListWidget* list, TStrList& titles) {
    if (edit->text().isEmpty())
        return;
    list->addItem(edit->text());
    titles.Add(edit->text());
    edit->clear();
}

// Acts only on a current row that is also selected. It removes that row from the widget and the
// same index from the titles, which relies on both lists holding the same order. takeItem hands
// the item over, so it is deleted here.
void DeleteTitle(QListWidget* list, TStrList& titles) {
    const int row = list->currentRow();
    if (row < 0 || !list->currentItem() || !list->currentItem()->isSelected())
        return;
    delete list->takeItem(row);
    titles.Delete(row);
}

// Returns false for row 0 or for no current row (-1). Only the widget moves; WriteBack later
// rebuilds the film's titles from it.
bool MoveUp(QListWidget* list) {
    const int i = list->currentRow();
    if (i < 1)
        return false;
    Exchange(list, i - 1, i);
    list->setCurrentRow(i - 1);
    return true;
}

// Returns false with no current row or on the last row: with 3 items, row 2 cannot move down.
bool MoveDown(QListWidget* list) {
    const int i = list->currentRow();
    if (i < 0 || i >= list->count() - 1)
        return false;
    Exchange(list, i, i + 1);
    list->setCurrentRow(i + 1);
    return true;
}

} // namespace

// Film must be set. The empty check keeps Change from being called when nothing is entered.
void TEditFilmDlg::Button3Click() {
    if (OriginalEdit->text().isEmpty())
        return;
    EnterTitle(OriginalEdit, OriginalListBox, Film->OriginalTitles);
    Change(TEditChange::TitleEntered);
}

void TEditFilmDlg::Button4Click() {
    if (SecondEdit->text().isEmpty())
        return;
    EnterTitle(SecondEdit, SecondListBox, Film->TranslatedTitles);
    Change(TEditChange::TitleEntered);
}

// Copies the title back into the edit for reworking; the list stays as it is.
void TEditFilmDlg::OriginalListBoxDblClick() {
    if (QListWidgetItem* item = OriginalListBox->currentItem())
        OriginalEdit->setText(item->text());
}

void TEditFilmDlg::SecondListBoxDblClick() {
    if (QListWidgetItem* item = SecondListBox->currentItem())
        SecondEdit->setText(item->text());
}

void TEditFilmDlg::DelButton1Click() {
    // The counts are compared, so Change runs only when a row really went.
    const int before = OriginalListBox->count();
    DeleteTitle(OriginalListBox, Film->OriginalTitles);
    if (OriginalListBox->count() != before)
        Change(TEditChange::TitleDeletedMoved);
}

void TEditFilmDlg::DelButton2Click() {
    const int before = SecondListBox->count();
    DeleteTitle(SecondListBox, Film->TranslatedTitles);
    if (SecondListBox->count() != before)
        Change(TEditChange::TitleDeletedMoved);
}

void TEditFilmDlg::UpButton1Click() {
    if (MoveUp(OriginalListBox))
        Change(TEditChange::TitleDeletedMoved);
}

void TEditFilmDlg::DownButton1Click() {
    if (MoveDown(OriginalListBox))
        Change(TEditChange::TitleDeletedMoved);
}

void TEditFilmDlg::UpButton2Click() {
    if (MoveUp(SecondListBox))
        Change(TEditChange::TitleDeletedMoved);
}

void TEditFilmDlg::DownButton2Click() {
    if (MoveDown(SecondListBox))
        Change(TEditChange::TitleDeletedMoved);
}

// ---------------------------------------------------------- friend picker

void TEditFilmDlg::FillFriendPicker() {
    // Blocked so the filling does not reach FriendComboBoxChange, which would overwrite LentTo and
    // LentDate.
    const QSignalBlocker block(FriendComboBox);
    FriendComboBox->clear();
    // Entry 0, with data 0, means the film is in the collection; friends follow with their Id as
    // data. Without a base or a film only this entry is offered.
    FriendComboBox->addItem(QStringLiteral("В коллекции"), 0);
    if (!Base || !Film)
        return;
    for (const TOneFriend& f : Base->Friends)
        FriendComboBox->addItem(f.Name, f.Id);
    FriendComboBox->setCurrentIndex(0);
    // Entry 0 stays chosen unless a friend's Id equals LentTo.
    for (int i = 1; i < FriendComboBox->count(); ++i)
        if (FriendComboBox->itemData(i).toInt() == Film->LentTo) {
            FriendComboBox->setCurrentIndex(i);
            break;
        }
    // The lent date is shown only when there are friends.
    if (!Base->Friends.empty())
        Label27->setText(DateTimeToStr(Film->LentDate));
}

// Writes into Film at once, not at WriteBack. Choosing a friend stamps LentDate with the current
// time; choosing entry 0 clears LentTo and the date label but leaves LentDate.
void TEditFilmDlg::FriendComboBoxChange(int index) {
    if (index < 0 || !Film)
        return;
    Change(TEditChange::LentTo);
    if (index == 0) {
        Film->LentTo = 0;
        Label27->clear();
        return;
    }
    Film->LentTo = FriendComboBox->itemData(index).toInt();
    Film->LentDate = Clock::Now();
    Label27->setText(DateTimeToStr(Film->LentDate));
}

void TEditFilmDlg::MediaTypeComboBoxChange(int index) {
    if (!Film)
        return;
    // Written at once; WriteBack writes it again from the same combo.
    Film->MediaType = index;
    Change(TEditChange::MediaType);
}

void TEditFilmDlg::PageControl1Change(int index) {
    // The description button is hidden on TabSheet2, and the script list is rebuilt each time that
    // page is shown.
    AddCommentButton->setVisible(index != 2);
    if (index == 2)
        BuildScriptList();
}

const QStringList& TEditFilmDlg::MediaTypeNames() {
    // A fixed order, built once on first use.
    static const QStringList names = {QStringLiteral("DVD"),   QStringLiteral("CD900"),
                                      QStringLiteral("CD800"), QStringLiteral("CD700"),
                                      QStringLiteral("CD650"), QStringLiteral("VCD")};
    return names;
}

// -------------------------------------------------------------- OK, Cancel

bool TEditFilmDlg::ConfirmTexts() {
    // Each stored text field is paired with the caption used in the warning.
    static const TNamedField fields[] = {
        {"Оригинальное название", &TEditFilmDlg::OriginalEdit},
        {"Второе название", &TEditFilmDlg::SecondEdit},
        {"Режиссер", &TEditFilmDlg::ManagerEdit},
        {"Сценарист", &TEditFilmDlg::ScenarioEdit},
        {"Книга", &TEditFilmDlg::BookEdit},
        {"Продюсер", &TEditFilmDlg::ProducerEdit},
        {"Актеры", &TEditFilmDlg::ActersEdit},
        {"Компания", &TEditFilmDlg::CompanyEdit},
        {"Комментарий", &TEditFilmDlg::CommentEdit},
        {"URL", &TEditFilmDlg::URLEdit},
        {"Возрастное ограничение (MPAA)", &TEditFilmDlg::MPAAEdit},
    };
    QStringList bad;
    for (const TNamedField& field : fields)
        if (!Win1251::CanEncode((this->*field.Edit)->text()))
            bad << QString::fromUtf8(field.Label);
    // The rows are joined with no separator, so one check covers every title in the list.
    if (!Win1251::CanEncode(ListItems(OriginalListBox).join(QString())))
        bad << QStringLiteral("Оригинальные названия");
    if (!Win1251::CanEncode(ListItems(SecondListBox).join(QString())))
        bad << QStringLiteral("Вторые названия");
    const std::pair<const char*, TLookUpComboBox*> combos[] = {
        {"Страна", CountryEdit}, {"Жанр", GenreEdit}, {"Языки", LangEdit}};
    for (const auto& [label, combo] : combos)
        if (!Win1251::CanEncode(combo->currentText()))
            bad << QString::fromUtf8(label);
    // With nothing to report no question is asked; otherwise only a Yes lets saving go on.
    if (bad.isEmpty())
        return true;
    return Ask().MessageDlg(QStringLiteral("В полях \"") + bad.join(QStringLiteral("\", \"")) +
                                QStringLiteral("\" есть знаки, которых нет в кодировке "
                                               "Windows-1251: они будут записаны как \"?\". "
                                               "Записать так?"),
                            TMsgDlgType::Confirmation, mbYesNo) == TModalResult::Yes;
}

bool TEditFilmDlg::OKBtnClick() {
    // Saving is blocked while a scan or a script runs. A false result leaves the dialog open.
    if (!Film || m_scanning || Compiler)
        return false;
    // Numbers typed but not yet taken count as entered.
    DisksSpinEdit->interpretText();
    DiskNumSpinEdit->interpretText();
    // A year that does not parse sends the user back to the first page and the year field before
    // anything is written.
    const std::optional<int16_t> year = YearFromText(YearEdit->text());
    if (!year) {
        Ask().MessageDlg(QStringLiteral("Год фильма - число не больше четырех цифр"),
                         TMsgDlgType::Warning, mbOK);
        PageControl1->setCurrentIndex(0);
        YearEdit->setFocus();
        return false;
    }
    if (!ConfirmTexts())
        return false;
    CloseAllowed = 1;
    WriteBack();
    // The year is set after WriteBack, from the value already checked.
    Film->Year = *year;
    accept();
    return true;
}

void TEditFilmDlg::WriteBack() {
    TFilmType& f = *Film;
    // Clears the film's list and refills it from the widget, so moves and deletions made in the
    // list take effect here.
    auto fillList = [](TStrList& titles, const QStringList& items) {
        titles.Clear();
        for (const QString& item : items)
            titles.Add(item);
    };
    fillList(f.OriginalTitles, ListItems(OriginalListBox));
    fillList(f.TranslatedTitles, ListItems(SecondListBox));
    const std::pair<int, QString> details[] = {
        {dlGenre, GenreEdit->currentText()},
        {dlActors, ActersEdit->text()},
        {dlCompany, CompanyEdit->text()},
        {dlCountry, CountryEdit->currentText()},
        {dlDirector, ManagerEdit->text()},
        {dlWriter, ScenarioEdit->text()},
        {dlBook, BookEdit->text()},
        {dlProducer, ProducerEdit->text()},
        {dlComment, CommentEdit->text()},
        {dlWebAddress, URLEdit->text()},
        {dlLanguages, LangEdit->currentText()},
        {dlMPAA, MPAAEdit->text()},
    };
    for (const auto& [line, text] : details)
        f.Details.Put(line, text);
    // Switches are stored as 255 or 0.
    f.IsNew = NewCheckBox->isChecked() ? 255 : 0;
    f.Marked = SelectCheckBox->isChecked() ? 255 : 0;
    f.Viewed = ViewCheckBox->isChecked() ? 255 : 0;
    f.Modified = Clock::Now();
    f.Subtitles = SubtCheckBox->isChecked() ? 255 : 0;
    f.Rating = uint8_t(std::lround(double(RatingSpinEdit->value())));
    // An empty choice, index -1, becomes 255 through the uint8_t cast. Box instead clamps -1 to 0.
    f.Quality = uint8_t(QualityCombo->currentIndex());
    f.Translation = uint8_t(PerevCombo->currentIndex());
    f.MediaType = MediaTypeComboBox->currentIndex();
    f.Box = std::max(GenreCombo->currentIndex(), 0);

    // Acts only when the list is empty, which, after the refill above, means the film has no
    // titles. It adds the typed text, or NoNameTitle when the edit is empty, and records the
    // change.
    auto defaultTitle = [this](QListWidget* list, QLineEdit* edit, TStrList& titles) {
        if (list->count() != 0)
            return;
        titles.Add(edit->text().isEmpty() ? QString::fromLatin1(NoNameTitle) : edit->text());
        Change(TEditChange::EmptyTitleOnOK);
    };
    defaultTitle(OriginalListBox, OriginalEdit, f.OriginalTitles);
    defaultTitle(SecondListBox, SecondEdit, f.TranslatedTitles);
}

void TEditFilmDlg::AddCommentButtonClick() {
    if (!Film)
        return;
    // A description already kept is replaced only after a Yes; No leaves everything as it was.
    if (m_description->Kept()) {
        const QString question =
            m_description->Notice() + QStringLiteral(". Заменить его новым описанием?");
        if (Ask().MessageDlg(question, TMsgDlgType::Confirmation, mbYesNo) != TModalResult::Yes)
            return;
        m_description->Replace();
    }
    Form13->setWindowTitle(SecondEdit->text());
    // Form13 runs modally; its document's modified state decides below whether the info counts as
    // changed.
    Form13->exec();
    // Opening the editor is recorded even when nothing in it was edited.
    Change(TEditChange::DescriptionOpened);
    if (Form13->rve->document()->isModified())
        InfoChanged = 1;
}

bool TEditFilmDlg::StoreDescription(TFilmType& film) {
    // Writes the editor's document into the given film through the description session.
    return m_description->Store(film, *Form13->rve->document());
}

void TEditFilmDlg::CancelBtnClick() {
    // Cancel is ignored while a scan or a script runs.
    if (m_scanning || Compiler)
        return;
    // A No sets CloseAllowed to 0, which reject also honours, so Escape and closing the window
    // stop too until FormActivate or OK sets it back to 1.
    if (InfoChanged)
        CloseAllowed = Ask().MessageDlg(QStringLiteral("Изменена информация. Вы действительно "
                                                       "хотите выйти?"),
                                        TMsgDlgType::Confirmation, mbYesNo) == TModalResult::Yes
                           ? 1
                           : 0;
    if (CloseAllowed)
        QDialog::reject();
}

void TEditFilmDlg::CloseDialog() {
    // Goes through reject, so it keeps the close rules but asks no question even when the info has
    // changed.
    reject();
}

void TEditFilmDlg::reject() {
    // The close query: no while a scan or a look-up script runs, or after the
    // Cancel question was answered No.
    if (m_scanning || Compiler || !CloseAllowed)
        return;
    QDialog::reject();
}

// ------------------------------------------------------------------- keys

bool TEditFilmDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Objects that are not widgets go straight to the base filter.
    if (!widget)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (KeyPress(widget, static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::MouseMove:
        // Tracked line edits update their tooltip as the mouse moves; Label22 has its own handler.
        if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && edit->hasMouseTracking())
            ActersEditMouseMove(edit);
        else if (widget == Label22)
            Label22MouseMove();
        break;
    case QEvent::FocusOut:
        // A look-up combo adds its typed text when it loses focus.
        if (auto* combo = qobject_cast<TLookUpComboBox*>(widget))
            UpdateLookUpCombo(combo);
        break;
    case QEvent::FocusIn:
        // The spin box's inner line edit counts as the spin box through its parent.
        if (widget == DiskNumSpinEdit || widget->parentWidget() == DiskNumSpinEdit)
            DiskNumSpinEditEnter();
        break;
    case QEvent::MouseButtonDblClick:
        if (widget == DiskNumSpinEdit || widget->parentWidget() == DiskNumSpinEdit)
            DiskNumSpinEditDblClick();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key is used up here, so the widget never sees it.
bool TEditFilmDlg::KeyPress(QWidget* widget, QKeyEvent* event) {
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool esc = key == Qt::Key_Escape;
    // A spin box passes its keys on from its inner line edit.
    QWidget* owner = widget;
    if (QWidget* parent = widget->parentWidget();
        qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent))
        owner = parent;
    // The size and time fields hand every key to CalcKeyPress.
    if (owner == SizeEdit)
        return CalcKeyPress(TCalcField::Size, SizeEdit, event);
    if (owner == TimeEdit)
        return CalcKeyPress(TCalcField::Time, TimeEdit, event);
    if (owner == YearEdit || owner == DisksSpinEdit) {
        // Only digits are typed; editing keys and shortcuts (Ctrl+A, Delete)
        // keep their work.
        const QString text = event->text();
        const bool shortcut =
            event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Typing "a" with no modifier is printable and not a digit, so it is dropped; Backspace is
        // not printable and passes.
        const bool printable = text.size() == 1 && text[0].isPrint();
        const bool digit = printable && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
        if (printable && !digit && !shortcut)
            return true;
        // A lone 0 is no year: the first digit typed replaces it.
        if (owner == YearEdit && digit && !shortcut && !YearEdit->hasSelectedText() &&
            YearEdit->text() == QLatin1String("0")) {
            YearEdit->setText(text);
            return true;
        }
    }
    // Any other key goes on to the widget.
    if (!enter && !esc)
        return false;
    // Keys of an open drop-down list belong to the list.
    if (auto* combo = qobject_cast<QComboBox*>(owner); combo && combo->view()->isVisible())
        return false;
    // In the original title, Enter adds the title and Escape closes through CloseDialog without
    // the Cancel question; the second title uses CancelBtnClick instead.
    if (owner == OriginalEdit) {
        if (enter)
            Button3Click();
        else
            CloseDialog();
        return true;
    }
    if (owner == SecondEdit) {
        if (enter)
            Button4Click();
        else
            CancelBtnClick();
        return true;
    }
    // Escape in the year also closes without the question.
    if (owner == YearEdit && esc) {
        CloseDialog();
        return true;
    }
    if (esc) {
        CancelBtnClick();
        return true;
    }
    // Enter: OK, except in the lists and on the buttons, where it does nothing.
    const bool noEnter = qobject_cast<QAbstractButton*>(owner) &&
                         !qobject_cast<QCheckBox*>(owner) && owner != ErrorButton;
    // Combos with fixed items swallow Enter; the look-up combos fall through to OK.
    const bool plainCombo = owner == FilterCombo || owner == GenreCombo || owner == PerevCombo ||
                            owner == QualityCombo || owner == MediaTypeComboBox;
    if (noEnter || plainCombo)
        return true;
    // In the edits and spin boxes Enter runs OK; if it fails, the dialog stays open.
    OKBtnClick();
    return true;
}
