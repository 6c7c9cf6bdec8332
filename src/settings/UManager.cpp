/*
 * Friend manager dialog for the active base `m_base`. The left list holds the friends, and each
 * item carries the friend's Id. The right side has a card page and three film pages (tags 1 to 3,
 * equal to their tab index); each film page pairs the friend's linked films with the collection
 * and has an incremental title search. Changing the selected friend first writes the card back
 * into the friend last shown (`m_shown`), then loads the new friend and refills the current film
 * page. `m_filling` keeps editor updates made by code from being written back. A `TFilmRelease`
 * signal clears the film models or drops the base, and the File menu saves or loads the friend
 * list as an INI file through `TCFGWork`.
 */
#include "settings/UManager.h"

#include "base/CFGWorks.h"
#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "base/FilmTitleModel.h"
#include "base/PlatformUtils.h"
#include "base/Win1251.h"
#include "base/gui/WidgetPrompts.h"
#include "ui/Prompts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Settings key under which the users file dialogs remember their last folder; `RememberFolder`
// writes it and `N1Click`/`N2Click` read it.
const QString UsersFolderKey = QString::fromLatin1(kvdUsersIni);
// Pipe-separated pairs of description and pattern, handed unchanged to `ChooseSaveFile` and
// `ChooseOpenFile`.
const QString UsersFilter = QStringLiteral("INI-файлы|*.ini|Все файлы|*.*");

// Auto-default is switched off so that Enter typed in an edit does not silently press a button;
// Enter is handled explicitly in the event filters instead.
QPushButton* MakeButton(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Both the main Return key and the keypad Enter count as Enter.
bool IsEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Stores the chosen file's absolute folder with a trailing slash. Any `Exception` is swallowed, so
// a failure here never stops the save or load that follows.
void RememberFolder(const QString& fileName) {
    try {
        SaveDialogDir(UsersFolderKey, QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
    } catch (const Exception&) {
        // Remembering a folder is a convenience only.
    }
}

// The film card's eight texts, in the order of the card.
QString TOneFriend::*const CardFields[8] = {
    &TOneFriend::HomeAddress, &TOneFriend::HomePhone, &TOneFriend::WorkPhone,
    &TOneFriend::MobilePhone, &TOneFriend::Fax,       &TOneFriend::EMail,
    &TOneFriend::WebAddress,  &TOneFriend::ICQ,
};

} // namespace

// Draws the 16x16 list and combo icon on a transparent pixmap so only the strokes show. Sex 1 gets
// a circle with a cross below it, and every other value, 0 included, gets a circle with an arrow
// toward the upper right, each in its own colour.
QIcon SexIcon(int sex) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = sex == 1 ? QColor(200, 40, 90) : QColor(30, 90, 200);
    p.setPen(QPen(colour, 2));
    if (sex == 1) {
        p.drawEllipse(QRectF(3, 1, 9, 9));
        p.drawLine(QPointF(7.5, 10), QPointF(7.5, 15));
        p.drawLine(QPointF(5, 13), QPointF(10, 13));
    } else {
        p.drawEllipse(QRectF(1, 5, 9, 9));
        p.drawLine(QPointF(9, 7), QPointF(14, 2));
        p.drawLine(QPointF(10, 2), QPointF(14, 2));
        p.drawLine(QPointF(14, 2), QPointF(14, 6));
    }
    return QIcon(pixmap);
}

// ---------------------------------------------------------------- name

TUserNameForm::TUserNameForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    // A small modal name prompt: one line edit plus OK and Cancel. The edit's event filter maps
    // Enter and Escape onto those buttons.
    setObjectName(QStringLiteral("UserNameForm"));
    setWindowTitle(QStringLiteral("Введите инициалы"));
    auto* layout = new QVBoxLayout(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("UserNameEdit"));
    m_edit->setMinimumWidth(260);
    layout->addWidget(m_edit);
    auto* buttons = new QHBoxLayout;
    m_ok = MakeButton("OKButton", QStringLiteral("OK"), this);
    m_cancel = MakeButton("CancelButton", QStringLiteral("Отменить"), this);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &TUserNameForm::UserNameEditChange);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Run once by hand because `textChanged` is not emitted for the initial empty text, so OK
    // starts disabled.
    UserNameEditChange();
}

void TUserNameForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the dialog on the owner's frame; with no parent, Qt's own placement is kept.
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    // Focus and select-all let typing replace the text that `AskName` put in before `exec`.
    m_edit->setFocus();
    m_edit->selectAll();
}

void TUserNameForm::UserNameEditChange() {
    // OK stays enabled only for non-empty text, so the dialog cannot be accepted with an empty
    // name.
    m_ok->setEnabled(!m_edit->text().isEmpty());
}

bool TUserNameForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter is consumed even while OK is disabled, so an empty name never closes the dialog
        // and the key does not reach other handlers.
        if (IsEnter(key)) {
            if (m_ok->isEnabled())
                m_ok->click();
            return true;
        }
        // Escape goes through the Cancel button, which rejects the dialog.
        if (key->key() == Qt::Key_Escape) {
            m_cancel->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------- manager

TUManagerForm::TUManagerForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("UManagerForm"));
    // The name prompt is made once and reused, so its edit keeps the last text typed between
    // calls.
    m_nameForm = new TUserNameForm(this);
    // `name` is both input and output. An empty input leaves the edit's previous text in place,
    // while a non-empty one preloads it (used by rename). The lambda returns false on Cancel and
    // leaves `name` untouched.
    AskName = [this](QString& name) {
        m_nameForm->UserNameEdit()->setText(name.isEmpty() ? m_nameForm->UserNameEdit()->text()
                                                           : name);
        if (m_nameForm->exec() != QDialog::Accepted)
            return false;
        name = m_nameForm->UserNameEdit()->text();
        return true;
    };
    // Default opener for the mail and web buttons; `RxSpeedButton1Click`/`RxSpeedButton2Click`
    // only ever call `OpenUrl`.
    OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // The film lists let go of films being freed; a base that goes leaves.
    connect(&TFilmRelease::Instance(), &TFilmRelease::FilmsFreed, this,
            [this](const TFreedFilms& freed) {
                // Events for any other base are ignored; only the base this window shows matters.
                if (freed.Base() != m_base)
                    return;
                // When a model drops films, its row numbers change, so the page's search position
                // and marked row are reset to -1 (none).
                for (TPage& page : m_filmPages)
                    for (TFilmTitleModel* model : {page.FriendModel, page.CollectionModel})
                        if (model && model->ForgetFilms(freed))
                            page.Position = page.Marked = -1;
                // With the base gone, `m_base` becomes null and every handler's null check stops
                // further use.
                if (freed.WholeBase())
                    m_base = nullptr;
            });

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("Файл"));
    QAction* n1 = file->addAction(QStringLiteral("Сохранить в файл..."));
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = file->addAction(QStringLiteral("Считать из файла..."));
    n2->setObjectName(QStringLiteral("N2"));
    // N1 saves the friend list to a file and N2 loads it.
    connect(n1, &QAction::triggered, this, &TUManagerForm::N1Click);
    connect(n2, &QAction::triggered, this, &TUManagerForm::N2Click);
    layout->setMenuBar(menu);

    auto* body = new QHBoxLayout;
    auto* names = new QGroupBox(QStringLiteral(" Имена : "), this);
    auto* namesLayout = new QVBoxLayout(names);
    // Each item stores the friend's Id under `Qt::UserRole`; `SelectedFriend` resolves the friend
    // by that Id, not by row.
    m_users = new QListWidget(names);
    m_users->setObjectName(QStringLiteral("UserGrid"));
    m_users->setIconSize(QSize(16, 16));
    namesLayout->addWidget(m_users, 1);
    auto* userButtons = new QHBoxLayout;
    m_newUser = MakeButton("NewUserButton", QStringLiteral("Новый"), names);
    m_delUser = MakeButton("DelUserButton", QStringLiteral("Удалить"), names);
    userButtons->addWidget(m_newUser);
    userButtons->addWidget(m_delUser);
    namesLayout->addLayout(userButtons);
    names->setFixedWidth(190);
    body->addWidget(names);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Tab order matters: tab 0 is the card and tabs 1 to 3 are the film pages, because
    // `PageControl1Change` uses the tab index directly as the page tag.
    m_pages->addTab(MakeCard(), QStringLiteral("Информация"));
    m_pages->addTab(
        MakeFilmPage(1, QStringLiteral(" Отданные фильмы : "), QStringLiteral(" Отдать фильмы : "),
                     QStringLiteral("Вернуть фильм(ы)"), QStringLiteral("Отдать фильм(ы)")),
        QStringLiteral("Отданные фильмы"));
    m_pages->addTab(MakeFilmPage(2, QStringLiteral(" Заказанные фильмы : "),
                                 QStringLiteral(" Фильмы в коллекции : "),
                                 QStringLiteral("Снять с заказа"),
                                 QStringLiteral("Поставить в заказ")),
                    QStringLiteral("Заказанные фильмы"));
    m_pages->addTab(MakeFilmPage(3, QStringLiteral(" Записать для друга : "),
                                 QStringLiteral(" Фильмы в коллекции : "),
                                 QStringLiteral("Убрать из списка записываемых"),
                                 QStringLiteral("Запланировать запись")),
                    QStringLiteral("Записать фильмы"));
    body->addWidget(m_pages, 1);
    layout->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton* close = MakeButton("mxFlatButton6", QStringLiteral("Закрыть"), this);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    // The filter lets Escape in the list close the window (see `eventFilter`).
    m_users->installEventFilter(this);
    // Only user-driven row changes should reach `UserGridChange`; code that sets the row itself
    // blocks signals and calls `ShowFriend` directly.
    connect(m_users, &QListWidget::currentRowChanged, this, [this] { UserGridChange(); });
    connect(m_users, &QListWidget::itemDoubleClicked, this, [this] { UserGridDblClick(); });
    connect(m_newUser, &QPushButton::clicked, this, &TUManagerForm::NewUserButtonClick);
    connect(m_delUser, &QPushButton::clicked, this, &TUManagerForm::DelUserButtonClick);
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    // Close stores the card and accepts, whereas Escape rejects without storing.
    connect(close, &QPushButton::clicked, this, &TUManagerForm::UpdateButtonClick);
    resize(760, 470);
}

TUManagerForm::~TUManagerForm() = default;

// Builds the card: birth date, sex, and eight line edits. The edits are kept in `m_card` in the
// same order as `CardFields`, so `ShowFriend` and `StoreFriend` copy the fields by index.
QWidget* TUManagerForm::MakeCard() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_cardGroup = new QGroupBox(page);
    auto* form = new QFormLayout(m_cardGroup);
    m_birth = new QDateEdit(m_cardGroup);
    m_birth->setObjectName(QStringLiteral("BirthEdit"));
    // The Russian locale's long date format is used for both display and input.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    m_birth->setLocale(russian);
    m_birth->setDisplayFormat(russian.dateFormat(QLocale::LongFormat));
    m_birth->setCalendarPopup(true);
    // The date editor refuses dates before 1 January 1800.
    m_birth->setMinimumDate(QDate(1800, 1, 1));
    form->addRow(QStringLiteral("Дата рождения : "), m_birth);
    m_sex = new QComboBox(m_cardGroup);
    m_sex->setObjectName(QStringLiteral("SexEdit"));
    m_sex->addItem(SexIcon(0), QStringLiteral("Мужской"));
    m_sex->addItem(SexIcon(1), QStringLiteral("Женский"));
    form->addRow(QStringLiteral("Пол  "), m_sex);
    const struct {
        const char* Name;
        const char* Label;
    } fields[8] = {{"HomeEdit", "Домашний адрес :"},
                   {"HPhoneEdit", "Домашний телефон : "},
                   {"WPhoneEdit", "Рабочий телефон :"},
                   {"SPhoneEdit", "Сотовый телефон :"},
                   {"FPhoneEdit", "Факс : "},
                   {"EmailEdit", "E-mail : "},
                   {"WEBEdit", "WEB :"},
                   {"ICQEdit", "ICQ :"}};
    for (size_t i = 0; i < 8; ++i) {
        auto* edit = new QLineEdit(m_cardGroup);
        edit->setObjectName(QString::fromLatin1(fields[i].Name));
        // Filtered so that Escape in any card field closes the window.
        edit->installEventFilter(this);
        m_card[i] = edit;
        QWidget* field = edit;
        // Index 5 (mail) and index 6 (web) get a button beside the edit; `RxSpeedButton1Click` and
        // `RxSpeedButton2Click` read `m_card[5]` and `m_card[6]`, so these indices must stay in
        // step.
        if (i == 5 || i == 6) {
            auto* row = new QWidget(m_cardGroup);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->addWidget(edit, 1);
            auto* button = new QToolButton(row);
            button->setObjectName(i == 5 ? QStringLiteral("RxSpeedButton1")
                                         : QStringLiteral("RxSpeedButton2"));
            button->setText(i == 5 ? QStringLiteral("@") : QStringLiteral("www"));
            rowLayout->addWidget(button);
            connect(button, &QToolButton::clicked, this,
                    i == 5 ? &TUManagerForm::RxSpeedButton1Click
                           : &TUManagerForm::RxSpeedButton2Click);
            field = row;
        }
        form->addRow(QString::fromUtf8(fields[i].Label), field);
    }
    // `activated` fires only on a user choice, not on `ShowFriend`'s `setCurrentIndex`. Sex is
    // therefore written to the friend at once and the list icon is updated, unlike the other card
    // fields, which wait for `StoreFriend`.
    connect(m_sex, &QComboBox::activated, this, [this](int index) {
        if (TOneFriend* f = SelectedFriend()) {
            f->Sex = uint8_t(index == 1 ? 1 : 0);
            if (QListWidgetItem* item = m_users->currentItem())
                item->setIcon(SexIcon(f->Sex));
        }
    });
    layout->addWidget(m_cardGroup);
    layout->addStretch();
    return page;
}

// Builds film page `tag`. `tag` must be 1 to 3, because it indexes the name tables with `tag - 1`
// and selects `TFriendLink(tag)`. The left list shows the friend's films under that link together
// with their link date; the right list shows the collection with a search field.
QWidget* TUManagerForm::MakeFilmPage(int tag, const QString& friendCaption,
                                     const QString& collectionCaption, const QString& takeBack,
                                     const QString& send) {
    TPage& p = Page(tag);
    p.Link = TFriendLink(tag);
    auto* page = new QWidget;
    page->setProperty("Tag", tag);
    auto* layout = new QHBoxLayout(page);

    auto* own = new QGroupBox(friendCaption, page);
    auto* ownLayout = new QVBoxLayout(own);
    p.FriendList = new QListView(own);
    // Each model is parented to its view, so Qt deletes it along with the view.
    p.FriendModel = new TFilmTitleModel(p.FriendList);
    p.FriendList->setModel(p.FriendModel);
    p.FriendList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    p.FriendList->setUniformItemSizes(true);
    ownLayout->addWidget(p.FriendList, 1);
    p.Date = new QDateEdit(own);
    p.Date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    p.Date->setCalendarPopup(true);
    ownLayout->addWidget(p.Date);
    // Names are unique within the window (the language file finds a
    // component by its name); the pages' buttons differ as their search fields do.
    const char* const buttonNames[3][2] = {{"DeleteFromListButton", "SendFilmButton"},
                                           {"DeleteFromListRButton", "SendFilmRButton"},
                                           {"DeleteFromListFButton", "SendFilmFButton"}};
    QPushButton* back = MakeButton(buttonNames[tag - 1][0], takeBack, own);
    back->setProperty("Tag", tag);
    ownLayout->addWidget(back);
    layout->addWidget(own, 1);

    auto* all = new QGroupBox(collectionCaption, page);
    auto* allLayout = new QVBoxLayout(all);
    p.Find = new QLineEdit(all);
    p.Collection = new QListView(all);
    p.CollectionModel = new TFilmTitleModel(p.Collection);
    p.Collection->setModel(p.CollectionModel);
    p.Collection->setSelectionMode(QAbstractItemView::ExtendedSelection);
    p.Collection->setUniformItemSizes(true);
    allLayout->addWidget(p.Find);
    allLayout->addWidget(p.Collection, 1);
    auto* radios = new QHBoxLayout;
    p.Second = new QRadioButton(QStringLiteral("Второе название"), all);
    p.Original = new QRadioButton(QStringLiteral("Ориг. название"), all);
    // The second title is shown by default; `p.Original` decides which title both models display.
    p.Second->setChecked(true);
    radios->addWidget(p.Second);
    radios->addWidget(p.Original);
    allLayout->addLayout(radios);
    p.Send = MakeButton(buttonNames[tag - 1][1], send, all);
    p.Send->setProperty("Tag", tag);
    allLayout->addWidget(p.Send);
    layout->addWidget(all, 1);

    const char* const names[3][3] = {{"FriendFilmsListBox", "AllFilmsListBox", "FindEdit"},
                                     {"RequestListBox", "AllFilmsRListBox", "FindREdit"},
                                     {"FromListBox", "AllFilmsFListBox", "FindFEdit"}};
    p.FriendList->setObjectName(QString::fromLatin1(names[tag - 1][0]));
    p.Collection->setObjectName(QString::fromLatin1(names[tag - 1][1]));
    p.Find->setObjectName(QString::fromLatin1(names[tag - 1][2]));
    // The search field's filter drives the incremental search; the lists and date editor are
    // filtered only so that Escape closes the window.
    p.Find->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(p.FriendList), static_cast<QWidget*>(p.Collection),
                       static_cast<QWidget*>(p.Date)})
        w->installEventFilter(this);

    connect(back, &QPushButton::clicked, this, [this, tag] { DeleteFromListButtonClick(tag); });
    connect(p.Send, &QPushButton::clicked, this, [this, tag] { SendFilmButtonClick(tag); });
    // Moving the current film in the friend list loads that film's link date into the date editor.
    connect(p.FriendList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, tag] { FriendFilmsListBoxClick(tag); });
    // Date edits are written back to the current friend film unless `m_filling` marks them as
    // loaded by code.
    connect(p.Date, &QDateEdit::dateChanged, this, [this, tag] { SendDateChange(tag); });
    // The radio buttons are exclusive, so every switch toggles `Original` once and refills only
    // the collection. The friend list keeps its title choice until the next `FillPage`.
    connect(p.Original, &QRadioButton::toggled, this, [this, tag] { FillCollection(tag); });
    return page;
}

// ----------------------------------------------------------- friends

TOneFriend* TUManagerForm::FriendById(int32_t id) {
    // Linear search by Id. The returned pointer points into `m_base->Friends` and is only good
    // until that container changes, so callers look the friend up again after anything that may
    // alter it.
    if (!m_base)
        return nullptr;
    for (TOneFriend& f : m_base->Friends)
        if (f.Id == id)
            return &f;
    return nullptr;
}

// Returns null when no item is current, no base is set, or the item's Id is no longer among the
// friends.
TOneFriend* TUManagerForm::SelectedFriend() {
    const QListWidgetItem* item = m_users->currentItem();
    return item ? FriendById(item->data(Qt::UserRole).toInt()) : nullptr;
}

// Rebuilds the whole window from the base on every show. `m_shown` is cleared first, so nothing
// from the previous show is stored into a friend.
void TUManagerForm::FormActivate() {
    setWindowTitle(QStringLiteral("Менеджер отданных фильмов и списка друзей - ") +
                   (m_base ? m_base->FileName : QStringLiteral("ОШИБКА сообщите автору")));
    // Card edits not stored before this point are dropped, because the card is reloaded from the
    // friend.
    m_shown = -1;
    FillUserGrid();
    m_pages->setCurrentIndex(0);
    if (m_users->count() > 0) {
        const QSignalBlocker block(m_users);
        // Signals are blocked so `UserGridChange` does not run; `ShowFriend` is called directly
        // below.
        m_users->setCurrentRow(0);
    }
    ShowFriend();
}

void TUManagerForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TUManagerForm::FillUserGrid() {
    // Blocking keeps `clear()` from firing `currentRowChanged`, which would otherwise store the
    // card into a friend mid-rebuild.
    const QSignalBlocker block(m_users);
    m_users->clear();
    if (!m_base)
        return;
    for (const TOneFriend& f : m_base->Friends) {
        auto* item = new QListWidgetItem(SexIcon(f.Sex), f.Name, m_users);
        item->setData(Qt::UserRole, f.Id);
    }
}

// With no friend selected, both the card and every tab, the film pages included, are disabled.
void TUManagerForm::EnableInfo(bool on) {
    m_cardGroup->setEnabled(on);
    m_pages->setEnabled(on);
}

// Loads the selected friend into the card and records its Id in `m_shown`, so the next change
// stores the card into that same friend. `m_filling` stays set while the editors are filled.
void TUManagerForm::ShowFriend() {
    const TOneFriend* f = SelectedFriend();
    EnableInfo(f != nullptr);
    m_shown = f ? f->Id : -1;
    if (!f)
        return;
    m_filling = true;
    m_birth->setDate(DateTimeToQDateTime(f->Birthday).date());
    m_sex->setCurrentIndex(f->Sex == 1 ? 1 : 0);
    for (size_t i = 0; i < 8; ++i)
        m_card[i]->setText(f->*CardFields[i]);
    m_filling = false;
}

// Asks once, at the first text that Windows-1251 cannot encode. Without a base it returns true,
// and otherwise it returns true only for Yes. An empty list, or texts that all encode, give true
// without asking.
bool TUManagerForm::ConfirmText(const QStringList& texts) {
    for (const QString& t : texts)
        if (!Win1251::CanEncode(t)) {
            if (!m_base)
                return true;
            return m_base->Prompts().MessageDlg(
                       QStringLiteral("Знаки, которых нет в кодировке Windows-1251, будут "
                                      "записаны как \"?\". Сохранить?"),
                       TMsgDlgType::Confirmation, mbYesNo) == TModalResult::Yes;
        }
    return true;
}

// Writes the card into the friend with `id`, not the selected one, since the selection may already
// have moved. Answering No leaves the birth date and all eight texts unchanged.
void TUManagerForm::StoreFriend(int32_t id) {
    TOneFriend* f = FriendById(id);
    if (!f)
        return;
    QStringList texts;
    for (QLineEdit* edit : m_card)
        texts << edit->text();
    if (!ConfirmText(texts))
        return;
    f->Birthday = QDateTimeToDateTime(QDateTime(m_birth->date(), QTime(0, 0)));
    f->Sex = uint8_t(m_sex->currentIndex() == 1 ? 1 : 0);
    for (size_t i = 0; i < 8; ++i)
        f->*CardFields[i] = m_card[i]->text();
}

// Order matters: the previous friend is stored before `ShowFriend` overwrites the card and
// `m_shown` with the new one.
void TUManagerForm::UserGridChange() {
    if (m_shown >= 0)
        StoreFriend(m_shown);
    ShowFriend();
    PageControl1Change();
}

// `NewFriendID` returns 0 when no Id can be given, which shows an error. The name prompt starts
// from its last typed text; Cancel, an empty name, or declining the encoding question adds
// nothing. A new friend gets the current time as birthday and default sex 0.
void TUManagerForm::NewUserButtonClick() {
    if (!m_base)
        return;
    const int32_t id = NewFriendID(m_base->Friends, m_base->Films);
    if (id == 0) {
        m_base->Prompts().SystemMessageBox(
            QStringLiteral("Невозможно добавить нового пользователя!"), QStringLiteral("ОШИБКА"));
        return;
    }
    QString name;
    if (!AskName(name) || name.isEmpty() || !ConfirmText({name}))
        return;
    TOneFriend f;
    f.Name = name;
    f.Birthday = Now();
    f.Id = id;
    m_base->Friends.push_back(f);
    auto* item = new QListWidgetItem(SexIcon(0), name, m_users);
    item->setData(Qt::UserRole, id);
    {
        // The new row is selected with signals blocked, and `ShowFriend` plus `PageControl1Change`
        // run directly afterwards.
        const QSignalBlocker block(m_users);
        m_users->setCurrentItem(item);
    }
    ShowFriend();
    PageControl1Change();
}

void TUManagerForm::DelUserButtonClick() {
    // The row is taken before the friend is deleted, because the item at that row is removed
    // afterwards.
    const int row = m_users->currentRow();
    TOneFriend* f = SelectedFriend();
    if (!m_base || !f) {
        EnableInfo(false);
        return;
    }
    const int linked = CountFriendLinks(m_base->Films, f->Id);
    if (m_base->Prompts().MessageDlg(DeleteFriendQuestion(f->Name, linked),
                                     TMsgDlgType::Confirmation, mbYesNo) != TModalResult::Yes)
        return;
    // The friend's index is its offset from the start of `m_base->Friends`, which relies on the
    // friends being stored contiguously.
    DeleteFriend(*m_base, size_t(f - m_base->Friends.data()));
    {
        const QSignalBlocker block(m_users);
        delete m_users->takeItem(row);
        // The last remaining row becomes current; with no rows left this is -1, so no friend is
        // selected and the page is disabled.
        m_users->setCurrentRow(m_users->count() - 1);
    }
    // Cleared so the deleted friend's Id is never passed to `StoreFriend`.
    m_shown = -1;
    ShowFriend();
    PageControl1Change();
}

// Renames the selected friend, with the current name preloaded in the prompt.
void TUManagerForm::UserGridDblClick() {
    TOneFriend* f = SelectedFriend();
    if (!f)
        return;
    QString name = f->Name;
    if (!AskName(name) || name.isEmpty() || !ConfirmText({name}))
        return;
    // Looked up again because the modal prompt runs an event loop, during which the base or the
    // friends may change.
    f = SelectedFriend();
    if (!f)
        return;
    f->Name = name;
    m_users->currentItem()->setText(name);
    ShowFriend();
}

void TUManagerForm::UpdateButtonClick() {
    if (m_shown >= 0)
        StoreFriend(m_shown);
    accept();
}

// ---------------------------------------------------------------- pages

void TUManagerForm::PageControl1Change() {
    // Tab 0 is the card and needs no refill; tabs 1 to 3 are film pages whose tag equals the tab
    // index.
    const int tag = m_pages->currentIndex();
    if (tag >= 1 && tag <= 3)
        FillPage(tag);
}

void TUManagerForm::FillPage(int tag) {
    // Rebuilds both lists of page `tag` from the films, for this page's link and the friend's Id.
    // The search position and mark are reset because the rows are new.
    TPage& p = Page(tag);
    const TOneFriend* f = SelectedFriend();
    if (!m_base || !f) {
        p.FriendModel->Clear();
        p.CollectionModel->Clear();
        return;
    }
    TFriendPage lists = FillFriendPage(m_base->Films, p.Link, f->Id);
    const bool original = p.Original->isChecked();
    p.FriendModel->SetFilms(std::move(lists.Friend), original);
    p.CollectionModel->SetFilms(std::move(lists.Collection), original);
    p.Position = -1;
    p.Marked = -1;
}

void TUManagerForm::FillCollection(int tag) {
    // Rebuilds only the collection, for example after a title-type switch, and leaves the friend
    // list as it is.
    TPage& p = Page(tag);
    const TOneFriend* f = SelectedFriend();
    if (!m_base || !f)
        return;
    TFriendPage lists = FillFriendPage(m_base->Films, p.Link, f->Id);
    p.CollectionModel->SetFilms(std::move(lists.Collection), p.Original->isChecked());
    p.Position = -1;
    p.Marked = -1;
}

namespace {

// `selectedRows` is sorted so the films come back in list order (`QModelIndex` orders by row
// first). Rows for which `FilmAt` gives null are skipped.
std::vector<TFilmType*> SelectedFilms(QListView* list, const TFilmTitleModel* model) {
    QModelIndexList rows = list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    std::vector<TFilmType*> films;
    for (const QModelIndex& index : rows)
        if (TFilmType* film = model->FilmAt(index.row()))
            films.push_back(film);
    return films;
}

} // namespace

// Links each selected collection film to the friend under this page's link, then refills both
// lists so that sent films change sides.
void TUManagerForm::SendFilmButtonClick(int tag) {
    TPage& p = Page(tag);
    const TOneFriend* f = SelectedFriend();
    if (!m_base || !f)
        return;
    const std::vector<TFilmType*> films = SelectedFilms(p.Collection, p.CollectionModel);
    if (films.empty())
        return;
    for (TFilmType* film : films)
        SendFilm(*m_base, *film, p.Link, f->Id);
    FillPage(tag);
}

// Taking films back only needs the link, not the friend; afterwards both lists are refilled.
void TUManagerForm::DeleteFromListButtonClick(int tag) {
    TPage& p = Page(tag);
    if (!m_base)
        return;
    const std::vector<TFilmType*> films = SelectedFilms(p.FriendList, p.FriendModel);
    if (films.empty())
        return;
    for (TFilmType* film : films)
        TakeBackFilm(*m_base, *film, p.Link);
    FillPage(tag);
}

void TUManagerForm::FriendFilmsListBoxClick(int tag) {
    TPage& p = Page(tag);
    TFilmType* film = p.FriendModel->FilmAt(p.FriendList->currentIndex().row());
    if (!film)
        return;
    // `m_filling` makes the `dateChanged` this causes return early in `SendDateChange`, so the
    // date just read is not written straight back.
    m_filling = true;
    p.Date->setDate(DateTimeToQDateTime(LinkDateOf(*film, p.Link)).date());
    m_filling = false;
}

// Stores the edited date, at midnight, as the link date of the current film in the friend list.
void TUManagerForm::SendDateChange(int tag) {
    if (m_filling || !m_base)
        return;
    TPage& p = Page(tag);
    TFilmType* film = p.FriendModel->FilmAt(p.FriendList->currentIndex().row());
    if (!film)
        return;
    SetLinkDate(*m_base, *film, p.Link,
                QDateTimeToDateTime(QDateTime(p.Date->date(), QTime(0, 0))));
}

// --------------------------------------------------------------- search

void TUManagerForm::Mark(int tag, int row) {
    // The previously marked row first gets back its own earlier selection state (`WasSelected`),
    // so search marking never permanently changes what the user selected. A negative row only
    // performs that restore.
    TPage& p = Page(tag);
    QItemSelectionModel* sel = p.Collection->selectionModel();
    if (p.Marked >= 0 && p.Marked < p.CollectionModel->rowCount())
        sel->select(p.CollectionModel->index(p.Marked),
                    p.WasSelected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    if (row < 0)
        return;
    const QModelIndex index = p.CollectionModel->index(row);
    p.WasSelected = sel->isSelected(index);
    p.Marked = row;
    // `setCurrentIndex` with `Select` adds the found row to the selection and makes it current,
    // and the list scrolls to show it.
    sel->setCurrentIndex(index, QItemSelectionModel::Select);
    p.Collection->scrollTo(index);
}

// Applies a search result: it stores the position, marks the found row if any, and optionally
// moves the current index to row 0 without changing the selection. It then writes back the field
// text and cursor that the search computed.
void TUManagerForm::ApplySearch(int tag, const TSearchResult& r) {
    TPage& p = Page(tag);
    p.Position = r.Position;
    if (r.Mark >= 0)
        Mark(tag, r.Mark);
    if (r.ToTop && p.CollectionModel->rowCount() > 0) {
        p.Collection->selectionModel()->setCurrentIndex(p.CollectionModel->index(0),
                                                        QItemSelectionModel::NoUpdate);
        p.Collection->scrollToTop();
    }
    p.Find->setText(r.Field.Text);
    p.Find->setCursorPosition(r.Field.Cursor);
}

// Handles key presses in a page's search field; returning true consumes the key. The checks run in
// order: Ctrl+Enter finds the next match, Escape moves focus to the collection, and Enter presses
// the page's send button.
bool TUManagerForm::FindEditKeyPress(int tag, QKeyEvent* event) {
    TPage& p = Page(tag);
    const QStringList& titles = p.CollectionModel->Titles();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    TSearchField field{p.Find->text(), p.Find->cursorPosition(), p.Find->selectionStart(),
                       int(p.Find->selectedText().size())};
    if (IsEnter(event) && (mods & Qt::ControlModifier)) {
        ApplySearch(tag, SearchNext(titles, field, p.Position));
        return true;
    }
    if (key == Qt::Key_Escape) {
        p.Collection->setFocus();
        return true;
    }
    if (IsEnter(event)) {
        p.Send->click();
        return true;
    }
    const bool shift = mods & Qt::ShiftModifier;
    // Up and Down without Shift scroll the collection one step while focus stays in the field.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !shift) {
        QScrollBar* bar = p.Collection->verticalScrollBar();
        bar->setValue(bar->value() + (key == Qt::Key_Up ? -1 : 1));
        return true;
    }
    const bool toTopKeys = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                           key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home ||
                           key == Qt::Key_Insert || key == Qt::Key_Delete ||
                           (key >= Qt::Key_F1 && key <= Qt::Key_F12);
    // Shift+Up/Down, paging, Home/End, Insert/Delete and F1 to F12 are consumed. They only make
    // the top visible row current, found at viewport point (1,1).
    if (toTopKeys) {
        const QModelIndex top = p.Collection->indexAt(QPoint(1, 1));
        if (top.isValid())
            p.Collection->selectionModel()->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
        return true;
    }
    // Keys with Ctrl, Meta or Alt go on to the line edit itself, so for example its copy and paste
    // shortcuts still work.
    if (mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
        return false;
    const int current = p.Collection->currentIndex().row();
    if (key == Qt::Key_Backspace) {
        ApplySearch(tag, SearchKeyControl(titles, field, current, true));
        return true;
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.front().isPrint())
        return false;
    // The search position is kept even when the character is rejected. A rejected printable
    // character is still consumed, so it never enters the field.
    const TSearchResult r = SearchKeyChar(titles, field, current, text.front());
    p.Position = r.Position;
    if (r.Accepted)
        ApplySearch(tag, r);
    return true;
}

bool TUManagerForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // On focus-in, the search field's selection is cleared and the cursor moved to the end,
        // before the field handles the event.
        for (int tag = 1; tag <= 3; ++tag)
            if (watched == Page(tag).Find) {
                Page(tag).Find->deselect();
                Page(tag).Find->end(false);
            }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Every key press in a search field goes to `FindEditKeyPress`; when it returns false, the
    // field handles the key itself.
    for (int tag = 1; tag <= 3; ++tag)
        if (watched == Page(tag).Find)
            return FindEditKeyPress(tag, key);
    // Escape in any other filtered widget rejects the dialog without storing the card.
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------- mail and web

void TUManagerForm::RxSpeedButton1Click() {
    // Opens a `mailto:` link built from the trimmed mail field; an empty field does nothing.
    const QString mail = m_card[5]->text().trimmed();
    if (!mail.isEmpty())
        OpenUrl(QUrl(QStringLiteral("mailto:") + mail));
}

void TUManagerForm::RxSpeedButton2Click() {
    QString web = m_card[6]->text().trimmed();
    if (web.isEmpty())
        return;
    if (!web.contains(QStringLiteral("://")))
        web = QStringLiteral("http://") + web;
    const QUrl url(web, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only valid http or https URLs that have a host are opened. Anything else draws a warning
    // that quotes the field's text exactly as typed.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        if (m_base)
            m_base->Prompts().MessageDlg(
                QStringLiteral("Адрес %1 не является адресом веб-страницы.").arg(m_card[6]->text()),
                TMsgDlgType::Warning, mbOK);
        return;
    }
    OpenUrl(url);
}

// ------------------------------------------------------------ the file

void TUManagerForm::N1Click() {
    // Needs both a base and the `Prompts` file chooser. The card is stored first so the saved file
    // includes the edits still on screen.
    if (!m_base || !Prompts)
        return;
    if (m_shown >= 0)
        StoreFriend(m_shown);
    QString folder = LoadDialogDir(UsersFolderKey);
    if (folder.isEmpty())
        folder = m_base->BaseDir;
    // An empty file name means the chooser was cancelled. The folder is remembered before
    // `WithIniExtension` adjusts the name.
    QString fileName = Prompts->ChooseSaveFile(QString(), folder, UsersFilter);
    if (fileName.isEmpty())
        return;
    RememberFolder(fileName);
    fileName = WithIniExtension(fileName);
    try {
        // `SaveUsers` fills the configuration and `UpdateFile` writes it to disk.
        TCFGWork work(fileName, *m_base);
        work.SaveUsers();
        work.UpdateFile();
    } catch (const EStreamError& e) {
        // For a stream error, the system error code is turned into a reason text; when that reason
        // is empty, the exception's own message is used.
        QString reason = FileReason(e.SystemError());
        m_base->Prompts().MessageDlg(
            QStringLiteral("Не удалось записать файл %1: %2")
                .arg(QDir::toNativeSeparators(fileName), reason.isEmpty() ? e.Message() : reason),
            TMsgDlgType::Error, mbOK);
    } catch (const Exception& e) {
        m_base->Prompts().MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
    }
}

void TUManagerForm::N2Click() {
    // Loads friends from an INI file into the base. The card is not stored first.
    if (!m_base || !Prompts)
        return;
    QString folder = LoadDialogDir(UsersFolderKey);
    if (folder.isEmpty())
        folder = m_base->BaseDir;
    QString fileName = Prompts->ChooseOpenFile(QString(), folder, UsersFilter);
    if (!fileName.isEmpty()) {
        RememberFolder(fileName);
        fileName = WithIniExtension(fileName);
        try {
            TCFGWork work(fileName, *m_base);
            work.LoadUsers();
        } catch (const Exception& e) {
            m_base->Prompts().MessageDlg(FileErrorText(e), TMsgDlgType::Error, mbOK);
        }
    }
    // Runs even after Cancel or a failed load, rebuilding the list and card from the base and
    // dropping any card edits that were not stored.
    FormActivate();
}
