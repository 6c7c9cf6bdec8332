// The search-result window and the title picker offscreen: boxes and their
// edits, OK, Cancel and Esc, the texts and picture a script gives, groups of
// the picker, its OK button, and the four picker routines in a script.
#include "modal_kit.h"

#include "base/Win1251.h"
#include "ext/PickTree.h"
#include "ext/SrcResults.h"
#include "ext/script/MyCompiler.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTreeView>
#include <QtTest>

using namespace kscript;

// Shows the search-result window and the title picker with no screen; each test gets a fresh owner
// widget, and WhenModal arms a handler that acts on the next modal form of the given type.
class TestLookupDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> m_owner;

    // Both forms are looked up through the current owner, which is recreated for each test.
    TSearchResultForm& Results() { return SearchResultFormFor(m_owner.get()); }
    TPickTreeForm& Picker() { return PickTreeFormFor(m_owner.get()); }

private slots:
    void init() { m_owner = std::make_unique<QWidget>(); }
    // Destroying the owner must clear the global SearchResultForm and PickTreeForm, so no form
    // outlives its test.
    void cleanup() {
        m_owner.reset();
        QVERIFY(!SearchResultForm);
        QVERIFY(!PickTreeForm);
    }

    void resultBoxesEnableTheirEdits();
    void emptyValuesComeUnticked();
    void displayShowsPlainTexts();
    void cancelUnticksTheTenBoxes_data();
    void cancelUnticksTheTenBoxes();
    void escKeys_data();
    void escKeys();
    void pictureScaledIntoItsBox();

    void pickerGroups();
    void pickerOkFollowsSelection();
    void pickerRoutinesInScript();
    void pickerFloodHitsMemoryLimit();
};

void TestLookupDialogs::resultBoxesEnableTheirEdits() {
    TSearchResultForm& f = Results();
    for (int tag = 1; tag <= 10; ++tag) {
        // Some edits are not line edits; the full description is a text edit and is filled
        // separately below.
        f.FieldCheck(tag)->setChecked(false);
        if (auto* line = qobject_cast<QLineEdit*>(f.Edit(tag)))
            line->setText(QStringLiteral("x"));
    }
    f.FullDescEdit->setPlainText(QStringLiteral("x"));
    // Showing ticks all ten boxes again and enables their edits, whatever they were before.
    f.show();
    // Every showing ticks the ten boxes again.
    for (int tag = 1; tag <= 10; ++tag) {
        QVERIFY(f.FieldCheck(tag)->isChecked());
        QVERIFY(f.Edit(tag)->isEnabled());
        // Each box carries its index in the "Tag" property, which links it to its edit.
        QCOMPARE(f.FieldCheck(tag)->property("Tag").toInt(), tag);
    }
    // Clicking one box disables only its own edit; the others stay enabled.
    f.YearCheck->click();
    QVERIFY(!f.YearEdit->isEnabled());
    QVERIFY(f.ManagerEdit->isEnabled());
    f.YearCheck->click();
    QVERIFY(f.YearEdit->isEnabled());
    f.FullDescCheck->click();
    QVERIFY(!f.FullDescEdit->isEnabled());
    f.hide();
}

// A value the script did not find is offered unticked, so OK takes over no
// empty text; the company is never found. The user may still tick it.
void TestLookupDialogs::emptyValuesComeUnticked() {
    // FieldValues is global, so earlier tests' values are cleared first.
    for (QString& v : FieldValues)
        v.clear();
    FieldValues[fieldTranslatedTitle] = QStringLiteral("Солярис");
    FieldValues[fieldComments] = QStringLiteral("Длинное описание");
    FieldValues[fieldYear] = QStringLiteral("1972");
    TSearchResultForm& f = Results();
    QList<int> ticked;
    bool companyTickable = false;
    WhenModal<TSearchResultForm>([&](TSearchResultForm* w) {
        for (int tag = 1; tag <= 10; ++tag)
            if (w->FieldCheck(tag)->isChecked() && w->Edit(tag)->isEnabled())
                ticked << tag;
        // Clicks near the left edge, where the box itself is, and then presses OK so that
        // DisplayResults returns true.
        QTest::mouseClick(w->CompanyCheck, Qt::LeftButton, {},
                          QPoint(4, w->CompanyCheck->height() / 2));
        companyTickable = w->CompanyCheck->isChecked() && w->CompanyEdit->isEnabled();
        QTest::mouseClick(w->mxFlatButton1, Qt::LeftButton);
    });
    QVERIFY(f.DisplayResults());
    // Only the three filled fields are ticked: translated title 2, comments 8 and year 9.
    QCOMPARE(ticked, (QList<int>{2, 8, 9}));
    QVERIFY(companyTickable);
}

void TestLookupDialogs::displayShowsPlainTexts() {
    // Tags map to fields as shown in expected; the producer has no edit among the ten, so its
    // value appears nowhere.
    FieldValues[fieldOriginalTitle] = QStringLiteral("<b>Solaris</b>");
    FieldValues[fieldTranslatedTitle] = QStringLiteral("Солярис");
    FieldValues[fieldActors] = QStringLiteral("Банионис");
    FieldValues[fieldCountry] = QStringLiteral("СССР");
    FieldValues[fieldCategory] = QStringLiteral("Драма");
    FieldValues[fieldDescription] = QStringLiteral("Short");
    FieldValues[fieldComments] = QStringLiteral("Line <i>one</i>\nLine two");
    FieldValues[fieldYear] = QStringLiteral("1972");
    FieldValues[fieldDirector] = QStringLiteral("Тарковский");
    FieldValues[fieldProducer] = QStringLiteral("not shown");
    TSearchResultForm& f = Results();
    // The company edit is cleared on display, so tag 4 is expected empty.
    f.CompanyEdit->setText(QStringLiteral("old"));
    WhenModal<TSearchResultForm>([](TSearchResultForm* w) { w->mxFlatButton1->click(); });
    QVERIFY(f.DisplayResults());
    // Markup and line breaks are shown as plain text, unchanged.
    const std::pair<int, QString> expected[] = {
        {1, "<b>Solaris</b>"}, {2, "Солярис"},    {3, "Банионис"}, {4, ""},
        {5, "СССР"},           {6, "Драма"},      {7, "Short"},    {8, "Line <i>one</i>\nLine two"},
        {9, "1972"},           {10, "Тарковский"}};
    for (const auto& [tag, text] : expected)
        QCOMPARE(f.EditText(tag), text);
    QCOMPARE(f.windowTitle(), QStringLiteral("Результаты поиска"));
}

void TestLookupDialogs::cancelUnticksTheTenBoxes_data() {
    QTest::addColumn<bool>("picture");
    QTest::newRow("picture ticked") << true;
    QTest::newRow("picture unticked") << false;
}

void TestLookupDialogs::cancelUnticksTheTenBoxes() {
    QFETCH(bool, picture);
    TSearchResultForm& f = Results();
    // Cancel leaves the picture box as it was, so both states are tried.
    f.PictureCheck->setChecked(picture);
    // The second button is Cancel: DisplayResults returns false and all ten boxes end unticked
    // with their edits disabled.
    WhenModal<TSearchResultForm>([](TSearchResultForm* w) { w->mxFlatButton2->click(); });
    QVERIFY(!f.DisplayResults());
    for (int tag = 1; tag <= 10; ++tag) {
        QVERIFY(!f.FieldCheck(tag)->isChecked());
        QVERIFY(!f.Edit(tag)->isEnabled());
    }
    QCOMPARE(f.PictureCheck->isChecked(), picture);
}

void TestLookupDialogs::escKeys_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("ok");
    QTest::newRow("full description") << "FullDescEdit" << true;
    QTest::newRow("original title") << "OriginalEdit" << true;
    QTest::newRow("short description") << "SmallDescEdit" << true;
    QTest::newRow("genre box") << "GenreCheck" << true;
    QTest::newRow("OK button") << "mxFlatButton1" << true;
    QTest::newRow("year") << "YearEdit" << false;
    QTest::newRow("director") << "ManagerEdit" << false;
    QTest::newRow("picture box") << "PictureCheck" << false;
    QTest::newRow("cancel button") << "mxFlatButton2" << false;
}

// Esc in a text, on a field box or on OK closes as OK; elsewhere it does
// nothing. Either way the boxes stay as they were.
void TestLookupDialogs::escKeys() {
    QFETCH(QString, widget);
    QFETCH(bool, ok);
    // Every field is filled, so all boxes come ticked.
    for (QString& v : FieldValues)
        v = QStringLiteral("найдено");
    TSearchResultForm& f = Results();
    bool open = false;
    WhenModal<TSearchResultForm>([widget, &open](TSearchResultForm* w) {
        // Unticked before Esc; afterwards genre must still be unticked and original still ticked,
        // so Esc never resets the boxes as Cancel does.
        w->GenreCheck->setChecked(false);
        QWidget* target = w->findChild<QWidget*>(widget);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        // Recorded before any click: a form still visible means the Esc did nothing.
        open = w->isVisible();
        if (open)
            w->mxFlatButton1->click(); // a key that did nothing must not hang the test
    });
    QVERIFY(f.DisplayResults());
    QCOMPARE(open, !ok);
    QVERIFY(!f.GenreCheck->isChecked());
    QVERIFY(f.OriginalCheck->isChecked());
}

void TestLookupDialogs::pictureScaledIntoItsBox() {
    TSearchResultForm& f = Results();
    // The picture box is 209×289.
    QCOMPARE(f.Image1->size(), QSize(209, 289));
    QImage big(800, 600, QImage::Format_RGB32);
    big.fill(Qt::blue);
    f.SetPicture(big);
    // Picture() keeps the image as given; only the shown pixmap is scaled.
    QCOMPARE(f.Picture().size(), QSize(800, 600));
    const QSize shown = f.Image1->pixmap().size();
    QVERIFY(shown.width() <= 209 && shown.height() <= 289);
    // The scaled 800×600 picture is shown 207 wide, two less than the box, within both limits.
    QCOMPARE(shown.width(), 207);
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    f.SetPicture(small);
    // A picture smaller than the box is shown at its own size, not enlarged.
    QCOMPARE(f.Image1->pixmap().size(), QSize(40, 30));
    // A second display without a new picture keeps it.
    WhenModal<TSearchResultForm>([](TSearchResultForm* w) { w->mxFlatButton1->click(); });
    f.DisplayResults();
    QCOMPARE(f.Picture().size(), QSize(40, 30));
}

void TestLookupDialogs::pickerGroups() {
    TPickTreeForm& p = Picker();
    QPersistentModelIndex group;
    // An empty address starts a group that later items go under, through the index passed by
    // reference; items before any group stay at the top.
    p.Add("loose", "http://a/0", group);
    p.Add("Group A", "", group);
    for (int i = 1; i <= 3; ++i)
        p.Add(QStringLiteral("a%1").arg(i), QStringLiteral("http://a/%1").arg(i), group);
    p.Add("Group B", "", group);
    p.Add("b1", "http://b/1", group);
    QStandardItemModel& m = *p.Model;
    // Three top rows: loose, Group A with three films and Group B with one.
    QCOMPARE(m.rowCount(), 3);
    QCOMPARE(m.index(0, 0).data().toString(), QStringLiteral("loose"));
    QCOMPARE(m.index(0, 1).data().toString(), QStringLiteral("http://a/0"));
    QCOMPARE(m.rowCount(m.index(1, 0)), 3);
    QCOMPARE(m.rowCount(m.index(2, 0)), 1);
    QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral(" Title "));
    QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral(" URL "));
    // Leaves alternate by their index under their parent; groups keep the
    // tree's background.
    const QModelIndex a = m.index(1, 0);
    QCOMPARE(m.index(0, 0, a).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF0, 0xF0, 0xFF));
    QCOMPARE(m.index(1, 1, a).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    QVERIFY(!a.data(Qt::BackgroundRole).isValid());
    QVERIFY(p.PickTree->isExpanded(a));

    p.Clear();
    group = QPersistentModelIndex();
    p.Add("after clear", "http://c/1", group);
    QCOMPARE(m.rowCount(), 1);
    // Clear empties the model, and the caller must reset its group index too; DataBytes counts
    // what was added since.
    QCOMPARE(p.DataBytes() > 0, true);
}

void TestLookupDialogs::pickerOkFollowsSelection() {
    TPickTreeForm& p = Picker();
    QPersistentModelIndex group;
    p.Add("Group", "", group);
    p.Add("Film one", "http://f/1", group);
    p.Add("Film two", "http://f/2", group);
    const QModelIndex g = p.Model->index(0, 0);
    QString address = "unchanged";
    bool sawDisabled = false, stayedOpen = false, keyEnabled = false;
    WhenModal<TPickTreeForm>([&](TPickTreeForm* w) {
        // With nothing selected, OK starts disabled.
        sawDisabled = !w->OkButton->isEnabled();
        // A double click on a group only toggles it.
        w->PickTree->setCurrentIndex(g);
        const QPoint at = w->PickTree->visualRect(g).center();
        // The press before the double click follows the event order of a real double click.
        QTest::mousePress(w->PickTree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->PickTree->viewport(), Qt::LeftButton, {}, at);
        // A group selected keeps OK disabled, and the double click must not close the form.
        stayedOpen = w->isVisible() && !w->OkButton->isEnabled();
        w->PickTree->expand(g);
        // Keys move the selection and OK follows.
        w->PickTree->setCurrentIndex(g);
        // Down from the group moves to its first film, enabling OK; the second Down moves to Film
        // two, whose address OK returns.
        QTest::keyClick(w->PickTree, Qt::Key_Down);
        keyEnabled = w->OkButton->isEnabled();
        QTest::keyClick(w->PickTree, Qt::Key_Down);
        w->OkButton->click();
    });
    QVERIFY(p.Exec(address));
    QVERIFY(sawDisabled);
    QVERIFY(stayedOpen);
    QVERIFY(keyEnabled);
    QCOMPARE(address, QStringLiteral("http://f/2"));

    // Double click on a film closes with it.
    WhenModal<TPickTreeForm>([&](TPickTreeForm* w) {
        const QModelIndex film = w->Model->index(0, 0, g);
        const QPoint at = w->PickTree->visualRect(film).center();
        QTest::mousePress(w->PickTree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->PickTree->viewport(), Qt::LeftButton, {}, at);
        if (w->isVisible())
            w->reject(); // the double click did not close it: fails below
    });
    QVERIFY(p.Exec(address));
    QCOMPARE(address, QStringLiteral("http://f/1"));

    // Cancel and the close box leave the address as it was.
    for (int way = 0; way < 2; ++way) {
        // The Cancel button and the close box both make Exec return false, with the address
        // untouched.
        WhenModal<TPickTreeForm>([way](TPickTreeForm* w) {
            if (way == 0)
                w->mxFlatButton2->click();
            else
                w->close();
        });
        address = "kept";
        QVERIFY(!p.Exec(address));
        QCOMPARE(address, QStringLiteral("kept"));
    }
}

void TestLookupDialogs::pickerRoutinesInScript() {
    TScriptEngine e;
    QPersistentModelIndex group;
    QStringList out;
    e.OnCompile = [&] {
        // Registers the picker routines for this owner and group on each compile, next to Writeln.
        AddPickTreeRoutines(e, m_owner.get(), group);
        e.AddFunction("procedure Writeln(s: string)",
                      [&](TScriptCall& c) { out << Win1251::Decode(c.Str(0)); });
    };
    e.Script = R"(
var a: string;
begin
  MovieTreeClear;
  MovieTreeCaption('Найдено');
  MovieTreeAdd('top', 'http://t/0');
  MovieTreeAdd('Фильмы', '');
  MovieTreeAdd('Солярис', 'http://t/1');
  a := 'before';
  if MovieTreeExec(a) then Writeln('ok ' + a) else Writeln('cancel ' + a);
  if MovieTreeExec(a) then Writeln('ok ' + a) else Writeln('cancel ' + a);
end.)";
    // The script text is converted to Win1251 bytes before compiling, as the engine takes its
    // scripts in that encoding.
    e.Script = Win1251::Encode(QString::fromUtf8(e.Script));
    QVERIFY(e.Compile());
    WhenModal<TPickTreeForm>([&](TPickTreeForm* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Найдено"));
        // "top" and the group make two top rows; Солярис sits under the group, and selecting it
        // makes OK return its address.
        QCOMPARE(w->Model->rowCount(), 2);
        w->PickTree->setCurrentIndex(w->Model->index(0, 0, w->Model->index(1, 0)));
        w->OkButton->click();
        WhenModal<TPickTreeForm>([](TPickTreeForm* w2) { w2->mxFlatButton2->click(); });
    });
    QVERIFY(e.Execute());
    QCOMPARE(out, (QStringList{"ok http://t/1", "cancel http://t/1"}));
    QVERIFY(group.isValid());
}

void TestLookupDialogs::pickerFloodHitsMemoryLimit() {
    TScriptEngine e;
    // A 1 MiB limit with 100,000 additions: rows the script adds count against MemoryLimit, so the
    // run fails with erOutOfMemory long before 10,000 rows.
    e.MemoryLimit = 1 << 20;
    QPersistentModelIndex group;
    e.OnCompile = [&] { AddPickTreeRoutines(e, m_owner.get(), group); };
    e.Script = "var i: Integer; begin MovieTreeClear; for i := 1 to 100000 do "
               "MovieTreeAdd('film', 'http://x/') end.";
    QVERIFY(e.Compile());
    QVERIFY(!e.Execute());
    QCOMPARE(e.LastError().Code, int(erOutOfMemory));
    QVERIFY(Picker().Model->rowCount() < 10000);
}

QTEST_MAIN(TestLookupDialogs)
#include "tst_lookupdialogs.moc"
