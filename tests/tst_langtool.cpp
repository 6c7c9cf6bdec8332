// The interface-language tool: the listing of named components, the
// language file it writes and reads (over a small tree of fake components),
// and the tool on the running program's windows.
#include "base/ConfigClass.h"
#include "base/LangFile.h"
#include "base/Stream.h"
#include "script_prompts.h"
#include "settings/Language.h"
#include "settings/Statistic.h"
#include "ui/LanguageCommand.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// An in-memory component tree that answers the language calls the way a real window tree would.
// Each node owns its children through unique_ptr. Its texts are public fields, so tests can change
// them before a load and read them back afterwards.
class TFake : public TLangComponent {
public:
    TFake(QString name, QString cls, QString caption = {}, QString hint = {})
        : N(std::move(name)), C(std::move(cls)), Cap(std::move(caption)), H(std::move(hint)) {}
    // Adds a new child at the end and returns a reference to it, so calls can be chained to build
    // deeper levels. The reference stays valid when Kids grows, because the node lives on the heap
    // and not inside the vector.
    TFake& Add(QString name, QString cls, QString caption = {}, QString hint = {}) {
        Kids.push_back(std::make_unique<TFake>(std::move(name), std::move(cls), std::move(caption),
                                               std::move(hint)));
        return *Kids.back();
    }
    QString Name() const override { return N; }
    QString ClassName() const override { return C; }
    QString Caption() const override { return Cap; }
    QString Hint() const override { return H; }
    void SetCaption(const QString& t) override { Cap = t; }
    void SetHint(const QString& t) override { H = t; }
    int ComponentCount() const override { return int(Kids.size()); }
    // Kids is indexed without a check, so callers must pass an index from 0 to ComponentCount() -
    // 1.
    TLangComponent* Component(int i) override { return Kids[size_t(i)].get(); }

    // These back Name, ClassName, Caption and Hint. The setters overwrite only Cap and H.
    QString N, C, Cap, H;
    std::vector<std::unique_ptr<TFake>> Kids;
};

// An application of two forms.
std::unique_ptr<TFake> MakeApp() {
    // The root has an empty name, and the listing never shows a line for it. Its children, the
    // forms, appear at the top level.
    auto app = std::make_unique<TFake>("", "TApplication");
    // The child indexes of this form matter to later tests: 0 FileMenu, 1 ToolBar1, 2 Label1, 3
    // the unnamed label, 4 Tree, 5 OpenDialog1.
    TFake& main = app->Add("Form1", "TForm1", "Kinolent", "main hint");
    main.Add("FileMenu", "TMenuItem", "&Файл", "");
    main.Add("ToolBar1", "TToolBar");
    main.Add("Label1", "TLabel", "Метка", "");
    // Having no name, this label never appears in the listing or in a saved file.
    main.Add("", "TLabel", "unnamed");
    // TCheckListBox carries no texts, so it is saved with two empty texts, and a load leaves its
    // caption alone.
    main.Add("Tree", "TCheckListBox", "x", "y");
    // A dialog class keeps only its caption, so the "ignored" hint is written as an empty text.
    main.Add("OpenDialog1", "TOpenDialog", "Открыть", "ignored");
    TFake& setup = app->Add("SetupForm", "TSetupForm", "Настройки", "");
    // This is the only component of the second form, which tests use to show where entries of an
    // unticked form end up.
    setup.Add("OkButton", "TmxFlatButton", "OK", "Принять");
    return app;
}

// Returns the component of every listed line in listing order, which amounts to ticking every line
// before SaveLanguage.
std::vector<TLangComponent*> All(TLangComponent& app) {
    std::vector<TLangLine> lines;
    EnumComponents(app, QString(), lines);
    std::vector<TLangComponent*> out;
    for (const TLangLine& line : lines)
        out.push_back(line.Component);
    return out;
}

// Returns the key names of a section in stored order, or an empty list when the section is absent.
// saveNothing finds the key read as "Count" listed here as "COUNT".
QStringList Keys(const TConfig& config, const QString& section) {
    QStringList keys;
    if (const TConfigSection* s = config.FindSection(section))
        for (const auto& key : s->Keys)
            keys << QString::fromLatin1(key.Name);
    return keys;
}

} // namespace

// Each test gets a fresh main window with m_prompts answering its prompts. cleanup fails a test
// that raised a prompt nobody expected or that left a queued file name unused.
class TestLangTool : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    // The folder where the window tests save their language files.
    QTemporaryDir m_dir;
    // Records the prompts the program raises and hands out the file names queued in Files. A name
    // that is used is taken off the queue.
    TScriptPrompts m_prompts;
    std::unique_ptr<TForm1> m_form;

    TLangForm& Tool() { return LangDialogOf(*m_form); }
    // The row of a line, the first one or the first after the line of Form.
    int Row(const QString& line, const QString& form = {}) {
        QListWidget* list = Tool().ListBox();
        int r = 0;
        // With a form given, the search starts at that form's line. The result is the first match
        // after it, and the search does not stop at the next form. If the form line is missing, r
        // ends at count and the result is -1.
        if (!form.isEmpty())
            while (r < list->count() && list->item(r)->text() != form)
                ++r;
        for (; r < list->count(); ++r)
            if (list->item(r)->text() == line)
                return r;
        return -1;
    }

private slots:
    // Test mode and an INI path inside a temporary folder keep these runs away from the user's
    // real paths and settings.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }
    // A new main window for each test means the texts edited or loaded in one test never reach the
    // next.
    void init() { m_form = NewScriptedForm(m_prompts); }
    void cleanup() {
        QVERIFY2(!m_prompts.Unexpected, qPrintable(m_prompts.Texts.join(" | ")));
        QVERIFY(m_prompts.Files.empty());
        // Destroying the window here, after the prompt checks, closes it and its tool before the
        // next init.
        m_form.reset();
    }

    // ------------------------------------------------------------- core

    // Unnamed components are passed over, left-out classes are not listed,
    // and everything else is listed under its form with two spaces.
    void listing() {
        auto app = MakeApp();
        // Button9 goes under ToolBar1. The tool bar's own line is left out, yet the button is
        // listed four spaces deep.
        app->Kids[0]->Kids[1]->Add("Button9", "TToolButton", "b", "");
        std::vector<TLangLine> lines;
        // An empty prefix at the root makes every form line start in the first column.
        EnumComponents(*app, QString(), lines);
        QStringList texts;
        for (const auto& l : lines)
            texts << l.Text;
        QCOMPARE(texts, QStringList({"Form1 : [TForm1]", "  FileMenu : [TMenuItem]",
                                     "    Button9 : [TToolButton]", "  Label1 : [TLabel]",
                                     "  Tree : [TCheckListBox]", "  OpenDialog1 : [TOpenDialog]",
                                     "SetupForm : [TSetupForm]", "  OkButton : [TmxFlatButton]"}));
        // A form is found only by its exact class name: an empty name or a different letter case
        // finds nothing.
        QCOMPARE(FindFormByClassName(*app, "TSetupForm"), app->Kids[1].get());
        QCOMPARE(FindFormByClassName(*app, ""), nullptr);
        QCOMPARE(FindFormByClassName(*app, "tsetupform"), nullptr);
        QVERIFY(IsLangExcludedClass("TEdit") && !IsLangExcludedClass("TLabel"));
        QCOMPARE(LangTextsOf("TSaveDialog"), TLangTexts::CaptionOnly);
        QCOMPARE(LangTextsOf("TAlphaButton"), TLangTexts::CaptionAndHint);
        QCOMPARE(LangTextsOf("TCheckListBox"), TLangTexts::None);
    }

    void saveNothing() {
        TConfig config;
        // With no components at all, the file holds only a section count of 0.
        SaveLanguage({}, config);
        QCOMPARE(Keys(config, "Sections"), QStringList({"COUNT"}));
        QCOMPARE(config.ReadInteger("Sections", "Count", -1), 0);
        TMemoryStream stream;
        config.SaveToStream(stream, 0);
        // The exact byte length written, 32, is checked, so any change to the stored layout fails
        // here.
        QCOMPARE(stream.Data().size(), 4 + 1 + 8 + 4 + 4 + 1 + 5 + 1 + 4);
    }

    // One section per ticked form line; entries of a form whose line is
    // not ticked go to the last ticked form above; classes without texts
    // are written with two empty texts.
    void saveSections() {
        auto app = MakeApp();
        std::vector<TLangComponent*> all = All(*app);
        // Every line except SetupForm is ticked. OkButton's entries therefore go to TForm1 as
        // entry 5, after Form1 (0), FileMenu (1), Label1 (2), Tree (3) and OpenDialog1 (4), giving
        // a count of 6.
        std::vector<TLangComponent*> ticked;
        for (TLangComponent* c : all)
            if (c->Name() != "SetupForm")
                ticked.push_back(c);
        TConfig config;
        SaveLanguage(ticked, config);
        QCOMPARE(config.ReadInteger("Sections", "Count", -1), 1);
        QCOMPARE(config.ReadString("Sections", "0", ""), QString("TForm1"));
        QCOMPARE(config.ReadInteger("TForm1", "Count", -1), 6);
        QCOMPARE(config.ReadString("TForm1", "0", ""), QString("Form1"));
        QCOMPARE(config.ReadString("TForm1", "0.Caption", ""), QString("Kinolent"));
        QCOMPARE(config.ReadString("TForm1", "0.Hint", ""), QString("main hint"));
        QCOMPARE(config.ReadString("TForm1", "1.Caption", ""), QString("&Файл"));
        QCOMPARE(config.ReadString("TForm1", "3", ""), QString("Tree"));
        // The "-" default tells a missing key apart from a stored empty one. Getting an empty
        // string back shows that the key was written with no text.
        QCOMPARE(config.ReadString("TForm1", "3.Caption", "-"), QString());
        QCOMPARE(config.ReadString("TForm1", "3.Hint", "-"), QString());
        QCOMPARE(config.ReadString("TForm1", "4.Caption", ""), QString("Открыть"));
        // The fake dialog's hint is "ignored", but a caption-only class always writes an empty
        // hint.
        QCOMPARE(config.ReadString("TForm1", "4.Hint", "-"), QString());
        QCOMPARE(config.ReadString("TForm1", "5", ""), QString("OkButton"));
        QVERIFY(!config.FindSection("TSetupForm"));
    }

    // Loading restores what was saved, sets empty hints, leaves classes
    // without texts and unknown forms and names alone.
    void loadBack() {
        auto app = MakeApp();
        TConfig config;
        SaveLanguage(All(*app), config);
        // A third section name that matches no form, so the count has to be raised to 3.
        config.WriteString("Sections", "2", "TNoSuchForm");
        config.WriteInteger("Sections", "Count", 3);
        // This overwrites entry 1, OkButton's name, with a name no component has. The count stays
        // 2, so the entry's texts now match nothing.
        config.WriteString("TSetupForm", "1", "NoSuchButton");
        config.WriteInteger("TSetupForm", "Count", 2);
        // After the save, every text is changed, so the load must show which ones it restores and
        // which it keeps.
        TFake& main = *app->Kids[0];
        main.Cap = "changed";
        main.Kids[0]->Cap = "changed";
        main.Kids[2]->H = "label hint";
        main.Kids[4]->Cap = "list text";
        main.Kids[5]->H = "dialog hint";
        LoadLanguage(config, *app);
        QCOMPARE(main.Cap, QString("Kinolent"));
        QCOMPARE(main.Kids[0]->Cap, QString("&Файл"));
        // Label1 was saved with an empty hint, so loading clears "label hint".
        QCOMPARE(main.Kids[2]->H, QString());
        // TCheckListBox has no texts, so neither its saved empty texts nor anything else touches
        // it.
        QCOMPARE(main.Kids[4]->Cap, QString("list text"));
        // Only the caption is loaded for a dialog, so the hint set after saving survives.
        QCOMPARE(main.Kids[5]->H, QString("dialog hint"));
    }

    // A count far beyond the keys ends at the last key present.
    void loadCutsCounts() {
        auto app = MakeApp();
        TConfig config;
        // 2147483647 is the largest 32-bit int. Looping up to it key by key would take far longer
        // than the timer below allows.
        config.WriteInteger("Sections", "Count", 2147483647);
        config.WriteString("Sections", "0", "TForm1");
        config.WriteInteger("TForm1", "Count", 2147483647);
        config.WriteString("TForm1", "0", "Form1");
        config.WriteString("TForm1", "0.Caption", "Новое");
        QElapsedTimer timer;
        timer.start();
        LoadLanguage(config, *app);
        // The load has to finish within a second, which it can only do by stopping at the last key
        // present.
        QVERIFY(timer.elapsed() < 1000);
        QCOMPARE(app->Kids[0]->Cap, QString("Новое"));
    }

    // ------------------------------------------------------------ window

    // "Enum" lists the main window first and every dialog the program has.
    void enumWindows() {
        // Button1Click is "Enum". It lists the running program's windows in the tool's list box.
        Tool().Button1Click();
        QListWidget* list = Tool().ListBox();
        QVERIFY(list->count() > 50);
        QCOMPARE(list->item(0)->text(), QString("Form1 : [TForm1]"));
        // The main window's line comes first and is ticked.
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);
        // The log holds one line for every listed line.
        QCOMPARE(Tool().Log()->toPlainText().split('\n').size(), list->count());
        for (const char* line : {"  OpenBaseMenu : [TMenuItem]", "StatisticForm : [TStatisticForm]",
                                 "LangForm : [TLangForm]", "  Button1 : [TButton]",
                                 "EditFilmDlg : [TEditFilmDlg]", "SetupForm : [TSetupForm]",
                                 "  TabSheet2 : [TTabSheet]", "ShowCnvForm : [TShowCnvForm]"})
            QVERIFY2(Row(line) >= 0, line);
        // Label3 is the line directly below ShowCnvForm.
        QCOMPARE(Row("  Label3 : [TLabel]", "ShowCnvForm : [TShowCnvForm]"),
                 Row("ShowCnvForm : [TShowCnvForm]") + 1);
        for (int r = 0; r < list->count(); ++r) {
            // No line may come from an internal object named "qt_", nor from the left-out TEdit
            // class.
            QVERIFY2(!list->item(r)->text().contains("qt_"), qPrintable(list->item(r)->text()));
            QVERIFY2(!list->item(r)->text().contains("[TEdit]"), qPrintable(list->item(r)->text()));
        }
        const int count = list->count();
        // A second Enum appends a full new listing instead of replacing the first, so the count
        // doubles.
        Tool().Button1Click();
        QCOMPARE(list->count(), 2 * count);
    }

    // The selected line's texts are shown and edited live.
    void liveEditing() {
        Tool().Button1Click();
        QAction* open = m_form->Command("OpenBaseMenu");
        // Selecting a line fills Edit1 and Edit2 with that component's texts.
        Tool().ListBox()->setCurrentRow(Row("  OpenBaseMenu : [TMenuItem]"));
        QCOMPARE(Tool().Edit1()->text(), open->text());
        // Editing the field changes the action at once, with no save step: Edit1 sets its text and
        // Edit2 its tool tip.
        Tool().Edit1()->setText("Open...");
        QCOMPARE(open->text(), QString("Open..."));
        Tool().Edit2()->setText("Opens a base");
        QCOMPARE(open->toolTip(), QString("Opens a base"));
        Tool().ListBox()->setCurrentRow(
            Row("  CloseButton : [TButton]", "StatisticForm : [TStatisticForm]"));
        QCOMPARE(Tool().Edit1()->text(), QString("Закрыть"));
        QCOMPARE(Tool().Edit2()->text(), QString());
        QVERIFY(Row("  LangBox : [TListBox]") < 0); // a plain list box is left out
        // For the TDockPanel both fields show "!!", just as the dialog's hint field does at the
        // end of this test.
        Tool().ListBox()->setCurrentRow(Row("  DockArea : [TDockPanel]"));
        QVERIFY(Tool().ListBox()->currentRow() >= 0);
        QCOMPARE(Tool().Edit1()->text(), QString("!!"));
        QCOMPARE(Tool().Edit2()->text(), QString("!!"));
        // A dialog has a title and no hint.
        auto* dialog = new QFileDialog(m_form.get(), "Выбор файла");
        dialog->setObjectName("OpenDialog1");
        const int before = Tool().ListBox()->count();
        Tool().Button1Click();
        int row = -1;
        // The search starts at the rows the second Enum appended, so the row found belongs to the
        // listing that includes the new dialog.
        for (int r = before; r < Tool().ListBox()->count(); ++r)
            if (Tool().ListBox()->item(r)->text() == "  OpenDialog1 : [TOpenDialog]")
                row = r;
        QVERIFY(row >= 0);
        Tool().ListBox()->setCurrentRow(row);
        QCOMPARE(Tool().Edit1()->text(), QString("Выбор файла"));
        QCOMPARE(Tool().Edit2()->text(), QString("!!"));
    }

    // A saved file loaded back restores an edited caption; markup in a file
    // is shown as text.
    void saveAndLoad() {
        Tool().Button1Click();
        // Label2 belongs to the tool's own window, so its text can be checked directly.
        QLabel* label = Tool().findChild<QLabel*>("Label2");
        Tool().ListBox()->setCurrentRow(Row("  Label2 : [TLabel]", "LangForm : [TLangForm]"));
        Tool().Edit1()->setText("<b>Заголовок</b>");
        // The name has no extension; the save adds ".lng", as the check below shows.
        const QString file = m_dir.filePath("ru");
        m_prompts.Files = {file};
        Tool().Button2Click();
        QVERIFY(QFile::exists(file + ".lng"));
        // The caption is reset after saving, so the load has to bring back the edited text.
        label->setText("Caption");
        // The first folder offered to the file dialog ends in "lng.lng".
        QCOMPARE(m_prompts.DialogFolders.value(0).section('/', -1), QString("lng.lng"));

        m_prompts.Files = {file + ".lng"};
        Tool().Button3Click();
        QCOMPARE(label->text(), QString("<b>Заголовок</b>"));
        // The markup is loaded as the label's text, and the label shows it as plain text, not as
        // formatting.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // The main window's title was saved unchanged, so the load leaves it as "Kinolent".
        QCOMPARE(m_form->windowTitle(), QString("Kinolent"));
    }

    // "Enum" lists every window of the program, each component name once per
    // window; a file saved over all of them and loaded back changes nothing.
    void everyWindowSavedAndLoadedBack() {
        Tool().Button1Click();
        QListWidget* list = Tool().ListBox();
        QSet<QString> windows;
        QSet<QString> names;
        QStringList repeated;
        QString window;
        // For each listed row, gathers "line = caption | hint". Indented rows are read as controls
        // and the others as forms.
        const auto texts = [this, list] {
            QStringList all;
            for (int r = 0; r < list->count(); ++r) {
                const bool control = list->item(r)->text().startsWith(' ');
                const TQtLangComponent c(Tool().LineObject(r),
                                         control ? TQtLangComponent::TKind::Control
                                                 : TQtLangComponent::TKind::Form);
                all << list->item(r)->text() + " = " + c.Caption() + " | " + c.Hint();
            }
            return all;
        };
        for (int r = 0; r < list->count(); ++r) {
            const QString line = list->item(r)->text();
            if (!line.startsWith(' ')) {
                window = line;
                // The class name sits between the brackets. For example, "Form1 : [TForm1]" cut
                // after '[' gives "TForm1]", and chopping one character gives "TForm1".
                windows << line.section('[', 1).chopped(1);
                // Names are tracked per window, so the same control name under two different
                // windows is not a repeat.
                names.clear();
            } else if (names.contains(line.section(QStringLiteral(" : "), 0, 0))) {
                repeated << window + line;
            }
            names << line.section(QStringLiteral(" : "), 0, 0);
        }
        QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join('\n')));
        for (const char* form : {"TForm1",
                                 "TEditFilmDlg",
                                 "TAboutBox",
                                 "TTimeCalcForm",
                                 "TExportPluginsForm",
                                 "TForm13",
                                 "TSetupForm",
                                 "TCommentForm",
                                 "TViewSendFilmForm",
                                 "TShowCnvForm",
                                 "TImportPluginsForm",
                                 "TFindOptionsForm",
                                 "TFindTextForm",
                                 "TBaseCompareForm",
                                 "TSelectSendForm",
                                 "TUManagerForm",
                                 "TUserNameForm",
                                 "TAddWatchForm",
                                 "TEvaulateForm",
                                 "TEditor",
                                 "TPickTreeForm",
                                 "TSetupEditForm",
                                 "TSearchResultForm",
                                 "TColorsForm",
                                 "TLangForm",
                                 "TWEBNewsForm"})
            QVERIFY2(windows.contains(form), form);
        const QStringList before = texts();
        const QString file = m_dir.filePath("all.lng");
        // Saving and loading through the tool over every listed line must leave every text exactly
        // as it was before.
        QVERIFY(Tool().SaveLanguageFile(file));
        QVERIFY(Tool().LoadLanguageFile(file));
        const QStringList after = texts();
        for (int i = 0; i < before.size(); ++i)
            QVERIFY2(after[i] == before[i],
                     qPrintable(before[i] + " -> " + after[i] + " in " + [&] {
                         int r = i;
                         while (r > 0 && list->item(r)->text().startsWith(' '))
                             --r;
                         return list->item(r)->text();
                     }()));
    }

    // A file that is no language file says so and changes nothing; a file
    // that cannot be written says so.
    void badFiles() {
        const QString file = m_dir.filePath("bad.lng");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // These bytes are not a language file.
        out.write("\xff\xff\xff\x7f garbage");
        out.close();
        const QString title = m_form->windowTitle();
        QVERIFY(!Tool().LoadLanguageFile(file));
        QCOMPARE(m_prompts.Texts.value(0), "Файл " + file + " не является языковым файлом.");
        // A failed load must leave the window untouched, its title included.
        QCOMPARE(m_form->windowTitle(), title);
        // The folder does not exist, so the write fails and the user is told.
        QVERIFY(!Tool().SaveLanguageFile(m_dir.filePath("no/such/folder/x.lng")));
        QVERIFY(m_prompts.Texts.value(1).startsWith("Не удалось записать файл "));
    }

    void reachable() {
        QAction* item = m_form->Command("LanguageMenuItem");
        QVERIFY(item->isEnabled());
        bool shown = false;
        // A zero timer only fires inside an event loop. So shown can be true by the check below
        // only if triggering the item runs a loop while the tool is visible. reject then ends that
        // loop.
        QTimer::singleShot(0, this, [this, &shown] {
            shown = Tool().isVisible();
            Tool().reject();
        });
        item->trigger();
        QVERIFY(shown);
    }

    void screenshot() {
        // This test runs only when KINO_SCREENSHOT names the image file to write.
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        Tool().Button1Click();
        Tool().ListBox()->setCurrentRow(Row("  SaveMenuItem : [TMenuItem]"));
        Tool().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Tool()));
        // The short wait lets the window finish painting before the grab.
        QTest::qWait(200);
        QVERIFY(Tool().grab().save(target));
        Tool().hide();
    }
};

QTEST_MAIN(TestLangTool)
#include "tst_langtool.moc"
