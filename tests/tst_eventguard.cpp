// The edge of the event loop: a command, reached from the menu or from a
// timer, that raises a file error, runs out of memory or fails otherwise
// gets a message naming the failure; the program goes on and the open base
// keeps its films and its unsaved changes.
#include "base/FileLayer.h"
#include "base/FilmClass.h"
#include "guarded_app_kit.h"
#include "script_prompts.h"
#include "settings/FindText.h"
#include "ui/FilmCommands.h"
#include "ui/Unit1.h"

#include <QTest>
#include <QTimer>
#include <cerrno>
#include <new>
#include <stdexcept>

class TestEventGuard : public TScriptedWindowTest {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(UseOwnHome());
        QVERIFY(dynamic_cast<TGuardedApplication*>(QCoreApplication::instance()));
    }
    void init() {
        m_form = NewScriptedForm(m_prompts);
        // As the program does: told over the main window.
        GuardedApp().Report = [this](const QString& text) {
            Form().Prompts().MessageDlg(text, TMsgDlgType::Error, mbOK);
        };
    }
    void cleanup() {
        GuardedApp().Report = nullptr;
        FileLayer::FailAt(0);
        DropForm();
    }

    void failureReachingTheEventLoop_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("fromTimer");
        QTest::addColumn<QString>("message");
        const QString file = QStringLiteral("Команда не выполнена: Не удалось создать файл \"%1\": "
                                            "нет прав доступа.");
        QTest::newRow("file, menu") << "file" << false << file;
        QTest::newRow("file, timer") << "file" << true << file;
        QTest::newRow("memory, menu")
            << "memory" << false << "Команда не выполнена: недостаточно памяти.";
        QTest::newRow("memory, timer")
            << "memory" << true << "Команда не выполнена: недостаточно памяти.";
        QTest::newRow("other, menu") << "other" << false << "Команда не выполнена: сбой";
    }
    void failureReachingTheEventLoop() {
        QFETCH(QString, failure);
        QFETCH(bool, fromTimer);
        QFETCH(QString, message);
        const QString file = m_home.filePath(QStringLiteral("found.txt"));

        Form().CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        auto film = NewFilm();
        film->TranslatedTitles.Add(QStringLiteral("Сталкер"));
        base->Films.push_back(std::move(film));
        base->FilterComboChange();
        base->Tree->FocusRow(0, true);
        base->SetModified(true);

        // The text search's prompt, made to fail the way the row says.
        Form().FilmCommands().ExecFindText = [failure, file](TFindTextForm&) -> bool {
            if (failure == "file") {
                FileLayer::FailAt(1, EACCES);
                TLayerFile out(file, TFileMode::Create);
            } else if (failure == "memory") {
                throw std::bad_alloc();
            }
            throw std::runtime_error("сбой");
        };
        QAction* search = Command("BaseFindTextMenuItem");
        if (fromTimer)
            QTimer::singleShot(0, search, &QAction::trigger);
        else
            QMetaObject::invokeMethod(search, &QAction::trigger, Qt::QueuedConnection);
        QTRY_COMPARE(m_prompts.Texts.size(), 1);
        QCOMPARE(m_prompts.Texts[0], message.contains("%1") ? message.arg(file) : message);

        // The base is as it was, and the program goes on: the next command
        // works.
        QCOMPARE(Form().OpenBases(), std::vector<TFilmClass*>{base});
        QCOMPARE(ActiveBase, base);
        QVERIFY(base->GetModified());
        QCOMPARE(base->Films.size(), size_t(1));
        QCOMPARE(base->Films[0]->TranslatedTitles.Get(0), QStringLiteral("Сталкер"));
        QMetaObject::invokeMethod(Command("CopyFilmButton"), &QAction::trigger,
                                  Qt::QueuedConnection);
        QTRY_COMPARE(base->Films.size(), size_t(2));
        QCOMPARE(m_prompts.Texts.size(), 1);
    }
};

// The test runs under the program's own application object.
KINO_TEST_MAIN_UNDER(TestEventGuard, TGuardedApplication)

#include "tst_eventguard.moc"
