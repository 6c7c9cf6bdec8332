// The main window's comparison and transfer mode end to end, their dialogs,
// the about box and the time calculator window.
#include "base/FilmClass.h"
#include "base/FilmTree.h"
#include "base/GenresWork.h"
#include "base/MediaInfo.h"
#include "base/MyUtils.h"
#include "base/PartnerLinks.h"
#include "base/gui/MyForm.h"
#include "compare_kit.h"
#include "keys_kit.h"
#include "script_prompts.h"
#include "settings/BaseCompare.h"
#include "ui/TransferCommands.h"
#include "ui/Unit1.h"
#include "ui/Unit11.h"
#include "ui/Unit4.h"
#include "ui/Unit9.h"
#include "ui/controls/DockPanel.h"
#include "ui/controls/DockTree.h"
#include "ui/controls/MyPBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Returns the "IconName" property of the window the form shows for this base, or an empty string
// when the form has no window for it; the tests compare it with names such as "MAINICON",
// "MSENDICON" and "MCOMPARE" to see which mode a base's window is in.
QString IconOf(TForm1& form, TFilmClass* base) {
    TMyForm* window = form.BaseWindow(base);
    return window ? window->property("IconName").toString() : QString();
}

} // namespace

// Every test slot gets a new main window from init, built around m_prompts, and cleanup destroys
// it. As a result, bases, links and scripted answers from one test never reach the next, while the
// settings folder and Qt's test mode set in initTestCase hold for the whole run.
class TestTransfer : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    // Shared with each form made in init: Texts collects every message the form showed, Answers
    // scripts replies to its questions, and Unexpected marks a prompt the script did not cover.
    TScriptPrompts m_prompts;
    // Recreated in init and reset in cleanup, so Form() and Commands() are valid only inside a
    // test slot.
    std::unique_ptr<TForm1> m_form;

    TForm1& Form() { return *m_form; }
    // Its Exec hooks stand in for showing the compare, send-target and about dialogs; the tests
    // replace them to answer those dialogs in code and to return accept (true) or cancel (false).
    TTransferCommands& Commands() { return Form().TransferCommands(); }

    // A new base named Caption with films of these second titles, shown in
    // its tree.
    TFilmClass* NewBase(const QString& caption, const QStringList& titles) {
        // CreateBaseMenuItemClick makes the new base the active one, so ActiveBase must be read
        // right after it and before any other base is created. Each film takes its id from
        // ++LastFilmId, and its original title is the translated title plus " (orig)", e.g. "Два"
        // gets "Два (orig)".
        Form().CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        base->Caption = caption;
        for (const QString& title : titles) {
            base->Films.push_back(NewFilm());
            TFilmType& film = *base->Films.back();
            film.FilmId = ++base->LastFilmId;
            film.TranslatedTitles.Add(title);
            film.OriginalTitles.Add(title + QStringLiteral(" (orig)"));
        }
        // The films were pushed straight into Films, so the filter is reapplied and the base
        // activated to bring them into its tree and window; the tests then count rows with
        // Tree->NodeCount.
        base->FilterComboChange();
        Form().BaseActivated(base);
        return base;
    }

    // The first translated title of each film, in the order of Films, with recycled films
    // included.
    static QStringList Titles(const TFilmClass& base) {
        QStringList out;
        for (const auto& film : base.Films)
            out << film->TranslatedTitles.Get(0);
        return out;
    }

    // The comparison dialog answered: source and destination indexes.
    void AnswerCompare(int source, int dest, bool second) {
        // source and dest are captured by value, so the hook still holds them when the compare
        // command runs it later.
        Commands().ExecCompare = [=](TBaseCompareForm& dialog) {
            return PickAndCompare(dialog, source, dest, second);
        };
    }

    void AnswerTarget(int target) {
        // The dialog is activated first so its combo is filled; the target is looked up by item
        // data (a base index, or NewBaseTarget for a new base). An absent target cancels, and
        // after the change handler runs, the dialog counts as accepted only if that choice enabled
        // the OK button.
        Commands().ExecSelectSend = [=](TSelectSendForm& dialog) {
            dialog.FormActivate();
            const int item = dialog.ComboBox1()->findData(target);
            if (item < 0)
                return false;
            dialog.ComboBox1()->setCurrentIndex(item);
            dialog.ComboBox1Change();
            return dialog.Button1()->isEnabled();
        };
    }

private slots:
    void initTestCase() {
        // Test mode and an INI path inside the temporary folder send every settings write of the
        // forms to that folder for the whole run.
        QVERIFY(m_settingsDir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    void init() { m_form = NewScriptedForm(m_prompts); }

    void cleanup() {
        // Fails the test when the form asked something the script had no answer for, listing every
        // prompt text joined by " | ".
        QVERIFY2(!m_prompts.Unexpected, qPrintable(m_prompts.Texts.join(" | ")));
        // Result and partner bases are unsaved: their close questions are No.
        for (TFilmClass* base : Form().OpenBases()) {
            // With the modified flag cleared and no file name, destroying the form below has
            // nothing to ask about these bases.
            base->SetModified(false);
            base->FileName.clear();
        }
        m_form.reset();
    }

    // ------------------------------------------------------ comparison

    void comparisonMakesTwoResultBases() {
        // A holds "Matrix" and "Alien"; B holds " matrix " and "Heat", which the comparison by
        // translated titles treats as the same as A's "Matrix".
        TFilmClass* a = NewBase("A", {"Matrix", "Alien"});
        TFilmClass* b = NewBase("B", {" matrix ", "Heat"});
        // A film of A in its recycle bin takes part as an ordinary film.
        a->Films[1]->Status = FilmStatusRecycled;
        QVERIFY(Form().Command("CompareButton")->isEnabled());
        QVERIFY(Form().Command("CompareMenuItem")->isEnabled());
        // Source A (index 0), destination B (index 1), with the third argument true comparing
        // translated titles: r1 gets A's films missing from B ("Alien"), r2 gets B's films missing
        // from A ("Heat").
        AnswerCompare(0, 1, true);
        Form().Command("CompareMenuItem")->trigger();
        const auto bases = Form().OpenBases();
        // The two result bases are appended after the compared ones, so r1 is bases[2] and r2 is
        // bases[3].
        QCOMPARE(bases.size(), size_t(4));
        TFilmClass* r1 = bases[2];
        TFilmClass* r2 = bases[3];
        QCOMPARE(r1->Caption, QStringLiteral("Сравнение. В B нет фильмов из A"));
        QCOMPARE(r2->Caption, QStringLiteral("Сравнение. В A нет фильмов из базы B"));
        QCOMPARE(Titles(*r1), QStringList{"Alien"});
        QCOMPARE(Titles(*r2), QStringList{"Heat"});
        // The copy of the recycled "Alien" comes back with normal status, not recycled.
        QCOMPARE(r1->Films[0]->Status, uint8_t(FilmStatusNormal));
        QCOMPARE(r1->Tree->NodeCount(), 1);
        QCOMPARE(r2->Tree->NodeCount(), 1);
        for (TFilmClass* r : {r1, r2}) {
            // Results are new, modified and unnamed, which is why cleanup clears these flags
            // before closing.
            QVERIFY(r->GetModified());
            QVERIFY(r->FileName.isEmpty());
            QCOMPARE(IconOf(Form(), r), QStringLiteral("MCOMPARE"));
        }
        // The compared bases are unchanged; the active base stays.
        QCOMPARE(Titles(*a), (QStringList{"Matrix", "Alien"}));
        QCOMPARE(ActiveBase, b);
        QCOMPARE(Form().StatusPanel1(), QStringLiteral("Работа с базой"));
        QVERIFY(Form().PBar()->isHidden());
        // Four bases: no comparison until two are left.
        QVERIFY(!Form().Command("CompareButton")->isEnabled());
        // The Save item follows the modified flag of the active base, which is still B.
        QVERIFY(Form().Command("SaveMenuItem")->isEnabled() == b->GetModified());
        QVERIFY(m_prompts.Texts.isEmpty());
    }

    void comparisonByOriginalTitles() {
        NewBase("A", {"Один", "Два"});
        TFilmClass* b = NewBase("B", {"Один"});
        // B's only film now has an upper-case form of A's second original title "Два (orig)", so
        // the comparison by original titles matches the two films regardless of case.
        b->Films[0]->OriginalTitles.Put(0, "ДВА (ORIG)");
        // Source B, destination A, original titles: B's film matches A's "Два", so bases[2] is
        // empty, and A's "Один" with original "Один (orig)" has no match in B, so it lands in
        // bases[3].
        AnswerCompare(1, 0, false);
        Form().CompareButtonClick();
        const auto bases = Form().OpenBases();
        QCOMPARE(bases.size(), size_t(4));
        // Source B, destination A.
        QCOMPARE(bases[2]->Caption, QStringLiteral("Сравнение. В A нет фильмов из B"));
        QCOMPARE(Titles(*bases[2]), QStringList{});
        QCOMPARE(Titles(*bases[3]), QStringList{"Один"});
    }

    void emptyBaseEndsTheComparisonWithAMessage() {
        NewBase("A", {"Matrix"});
        // A base with no films stops the comparison before any result base is made, after one
        // message that names that base.
        NewBase("Пустая", {});
        AnswerCompare(0, 1, false);
        Form().CompareButtonClick();
        QCOMPARE(Form().OpenBases().size(), size_t(2));
        QCOMPARE(m_prompts.Texts.size(), 1);
        QVERIFY(m_prompts.Texts[0].contains(QStringLiteral("Пустая")));
        QCOMPARE(Form().StatusPanel1(), QStringLiteral("Работа с базой"));
    }

    void cancelledDialogChangesNothing() {
        NewBase("A", {"Matrix"});
        NewBase("B", {"Heat"});
        // A dialog answered with cancel must leave only the two original bases open.
        Commands().ExecCompare = [](TBaseCompareForm&) { return false; };
        Form().CompareButtonClick();
        QCOMPARE(Form().OpenBases().size(), size_t(2));
    }

    void closeWaitsForTheComparison() {
        NewBase("A", {"Matrix"});
        NewBase("B", {"Heat"});
        AnswerCompare(0, 1, false);
        // A close asked for while the comparison runs comes after it.
        bool checked = false;
        // The earlier hook is copied into the new lambda before ExecCompare is replaced; capturing
        // Commands().ExecCompare by reference would make the hook call itself.
        Commands().ExecCompare = [this, inner = Commands().ExecCompare,
                                  &checked](TBaseCompareForm& dialog) {
            const bool ok = inner(dialog);
            // A zero-delay timer fires only when the event loop turns, so it runs inside the
            // comparison only if the comparison processes events; checked is set just when
            // Comparing is still true at that moment.
            QTimer::singleShot(0, this, [this, &checked] {
                checked = Commands().Comparing;
                if (checked) {
                    QVERIFY(!Form().Command("CloseBaseMenu")->isEnabled());
                    QVERIFY(!Form().Command("SaveBaseButton")->isEnabled());
                    QVERIFY(!Form().BaseWindow(Form().OpenBases()[0])->isEnabled());
                    // The close requested mid-comparison must not remove any base yet; both
                    // compared bases are still there right after the call.
                    Form().close();
                    QCOMPARE(Form().OpenBases().size(), size_t(2));
                }
            });
            return ok;
        };
        // One No for each base that asks on close: the two compared bases and the two results.
        m_prompts.Answers = {TModalResult::No, TModalResult::No, TModalResult::No,
                             TModalResult::No};
        // Enough films for the loop to turn at least once.
        TFilmClass* a = Form().OpenBases()[0];
        // These films get no FilmId and are not shown in the tree; only their number and titles
        // matter to the comparison loop.
        for (int i = 0; i < 3000; ++i) {
            a->Films.push_back(NewFilm());
            a->Films.back()->TranslatedTitles.Add(QString::number(i));
        }
        a->SetModified(false);
        Form().CompareButtonClick();
        // False here means the timer never ran during the comparison, so the deferred close was
        // not tested.
        QVERIFY(checked);
        // The close ran after the comparison: every base is gone.
        QVERIFY(Form().OpenBases().empty());
        // Leftover answers are dropped so none carry into cleanup.
        m_prompts.Answers.clear();
    }

    // --------------------------------------------------- transfer mode

    void transferIntoANewBase() {
        TFilmClass* s = NewBase("S", {"Один", "Два", "Три"});
        // The file name is what the receiving base's caption quotes, in full: "Передача из
        // /films/s.mvk".
        s->FileName = QStringLiteral("/films/s.mvk");
        s->Genres = QStringList{"Драма", "Комедия"};
        s->Boxes = QStringList{"Полка"};
        QVERIFY(Form().Command("DiskSwapButton")->isEnabled());
        QVERIFY(!Form().Command("SendFilmButton")->isEnabled());
        // NewBaseTarget makes the command create the receiving base instead of linking an open
        // one.
        AnswerTarget(TSelectSendForm::NewBaseTarget);
        Form().Command("DiskSwapButton")->trigger();
        QCOMPARE(Form().OpenBases().size(), size_t(2));
        // The new receiving base is appended second and becomes active.
        TFilmClass* p = Form().OpenBases()[1];
        QCOMPARE(p->Caption, QStringLiteral("Передача из /films/s.mvk"));
        QCOMPARE(s->SendTo, p);
        QCOMPARE(p->SendFrom, s);
        // The receiving base is linked back to the sender, marked with FullRewrite 1, and copies
        // the sender's genres, boxes and search masks.
        QCOMPARE(p->FullRewrite, uint8_t(1));
        QCOMPARE(p->Genres, s->Genres);
        QCOMPARE(p->Boxes, s->Boxes);
        QCOMPARE(p->SearchMasks, s->SearchMasks);
        QCOMPARE(ActiveBase, p);
        QCOMPARE(IconOf(Form(), s), QStringLiteral("MSENDICON"));
        QCOMPARE(IconOf(Form(), p), QStringLiteral("MSENDICON"));
        // The receiving base offers the end of the mode only.
        QAction* item = Form().Command("DiskSwapMenuItem");
        QCOMPARE(item->text(), QStringLiteral("Завершить режим передачи фильмов"));
        QVERIFY(item->isEnabled());
        QVERIFY(Form().Command("DisableSwapButton")->isEnabled());
        QVERIFY(!Form().Command("DiskSwapButton")->isEnabled());
        QVERIFY(!Form().Command("SendFilmButton")->isEnabled());

        // The sending base offers the transfer.
        Form().ShowBase(s);
        QCOMPARE(ActiveBase, s);
        QVERIFY(Form().Command("SendFilmButton")->isEnabled());
        QVERIFY(Form().Command("CopyFilmsMenuItem")->isEnabled());
        // Focus on row 0 plus the range 2..2 gives a selection that sends two films, and the empty
        // receiving base ends with exactly two films and two tree rows.
        s->Tree->FocusRow(0, true);
        s->Tree->SelectRange(2, 2);
        Form().Command("SendFilmButton")->trigger();
        QCOMPARE(p->Films.size(), size_t(2));
        QCOMPARE(p->Tree->NodeCount(), 2);
        QVERIFY(p->GetModified());

        // A second start on the sending base is refused.
        Form().DiskSwapMenuItemClick();
        QCOMPARE(m_prompts.Texts.last(),
                 QStringLiteral("Данная база уже связана с Передача из /films/s.mvk"));
    }

    // Covers both sides and both commands: the sender with the Disable button, the receiver with
    // the menu item.
    void endingTheModeFromEitherSide_data() {
        QTest::addColumn<bool>("fromSender");
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("sender, button") << true << false;
        QTest::newRow("receiver, menu") << false << true;
    }

    void endingTheModeFromEitherSide() {
        QFETCH(bool, fromSender);
        QFETCH(bool, byMenu);
        TFilmClass* p = NewBase("P", {"x"});
        // With a file name set, the receiver's window title shows the file's name only, "Передача
        // в p.mvk", not its folder.
        p->FileName = QStringLiteral("/films/p.mvk");
        TFilmClass* s = NewBase("S", {"y"});
        // Target 0 is the index of P, the first open base; S is active because it was created
        // last.
        AnswerTarget(0);
        Form().Command("DiskSwapMenuItem")->trigger();
        QCOMPARE(s->SendTo, p);
        QCOMPARE(ActiveBase, s);
        QCOMPARE(Form().BaseWindow(p)->windowTitle(), QStringLiteral("Передача в p.mvk"));
        Form().ShowBase(fromSender ? s : p);
        if (byMenu)
            Form().Command("DiskSwapMenuItem")->trigger();
        else
            Form().Command("DisableSwapButton")->trigger();
        // Ending from either side clears both links, restores both icons and the menu text, and
        // enables starting again.
        QVERIFY(!s->SendTo && !p->SendFrom);
        QCOMPARE(IconOf(Form(), s), QStringLiteral("MAINICON"));
        QCOMPARE(IconOf(Form(), p), QStringLiteral("MAINICON"));
        QCOMPARE(Form().Command("DiskSwapMenuItem")->text(),
                 QStringLiteral("Режим передачи фильмов..."));
        QVERIFY(Form().Command("DiskSwapButton")->isEnabled());
        QVERIFY(!Form().Command("DisableSwapButton")->isEnabled());
    }

    // LinkPartners makes B receive from A, so the only base that can receive from C is A (index
    // 0); B already has a sender and C is the active base itself.
    void targetListOffersBasesReceivingFromNobody() {
        TFilmClass* a = NewBase("A", {"x"});
        TFilmClass* b = NewBase("B", {"y"});
        TFilmClass* c = NewBase("C", {"z"});
        LinkPartners(*a, *b);
        std::vector<std::pair<QString, int>> offered;
        QString title, first;
        bool okEnabled = true;
        // The hook records what the dialog offers and cancels, so no link is made.
        Commands().ExecSelectSend = [&](TSelectSendForm& dialog) {
            dialog.FormActivate();
            title = dialog.windowTitle();
            first = dialog.ComboBox1()->itemText(0);
            okEnabled = dialog.Button1()->isEnabled();
            offered = dialog.Targets;
            return false;
        };
        Form().ShowBase(c);
        Form().DiskSwapMenuItemClick();
        QCOMPARE(offered, (std::vector<std::pair<QString, int>>{{"A", 0}}));
        QCOMPARE(title, QStringLiteral("Передача из базы C"));
        QCOMPARE(first, QStringLiteral("- Создать новую базу -"));
        QVERIFY(!okEnabled);
        // The link made by LinkPartners is removed before cleanup closes the bases.
        EndTransferLink(*a);
    }

    // Closing the receiving partner must drop the sender's link and its send icon and make the
    // sender active again.
    void closingAPartnerRestoresTheOtherIcon() {
        TFilmClass* p = NewBase("P", {"x"});
        TFilmClass* s = NewBase("S", {"y"});
        AnswerTarget(0);
        Form().DiskSwapMenuItemClick();
        QCOMPARE(IconOf(Form(), p), QStringLiteral("MSENDICON"));
        Form().ShowBase(p);
        p->SetModified(false);
        Form().CloseBaseMenuClick();
        QCOMPARE(Form().OpenBases().size(), size_t(1));
        QVERIFY(!s->SendTo);
        QCOMPARE(IconOf(Form(), s), QStringLiteral("MAINICON"));
        QCOMPARE(ActiveBase, s);
        QVERIFY(Form().Command("DiskSwapButton")->isEnabled());
        QVERIFY(!Form().Command("SendFilmButton")->isEnabled());
    }

    // ----------------------------------------------------------- dialogs

    void compareDialogWithTwoBases() {
        // The hook supplies the base captions; until a source is chosen, the destination combo and
        // OK stay disabled.
        TBaseCompareForm dialog;
        dialog.BaseCaptions = [] { return QStringList{"A", "B"}; };
        dialog.FormActivate();
        QCOMPARE(dialog.SourceCombo()->count(), 2);
        QVERIFY(!dialog.DestCombo()->isEnabled());
        QVERIFY(!dialog.OkBtn()->isEnabled());
        dialog.SourceCombo()->setCurrentIndex(1);
        dialog.SourceComboChange();
        // With two captions, choosing B as source leaves only A as destination, selected at once,
        // so OK is enabled.
        QCOMPARE(dialog.DestCombo()->count(), 1);
        QCOMPARE(dialog.DestCombo()->currentText(), QStringLiteral("A"));
        QVERIFY(dialog.OkBtn()->isEnabled());
        dialog.OkBtnClick();
        // The indexes stored on OK refer to the caption list, not the combo rows: A is 0 even
        // though it is row 0 of a one-row combo only by chance.
        QCOMPARE(dialog.SourceIndex, 1);
        QCOMPARE(dialog.DestIndex, 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void compareDialogWithThreeBases() {
        TBaseCompareForm dialog;
        dialog.BaseCaptions = [] { return QStringList{"A", "B", "C"}; };
        dialog.CheckBox2()->setChecked(true);
        dialog.FormActivate();
        dialog.SourceCombo()->setCurrentIndex(0);
        dialog.SourceComboChange();
        // With three captions no destination is picked automatically, so OK waits for the second
        // choice.
        QCOMPARE(dialog.DestCombo()->currentIndex(), -1);
        QVERIFY(!dialog.OkBtn()->isEnabled());
        dialog.DestCombo()->setCurrentIndex(1);
        dialog.DestComboChange();
        QVERIFY(dialog.OkBtn()->isEnabled());
        // A new source empties the second choice.
        dialog.SourceCombo()->setCurrentIndex(2);
        dialog.SourceComboChange();
        QCOMPARE(dialog.DestCombo()->currentIndex(), -1);
        QVERIFY(!dialog.OkBtn()->isEnabled());
        QStringList offered;
        for (int i = 0; i < dialog.DestCombo()->count(); ++i)
            offered << dialog.DestCombo()->itemText(i);
        // After choosing C as source, the destination combo offers every other caption in list
        // order.
        QCOMPARE(offered, (QStringList{"A", "B"}));
        // The tick survives the next showing.
        dialog.FormActivate();
        QVERIFY(dialog.CheckBox2()->isChecked());
    }

    void escCancelsTheDialogs() {
        TBaseCompareForm compare;
        compare.BaseCaptions = [] { return QStringList{"A", "B"}; };
        compare.show();
        // Escape on a child widget rejects and hides both dialogs, even though the focus is not on
        // a button.
        QTest::keyClick(compare.SourceCombo(), Qt::Key_Escape);
        QCOMPARE(compare.result(), int(QDialog::Rejected));
        QVERIFY(!compare.isVisible());
        TSelectSendForm send;
        send.show();
        QTest::keyClick(send.Button1(), Qt::Key_Escape);
        QVERIFY(!send.isVisible());
        QCOMPARE(send.result(), int(QDialog::Rejected));
    }

    void selectSendGivesNewBaseTarget() {
        TSelectSendForm dialog;
        dialog.ActiveCaption = "A";
        dialog.Targets = {{"B", 1}};
        // 7 is a stale value that the choice below must replace.
        dialog.SendTarget = 7;
        dialog.FormActivate();
        QCOMPARE(dialog.ComboBox1()->count(), 2);
        QCOMPARE(dialog.ComboBox1()->itemText(1), QStringLiteral("B"));
        // Row 0 is the create-new-base entry ahead of the targets, and choosing it sets SendTarget
        // to -2.
        dialog.ComboBox1()->setCurrentIndex(0);
        dialog.ComboBox1Change();
        QCOMPARE(dialog.SendTarget, -2);
        QVERIFY(dialog.Button1()->isEnabled());
        // A new showing needs a new choice; the last one is kept meanwhile.
        dialog.FormActivate();
        QVERIFY(!dialog.Button1()->isEnabled());
        QCOMPARE(dialog.SendTarget, -2);
    }

    void aboutBox() {
        QCOMPARE(TAboutBox::VersionLine(), QStringLiteral("Version 3.06c (13.09.2004)"));
        QList<QUrl> opened;
        // OpenUrl is replaced so the two buttons record their URLs instead of opening them.
        Commands().ExecAbout = [&](TAboutBox& box) {
            box.OpenUrl = [&](const QUrl& url) {
                opened << url;
                return true;
            };
            box.FormActivate();
            QCOMPARE(box.windowTitle(), QStringLiteral("О программе"));
            QCOMPARE(box.Label3()->text(), TAboutBox::VersionLine());
            box.findChild<QPushButton*>("MailButton")->click();
            box.findChild<QPushButton*>("WebButton")->click();
            QVERIFY(box.Image1()->isHidden());
            // Showing the picture hides both panels, and activating the box again hides the
            // picture.
            box.TogglePicture();
            QVERIFY(!box.Image1()->isHidden());
            QVERIFY(box.Panel1()->isHidden() && box.Panel2()->isHidden());
            box.FormActivate();
            QVERIFY(box.Image1()->isHidden());
        };
        QVERIFY(Form().Command("AboutMenuItem")->isEnabled());
        Form().Command("AboutMenuItem")->trigger();
        // Exactly one URL per button: the mail button gives a mailto URL, the web button an https
        // one.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0].scheme(), QStringLiteral("mailto"));
        QCOMPARE(opened[1].scheme(), QStringLiteral("https"));
    }

    // ------------------------------------------------------- calculator

    void calculatorWindow() {
        QAction* item = Form().Command("TimeCalcMenuItem");
        QVERIFY(item->isEnabled());
        item->trigger();
        TTimeCalcForm& calc = Commands().TimeCalcForm();
        QVERIFY(calc.isVisible());
        QCOMPARE(calc.windowTitle(), QStringLiteral("Калькулятор"));
        // 1:30 plus 45 is 90 s + 45 s = 135 s, shown as hours, minutes and seconds: "0:2:15".
        for (const char* button : {"1", ":", "3", "0", "+", "4", "5", "="})
            calc.Button(QString::fromLatin1(button))->click();
        QCOMPARE(calc.Edit1()->text(), QStringLiteral("0:2:15"));
        // Typed keys: letters dropped, "ж" types ":", Enter closes.
        calc.Button("C")->click();
        TypeText(calc.Edit1(), QStringLiteral("2ж0x"));
        QCOMPARE(calc.Edit1()->text(), QStringLiteral("2:0"));
        QTest::keyClick(calc.Edit1(), Qt::Key_Backspace);
        QCOMPARE(calc.Edit1()->text(), QStringLiteral("2:"));
        // setText is filtered as well, so the filter works on text changes, not only on key
        // presses: "1a2" becomes "12".
        calc.Edit1()->setText(QStringLiteral("1a2"));
        QCOMPARE(calc.Edit1()->text(), QStringLiteral("12"));
        QTest::keyClick(calc.Edit1(), Qt::Key_Return);
        QVERIFY(!calc.isVisible());
        // Shown again from hidden: an empty field; the state stays.
        item->trigger();
        QVERIFY(calc.isVisible());
        QCOMPARE(calc.Edit1()->text(), QString());
        calc.Edit1()->setText(QStringLiteral("5"));
        // Triggering while the window is shown does not clear the field; only a show from hidden
        // does.
        item->trigger(); // already shown: the field stays
        QCOMPARE(calc.Edit1()->text(), QStringLiteral("5"));
        QTest::keyClick(calc.Edit1(), Qt::Key_Escape);
        QVERIFY(!calc.isVisible());
    }

    void calculatorReadsAVideoLength_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("changes");
        // Only a file with a video stream changes the field; a non-media file, an audio-only file
        // and a missing file all leave it as typed.
        QTest::newRow("video") << "h264_aac.mp4" << true;
        QTest::newRow("not media") << "notmedia.dat" << false;
        QTest::newRow("audio only") << "audio_only.mp3" << false;
        QTest::newRow("missing") << "no such file.avi" << false;
    }

    void calculatorReadsAVideoLength() {
        QFETCH(QString, file);
        QFETCH(bool, changes);
        // KINO_TEST_DATA is a string literal joined with "/media/" at compile time.
        const QString path = QStringLiteral(KINO_TEST_DATA "/media/") + file;
        TTimeCalcForm calc;
        // ChooseFile is replaced so Ctrl+O takes this path without a file dialog.
        calc.ChooseFile = [&] { return path; };
        calc.show();
        calc.Edit1()->setText(QStringLiteral("7"));
        QTest::keyClick(calc.Edit1(), Qt::Key_O, Qt::ControlModifier);
        if (!changes) {
            QCOMPARE(calc.Edit1()->text(), QStringLiteral("7"));
            return;
        }
        // The expected text comes from the first video stream's Duration, read separately and
        // formatted by SecondsToTimeStr.
        TMediaInfo info = GetMediaInfo(path);
        QVERIFY(info.FirstVideo);
        QCOMPARE(calc.Edit1()->text(), SecondsToTimeStr(info.FirstVideo->Duration));
        FreeFileStreams(info);
        // "щ" (the O key of the Russian layout) and the button do the same.
        calc.Edit1()->clear();
        TypeText(calc.Edit1(), QStringLiteral("щ"));
        QVERIFY(!calc.Edit1()->text().isEmpty());
        calc.Edit1()->clear();
        calc.Button("Ctrl+O из файла")->click();
        QVERIFY(!calc.Edit1()->text().isEmpty());
    }

    // ---------------------------------------------------- screenshots

    // Not checks: each writes its picture when KINO_SCREENSHOT names a file.
    void screenshotCompare() {
        // Runs only with a target file; an empty or unset variable skips the test.
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        Form().resize(1100, 560);
        Form().show();
        // Waiting for the window to be exposed lets grab below capture painted content.
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
        NewBase("Фильмы дома",
                {"Сталкер", "Солярис", "Зеркало", "Кин-дза-дза!", "Служебный роман"});
        NewBase("Фильмы на даче", {"Солярис", "Белое солнце пустыни", "Зеркало", "Ирония судьбы"});
        AnswerCompare(0, 1, true);
        Form().CompareButtonClick();
        // The two result bases side by side.
        const auto bases = Form().OpenBases();
        // The first result is docked on the right, and the second to the right of the first.
        Form().DockArea()->DockWindow(Form().BaseWindow(bases[2]), nullptr, TDockZone::Right);
        Form().DockArea()->DockWindow(Form().BaseWindow(bases[3]), Form().BaseWindow(bases[2]),
                                      TDockZone::Right);
        // A short wait lets the docking and layout settle before the picture is taken.
        QTest::qWait(100);
        // Fails when the picture cannot be written to the named file.
        QVERIFY(Form().grab().save(target));
    }

    void screenshotTransfer() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        Form().resize(1000, 520);
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
        // Films 2 and 3 are selected and sent to the new receiving base, which is docked to the
        // right of the sender.
        TFilmClass* s = NewBase("Фильмы дома", {"Сталкер", "Солярис", "Зеркало", "Андрей Рублёв"});
        AnswerTarget(TSelectSendForm::NewBaseTarget);
        Form().DiskSwapMenuItemClick();
        TFilmClass* p = Form().OpenBases()[1];
        Form().DockArea()->DockWindow(Form().BaseWindow(p), Form().BaseWindow(s), TDockZone::Right);
        Form().ShowBase(s);
        s->Tree->FocusRow(0, true);
        s->Tree->SelectRange(1, 2);
        Form().SendFilmButton1Click();
        QTest::qWait(100);
        QVERIFY(Form().grab().save(target));
    }

    void screenshotCalculator() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        Form().TimeCalcMenuItemClick();
        TTimeCalcForm& calc = Commands().TimeCalcForm();
        QVERIFY(QTest::qWaitForWindowExposed(&calc));
        // Same key sequence as calculatorWindow, leaving "0:2:15" in the picture.
        for (const char* button : {"1", ":", "3", "0", "+", "4", "5", "="})
            calc.Button(QString::fromLatin1(button))->click();
        QTest::qWait(100);
        QVERIFY(calc.grab().save(target));
    }

    void screenshotCompareDialog() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        TBaseCompareForm compare;
        compare.BaseCaptions = [] { return QStringList{"Фильмы дома", "Фильмы на даче"}; };
        compare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&compare));
        // Choosing the first source fills the destination with the other base, as in the two-base
        // dialog test.
        compare.SourceCombo()->setCurrentIndex(0);
        compare.SourceComboChange();
        QTest::qWait(100);
        QVERIFY(compare.grab().save(target));
    }

    void screenshotSelectSend() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        TSelectSendForm send;
        send.ActiveCaption = QStringLiteral("Фильмы дома");
        // Row 0 (the create-new-base entry) is chosen, so OK is enabled in the picture.
        send.Targets = {{"Фильмы на даче", 1}};
        send.show();
        QVERIFY(QTest::qWaitForWindowExposed(&send));
        send.ComboBox1()->setCurrentIndex(0);
        send.ComboBox1Change();
        QTest::qWait(100);
        QVERIFY(send.grab().save(target));
    }

    void screenshotAbout() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        // Shown as it opens, with the picture hidden.
        TAboutBox about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::qWait(100);
        QVERIFY(about.grab().save(target));
    }
};

// QTEST_MAIN creates a full application object, which the widgets and windows of these tests need.
QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
