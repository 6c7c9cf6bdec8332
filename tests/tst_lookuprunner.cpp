// The look-up page of the film edit dialog offscreen, against a local
// server: the script list, a run that fills fields, picks a title and shows
// its results, the take-over after OK and none after Cancel, Esc or a stop,
// the compile-failure caption, run-time errors and unreadable scripts.
#include "basefile_kit.h"
#include "lookup_server.h"
#include "modal_kit.h"

#include "base/Description.h"
#include "base/Win1251.h"
#include "ext/PickTree.h"
#include "ext/SrcResults.h"
#include "ext/script/MyCompiler.h"
#include "ui/Unit2.h"
#include "ui/controls/LookUpComboBox.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// Builds a w by h JPEG and returns its encoded bytes, which the local server hands out as the
// poster. A plain picture is one dark colour. A poster also gets a title and a circle drawn on it.
// runTakesOver checks that a 200 by 300 picture reaches the dialog at that same size.
QByteArray Picture(int w, int h, bool poster = false) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(30, 40, 70));
    if (poster) {
        QPainter p(&image);
        p.setPen(QColor(230, 200, 120));
        QFont font = p.font();
        font.setPixelSize(34);
        font.setBold(true);
        p.setFont(font);
        p.drawText(image.rect().adjusted(0, 40, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("СОЛЯРИС"));
        p.setBrush(QColor(90, 140, 190));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(w / 2, h / 2 + 30), w / 4, w / 4);
    }
    // The image is encoded through a QBuffer over the returned array, so no file is written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The look-up script of the tests: it lists two films, fetches the chosen
// one's page and reads its fields from the page lines.
QByteArray LookupScript(const QString& base, const QByteArray& tail = "DisplayResults;") {
    // %1 becomes the server's base address and %2 the tail. The default tail shows the results
    // window. The "never shown" row of noTakeOver passes an empty tail, so the script ends without
    // DisplayResults. Copy(line, p + 14, ...) skips the 14 characters of '<TD CLASS="T">' or '<TD
    // CLASS="Y">'. With the year cell "1972 год", the four characters after the tag give "1972".
    const QString text = QStringLiteral(R"(
var addr, line: string; lines: TStringList; i, p: Integer;
begin
  MovieTreeClear;
  MovieTreeCaption('Найдено: ' + GetField(fieldOriginalTitle));
  MovieTreeAdd('Фильмы', '');
  MovieTreeAdd('Солярис (1972)', '%1/film1');
  MovieTreeAdd('Солярис (2002)', '%1/film2');
  if not MovieTreeExec(addr) then Exit;
  lines := GetPage(addr);
  for i := 0 to lines.Count - 1 do begin
    line := lines[i];
    p := Pos('<TD CLASS="T">', line);
    if p > 0 then begin
      line := Copy(line, p + 14, Length(line));
      SetField(fieldTranslatedTitle, Copy(line, 1, Pos('</TD>', line) - 1));
    end;
    p := Pos('<TD CLASS="Y">', line);
    if p > 0 then SetField(fieldYear, Copy(line, p + 14, 4));
  end;
  lines.Free;
  SetField(fieldActors, 'Банионис, ' + GetField(fieldOriginalTitle));
  SetField(fieldCountry, 'СССР');
  SetField(fieldCategory, 'Фантастика');
  SetField(fieldDirector, 'Андрей Тарковский');
  SetField(fieldDescription, 'По роману Станислава Лема');
  SetField(fieldComments, 'Психолог Крис Кельвин летит на станцию над планетой Солярис.');
  InsertPicture('%1/poster.jpg');
  %2
end.)")
                             .arg(base, QString::fromUtf8(tail));
    // The script is stored as Windows-1251 bytes, one of the three encodings that scriptEncodings
    // accepts.
    return Win1251::Encode(text);
}

} // namespace

// Each test function runs between init and cleanup. Those two build a fresh base, film and dialog,
// and then destroy the dialog, so no dialog outlives the film and base it points at.
class TestLookupRunner : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Answers only /film1 and /poster.jpg, which is why Answer and the other pickers always choose
    // the first film.
    TTestHttpServer m_server;
    // Records every message box the dialog would show. The test functions compare Texts() with an
    // empty list to assert that no message appeared.
    TScriptedPrompts m_prompts;
    std::unique_ptr<TFilmClass> m_base;
    std::unique_ptr<TEditFilmDlg> m_dlg;
    std::unique_ptr<TFilmType> m_film;
    // Every picture the dialog hands to InsertDescriptionPicture. It stays empty whenever the
    // results are not taken over.
    QList<QImage> m_pasted;

    // Valid only between init and cleanup, while m_dlg holds a dialog.
    TEditFilmDlg& Dlg() { return *m_dlg; }
    QString Scripts() const { return m_dir.filePath(QStringLiteral("scripts")); }

    // Truncates, so writing lookup.kvs again replaces the copy init wrote. A failed QVERIFY here
    // returns from this helper only.
    void WriteScript(const QString& name, const QByteArray& text) {
        QFile f(Scripts() + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Lists the scripts and selects one by its shown name.
    void Select(const QString& shown) {
        // Page 2 is the look-up page. scriptList shows that switching to it lists the files
        // written before the switch.
        Dlg().PageControl1->setCurrentIndex(2);
        const auto items = Dlg().ScriptsListBox->findItems(shown, Qt::MatchExactly);
        // Exactly one match is required, so two scripts showing the same name would fail here
        // instead of running the wrong one.
        QCOMPARE(items.size(), 1);
        Dlg().ScriptsListBox->setCurrentItem(items[0]);
    }
    // Picks the first film in the title picker, then closes the results with
    // Button (1 OK, 2 Cancel, 3 Esc in the year field, then the close box,
    // 4 the close box).
    static void Answer(int button) {
        // The outer handler fires when the title picker goes modal. The inner one is registered
        // from there, so it handles the results window that the script opens after the pick. Index
        // (0, 0) under the first group is "Солярис (1972)", the /film1 address.
        WhenModal<TPickTreeForm>([button](TPickTreeForm* p) {
            const QModelIndex group = p->Model->index(0, 0);
            p->PickTree->setCurrentIndex(p->Model->index(0, 0, group));
            p->OkButton->click();
            WhenModal<TSearchResultForm>([button](TSearchResultForm* r) {
                if (button == 1)
                    r->mxFlatButton1->click();
                else if (button == 2)
                    r->mxFlatButton2->click();
                else if (button == 3) {
                    // Esc in the year field does nothing; the close box ends it.
                    QTest::keyClick(r->YearEdit, Qt::Key_Escape);
                    // Esc must leave the results window open and the year box still ticked; only
                    // the close box below ends it.
                    QVERIFY(r->isVisible());
                    QVERIFY(r->YearCheck->isChecked());
                    r->close();
                } else
                    r->close();
            });
        });
    }
    // These are the values init gave the dialog: the title from MakeFilm, no actors and the year
    // 1972. No picture may have been passed on.
    void ExpectUntouched() {
        QCOMPARE(Dlg().SecondEdit->text(), QStringLiteral("Solaris ru"));
        QCOMPARE(Dlg().ActersEdit->text(), QString());
        QCOMPARE(Dlg().YearEdit->text(), QStringLiteral("1972"));
        QVERIFY(m_pasted.isEmpty());
    }

private slots:
    // The film page has two lines split by CRLF, the title cell on the first and the year cell on
    // the second. This is how the script's line loop finds each one.
    void initTestCase() {
        QVERIFY(QDir().mkpath(Scripts()));
        const QByteArray page = Win1251::Encode(QStringLiteral(
            "<table><tr><td class=\"T\">Солярис</td>\r\n<td class=\"Y\">1972 год</td></tr>"));
        // The charset in the content type matches the Windows-1251 bytes of the page.
        m_server.Answers["/film1"] = TTestHttpServer::Ok(page, "text/html; charset=windows-1251");
        m_server.Answers["/poster.jpg"] =
            TTestHttpServer::Ok(Picture(200, 300, true), "image/jpeg");
    }

    // FieldValues is shared by every run, so it is emptied first. Otherwise a field set by the
    // previous test would still be read back.
    void init() {
        m_prompts.Messages.clear();
        m_pasted.clear();
        for (QString& v : FieldValues)
            v.clear();
        // A base with no file name serves only as the dialog's Base.
        m_base = std::make_unique<TFilmClass>(QString(), false, QStringLiteral("База"));
        m_dlg = std::make_unique<TEditFilmDlg>();
        Dlg().Prompts = &m_prompts;
        Dlg().ScriptFolders = {Scripts()};
        // Captures the pictures instead of putting them into a description, so the test functions
        // can count and measure them.
        Dlg().InsertDescriptionPicture = [this](const QImage& p) { m_pasted << p; };
        m_film = MakeFilm(QStringLiteral("Solaris ru"));
        // Leaves "Solaris" as the only original title. The script's GetField(fieldOriginalTitle)
        // reads it because the edit is cleared below.
        m_film->OriginalTitles.Clear();
        m_film->OriginalTitles.Add(QStringLiteral("Solaris"));
        m_film->Year = 1972;
        Dlg().Film = m_film.get();
        Dlg().Base = m_base.get();
        Dlg().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Dlg()));
        Dlg().OriginalEdit->clear();
        // Zeroed after showing, so runTakesOver sees a change made by the run alone.
        Dlg().InfoChanged = 0;
        // Rewritten for every test function, because noTakeOver puts its own tail into the same
        // file.
        WriteScript("lookup.kvs", LookupScript(m_server.Url("")));
    }
    void cleanup() {
        m_dlg.reset();
        // Destroying the dialog must also clear the shared results and picker forms; noTakeOver
        // creates a results form through SearchResultFormFor.
        QVERIFY(!SearchResultForm);
        QVERIFY(!PickTreeForm);
    }

    void scriptList();
    void runTakesOver();
    void noTakeOver_data();
    void noTakeOver();
    void inputBox();
    void scriptEncodings_data();
    void scriptEncodings();
    void stopAndClosing();
    void compileFailure();
    void runtimeError();
    void unreadableScript();
    void pictureIntoDocument();
    void screenshot();
};

// The names cover several cases. ".kvs" shows as an empty name. The extension matches in any case,
// as in "A.KVS" and "Ёж.Kvs". notes.txt is left out, and so is the folder ending in .kvs.
void TestLookupRunner::scriptList() {
    for (const char* name : {"b.kvs", "A.KVS", ".kvs", "notes.txt", "Ёж.Kvs", "Кино.kvs"})
        WriteScript(QString::fromUtf8(name), "begin end.");
    QVERIFY(QDir(Scripts()).mkdir(QStringLiteral("folder.kvs")));
    Dlg().PageControl1->setCurrentIndex(2);
    QStringList shown;
    for (int i = 0; i < Dlg().ScriptsListBox->count(); ++i)
        shown << Dlg().ScriptsListBox->item(i)->text();
    // The expected order puts the empty name first and the Cyrillic names before the Latin ones,
    // with A before b whatever their case.
    QCOMPARE(shown, (QStringList{"", "Ёж", "Кино", "A", "b", "lookup"}));
    QCOMPARE(Dlg().ScriptFiles.size(), 6);
    // ScriptFiles runs in step with the list, so entry 3 ("A") keeps the file's full name with its
    // upper-case extension.
    QCOMPARE(Dlg().ScriptFiles[3], Scripts() + QStringLiteral("/A.KVS"));
    QVERIFY(!Dlg().AddCommentButton->isVisible());
    // Editing waits for the script editor.
    QVERIFY(!Dlg().EditButton->isEnabled());
    QVERIFY(Dlg().RunButton->isEnabled());
    QVERIFY(!Dlg().StopButton->isEnabled());
    // The script folder is shared by all test functions, so these files are removed and the later
    // lists hold only their own scripts.
    for (const char* name : {"b.kvs", "A.KVS", ".kvs", "notes.txt", "Ёж.Kvs", "Кино.kvs"})
        QFile::remove(Scripts() + QLatin1Char('/') + QString::fromUtf8(name));
    QDir(Scripts()).rmdir(QStringLiteral("folder.kvs"));
}

void TestLookupRunner::runTakesOver() {
    // The script finds no company: the film's stays.
    Dlg().CompanyEdit->setText(QStringLiteral("Мосфильм"));
    Select(QStringLiteral("lookup"));
    // The search text is the first listed original title when the field is
    // empty.
    QString pickerCaption, shownTitle;
    bool locked = false, hasPicture = false;
    // The handler runs inside RunButtonClick while the picker is modal. That is when OK, Cancel,
    // the list and Run must all be disabled.
    WhenModal<TPickTreeForm>([&](TPickTreeForm* p) {
        pickerCaption = p->windowTitle();
        locked = !Dlg().OKBtn->isEnabled() && !Dlg().CancelBtn->isEnabled() &&
                 !Dlg().ScriptsListBox->isEnabled() && !Dlg().RunButton->isEnabled();
        const QModelIndex group = p->Model->index(0, 0);
        p->PickTree->setCurrentIndex(p->Model->index(0, 0, group));
        p->OkButton->click();
        WhenModal<TSearchResultForm>([&](TSearchResultForm* r) {
            shownTitle = r->SecondEdit->text();
            hasPicture = !r->Picture().isNull();
            // Unticking the translated title keeps "Solaris ru" in the dialog, although the window
            // showed "Солярис".
            r->SecondCheck->click(); // not taken over
            r->mxFlatButton1->click();
        });
    });
    // Returns only when the script has finished, after both modal handlers have run.
    Dlg().RunButtonClick();
    QVERIFY(locked);
    QCOMPARE(shownTitle, QStringLiteral("Солярис"));
    QVERIFY(hasPicture);
    QCOMPARE(m_prompts.Texts(), QStringList());
    // The caption is 'Найдено: ' plus GetField(fieldOriginalTitle). With the edit empty, that
    // field is the first listed original title, so the caption reads "Найдено: Solaris".
    QCOMPARE(pickerCaption, QStringLiteral("Найдено: Solaris"));
    QCOMPARE(FieldValues[fieldOriginalTitle], QStringLiteral("Solaris"));
    QCOMPARE(FieldValues[fieldYear], QStringLiteral("1972"));
    QCOMPARE(Dlg().OriginalEdit->text(), QStringLiteral("Solaris"));
    QCOMPARE(Dlg().SecondEdit->text(), QStringLiteral("Solaris ru"));
    // Built by the script as 'Банионис, ' + GetField(fieldOriginalTitle).
    QCOMPARE(Dlg().ActersEdit->text(), QStringLiteral("Банионис, Solaris"));
    QCOMPARE(Dlg().CompanyEdit->text(), QStringLiteral("Мосфильм"));
    QCOMPARE(Dlg().CountryEdit->currentText(), QStringLiteral("СССР"));
    QCOMPARE(Dlg().GenreEdit->currentText(), QStringLiteral("Фантастика"));
    QCOMPARE(Dlg().YearEdit->text(), QStringLiteral("1972"));
    QCOMPARE(Dlg().ManagerEdit->text(), QStringLiteral("Андрей Тарковский"));
    QVERIFY(Dlg().InfoChanged != 0);
    QCOMPARE(m_pasted.size(), 1);
    QCOMPARE(m_pasted[0].size(), QSize(200, 300));
    QCOMPARE(Dlg().StatusBar1->currentMessage(), QStringLiteral("Get Succeeded"));
    QVERIFY(Dlg().OKBtn->isEnabled());
    QVERIFY(Dlg().RunButton->isEnabled());
    QVERIFY(!Dlg().StopButton->isEnabled());
    // The compiler object exists only during a run.
    QVERIFY(!Dlg().Compiler);
}

// button follows Answer: 1 OK, 2 Cancel, 3 Esc and then the close box, 4 the close box. 0 means no
// results window appears.
void TestLookupRunner::noTakeOver_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("cancel") << 2 << QByteArray("DisplayResults;");
    QTest::newRow("esc in year") << 3 << QByteArray("DisplayResults;");
    QTest::newRow("close box") << 4 << QByteArray("DisplayResults;");
    // The script shows the results twice. The first window is accepted and the second is closed,
    // and the expected outcome is that nothing is taken over.
    QTest::newRow("OK, then a Cancel") << 1 << QByteArray("DisplayResults; DisplayResults;");
    QTest::newRow("never shown") << 0 << QByteArray("");
}

// In every row the dialog must end with the values init gave it, including the row whose first
// window was accepted.
void TestLookupRunner::noTakeOver() {
    QFETCH(int, button);
    QFETCH(QByteArray, tail);
    // An earlier run's results wait in the window.
    TSearchResultForm& r = SearchResultFormFor(&Dlg());
    r.ActersEdit->setText(QStringLiteral("earlier film"));
    WriteScript("lookup.kvs", LookupScript(m_server.Url(""), tail));
    Select(QStringLiteral("lookup"));
    if (button == 1) {
        WhenModal<TPickTreeForm>([](TPickTreeForm* p) {
            p->PickTree->setCurrentIndex(p->Model->index(0, 0, p->Model->index(0, 0)));
            p->OkButton->click();
            WhenModal<TSearchResultForm>([](TSearchResultForm* r1) {
                r1->mxFlatButton1->click();
                // The second DisplayResults opens a new modal round, so its handler is registered
                // from inside the first.
                WhenModal<TSearchResultForm>([](TSearchResultForm* r2) { r2->close(); });
            });
        });
    } else if (button == 0) {
        // Only the picker is answered. With an empty tail no results window opens, although
        // InsertPicture still runs.
        WhenModal<TPickTreeForm>([](TPickTreeForm* p) {
            p->PickTree->setCurrentIndex(p->Model->index(0, 0, p->Model->index(0, 0)));
            p->OkButton->click();
        });
    } else {
        Answer(button);
    }
    Dlg().RunButtonClick();
    QCOMPARE(m_prompts.Texts(), QStringList());
    ExpectUntouched();
    QVERIFY(Dlg().OKBtn->isEnabled());
}

// Input is called twice. The first dialog is accepted with "typed". The second is rejected after
// its text is changed, and the expected "typed|def" shows that a rejected Input gives back its
// default, not the edited text.
void TestLookupRunner::inputBox() {
    WriteScript("ask.kvs", Win1251::Encode(QStringLiteral(
                               "begin SetField(fieldActors, Input('Поиск', 'Название:', 'def') + "
                               "'|' + Input('Поиск', 'Название:', 'def')); DisplayResults end.")));
    Select(QStringLiteral("ask"));
    QString label, value, caption;
    WhenModal<QInputDialog>([&](QInputDialog* d) {
        label = d->labelText();
        value = d->textValue();
        caption = d->windowTitle();
        d->setTextValue(QStringLiteral("typed"));
        d->accept();
        WhenModal<QInputDialog>([](QInputDialog* d2) {
            d2->setTextValue(QStringLiteral("lost"));
            d2->reject();
            WhenModal<TSearchResultForm>([](TSearchResultForm* r) { r->mxFlatButton1->click(); });
        });
    });
    Dlg().RunButtonClick();
    QCOMPARE(label, QStringLiteral("Название:"));
    QCOMPARE(value, QStringLiteral("def"));
    QCOMPARE(caption, QStringLiteral("Поиск"));
    QCOMPARE(Dlg().ActersEdit->text(), QStringLiteral("typed|def"));
}

// A script saved as UTF-8 (with or without a byte-order mark) runs with its
// Cyrillic texts as written, as does one in Windows-1251.
void TestLookupRunner::scriptEncodings_data() {
    QTest::addColumn<QByteArray>("file");
    const QString text =
        QStringLiteral("begin SetField(fieldActors, 'Донатас Банионис'); DisplayResults end.");
    QTest::newRow("Windows-1251") << Win1251::Encode(text);
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Whichever of the three encodings the file uses, the Cyrillic text must reach the actors field
// unchanged.
void TestLookupRunner::scriptEncodings() {
    QFETCH(QByteArray, file);
    WriteScript("actors.kvs", file);
    Select(QStringLiteral("actors"));
    WhenModal<TSearchResultForm>([](TSearchResultForm* r) { r->mxFlatButton1->click(); });
    Dlg().RunButtonClick();
    QCOMPARE(Dlg().ActersEdit->text(), QStringLiteral("Донатас Банионис"));
}

// The loop never ends by itself. ProcessMessages keeps the event loop running, so the 100 ms timer
// below fires while the script runs.
void TestLookupRunner::stopAndClosing() {
    WriteScript("loop.kvs", "begin SetField(fieldActors, 'x'); while True do ProcessMessages end.");
    Select(QStringLiteral("loop"));
    bool running = false, stillOpen = false, stopEnabled = false;
    QTimer::singleShot(100, [&] {
        running = bool(Dlg().Compiler);
        stopEnabled = Dlg().StopButton->isEnabled();
        // Neither Esc nor the close box ends the dialog under the script.
        QTest::keyClick(Dlg().ScriptsListBox, Qt::Key_Escape);
        QTest::keyClick(Dlg().SecondEdit, Qt::Key_Escape);
        Dlg().close();
        Dlg().reject();
        stillOpen = Dlg().isVisible();
        QTest::mouseClick(Dlg().StopButton, Qt::LeftButton);
    });
    Dlg().RunButtonClick();
    QVERIFY(running);
    QVERIFY(stopEnabled);
    QVERIFY(stillOpen);
    QVERIFY(Dlg().isVisible());
    QVERIFY(Dlg().OKBtn->isEnabled());
    QVERIFY(Dlg().CancelBtn->isEnabled());
    QVERIFY(Dlg().PageControl1->tabBar()->isEnabled());
    QVERIFY(!Dlg().StopButton->isEnabled());
    // The run is stopped after SetField(fieldActors, 'x'), and the field stays empty afterwards.
    QCOMPARE(m_prompts.Texts(), QStringList()); // a stop is no error
    QCOMPARE(Dlg().ActersEdit->text(), QString());
}

void TestLookupRunner::compileFailure() {
    WriteScript("bad.kvs", "var x: Integer;\nbegin\n  x := ;\nend.");
    Select(QStringLiteral("bad"));
    Dlg().RunButtonClick();
    QVERIFY2(Dlg().windowTitle().startsWith(QStringLiteral("[Error] (3:")),
             qPrintable(Dlg().windowTitle()));
    QCOMPARE(m_prompts.Texts(), QStringList());
    QVERIFY(Dlg().OKBtn->isEnabled());
    QVERIFY(Dlg().ScriptsListBox->isEnabled());
    QVERIFY(!Dlg().Compiler);
}

// Listening and closing again yields a local port with nothing behind it, so GetPage's connection
// fails. The results were accepted before the failure, and the actors field still stays empty.
void TestLookupRunner::runtimeError() {
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QByteArray url =
        QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort()).toLatin1();
    closed.close();
    WriteScript("fail.kvs", "var l: TStringList; begin SetField(fieldActors, 'a'); DisplayResults; "
                            "l := GetPage('" +
                                url + "') end.");
    Select(QStringLiteral("fail"));
    WhenModal<TSearchResultForm>([](TSearchResultForm* r) { r->mxFlatButton1->click(); });
    Dlg().RunButtonClick();
    QCOMPARE(m_prompts.Messages.size(), size_t(1));
    const auto& m = m_prompts.Messages[0];
    QCOMPARE(m.Type, TMsgDlgType::Error);
    // The message starts "Exception: Connection Failed", and the same text also appears after a
    // slash and on the status bar.
    QVERIFY2(m.Text.startsWith(QStringLiteral("Exception: Connection Failed")), qPrintable(m.Text));
    QVERIFY(m.Text.contains(QStringLiteral("/Connection Failed")));
    QCOMPARE(Dlg().StatusBar1->currentMessage(), QStringLiteral("Connection Failed"));
    QCOMPARE(Dlg().ActersEdit->text(), QString());
    QVERIFY(Dlg().OKBtn->isEnabled());
}

void TestLookupRunner::unreadableScript() {
    QFile big(Scripts() + QStringLiteral("/big.kvs"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // (4 << 20) + 1 is 4,194,305 bytes, one byte over 4 MiB. The test function expects a file of
    // this size to be reported as unreadable, not run.
    QVERIFY(big.resize((4 << 20) + 1));
    big.close();
    Select(QStringLiteral("big"));
    Dlg().RunButtonClick();
    QCOMPARE(m_prompts.Texts(), QStringList{QStringLiteral("Не удалось прочитать скрипт big.kvs")});
    QVERIFY(Dlg().OKBtn->isEnabled());
    QVERIFY(Dlg().RunButton->isEnabled());
    QFile::remove(big.fileName());
}

// "Before after" is 12 characters and the caret sits at 7, before "after". The picture adds one
// object replacement character there, which makes 13. The clipboard text set beforehand must
// survive the insert.
void TestLookupRunner::pictureIntoDocument() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Before after"));
    QTextCursor cursor(&doc);
    cursor.setPosition(7);
    QGuiApplication::clipboard()->setText(QStringLiteral("user's clipboard"));
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::green);
    InsertPictureAtCaret(cursor, picture);
    QCOMPARE(DescriptionPictureNames(doc).size(), 1);
    const QString text = doc.toPlainText();
    QCOMPARE(text.size(), 13);
    QCOMPARE(text.at(7), QChar(QChar::ObjectReplacementCharacter));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("user's clipboard"));
    // The picture is stored in the document as an image resource under the name that
    // DescriptionPictureNames reports.
    const QImage stored =
        doc.resource(QTextDocument::ImageResource, QUrl(DescriptionPictureNames(doc).first()))
            .value<QImage>();
    QCOMPARE(stored.size(), QSize(20, 10));
}

// Skipped unless KINO_SCREENSHOT names a file. The original title is filled in so the picker
// caption reads as in use, and the 200 ms wait lets the results window paint before it is grabbed.
void TestLookupRunner::screenshot() {
    const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
    if (target.isEmpty())
        QSKIP("KINO_SCREENSHOT not set");
    Select(QStringLiteral("lookup"));
    Dlg().OriginalEdit->setText(QStringLiteral("Solaris"));
    WhenModal<TPickTreeForm>([&](TPickTreeForm* p) {
        p->PickTree->setCurrentIndex(p->Model->index(0, 0, p->Model->index(0, 0)));
        p->OkButton->click();
        WhenModal<TSearchResultForm>([&](TSearchResultForm* r) {
            QTest::qWait(200);
            r->grab().save(target);
            r->mxFlatButton1->click();
        });
    });
    Dlg().RunButtonClick();
    QVERIFY(QFile::exists(target));
}

QTEST_MAIN(TestLookupRunner)
#include "tst_lookuprunner.moc"
