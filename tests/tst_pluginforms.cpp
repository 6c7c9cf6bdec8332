// The plug-in windows: the export and import dialogs, the plug-in manager
// with its information sheet, and the main window's commands, on a program
// folder laid out with the sample plug-ins.
#include "base/DiskIndex.h"
#include "base/FilmClass.h"
#include "ext/PluginInfo.h"
#include "ext/PluginTypes.h"
#include "ext/SetupPlanner.h"
#include "ext/Unit12.h"
#include "ext/Unit14.h"
#include "plugin_kit.h"
#include "ui/PluginCommands.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <deque>

namespace {

// Answers every message with OK and records it in Messages. Any read error answers Stop. Save and
// open choices are answered from the Files queue, so a test can script a file choice without a
// real file dialog.
class TScriptedPrompts : public TWindowPrompts {
public:
    // Each message text, in the order shown. A system message box is stored as its caption, a
    // colon and the text, so a test can compare whole strings, including the caption.
    QStringList Messages;
    // Answers to file choices, taken front first. Tests fill it with the path a dialog should
    // write or read; whatever is left over shows that no choice was asked.
    std::deque<QString> Files;
    TModalResult MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons) override {
        Messages << text;
        return TModalResult::OK;
    }
    void SystemMessageBox(const QString& text, const QString& caption) override {
        Messages << caption + QStringLiteral(": ") + text;
    }
    // Every read error stops at once, so no test waits on a choice.
    TReadErrorChoice ReadError(const TReadErrorReport&) override { return TReadErrorChoice::Stop; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override {
        return Take();
    }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override {
        return Take();
    }

private:
    // Both file choices draw from this one queue. When it is empty the answer is an empty name, so
    // a second choice after a single queued file gets nothing.
    QString Take() {
        if (Files.empty())
            return {};
        QString file = Files.front();
        Files.pop_front();
        return file;
    }
};

// A layout host that records the layouts the dialogs switch to.
class TLayoutHost : public THost {
public:
    // Starts with one layout as the one in use. KeyboardLayoutName reports the last entry and each
    // activation appends, so the list holds the whole sequence of switches: for the import dialog,
    // the starting layout, the dialog's layout on show, and the starting one again.
    QStringList Layouts{QStringLiteral("00000419")};
    QString KeyboardLayoutName() override { return Layouts.last(); }
    void ActivateKeyboardLayout(const QString& name) override { Layouts << name; }
};

// Splits the file's UTF-8 text into lines, dropping empty ones, so a trailing newline adds no
// line. A file that cannot be opened gives an empty list.
QStringList ReadLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Item texts in index order, so a test can compare the whole plug-in list of a dialog in one
// check.
QStringList ComboTexts(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// A base of films, all selected in its tree, made the active base.
struct TActiveBase {
    TFilmClass Base{QString(), false, QStringLiteral("x")};
    // Each title becomes a film on disk 1 with the next FilmId (1, 2, and so on) and is entered
    // into the disk index. The filter is set to empty so the tree holds the films before its rows
    // are selected.
    explicit TActiveBase(const QStringList& titles) {
        for (const QString& title : titles) {
            auto film = NewFilm();
            film->TranslatedTitles.Add(title);
            film->Disks[0]->Number = 1;
            film->FilmId = ++Base.LastFilmId;
            Base.Films.push_back(std::move(film));
            AddFilmToDiskIndex(&Base.DiskIndex, Base.Films.back().get(), true);
        }
        SetFilter(Base, QString());
        // Rows 0 to NodeCount-1 cover the whole tree. With two titles that is rows 0 and 1, which
        // is why the export dialog's file then starts with OPEN 2.
        Base.Tree->SelectRange(0, Base.Tree->NodeCount() - 1);
        // ActiveBase is global state that the dialogs read. The destructor sets it back to null,
        // so a later test sees no base; the first click in managerTestButton relies on that.
        ActiveBase = &Base;
    }
    ~TActiveBase() { ActiveBase = nullptr; }
};

// Column-0 text of each top-level row: the three group headings first, then any plug-in the
// manager places outside a group.
QStringList TopLevelTexts(const QTreeWidget* tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// Column-0 texts of a group's children, the plug-ins listed under one heading.
QStringList ChildTexts(const QTreeWidgetItem* node) {
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// A planning plug-in's temporary-storage export that, at its first film,
// finds the copy's film list it came from and writes into it as Mode says.
// The films it was given are noted by number (-1 for none).
namespace ListWriter {
// CutShort leaves only the first item counted. FirstFilmEverywhere points every item at the first
// film and keeps the count. Emptied nulls every item and sets the count to 0.
enum TMode { CutShort, FirstFilmEverywhere, Emptied };
// Set from the test's data row before each run.
TMode Mode = CutShort;
// Must equal the base's film count before the run: FindList accepts a header only when its count
// matches this.
int Films = 0; // the count the list has
// Film ids in call order, or -1 for a null film. The test clears this before each run.
std::vector<int> Got;
bool Found = false; // the list was found: what was written there took effect

// The list lies before its first film in the copy: the one whose items
// start right after it and begin with that film.
kv_list* FindList(const kv_film* first) {
    // The first film's record is read as an array of pointers, and the search walks back from it
    // one pointer-sized slot at a time, up to 4095 slots.
    void* const* at = reinterpret_cast<void* const*>(first);
    for (int back = 1; back < 4096; ++back) {
        void* const* item = at - back;
        // Only a slot that holds the first film's address can be the list's first item.
        if (*item != first)
            continue;
        // The header is taken to sit right before that slot. Stepping back one kv_list from it
        // gives a header whose items pointer must be that very slot and whose count must equal
        // Films. Needing both skips a stray copy of the film's address elsewhere in the copy.
        auto* list = reinterpret_cast<kv_list*>(const_cast<void**>(item)) - 1;
        if (list->items == item && list->count == Films)
            return list;
    }
    // Nothing matched within the range. Save then leaves Found false, and the test fails on Found
    // instead of on the ids.
    return nullptr;
}

// Installed as the plug-in's Temp_Storage_Save_Data, so it is called once per film the manager
// hands over. It notes each id, and on the first call only it finds and rewrites the list. The
// later calls therefore show whether the caller kept to its own order rather than re-reading the
// altered list.
void Save(int32_t, const kv_film* film, int32_t) {
    Got.push_back(film ? film->FilmId : -1);
    // Only the first call writes. With four films, the three calls after it must still bring ids
    // 2, 3 and 4 for the test to pass.
    if (Got.size() != 1)
        return;
    kv_list* list = FindList(film);
    Found = list != nullptr;
    if (!list)
        return;
    switch (Mode) {
    case CutShort:
        list->count = 1;
        break;
    case FirstFilmEverywhere:
        // Every item becomes the first film's address while the count stays the same, so a caller
        // that re-reads the list would send film 1 four times.
        std::fill_n(list->items, list->count, list->items[0]);
        break;
    case Emptied:
        // The items are nulled before the count drops to 0, so a caller reading either the count
        // or the items sees no films.
        std::fill_n(list->items, list->count, nullptr);
        list->count = 0;
        break;
    }
}
} // namespace ListWriter

} // namespace

// Each slot makes its own TPluginFolder, so the libraries it installs or removes live only in that
// test's program folder.
class TestPluginForms : public QObject {
    Q_OBJECT

private slots:
    // The broken library is listed with the routine it lacks, and the usable one by its display
    // name. The dialog starts on index 0, where Export and Setup stay disabled because that entry
    // cannot be used.
    void exportDialog() {
        TPluginFolder folder;
        folder.Install(QStringLiteral("sample_export"));
        folder.Install(QStringLiteral("broken_missing"));
        TActiveBase active({QStringLiteral("Один"), QStringLiteral("Два")});
        TScriptedPrompts prompts;
        TLayoutHost host;
        TExportPluginsForm form(nullptr, &host, &prompts);
        form.show();
        QCOMPARE(ComboTexts(form.ComboBox1()),
                 (QStringList{QStringLiteral("broken_missing.so (нет функции Direct_Send_Close)"),
                              QStringLiteral("Sample export")}));
        QCOMPARE(form.LastIndex, 0);
        QVERIFY(!form.Button1()->isEnabled());
        QVERIFY(!form.SetupButton()->isEnabled());
        // Showing the dialog switched the host to another layout. The layout in use before is
        // still the list's first entry.
        QCOMPARE(host.Layouts.last(), QStringLiteral("00000409"));
        form.ComboBox1()->setCurrentIndex(1);
        // After the index is set, the test calls the change handler directly, and that is what
        // enables Export and Setup for the usable plug-in.
        form.ComboBox1Change(1);
        QVERIFY(form.Button1()->isEnabled());
        QVERIFY(form.SetupButton()->isEnabled());

        // "..." remembers the chosen file.
        const QString target = folder.Path(QStringLiteral("export.txt"));
        // One queued answer. SaveFileButtonClick takes it through ChooseSaveFile and writes it
        // into the file name edit.
        prompts.Files = {target};
        form.SaveFileButtonClick();
        QCOMPARE(form.FileNameEdit()->text(), target);
        form.CheckBox1()->setChecked(true);
        // Enter in the file name presses "Экспортировать".
        QTest::keyClick(form.FileNameEdit(), Qt::Key_Return);
        // After Accepted the dialog has hidden itself. Its file holds OPEN with the two selected
        // films, one DATA line per film, and CLOSE. The inputs are enabled again, the progress bar
        // stands at the film count, the first layout is back, and the combo box is empty.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        const QStringList lines = ReadLines(target);
        QCOMPARE(lines.first(), QStringLiteral("OPEN 2"));
        QCOMPARE(lines.filter(QStringLiteral("DATA ")).size(), 2);
        QCOMPARE(lines.last(), QStringLiteral("CLOSE"));
        QVERIFY(form.FileNameEdit()->isEnabled() && form.ComboBox1()->isEnabled());
        QCOMPARE(form.ProgressBar()->value(), 2);
        QCOMPARE(host.Layouts.last(), QStringLiteral("00000419"));
        QCOMPARE(form.ComboBox1()->count(), 0); // the libraries were let go

        // Reopened with the chosen plug-in gone, the first one is chosen.
        QVERIFY(QFile::remove(folder.Path(QStringLiteral("plugins1/sample_export.so"))));
        form.show();
        QCOMPARE(form.LastIndex, 0);
        QCOMPARE(form.ComboBox1()->currentIndex(), 0);
        form.reject();
    }

    // With no plug-ins the list is empty and Export stays off. A library installed while the
    // dialog is hidden shows up at the next show, so the list is read anew each time the dialog is
    // shown.
    void exportDialogEmptyAndCutTexts() {
        TPluginFolder folder;
        TActiveBase active({QStringLiteral("A")});
        TScriptedPrompts prompts;
        TExportPluginsForm form(nullptr, nullptr, &prompts);
        form.show();
        QCOMPARE(form.ComboBox1()->count(), 0);
        QVERIFY(!form.Button1()->isEnabled());
        form.reject();
        // broken_class9's list text is longer than the limit. Showing the dialog reports one call
        // error through MessageDlg, and the entry's text is cut to exactly PluginTextLimit
        // characters.
        folder.Install(QStringLiteral("broken_class9"));
        form.show();
        QCOMPARE(prompts.Messages,
                 QStringList{QStringLiteral("ОШИБКА: Ошибка вызова функций в плугине...")});
        QCOMPARE(form.ComboBox1()->itemText(0).size(), PluginTextLimit);
        form.reject();
    }

    void importDialog() {
        TPluginFolder folder;
        folder.Install(QStringLiteral("sample_import"), QStringLiteral("plugins/import"));
        folder.Install(QStringLiteral("broken_import"), QStringLiteral("plugins/import"));
        TActiveBase active({QStringLiteral("Old")});
        TScriptedPrompts prompts;
        TLayoutHost host;
        TImportPluginsForm form(nullptr, &host, &prompts);
        int askedEntry = -1;
        QString askedFilter;
        const QString source = folder.Path(QStringLiteral("films.txt"));
        // Replaces the open-file choice. The lambda checks the caption, records the filter and the
        // entry number it was asked with, and answers with the source path.
        form.ChooseOpenFile = [&](const QString& caption, const QString&, const QString& filter,
                                  int entry) {
            // QCOMPARE returns from the function it is in when it fails. Wrapping it in a void
            // lambda lets it run inside a callback that must return a QString.
            [&] { QCOMPARE(caption, QStringLiteral("Импортирование данных")); }();
            askedFilter = filter;
            askedEntry = entry;
            return source;
        };
        form.show();
        QCOMPARE(ComboTexts(form.ComboBox1()),
                 (QStringList{QStringLiteral("broken_import.so (нет функции NeededFile)"),
                              QStringLiteral("Sample text import")}));
        // The filter pairs the usable plug-in's name with its mask, then All files, all joined by
        // bars. The broken plug-in adds no pair.
        QCOMPARE(form.Filter(), QStringLiteral("Sample text import|*.txt|All files|*.*"));
        QVERIFY(!form.ImportButton()->isEnabled());
        QVERIFY(!form.Edit1()->isEnabled());
        form.ComboBox1()->setCurrentIndex(1);
        form.ComboBox1Change(1);
        QVERIFY(form.Edit1()->isEnabled());
        // Choosing the plug-in enables the file edit. Import stays off while the edit is empty,
        // because this plug-in needs a file.
        QVERIFY(!form.ImportButton()->isEnabled()); // a file is needed
        // Enter does nothing while "Import" is disabled.
        QTest::keyClick(form.Edit1(), Qt::Key_Return);
        QVERIFY(form.isVisible());

        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Two films in the sample plug-in's text format, the first with disk 4. Both are added
            // after Old in the active base.
            file.write("FILM 1999|New one||drama|0|1\nDISK 4|L\nFILM 2000|Second||||\n");
        }
        form.OpenFileButtonClick();
        // The open choice is asked with entry 1 and exactly the filter the form reports.
        QCOMPARE(askedEntry, 1);
        QCOMPARE(askedFilter, form.Filter());
        QCOMPARE(form.Edit1()->text(), source);
        QVERIFY(form.ImportButton()->isEnabled());
        // With a file named and Import enabled, Enter in the edit now runs the import and closes
        // the dialog as accepted.
        QTest::keyClick(form.Edit1(), Qt::Key_Return);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // Old plus the two imported films make three films and three tree rows. The base is marked
        // modified, and disk 4 now has a disk-index entry.
        QCOMPARE(active.Base.Films.size(), size_t(3));
        QCOMPARE(active.Base.Tree->NodeCount(), 3);
        QVERIFY(active.Base.GetModified());
        QVERIFY(FindDiskEntry(4, &active.Base.DiskIndex));
        // The progress bar ends at the number of films read, 2. The combo box's last choice, 1, is
        // remembered in LastIndex.
        QCOMPARE(form.ProgressBar1()->value(), 2);
        QCOMPARE(form.LastIndex, 1);
        QVERIFY(prompts.Messages.isEmpty());
        // The layout moved to the dialog's choice on show and back to the starting one when the
        // dialog closed.
        QCOMPARE(host.Layouts, (QStringList{QStringLiteral("00000419"), QStringLiteral("00000409"),
                                            QStringLiteral("00000419")}));

        // A damaged record is named; the films before it stay.
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The sample plug-in's BAD directive with wild and 2 makes the second film come back
            // damaged. The films before it are still added.
            file.write("BAD wild 2\nFILM 1|A||||\nFILM 2|B||||\n");
        }
        form.show();
        // The chosen plug-in is kept across shows, so the test goes straight to the import.
        QCOMPARE(form.ComboBox1()->currentIndex(), 1);
        form.Edit1()->setText(source);
        form.ImportButtonClick();
        // The message names record 2. The first film of the file is kept, so the base grows from 3
        // films to 4.
        QCOMPARE(prompts.Messages,
                 QStringList{QStringLiteral("Плугин вернул повреждённую запись фильма (2).")});
        QCOMPARE(active.Base.Films.size(), size_t(4));
    }

    void manager() {
        TPluginFolder folder;
        folder.Install(QStringLiteral("sample_export"));
        // The planner is installed one folder below plugins1, and the manager still lists it under
        // its group.
        folder.Install(QStringLiteral("sample_planner"), QStringLiteral("plugins1/more"));
        folder.Install(QStringLiteral("broken_class9"));
        folder.Install(QStringLiteral("broken_missing"));
        // A file with the library extension that cannot be loaded; the manager lists it with the
        // loader's reason.
        folder.InstallNotALibrary();
        // A symbolic link from plugins1/loop back to plugins1 makes a cycle in the folders. The
        // scan must still end, and each library must be listed once, which the one export child
        // below checks.
        QVERIFY(QFile::link(ProgramDir + QStringLiteral("plugins1"),
                            ProgramDir + QStringLiteral("plugins1/loop")));
        TScriptedPrompts prompts;
        TPlannerSetupForm form(nullptr, &prompts);
        form.show();
        QTreeWidget* tree = form.PluginsTree();
        QCOMPARE(ChildTexts(form.GroupExport), QStringList{QStringLiteral("Sample export")});
        QCOMPARE(ChildTexts(form.GroupImport), QStringList{});
        QCOMPARE(ChildTexts(form.GroupPlanning), QStringList{QStringLiteral("Sample planner")});
        const QStringList top = TopLevelTexts(tree);
        // Three group headings, then one top-level row for each plug-in that fits no group: class
        // 9, the library missing Direct_Send_Close, and the unloadable file.
        QCOMPARE(top.size(), 6);
        QCOMPARE(top.mid(0, 3),
                 (QStringList{QStringLiteral("Плугины экспорта"), QStringLiteral("Плугины импорта"),
                              QStringLiteral("Плугины планировщика/временной панели")}));
        QCOMPARE(top[3].size(), PluginTextLimit); // class 9
        QCOMPARE(top[4], QStringLiteral("broken_missing.so (нет функции Direct_Send_Close)"));
        QVERIFY(top[5].startsWith(QStringLiteral("notlib.so (не загружается: ")));
        QCOMPARE(prompts.Messages.size(), 1); // the cut name, said once

        // Cells: version, comment, path; empty for the groups and the unusable.
        const QTreeWidgetItem* exporter = form.GroupExport->child(0);
        // The version cell shows 1.2A, built from major 1, minor 2 and the letter A of the
        // plug-in's information record.
        QCOMPARE(exporter->text(1), QStringLiteral("1.2A"));
        QCOMPARE(exporter->text(2), QStringLiteral("Writes a line per film\r\nand per quality"));
        QCOMPARE(exporter->text(3), folder.Path(QStringLiteral("plugins1/sample_export.so")));
        QCOMPARE(form.GroupExport->text(1), QString());
        // Row 4, the library missing a routine, has no path cell.
        QCOMPARE(tree->topLevelItem(4)->text(3), QString());

        // "Настройки..." follows the selection.
        tree->setCurrentItem(form.GroupExport->child(0));
        // Setup is on for the export plug-in. The checks below show it off for the planner and for
        // a group heading.
        QVERIFY(form.SetupButton()->isEnabled());
        // SampleCounter gives the address of a counter inside the loaded library, so one setup
        // call shows as the counter going up by one.
        int* calls = SampleCounter(form.PluginOf(exporter)->Path(), "sample_setup_calls");
        const int before = *calls;
        form.SetupButtonClick();
        QCOMPARE(*calls, before + 1);
        tree->setCurrentItem(form.GroupPlanning->child(0));
        QVERIFY(!form.SetupButton()->isEnabled());
        tree->setCurrentItem(form.GroupExport);
        QVERIFY(!form.SetupButton()->isEnabled());

        // The sheet opens for a plug-in, not for a group or an unusable one.
        int sheets = 0;
        // Each opened sheet is counted, shown, checked field by field for the export plug-in, and
        // closed with Escape, all before the callback returns.
        form.ShowInfoSheet = [&](TPluginInfoForm& sheet) {
            ++sheets;
            sheet.show();
            QCOMPARE(sheet.Field("NameEdit")->text(), QStringLiteral("Sample export"));
            QCOMPARE(sheet.Field("ClassEdit")->text(), QStringLiteral("Экспорт данных"));
            // The sheet writes the version letter in lower case, 1.2a, while the tree cell showed
            // 1.2A.
            QCOMPARE(sheet.Field("VersionEdit")->text(), QStringLiteral("1.2a"));
            QCOMPARE(sheet.Field("AuthorEdit")->text(), QStringLiteral("Kinolent"));
            QCOMPARE(sheet.Field("DateEdit")->text(), QStringLiteral("01.02.2026"));
            // 3.06c matches the record's MinProgramVersion 0x306C: the high byte 3, then 06, then
            // the letter.
            QCOMPARE(sheet.Field("MoravikEdit")->text(), QStringLiteral("3.06c"));
            QCOMPARE(sheet.Field("UIDEdit")->text(), QStringLiteral("1234ABCD"));
            QCOMPARE(sheet.Field("PathEdit")->text(),
                     folder.Path(QStringLiteral("plugins1/sample_export.so")));
            QVERIFY(sheet.CommentMemo()->toPlainText().startsWith(QStringLiteral("Writes")));
            QVERIFY(sheet.SetupButton()->isEnabled());
            QTest::keyClick(sheet.Field("NameEdit"), Qt::Key_Escape);
            QVERIFY(!sheet.isVisible());
        };
        // A group heading, the unusable row, then the plug-in. Only the last opens a sheet, so the
        // count ends at 1.
        for (QTreeWidgetItem* node :
             {form.GroupExport, tree->topLevelItem(4), form.GroupExport->child(0)}) {
            tree->setCurrentItem(node);
            form.TreeDoubleClick();
        }
        QCOMPARE(sheets, 1);
        // A class with no name of its own is shown as its number.
        QCOMPARE(PluginClassText(9), QStringLiteral("9"));

        // Shown again and refreshed: each plug-in once; a new one appears.
        form.hide();
        form.show();
        // Installed while the manager is shown, three folders down, under another file name.
        folder.Install(QStringLiteral("sample_export"), QStringLiteral("plugins1/more/deeper"),
                       QStringLiteral("second.so"));
        QCOMPARE(form.GroupExport->childCount(), 1);
        form.RefreshClick();
        QCOMPARE(form.GroupExport->childCount(), 2);
        QCOMPARE(form.GroupPlanning->childCount(), 1);
        // Refresh lists the new library as a second export plug-in, keeps the planner once, and
        // leaves the same six top-level rows.
        QCOMPARE(tree->topLevelItemCount(), 6);
        // Closing removes every plug-in row and leaves only the three headings.
        form.close();
        QCOMPARE(form.GroupExport->childCount(), 0);
        QCOMPARE(tree->topLevelItemCount(), 3);
    }

    void managerTestButton() {
        TPluginFolder folder;
        folder.Install(QStringLiteral("sample_planner"));
        TScriptedPrompts prompts;
        TPlannerSetupForm form(nullptr, &prompts);
        form.show();
        const QString target = folder.Path(QStringLiteral("storage.txt"));
        prompts.Files = {target};
        form.PluginsTree()->setCurrentItem(form.GroupPlanning->child(0));
        // Without a base nothing is asked and no file made.
        form.TestButtonClick();
        // The queued file is still there, so ChooseSaveFile was never called.
        QCOMPARE(prompts.Files.size(), size_t(1));
        QVERIFY(!QFile::exists(target));

        TActiveBase active({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        // Alpha is given the recycled status before the run. The file then gets one line per film
        // in base order, each ending in the film's title.
        active.Base.Films[0]->Status = FilmStatusRecycled;
        form.TestButtonClick();
        QCOMPARE(ReadLines(target),
                 (QStringList{QStringLiteral("0 1 0 Alpha"), QStringLiteral("1 0 0 Beta")}));
        // A plug-in without the routine does nothing.
        form.PluginsTree()->setCurrentItem(form.GroupPlanning);
        // The group heading has no library, so no routine runs and the queued other.txt is never
        // created.
        prompts.Files = {folder.Path(QStringLiteral("other.txt"))};
        form.TestButtonClick();
        QVERIFY(!QFile::exists(folder.Path(QStringLiteral("other.txt"))));
    }

    void managerTestButtonReadsTheBaseNotTheCopy_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("list cut short") << int(ListWriter::CutShort);
        QTest::newRow("first film everywhere") << int(ListWriter::FirstFilmEverywhere);
        QTest::newRow("list emptied") << int(ListWriter::Emptied);
    }
    // A planning plug-in that writes into the film list of its copy while it
    // is handed the films: it still gets every film of the base once, in
    // the base's order, and the base keeps its films.
    void managerTestButtonReadsTheBaseNotTheCopy() {
        QFETCH(int, mode);
        TPluginFolder folder;
        folder.Install(QStringLiteral("sample_planner"));
        TScriptedPrompts prompts;
        TPlannerSetupForm form(nullptr, &prompts);
        form.show();
        QTreeWidgetItem* node = form.GroupPlanning->child(0);
        QVERIFY(node);
        form.PluginsTree()->setCurrentItem(node);
        // The loaded plug-in's storage routine is replaced by ListWriter::Save, so the Test button
        // hands the films of the manager's copy to it.
        form.PluginOf(node)->Temp_Storage_Save_Data = &ListWriter::Save;
        TActiveBase active({QStringLiteral("Alpha"), QStringLiteral("Beta"),
                            QStringLiteral("Gamma"), QStringLiteral("Delta")});
        // ListWriter keeps global state, so every field is set before the click: the row's mode,
        // the film count FindList must match, and cleared results.
        ListWriter::Mode = ListWriter::TMode(mode);
        ListWriter::Films = int(active.Base.Films.size());
        std::vector<int> ids;
        for (const auto& film : active.Base.Films)
            ids.push_back(film->FilmId);
        ListWriter::Got.clear();
        ListWriter::Found = false;
        prompts.Files = {folder.Path(QStringLiteral("storage.txt"))};
        form.TestButtonClick();
        // Without Found the list was never written, and the checks that follow would prove
        // nothing.
        QVERIFY2(ListWriter::Found, "the plug-in found no list to write into");
        // Ids 1 to 4, each once and in base order, whatever the list was turned into after the
        // first call.
        QCOMPARE(ListWriter::Got, ids);
        // The base still holds its four films in their order, so the writes reached only the copy.
        QCOMPARE(active.Base.Films.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            QCOMPARE(active.Base.Films[i]->FilmId, ids[i]);
    }

    void mainWindowCommands() {
        TPluginFolder folder;
        TScriptedPrompts prompts;
        TForm1 main(&prompts);
        ProgramDir = folder.Path(QString()); // the window set its own
        // The plug-in commands live in a child object of the main window, reached here by type.
        auto* commands = main.findChild<TPluginCommands*>();
        QVERIFY(commands);
        // With no base open, export and import are off, while the plug-in manager can be opened.
        QVERIFY(!main.Command(QStringLiteral("ExportMenuItem"))->isEnabled());
        QVERIFY(!main.Command(QStringLiteral("ImportButton"))->isEnabled());
        QAction* manager = main.Command(QStringLiteral("PluginsMenuItem"));
        QVERIFY(manager->isEnabled());
        // A main window low on the screen: the manager opens over it, its
        // frame (title bar included) inside the screen.
        const QRect area = main.screen()->availableGeometry();
        // The window's top is 200 pixels above the bottom of the free area and it is 150 pixels
        // high, so a dialog placed right below it would leave the screen.
        main.setGeometry(area.left() + 10, area.bottom() - 200, 500, 150);
        manager->trigger();
        QVERIFY(commands->PlannerSetupForm()->isVisible());
        const QRect frame = commands->PlannerSetupForm()->frameGeometry();
        // On failure the message gives the frame as x,y followed by width x height.
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())));
        // The client area must fit as well as the frame.
        QVERIFY(area.contains(commands->PlannerSetupForm()->geometry()));
        // The frame's bottom is at or below the window's top, so the manager is not moved wholly
        // above the window to fit.
        QVERIFY(frame.bottom() >= main.geometry().top());
        // Only when KINO_SCREENSHOT_SCREEN names a file: the whole screen is saved there after 300
        // ms so the placement can be seen.
        if (const QString shot = qEnvironmentVariable("KINO_SCREENSHOT_SCREEN"); !shot.isEmpty()) {
            main.show();
            commands->PlannerSetupForm()->raise();
            QTest::qWait(300);
            QVERIFY(main.screen()->grabWindow(0).save(shot));
        }
        commands->PlannerSetupForm()->close();
        // Creating a base turns on all four export and import commands.
        main.CreateBaseMenuItemClick();
        for (const char* name :
             {"ExportMenuItem", "ExportButton", "ImportMenuItem", "ImportButton"})
            QVERIFY2(main.Command(QString::fromLatin1(name))->isEnabled(), name);
        bool shown = false;
        // The timer is set before the trigger, and the check comes only after trigger returns. So
        // the zero-delay callback runs while the dialog is open: it records that the dialog is
        // visible and rejects it.
        QTimer::singleShot(0, [&] {
            shown = commands->ExportPluginsForm()->isVisible();
            commands->ExportPluginsForm()->reject();
        });
        main.Command(QStringLiteral("ExportMenuItem"))->trigger();
        // The same pattern for the import command follows.
        QVERIFY(shown);
        shown = false;
        QTimer::singleShot(0, [&] {
            shown = commands->ImportPluginsForm()->isVisible();
            commands->ImportPluginsForm()->reject();
        });
        main.Command(QStringLiteral("ImportButton"))->trigger();
        QVERIFY(shown);
        main.CloseBaseMenuClick();
    }

    void screenshot_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("export") << "export";
        QTest::newRow("import") << "import";
        QTest::newRow("manager") << "manager";
        QTest::newRow("info") << "info";
    }
    void screenshot() {
        QFETCH(QString, window);
        // Nothing is grabbed unless KINO_SCREENSHOT names the picture's path.
        QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        // One run makes every picture: the name's stem gets the window's.
        target.replace(QStringLiteral(".png"), QLatin1Char('-') + window + QStringLiteral(".png"));
        TPluginFolder folder;
        folder.Install(QStringLiteral("sample_export"));
        folder.Install(QStringLiteral("sample_planner"));
        folder.Install(QStringLiteral("broken_missing"));
        folder.Install(QStringLiteral("sample_import"), QStringLiteral("plugins/import"));
        TActiveBase active({QStringLiteral("Сталкер")});
        TScriptedPrompts prompts;
        QWidget* shot = nullptr;
        // All three forms are built for every row, without a host. Only the one the row names is
        // shown and grabbed.
        TExportPluginsForm exportForm(nullptr, nullptr, &prompts);
        TImportPluginsForm importForm(nullptr, nullptr, &prompts);
        TPlannerSetupForm manager(nullptr, &prompts);
        if (window == QStringLiteral("export")) {
            exportForm.show();
            exportForm.ComboBox1()->setCurrentIndex(1);
            exportForm.ComboBox1Change(1);
            // A fixed path is put in the file field rather than the test's temporary folder.
            exportForm.FileNameEdit()->setText(QStringLiteral("/home/user/films.html"));
            exportForm.CheckBox1()->setChecked(true);
            shot = &exportForm;
        } else if (window == QStringLiteral("import")) {
            importForm.show();
            importForm.Edit1()->setText(QStringLiteral("/home/user/films.txt"));
            shot = &importForm;
        } else {
            manager.show();
            manager.PluginsTree()->setCurrentItem(manager.GroupExport->child(0));
            shot = &manager;
            if (window == QStringLiteral("info")) {
                // The sheet is pointed at the export plug-in and shown directly, not through a
                // double click.
                manager.InfoForm()->Plugin = manager.PluginOf(manager.GroupExport->child(0));
                manager.InfoForm()->show();
                shot = manager.InfoForm();
            }
        }
        // Waits until the window is exposed and 100 ms more, then saves the widget's own pixels to
        // the target.
        QVERIFY(QTest::qWaitForWindowExposed(shot));
        QTest::qWait(100);
        QVERIFY(shot->grab().save(target));
    }
};

QTEST_MAIN(TestPluginForms)
#include "tst_pluginforms.moc"
