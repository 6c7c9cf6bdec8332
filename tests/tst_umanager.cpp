// The friends manager, its name prompt and the lent-films panel, driven as a
// user would: friends added, renamed and deleted, films lent and taken back,
// the card kept or dropped, the search field, the mail and web buttons, the
// friends file from the menu, and the panel's tabs and counts.
#include "keys_kit.h"
#include "settings_kit.h"

#include "base/FilmTitleModel.h"
#include "settings/SendFilms.h"
#include "settings/UManager.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A prompts double: every message is answered with OK, read errors stop, and both file dialogs
// hand out the queued paths front-first, giving an empty path once the queue is used up.
class TFiles : public TWindowPrompts {
public:
    // Paths for the next dialogs, one per call; tests fill it again before each menu command.
    QStringList Files;
    TModalResult MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons) override {
        return TModalResult::OK;
    }
    TReadErrorChoice ReadError(const TReadErrorReport&) override { return TReadErrorChoice::Stop; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override {
        return Files.isEmpty() ? QString() : Files.takeFirst();
    }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override {
        return Files.isEmpty() ? QString() : Files.takeFirst();
    }
};

// Only id and name are set; every other field keeps its TOneFriend default.
TOneFriend Friend(int32_t id, const char* name) {
    TOneFriend f;
    f.Id = id;
    f.Name = QString::fromUtf8(name);
    return f;
}

// Appends a film with one translated title and, when original is not empty, one original title;
// its id is the base's LastFilmId after incrementing it, so ids follow one another.
TFilmType& AddTitled(TFilmClass& base, const char* second, const char* original = "") {
    auto film = NewFilm();
    film->TranslatedTitles.Add(QString::fromUtf8(second));
    // Only the first character is tested, so the default "" adds no original title.
    if (*original)
        film->OriginalTitles.Add(QString::fromUtf8(original));
    film->FilmId = ++base.LastFilmId;
    base.Films.push_back(std::move(film));
    return *base.Films.back();
}

QStringList Titles(const TFilmTitleModel* model) {
    return model->Titles();
}

// Builds a fresh selection of the given rows in column 0 without moving the current index; the
// lend and take-back commands act on this selection.
void SelectRows(QListView* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows)
        list->selectionModel()->select(list->model()->index(r, 0), QItemSelectionModel::Select);
}

} // namespace

// Each test builds its own base and form; m_prompts is reset in init, so queued answers and
// recorded message texts never carry over between tests.
class TestUManager : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The host and prompts are passed to every base; tests queue confirmation answers in
    // m_prompts.Answers and read shown messages from m_prompts.Texts().
    TSettingsHost m_host;
    TSettingsPrompts m_prompts;

    // A base with default settings, a fixed file name that appears in the window title, and five
    // titled films.
    std::unique_ptr<TFilmClass> NewBase() {
        auto base = std::make_unique<TFilmClass>(QString(), false, QString(), &m_host, &m_prompts);
        SetDefaultSettings(*base);
        base->FileName = "/home/user/Фильмы.mvk";
        for (const char* t : {"Сталкер", "Солярис", "Зеркало", "Андрей Рублёв", "Ирония судьбы"})
            AddTitled(*base, t);
        // Cleared after the films are added, so a test can check whether a command marks the base
        // modified.
        base->SetModified(false);
        return base;
    }

    // The manager shown on the base, as its commands show it.
    static void Open(TUManagerForm& form, TFilmClass& base) {
        form.SetBase(&base);
        // Activation reloads the lists from the base, so calling Open again after replacing
        // base->Friends shows the new list.
        form.FormActivate();
    }

    // The manager shown on its lent-films page, the search field focused.
    static QLineEdit* OpenSearch(TUManagerForm& form, TFilmClass& base) {
        Open(form, base);
        // Shown so that focus and key clicks reach the search field.
        form.show();
        form.PageControl1()->setCurrentIndex(1);
        QLineEdit* find = form.FindEdit(1);
        find->setFocus();
        return find;
    }

private slots:
    void initTestCase() {
        // Test mode and the INI path under the temporary directory keep settings written by the
        // forms away from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("user"));
    }
    void init() {
        m_prompts = TSettingsPrompts();
        // A fixed now makes lend dates comparable with Now().
        Clock::SetFixedNow(QDateTime(QDate(2026, 12, 14), QTime(15, 0)));
    }
    void cleanup() { Clock::SetFixedNow(std::nullopt); }

    // Without friends nothing can be edited; "Новый" adds id 1; ids 1, 2, 4
    // give 3.
    void newFriends() {
        auto base = NewBase();
        TUManagerForm form;
        Open(form, *base);
        QCOMPARE(
            form.windowTitle(),
            QStringLiteral("Менеджер отданных фильмов и списка друзей - /home/user/Фильмы.mvk"));
        QVERIFY(!form.PageControl1()->isEnabled());
        QStringList names{"Петя", "", "Маша"};
        // Each call hands out the next name and reports OK, so the empty second name checks that
        // an accepted empty name still adds nobody.
        form.AskName = [&names](QString& name) {
            name = names.takeFirst();
            return true;
        };
        form.NewUserButtonClick();
        QCOMPARE(int(base->Friends.size()), 1);
        QCOMPARE(base->Friends[0].Id, 1);
        QVERIFY(form.PageControl1()->isEnabled());
        QCOMPARE(form.UserGrid()->currentItem()->text(), QStringLiteral("Петя"));
        form.NewUserButtonClick(); // an empty name adds nobody
        QCOMPARE(int(base->Friends.size()), 1);
        // With ids 1, 2 and 4 the new friend gets 3, the free gap, not 5; it is still appended at
        // the end of the list.
        base->Friends = {Friend(1, "A"), Friend(2, "B"), Friend(4, "D")};
        Open(form, *base);
        form.NewUserButtonClick();
        QCOMPARE(base->Friends.back().Id, 3);
        QCOMPARE(form.UserGrid()->count(), 4);
        // Adding friends leaves the base unmodified, as checked here.
        QVERIFY(!base->GetModified());
    }

    // Lending two films, taking them back; the page of another friend.
    void lendAndTakeBack() {
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя"), Friend(2, "Маша")};
        TUManagerForm form;
        Open(form, *base);
        form.PageControl1()->setCurrentIndex(1);
        // The list is sorted, so rows 1 and 3 are the two films selected below.
        QCOMPARE(Titles(form.CollectionModel(1)),
                 QStringList({"Андрей Рублёв", "Зеркало", "Ирония судьбы", "Солярис", "Сталкер"}));
        SelectRows(form.CollectionList(1), {1, 3});
        form.SendFilmButtonClick(1);
        QCOMPARE(Titles(form.FriendModel(1)), QStringList({"Зеркало", "Солярис"}));
        // Five films less the two lent leaves 3 in the collection.
        QCOMPARE(form.CollectionModel(1)->rowCount(), 3);
        TFilmType* lent = form.FriendModel(1)->FilmAt(0);
        QCOMPARE(lent->LentTo, 1);
        QCOMPARE(lent->LentDate, Now());
        QVERIFY(base->GetModified());

        // The order page of the other friend still offers them.
        form.UserGrid()->setCurrentRow(1);
        form.PageControl1()->setCurrentIndex(2);
        // Lent films stay orderable: the order page of the second friend still lists all 5.
        QCOMPARE(form.CollectionModel(2)->rowCount(), 5);
        form.PageControl1()->setCurrentIndex(1);
        QCOMPARE(form.CollectionModel(1)->rowCount(), 3);

        form.UserGrid()->setCurrentRow(0);
        // The clock is moved so the check below shows that taking a film back keeps its old lend
        // date.
        Clock::SetFixedNow(QDateTime(QDate(2027, 1, 1), QTime(9, 0)));
        SelectRows(form.FriendList(1), {0, 1});
        form.DeleteFromListButtonClick(1);
        QCOMPARE(form.FriendModel(1)->rowCount(), 0);
        // LentTo 0 marks the film as back in the collection.
        QCOMPARE(lent->LentTo, 0);
        QCOMPARE(DateTimeToQDateTime(lent->LentDate).date(), QDate(2026, 12, 14));

        // Original titles on the radio's word.
        form.OriginalRadio(1)->setChecked(true);
        QCOMPARE(form.CollectionModel(1)->Original(), true);
    }

    // A date picked on the order page is the order date.
    void pageDates() {
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя")};
        TFilmType& film = *base->Films[0];
        film.RequestedBy = 1;
        // The lend date is set only to show below that picking an order date leaves it at 5.
        film.LentDate = 5;
        TUManagerForm form;
        Open(form, *base);
        form.PageControl1()->setCurrentIndex(2);
        // The ordered film must be current in the friend list of the order page for the date edit
        // to act on it.
        form.FriendList(2)->setCurrentIndex(form.FriendModel(2)->index(0));
        form.DateEdit(2)->setDate(QDate(2020, 2, 3));
        QCOMPARE(DateTimeToQDateTime(film.RequestDate).date(), QDate(2020, 2, 3));
        QCOMPARE(film.LentDate, 5.0);
    }

    // "Удалить" asks; Yes frees the films, No keeps everything.
    void deleteAsks() {
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя"), Friend(2, "Маша")};
        base->Films[0]->LentTo = 1;
        TUManagerForm form;
        Open(form, *base);
        // One answer per question: No here, Yes for the second click.
        m_prompts.Answers = {TModalResult::No};
        form.DelUserButtonClick();
        QCOMPARE(int(base->Friends.size()), 2);
        m_prompts.Answers = {TModalResult::Yes};
        form.DelUserButtonClick();
        // The count in the question covers films lent, ordered or recorded for that friend; here
        // one lent film.
        QCOMPARE(m_prompts.Texts().last(),
                 QStringLiteral("Удалить «Петя»? Отданные, заказанные и записываемые для него "
                                "фильмы (1) вернутся в коллекцию."));
        QCOMPARE(int(base->Friends.size()), 1);
        QCOMPARE(base->Films[0]->LentTo, 0);
        // After deleting the current friend the remaining one becomes current.
        QCOMPARE(form.UserGrid()->currentItem()->text(), QStringLiteral("Маша"));
    }

    // Two friends that a saved base gives one id: after reopening each has its
    // own, so selecting, editing and deleting the second touches only it,
    // and the films lent under the shared id stay with the first.
    void repeatedIdsReopened() {
        const QString file = m_dir.filePath("twins.mvk");
        {
            auto base = NewBase();
            base->FileName = file;
            base->BaseDir = m_dir.path() + '/';
            base->CodecFileName = m_dir.filePath("codec.lmp");
            // Ids 2, 2 and -5: a duplicate and a negative id, saved as they are.
            base->Friends = {Friend(2, "Петя"), Friend(2, "Маша"), Friend(-5, "Вова")};
            base->Films[0]->LentTo = 2;
            base->Films[1]->LentTo = 1; // a link with no friend keeps its id
            base->FullRewrite = 1;
            base->SaveBase(file);
        }
        // Reopening the saved file gives the friends ids 2, 3 and 4, the first keeping its id.
        TFilmClass base(file, true, file, &m_host, &m_prompts);
        QCOMPARE(int(base.Friends.size()), 3);
        QCOMPARE(base.Friends[0].Id, 2);
        QCOMPARE(base.Friends[1].Id, 3);
        QCOMPARE(base.Friends[2].Id, 4);
        TUManagerForm form;
        Open(form, base);
        form.PageControl1()->setCurrentIndex(1);
        // The film saved as lent to id 2 stays with the first friend.
        QCOMPARE(Titles(form.FriendModel(1)), QStringList{"Сталкер"});
        form.UserGrid()->setCurrentRow(1);
        QCOMPARE(form.UserGrid()->currentItem()->text(), QStringLiteral("Маша"));
        QCOMPARE(Titles(form.FriendModel(1)), QStringList());
        // The card text goes into the second friend when the selection moves away, and the first
        // friend's card shows empty.
        form.CardEdit(1)->setText("222-22-22");
        form.UserGrid()->setCurrentRow(0);
        QCOMPARE(base.Friends[1].HomePhone, QStringLiteral("222-22-22"));
        QCOMPARE(base.Friends[0].HomePhone, QString());
        QCOMPARE(form.CardEdit(1)->text(), QString());
        form.UserGrid()->setCurrentRow(1);
        m_prompts.Answers = {TModalResult::Yes};
        form.DelUserButtonClick();
        QCOMPARE(int(base.Friends.size()), 2);
        QCOMPARE(base.Friends[0].Name, QStringLiteral("Петя"));
        // Deleting the second friend touches neither film, including the link to id 1 that has no
        // friend.
        QCOMPARE(base.Films[0]->LentTo, 2);
        QCOMPARE(base.Films[1]->LentTo, 1);
    }

    // The list sorts "ё" with "е": typing "Лет" goes past "Лёд" to "Лето".
    void searchYo() {
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя")};
        for (const char* t : {"Лёгкий пар", "Лето", "Лес"})
            AddTitled(*base, t);
        TUManagerForm form;
        QLineEdit* find = OpenSearch(form, *base);
        TypeText(find, "Лет");
        QCOMPARE(find->text(), QStringLiteral("Лет"));
        const int row = form.CollectionList(1)->currentIndex().row();
        // Typing past the "ё" title lands the current row on the title that continues the typed
        // text.
        QCOMPARE(Titles(form.CollectionModel(1)).value(row), QStringLiteral("Лето"));
        find->clear();
        // The mixed-case text is kept, so it matched a title: the match ignores case and treats
        // "е" as "ё".
        TypeText(find, "лЕГ");
        QCOMPARE(find->text(), QStringLiteral("лЕГ"));
    }

    // The card: kept when another friend is selected, dropped by Esc.
    void card() {
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя"), Friend(2, "Маша")};
        TUManagerForm form;
        Open(form, *base);
        form.CardEdit(1)->setText("123-45-67");
        // Moving to another friend and back stores the card text into the first friend.
        form.UserGrid()->setCurrentRow(1);
        form.UserGrid()->setCurrentRow(0);
        QCOMPARE(form.CardEdit(1)->text(), QStringLiteral("123-45-67"));
        QCOMPARE(base->Friends[0].HomePhone, QStringLiteral("123-45-67"));
        form.CardEdit(1)->setText("000");
        form.show();
        // Esc drops the unsaved "000"; the friend keeps the stored number.
        QTest::keyClick(form.CardEdit(1), Qt::Key_Escape);
        QCOMPARE(base->Friends[0].HomePhone, QStringLiteral("123-45-67"));
        // The sex goes into the friend at once.
        Open(form, *base);
        form.SexEdit()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted as a user's pick
        // would.
        emit form.SexEdit()->activated(1);
        QCOMPARE(base->Friends[0].Sex, uint8_t(1));
    }

    // The search field: a character that continues a title marks it; one
    // that continues none is dropped.
    void searchField() {
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя")};
        TUManagerForm form;
        QLineEdit* find = OpenSearch(form, *base);
        TypeText(find, "Со");
        QCOMPARE(find->text(), QStringLiteral("Со"));
        // "Со" marks row 3, the first title in the sorted list that starts with it.
        QCOMPARE(form.CollectionList(1)->currentIndex().row(), 3);
        // No title continues "Сox", so the character is dropped.
        QTest::keyClick(find, 'x');
        QCOMPARE(find->text(), QStringLiteral("Со"));
        TypeText(find, "л");
        QCOMPARE(find->text(), QStringLiteral("Сол"));
        QVERIFY(form.CollectionList(1)->selectionModel()->isSelected(
            form.CollectionModel(1)->index(3)));
        // Backspace shortens the text and leaves the mark where it was.
        QTest::keyClick(find, Qt::Key_Backspace);
        QCOMPARE(find->text(), QStringLiteral("Со"));
        // Enter lends what is marked.
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(Titles(form.FriendModel(1)), QStringList{"Солярис"});
    }

    void webAndMail_data() {
        // web is the friend's address; opened is the URL expected at the second button, empty when
        // nothing may open, in which case a message names the address.
        QTest::addColumn<QString>("web");
        QTest::addColumn<QString>("opened");
        QTest::newRow("no scheme") << "example.org/films"
                                   << "http://example.org/films";
        QTest::newRow("https") << "https://example.org"
                               << "https://example.org";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
    }
    void webAndMail() {
        QFETCH(QString, web);
        QFETCH(QString, opened);
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя")};
        base->Friends[0].EMail = "petya@example.org";
        base->Friends[0].WebAddress = web;
        TUManagerForm form;
        QStringList urls;
        // URLs are collected instead of being opened.
        form.OpenUrl = [&urls](const QUrl& url) { urls << url.toString(); };
        Open(form, *base);
        form.RxSpeedButton1Click();
        form.RxSpeedButton2Click();
        QCOMPARE(urls.value(0), QStringLiteral("mailto:petya@example.org"));
        // When only the mail link was opened, value(1) gives an empty string.
        QCOMPARE(urls.value(1), opened);
        if (opened.isEmpty())
            QCOMPARE(m_prompts.Texts().last(),
                     QStringLiteral("Адрес %1 не является адресом веб-страницы.").arg(web));
    }

    // The menu's export and import through the file dialogs.
    void friendsFile() {
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя"), Friend(2, "Маша")};
        base->Films[1]->LentTo = 2;
        TFiles files;
        TUManagerForm form;
        form.Prompts = &files;
        Open(form, *base);
        // Given without a suffix; the export writes the file with ".ini" added.
        files.Files = {m_dir.filePath("friends")};
        form.N1Click();
        QVERIFY(QFile::exists(m_dir.filePath("friends.ini")));
        // Friends and the lend link are cleared so the import must restore both.
        base->Friends.clear();
        base->Films[1]->LentTo = 0;
        files.Files = {m_dir.filePath("friends.ini")};
        form.N2Click();
        QCOMPARE(form.UserGrid()->count(), 2);
        QCOMPARE(base->Films[1]->LentTo, 2);
        // A file that is no friends file: a message, nothing changed.
        files.Files = {m_dir.filePath("friends-missing.ini")};
        form.N2Click();
        QCOMPARE(int(base->Friends.size()), 2);
        QVERIFY(m_prompts.Texts().last().contains("нет списка друзей"));
    }

    // The name prompt: OK only with a name; Enter on an empty field adds
    // nobody, Esc cancels.
    void namePrompt() {
        TUserNameForm prompt;
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Введите инициалы"));
        prompt.UserNameEdit()->clear();
        QVERIFY(!prompt.OKButton()->isEnabled());
        // Queued before exec, so the keys are sent while the dialog runs; Enter on the empty field
        // leaves it open.
        QTimer::singleShot(0, [&] {
            QTest::keyClick(prompt.UserNameEdit(), Qt::Key_Return);
            QVERIFY(prompt.isVisible());
            TypeText(prompt.UserNameEdit(), "Коля");
            QTest::keyClick(prompt.UserNameEdit(), Qt::Key_Return);
        });
        QCOMPARE(prompt.exec(), int(QDialog::Accepted));
        QTimer::singleShot(0, [&] {
            // On the second run the name from the first is still there, selected.
            QCOMPARE(prompt.UserNameEdit()->selectedText(), QStringLiteral("Коля"));
            QTest::keyClick(prompt.UserNameEdit(), Qt::Key_Escape);
        });
        QCOMPARE(prompt.exec(), int(QDialog::Rejected));
    }

    // The panel: a tab per friend holding its id, the counts, the titles,
    // a refresh only when something changed, nothing kept of a closed base.
    void panel() {
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя"), Friend(2, "Маша")};
        base->Films[0]->LentTo = 1;
        base->Films[0]->OriginalTitles.Add("Stalker");
        // Lent to an id with no friend: counted in the window title's 2 films but shown on no tab.
        base->Films[1]->LentTo = 9;
        TFilmClass* active = base.get();
        TViewSendFilmForm panel;
        panel.ActiveBase = [&active] { return active; };
        panel.RefreshFriendTabs();
        QCOMPARE(panel.TabSet1()->count(), 2);
        // Each tab's data holds its friend's id.
        QCOMPARE(panel.TabSet1()->tabData(1).toInt(), 2);
        QCOMPARE(panel.GroupBox1()->title(), QStringLiteral("Отдано фильмов - 1 (дисков - 1)"));
        QCOMPARE(panel.windowTitle(), QStringLiteral("Отданные фильмы [фильмов - 2 / дисков - 2]"));
        auto* model = static_cast<TFilmTitleModel*>(panel.FilmsListBox()->model());
        QCOMPARE(model->Titles(), QStringList{"Сталкер"});
        panel.OriginalRadio()->setChecked(true);
        QCOMPARE(model->Titles(), QStringList{"Stalker"});
        panel.TabSet1()->setCurrentIndex(1);
        // The second friend has nothing lent: empty title and empty list.
        QCOMPARE(panel.GroupBox1()->title(), QString());
        QCOMPARE(model->rowCount(), 0);

        // A friend added elsewhere: the next activation rebuilds the tabs.
        base->Friends.push_back(Friend(3, "Коля"));
        // A changed friend list makes the refresh rebuild the tabs, 2 → 3.
        panel.RefreshIfChanged();
        QCOMPARE(panel.TabSet1()->count(), 3);
        panel.ForgetBase(base.get());
        QVERIFY(!panel.RememberedBase());
        active = nullptr;
        // With no active base the tabs are cleared and the list disabled.
        panel.RefreshIfChanged();
        QCOMPARE(panel.TabSet1()->count(), 0);
        QCOMPARE(panel.windowTitle(), QStringLiteral("Отданные фильмы"));
        QVERIFY(!panel.FilmsListBox()->isEnabled());
    }

    void snapping_data() {
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<QPoint>("result");
        // Ranges are closed before 10: within 9 pixels of an edge the panel snaps, at 10 it stays.
        // E.g. bottom near the top: panel bottom 95, main top 100, gap 5, so the panel moves to y
        // = 0.
        const QRect main(100, 100, 800, 600); // right 900, bottom 700
        QTest::newRow("top 9 below the bottom") << QRect(300, 709, 200, 100) << QPoint(300, 700);
        QTest::newRow("top 10 below the bottom") << QRect(300, 710, 200, 100) << QPoint(300, 710);
        QTest::newRow("bottom near the top") << QRect(300, -5, 200, 100) << QPoint(300, 0);
        QTest::newRow("left near the right") << QRect(895, 300, 200, 100) << QPoint(900, 300);
        // Panel right edge 105 is 5 pixels from the main left edge 100, so x becomes 100 − 200 =
        // −100.
        QTest::newRow("right near the left") << QRect(-95, 300, 200, 100) << QPoint(-100, 300);
    }
    void snapping() {
        QFETCH(QRect, panel);
        QFETCH(QPoint, result);
        QCOMPARE(SnapToWindow(QRect(100, 100, 800, 600), panel), result);
    }

    // The main window: the friends button opens the manager on the active
    // base; the "Окна" item docks the panel, ticked, and hides it again.
    void mainWindow() {
        TFiles prompts;
        TForm1 window(&prompts);
        // The stubs keep the test off the keyboard state and the system tray.
        window.CtrlHeld = [] { return false; };
        window.TrayAvailable = false;
        // Without an open base the friends command is disabled.
        QVERIFY(!window.Command("ManageFriendButton")->isEnabled());
        window.CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        base->Friends = {Friend(1, "Петя")};
        AddTitled(*base, "Сталкер").LentTo = 1;
        QVERIFY(window.Command("ManageFriendButton")->isEnabled());
        // Queued before the trigger so it runs while the manager is open; it checks the list and
        // clicks that button, after which trigger returns.
        QTimer::singleShot(0, [&] {
            QCOMPARE(window.UManagerForm().UserGrid()->count(), 1);
            window.UManagerForm().findChild<QPushButton*>("mxFlatButton6")->click();
        });
        window.Command("ManageFriendButton")->trigger();
        QAction* item = window.Command("SendFilmsMenuItem");
        QVERIFY(item->isEnabled());
        item->trigger();
        QVERIFY(item->isChecked());
        TViewSendFilmForm& panel = window.SendFilmsPanel();
        QCOMPARE(panel.TabSet1()->count(), 1);
        // Docked into the main window, not a separate window.
        QVERIFY(!panel.isWindow());
        item->trigger();
        QVERIFY(!panel.isVisible());
        // Cleared so closing the base asks nothing.
        base->SetModified(false);
        window.CloseBaseMenuClick();
        // Closing the base leaves the panel with no tabs.
        QCOMPARE(panel.TabSet1()->count(), 0);
    }

    void screenshot() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя Иванов"), Friend(2, "Маша Петрова"), Friend(3, "Коля")};
        base->Friends[1].Sex = 1;
        base->Friends[0].HomePhone = "123-45-67";
        base->Friends[0].EMail = "petya@example.org";
        base->Friends[0].Birthday = EncodeDate(1980, 5, 17);
        base->Films[0]->LentTo = 1;
        base->Films[2]->LentTo = 1;
        base->Films[1]->RequestedBy = 1;
        base->Films[3]->RecordFor = 1;
        TUManagerForm form;
        Open(form, *base);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QFileInfo info(target);
        const auto file = [&info](const QString& part) {
            // For a target "shot.png" the files are "shot-0.png" to "shot-3.png", "shot-name.png"
            // and "shot-panel.png" in the same folder.
            return info.path() + "/" + info.completeBaseName() + "-" + part + "." + info.suffix();
        };
        for (int page = 0; page < 4; ++page) {
            form.PageControl1()->setCurrentIndex(page);
            QApplication::processEvents();
            QVERIFY(form.grab().save(file(QString::number(page))));
        }
        TUserNameForm prompt;
        prompt.UserNameEdit()->setText("Коля");
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        QVERIFY(prompt.grab().save(file("name")));

        TFiles prompts;
        TForm1 window(&prompts);
        window.CtrlHeld = [] { return false; };
        window.TrayAvailable = false;
        window.resize(900, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.CreateBaseMenuItemClick();
        TFilmClass* active = ActiveBase;
        active->Friends = base->Friends;
        for (const char* t : {"Сталкер", "Солярис", "Зеркало", "Андрей Рублёв"})
            AddTitled(*active, t).LentTo = 1;
        active->Films.back()->LentTo = 2;
        active->FilterComboChange();
        window.Command("SendFilmsMenuItem")->trigger();
        QApplication::processEvents();
        QVERIFY(window.grab().save(file("panel")));
        // Cleared so the window closes at the end of the test without a save question.
        active->SetModified(false);
    }
};

QTEST_MAIN(TestUManager)
#include "tst_umanager.moc"
