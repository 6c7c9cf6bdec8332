// Films freed under the windows that show them: the bin's purge, the
// reindex command and the delete of a film never saved. Every window that
// keeps film records lets go of them, the base information window fills
// anew, the comparison keeps its films, and the export's view of the base
// lasts until the plug-in's close. Run under the sanitizers, any record read
// after it was freed fails here.
#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "base/FilmTitleModel.h"
#include "base/gui/MyForm.h"
#include "compare_kit.h"
#include "ext/PluginExport.h"
#include "ext/PluginTypes.h"
#include "script_prompts.h"
#include "settings/BaseCompare.h"
#include "settings/SendFilms.h"
#include "settings/Statistic.h"
#include "settings/UManager.h"
#include "stored_films.h"
#include "ui/SidePanes.h"
#include "ui/TransferCommands.h"
#include "ui/Trash.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/ViewLinks.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

TOneFriend Friend(int32_t id, const QString& name) {
    TOneFriend f;
    f.Id = id;
    f.Name = name;
    return f;
}

// Reads every cell a model shows (what a repaint would read).
int ReadAll(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    int cells = 0;
    for (int row = 0; row < model.rowCount(parent); ++row)
        for (int column = 0; column < std::max(1, model.columnCount(parent)); ++column) {
            const QModelIndex index = model.index(row, column, parent);
            cells += model.data(index, Qt::DisplayRole).isValid() ? 1 : 0;
            if (column == 0)
                cells += ReadAll(model, index);
        }
    return cells;
}

QStringList Titles(const TFilmTitleModel& model) {
    return model.Titles();
}

// What the export's plug-in saw: the film count of the base view at its close.
int g_countAtOpen = -1;
int g_countAtClose = -1;
const kv_list* g_films = nullptr;

int32_t FakeOpen(const char*, int32_t) {
    return 0;
}
void FakeBaseInfo(const kv_list* films, const kv_list*) {
    g_films = films;
    g_countAtOpen = films ? films->count : -1;
}
void FakeData(const kv_film*, const char*, const char*) {}
void FakeClose() {
    g_countAtClose = g_films ? g_films->count : -1;
    // The promised lists are readable to the end.
    for (int32_t i = 0; g_films && i < g_films->count; ++i)
        if (!g_films->items[i])
            g_countAtClose = -2;
}

} // namespace

class TestFreedFilms : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    TScriptPrompts m_prompts;
    std::unique_ptr<TForm1> m_form;

    TForm1& Form() { return *m_form; }
    TSidePanes& Panes() { return Form().Panes(); }
    TViewSendFilmForm& Lent() { return *Panes().LentPanel(); }
    TFilmTitleModel& LentModel() {
        return *static_cast<TFilmTitleModel*>(Lent().FilmsListBox()->model());
    }
    TFilmClass* NewBase(int films) {
        Form().CreateBaseMenuItemClick();
        AddStoredFilms(*ActiveBase, films);
        ActiveBase->FilterComboChange();
        return ActiveBase;
    }
    void CloseActive() {
        m_prompts.Answers = {TModalResult::Yes, TModalResult::No};
        Form().CloseBaseMenuClick();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("user"));
    }
    void init() { m_form = NewScriptedForm(m_prompts); }
    void cleanup() {
        while (ActiveBase)
            CloseActive();
        m_prompts.Answers.clear();
        m_form.reset();
    }

    // One film goes, by each road that frees films, while every window that
    // keeps records shows it; each window is used afterwards.
    void everyHolderLetsGo_data() {
        QTest::addColumn<int>("road");
        QTest::newRow("purge from the bin window") << 0;
        QTest::newRow("Переиндексировать базу") << 1;
        QTest::newRow("delete of a film never saved") << 2;
    }
    void everyHolderLetsGo() {
        QFETCH(int, road);
        TFilmClass* base = NewBase(3);
        base->Friends = {Friend(1, QStringLiteral("Петя"))};
        TFilmType* kept = base->Films[0].get();
        TFilmType* gone = base->Films[2].get();
        // Both lent to the friend and both on disk 10.
        kept->LentTo = gone->LentTo = 1;
        RemoveFilmFromDiskIndex(&base->DiskIndex, gone);
        gone->Disks[0]->Number = 10;
        AddFilmToDiskIndex(&base->DiskIndex, gone, true);
        if (road == 2) {
            gone->RecordOffset = gone->RecordEnd = -1;
            gone->RecordDirty = 1;
        }

        // The panes show the kept film; its links list the other one.
        Panes().CommentForm()->GenRate(kept, QString());
        QCOMPARE(Panes().ViewLinksForm()->Model().Nodes().at(0).Children.size(), size_t(1));
        // The lent-films panel.
        Form().Command(QStringLiteral("SendFilmsMenuItem"))->trigger();
        QCOMPARE(LentModel().rowCount(), 2);
        // The base information window, disk 10 selected.
        TStatisticForm& info = Form().StatisticDialog();
        info.FirstNumber = 10;
        info.FormActivate();
        info.NumGrid()->setCurrentIndex(info.NumGrid()->model()->index(0, 0));
        info.NumGridSelectCell(0, 0);
        QCOMPARE(info.DiskInfoModel().rowCount(), 2);
        // The friends manager on its lent page.
        TUManagerForm& friends = Form().UManagerForm();
        friends.SetBase(base);
        friends.FormActivate();
        friends.PageControl1()->setCurrentIndex(1);
        QCOMPARE(friends.FriendModel(1)->rowCount(), 2);
        // Then it goes into the bin, still shown by all of them.
        if (road != 2) {
            base->RecycleFilm(gone);
            base->ShowDeleted = 1;
            base->FilterComboChange();
            Panes().RecycleBinChanged();
            QCOMPARE(Panes().TrashForm()->Model().rowCount(), 1);
            info.FillFragmentation();
            QCOMPARE(info.DelFilmsModel().rowCount(), 1);
        }

        switch (road) {
        case 0:
            Panes().TrashForm()->N5Click();
            break;
        case 1:
            Form().ReindexBaseMenuClick();
            break;
        default: {
            base->Tree->ClearSelection();
            base->Tree->FocusRow(base->Tree->Model().RowOf(gone), true);
            m_prompts.Answers = {TModalResult::Yes};
            Form().DeleteFilmButtonClick();
        }
        }
        QCOMPARE(int(base->Films.size()), 2);

        // Each window is used: nothing of the freed film may be read.
        QCOMPARE(Panes().CommentForm()->ShownFilm(), kept);
        QVERIFY(Panes().ViewLinksForm()->Model().Nodes().at(0).Children.empty());
        ReadAll(Panes().ViewLinksForm()->Model());
        QCOMPARE(Panes().TrashForm()->Model().rowCount(), 0);
        Lent().OriginalRadio()->setChecked(true);
        QCOMPARE(Titles(LentModel()), QStringList{QStringLiteral("Original 0")});
        QTRY_COMPARE(Lent().GroupBox1()->title(),
                     QStringLiteral("Отдано фильмов - 1 (дисков - 1)"));
        ReadAll(info.DiskInfoModel());
        ReadAll(info.DelFilmsModel());
        QCOMPARE(info.DiskInfoModel().rowCount(), 0);
        QCOMPARE(Titles(*friends.FriendModel(1)), QStringList{QStringLiteral("Film 0")});
        friends.FriendModel(1)->SetOriginal(true); // reads every listed film
        QCOMPARE(Titles(*friends.FriendModel(1)), QStringList{QStringLiteral("Original 0")});
        friends.OriginalRadio(1)->setChecked(true);
        ReadAll(*friends.CollectionModel(1));
        friends.SetBase(nullptr);

        // Opened again, the information window lists the base as it is now.
        info.NumGrid()->setCurrentIndex(info.NumGrid()->model()->index(0, 0));
        info.FormActivate();
        QCOMPARE(info.DiskInfoModel().rowCount(), 1);
        QCOMPARE(info.DiskInfoModel().FilmAt(0), kept);
    }

    // A closing base takes its films from every window; the information
    // window's per-disk list is filled anew when it opens on another base.
    void closingBaseLeavesNothingBehind() {
        TFilmClass* first = NewBase(2);
        first->Friends = {Friend(1, QStringLiteral("Петя"))};
        first->Films[0]->LentTo = 1;
        Form().Command(QStringLiteral("SendFilmsMenuItem"))->trigger();
        TStatisticForm& info = Form().StatisticDialog();
        info.FirstNumber = 10;
        info.FormActivate();
        info.NumGrid()->setCurrentIndex(info.NumGrid()->model()->index(0, 0));
        info.NumGridSelectCell(0, 0);
        QCOMPARE(info.DiskInfoModel().rowCount(), 1);
        Panes().CommentForm()->GenRate(first->Films[1].get(), QString());
        CloseActive();
        QCOMPARE(LentModel().rowCount(), 0);
        QCOMPARE(info.DiskInfoModel().rowCount(), 0);
        QCOMPARE(Panes().CommentForm()->ShownFilm(), nullptr);

        // Its next opening, on another base, shows that base's disk 10.
        TFilmClass* second = NewBase(1);
        info.NumGrid()->setCurrentIndex(info.NumGrid()->model()->index(0, 0));
        info.FormActivate();
        QCOMPARE(info.DiskInfoModel().rowCount(), 1);
        QCOMPARE(info.DiskInfoModel().FilmAt(0), second->Films[0].get());
        ReadAll(info.DiskInfoModel());
    }

    // The panel shows the active base: closing another base leaves it, and
    // an activation after its base came back rebuilds it.
    void closingAnotherBaseKeepsThePanel() {
        TFilmClass* shown = NewBase(2);
        shown->Friends = {Friend(1, QStringLiteral("Петя"))};
        shown->Films[0]->LentTo = 1;
        TFilmClass* other = NewBase(1);
        Form().ShowBase(shown);
        Form().Command(QStringLiteral("SendFilmsMenuItem"))->trigger();
        QCOMPARE(Lent().TabSet1()->count(), 1);
        QCOMPARE(LentModel().rowCount(), 1);
        other->SetModified(false);
        m_prompts.Answers = {TModalResult::Yes, TModalResult::No};
        QVERIFY(Form().CloseBaseWindow(other));
        QCOMPARE(ActiveBase, shown);
        QCOMPARE(Lent().ShownBase(), shown);
        QCOMPARE(Lent().TabSet1()->count(), 1);
        QCOMPARE(LentModel().rowCount(), 1);
        // Emptied while another base was active, the panel is rebuilt when
        // its base is activated again.
        TFilmClass* third = NewBase(0);
        QCOMPARE(Lent().TabSet1()->count(), 0);
        Form().ShowBase(shown);
        QCOMPARE(Lent().TabSet1()->count(), 1);
        QCOMPARE(LentModel().rowCount(), 1);
        (void)third;
    }

    // While the comparison runs the message loop, the bin's purge of one of
    // the compared bases is refused and the comparison completes.
    void noPurgeWhileComparing() {
        TFilmClass* a = NewBase(3);
        TFilmClass* b = NewBase(4);
        b->RecycleFilm(b->Films[3].get());
        Panes().RecycleBinChanged();
        QAction* purge = Panes().TrashForm()->PopupMenu()->findChild<QAction*>("N5");
        if (!purge)
            for (QAction* action : Panes().TrashForm()->PopupMenu()->actions())
                if (action->objectName() == QLatin1String("N5"))
                    purge = action;
        QVERIFY(purge);
        QVERIFY(purge->isEnabled());
        Form().TransferCommands().ExecCompare = [](TBaseCompareForm& dialog) {
            return PickAndCompare(dialog, 0, 1);
        };
        bool tried = false;
        bool enabledDuring = true;
        QTimer::singleShot(0, this, [&] {
            tried = true;
            enabledDuring = purge->isEnabled();
            purge->trigger();
            Panes().TrashForm()->N5Click();
            Form().ReindexBaseMenuClick();
        });
        Form().CompareButtonClick();
        QVERIFY(tried);
        QVERIFY(!enabledDuring);
        QVERIFY(purge->isEnabled());
        QCOMPARE(b->DeletedCount, 1);
        QCOMPARE(int(b->Films.size()), 4);
        // Two result bases: a's three films are all in b, b's "Film 3" is not in a.
        const std::vector<TFilmClass*> open = Form().OpenBases();
        QCOMPARE(int(open.size()), 4);
        QCOMPARE(int(open[2]->Films.size()), 0);
        QCOMPARE(int(open[3]->Films.size()), 1);
        QCOMPARE(open[3]->Films[0]->TranslatedTitles.Get(0), QStringLiteral("Film 3"));
        (void)a;
        for (TFilmClass* result : {open[2], open[3]})
            result->SetModified(false);
    }

    // The view of the base given to an export plug-in lives until its close.
    void exportViewOutlivesClose() {
        TFilmClass base(QString(), false, QStringLiteral("x"));
        AddStoredFilms(base, 5);
        TPluginFunctions plugin{QString()};
        plugin.Direct_Send_Open = FakeOpen;
        plugin.Direct_Set_Base_Info = FakeBaseInfo;
        plugin.Direct_Send_Data = FakeData;
        plugin.Direct_Send_Close = FakeClose;
        TExportRequest request;
        request.FileName = m_dir.filePath("out.txt");
        for (const auto& film : base.Films)
            request.Films.push_back(film.get());
        bool heldMeanwhile = false;
        request.Progress = [&](int, int) { heldMeanwhile = !MayFreeFilms(); };
        const TExportResult result = RunExport(base, plugin, request);
        QVERIFY(result.Opened);
        QCOMPARE(result.Sent, 5);
        QCOMPARE(g_countAtOpen, 5);
        QCOMPARE(g_countAtClose, 5);
        QVERIFY(heldMeanwhile);
        QVERIFY(MayFreeFilms());
    }
};

QTEST_MAIN(TestFreedFilms)
#include "tst_freedfilms.moc"
