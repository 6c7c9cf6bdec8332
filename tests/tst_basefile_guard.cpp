// A base's file is written only when that cannot destroy anything: not when
// it holds a settings block this program cannot read (3.05d), not when
// another program changed it since this base read or wrote it, and its
// backup copy is replaced only by a complete new one, even when the program
// is killed during the save. A failed save leaves the films as they were.
#include "basefile_kit.h"

#include "base/Errors.h"
#include "base/FileLayer.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The films of a base as text, to compare two readings of it; without the
// first line (status and flags), since reading the settings may expire the
// new-film marks.
QStringList Films(const TFilmClass& base) {
    QStringList l;
    for (const auto& f : base.Films)
        l << Describe(*f).section(QLatin1Char('\n'), 1);
    return l;
}

// Kills this process at the Nth progress step of the state named.
class TKillingHost : public TRecordingHost {
public:
    QString KillIn;
    int KillAt = 0;
    void SetProgressPosition(int position) override {
        if (!States.isEmpty() && States.last() == KillIn && position >= KillAt)
            ::raise(SIGKILL);
    }
};

enum class TChange { FlagPatch, Append, FullRewrite, SettingsAtClose };

} // namespace

class TestBaseFileGuard : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    TRecordingHost m_host;
    TScriptedPrompts m_prompts;

    QString Path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<TFilmClass> Open(const QString& fileName, THost* host = nullptr) {
        return std::make_unique<TFilmClass>(fileName, true, fileName, host ? host : &m_host,
                                            &m_prompts);
    }

    // A stored base of three films; Big gives the first one a description
    // of about 1.5 MB that does not compress.
    QString StoredBase(bool big = false) {
        const QString file = Path(QStringLiteral("films.mvk"));
        TFilmClass base(QString(), false, QStringLiteral("Новая база"), &m_host, &m_prompts);
        base.FullRewrite = 1;
        auto first = MakeFilm(QStringLiteral("Первый"), 2, 2, QStringLiteral("описание"));
        if (big) {
            QByteArray noise(1'500'000, Qt::Uninitialized);
            uint32_t x = 12345;
            for (char& c : noise)
                c = char((x = x * 1103515245u + 12345u) >> 24);
            first->Description = CompressBlock(noise);
            first->DescriptionSize = int32_t(first->Description.size());
        }
        AddFilm(base, std::move(first));
        AddFilm(base, MakeFilm(QStringLiteral("Второй"), 1, 1, QStringLiteral("два")));
        AddFilm(base, MakeFilm(QStringLiteral("Третий"), 1, 0));
        [&] { QVERIFY(base.SaveBase(file)); }();
        return file;
    }

    static void Change(TFilmClass& base, TChange change) {
        switch (change) {
        case TChange::FlagPatch:
            base.Films[0]->Viewed = 255;
            base.Films[0]->FixedDirty = 1;
            break;
        case TChange::Append:
            AddFilm(base, MakeFilm(QStringLiteral("Новый"), 1, 1, QStringLiteral("новое")));
            break;
        case TChange::FullRewrite:
            base.Films.erase(base.Films.begin() + 1);
            base.FullRewrite = 1;
            break;
        case TChange::SettingsAtClose:
            break;
        }
        base.SetModified(change != TChange::SettingsAtClose);
    }

    // Saves as the change is saved: the settings at closing, else the base.
    static bool Save(TFilmClass& base, TChange change) {
        return change == TChange::SettingsAtClose ? base.SaveSettingsOnly()
                                                  : base.SaveBase(base.FileName);
    }

    QStringList Leftovers() const {
        return QDir(m_dir->path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_host = TRecordingHost();
        m_prompts = TScriptedPrompts();
    }
    void cleanup() { FileLayer::FailAt(0); }

    // Two copies of the program on one base: the second appends records or
    // rewrites the file while the first still has the base open. The first
    // then writes nothing to the file, whichever way it would have written,
    // and says so; under another name it still saves.
    void fileChangedByAnotherCopy_data() {
        QTest::addColumn<TChange>("other");
        QTest::addColumn<TChange>("mine");
        const std::pair<const char*, TChange> changes[] = {
            {"flag patch", TChange::FlagPatch},
            {"append", TChange::Append},
            {"full rewrite", TChange::FullRewrite},
            {"settings at close", TChange::SettingsAtClose},
        };
        for (const auto& [otherName, other] : changes)
            for (const auto& [myName, mine] : changes)
                if (other == TChange::Append || other == TChange::FullRewrite)
                    QTest::addRow("other: %s, mine: %s", otherName, myName) << other << mine;
    }
    void fileChangedByAnotherCopy() {
        QFETCH(TChange, other);
        QFETCH(TChange, mine);
        const QString file = StoredBase();
        auto first = Open(file);
        auto second = Open(file);
        Change(*second, other);
        QVERIFY(Save(*second, other));
        // The second copy's own writes are no change to it.
        second->Films[1]->Marked = 255;
        second->Films[1]->FixedDirty = 1;
        QVERIFY(second->SaveBase(file));
        QVERIFY(second->SaveSettingsOnly());
        const QByteArray written = ReadAll(file);

        Change(*first, mine);
        const QStringList wanted = Films(*first);
        m_prompts.Messages.clear();
        QVERIFY(!Save(*first, mine));
        QCOMPARE(m_prompts.Texts(),
                 QStringList{QStringLiteral("Файл базы ") + file +
                             QStringLiteral(" изменён другой программой. Сохраните базу под "
                                            "другим именем.")});
        QCOMPARE(m_prompts.Messages[0].Type, TMsgDlgType::Error);
        QCOMPARE(ReadAll(file), written);
        QCOMPARE(first->GetModified(), mine != TChange::SettingsAtClose);
        QVERIFY(!first->OwnFileWritable());

        // The descriptions not in memory come from the base's file, which
        // only an append left where they were.
        if (other != TChange::Append)
            return;
        const QString rescued = Path(QStringLiteral("rescued.mvk"));
        QVERIFY(first->SaveBase(rescued));
        QCOMPARE(ReadAll(file), written);
        m_prompts = TScriptedPrompts();
        auto again = Open(rescued);
        QVERIFY(m_prompts.Messages.empty() && m_prompts.Errors.empty());
        QCOMPARE(Films(*again), wanted);
    }

    // A 3.05d base: its films are shown, its settings block stays until the
    // user saves the base under another name.
    void settings305dBaseIsSavedOnlyUnderAnotherName() {
        const QString file = StoredBase();
        QByteArray bytes = ReadAll(file);
        PutIntAt(bytes, 8, 0x305D);
        WriteAll(file, bytes);
        auto base = Open(file);
        QCOMPARE(int(base->Films.size()), 3);
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Settings305d);
        Change(*base, TChange::Append);
        const QStringList wanted = Films(*base);

        m_prompts.Messages.clear();
        QVERIFY(!base->SaveBase(file));
        QCOMPARE(m_prompts.Texts(),
                 QStringList{QStringLiteral("Настройки базы films.mvk записаны в формате версии "
                                            "3.05d, который эта версия программы не читает. "
                                            "Чтобы не потерять их, сохраните базу под другим "
                                            "именем.")});
        QVERIFY(base->GetModified());
        QVERIFY(base->SaveSettingsOnly());
        QCOMPARE(ReadAll(file), bytes);

        const QString other = Path(QStringLiteral("new.mvk"));
        QVERIFY(base->SaveBase(other));
        QCOMPARE(ReadAll(file), bytes);
        QCOMPARE(IntAt(ReadAll(other), 8), 0x306C);
        m_prompts = TScriptedPrompts();
        auto again = Open(other);
        QVERIFY(m_prompts.Messages.empty() && m_prompts.Errors.empty());
        QCOMPARE(Films(*again), wanted);
    }

    // Killed during a save: the base file and the old backup copy are as
    // they were, and what is left over is named after the base.
    void killedDuringASave_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("backup copy") << QStringLiteral("Резервное копирование");
        QTest::newRow("whole file") << QStringLiteral("Запись базы");
    }
    void killedDuringASave() {
        QFETCH(QString, state);
        const QString file = StoredBase(true);
        const QString backup = file + QStringLiteral(".bak");
        const QByteArray oldBackup = "an older backup copy";
        WriteAll(backup, oldBackup);
        const QByteArray old = ReadAll(file);
        TKillingHost host;
        host.KillIn = state;
        host.KillAt = 1;
        auto base = Open(file, &host);
        base->UseBackup = state == QStringLiteral("Резервное копирование");
        Change(*base, TChange::FullRewrite);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            try {
                base->SaveBase(file);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the save was not killed");

        QCOMPARE(ReadAll(backup), oldBackup);
        QCOMPARE(ReadAll(file), old);
        const QStringList left = Leftovers();
        QCOMPARE(left.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\.films\\.mvk(\\.bak)?\\.[A-Z0-9]{6}\\.tmp$"))
                     .match(left[0])
                     .hasMatch(),
                 qPrintable(left[0]));
    }

    // A failed save changes no film: the sizes of descriptions it could not
    // copy stay until a save succeeds.
    void failedSaveKeepsTheDescriptionSizes() {
        const QString file = StoredBase();
        auto base = Open(file);
        std::vector<int32_t> sizes;
        for (const auto& f : base->Films)
            sizes.push_back(f->DescriptionSize);
        QVERIFY(sizes[0] > 0);
        const QString away = Path(QStringLiteral("away.mvk"));
        QVERIFY(QFile::rename(file, away));
        Change(*base, TChange::FlagPatch);
        bool failed = true;
        for (int n = 1; failed; ++n) {
            m_prompts.Answers = {TModalResult::Yes};
            failed = SaveFailsAt<EStreamError>(n, [&] { base->SaveBase(file); });
            if (failed) {
                for (size_t i = 0; i < sizes.size(); ++i)
                    QCOMPARE(base->Films[i]->DescriptionSize, sizes[i]);
                QVERIFY(base->GetModified());
            }
        }
        // Written without the file that held them, the descriptions are gone.
        QVERIFY(!base->GetModified());
        QCOMPARE(base->Films[0]->DescriptionSize, 0);
    }

    void temporaryNamesFollowTheBase() {
        const QString name = FileLayer::TempName(Path(QStringLiteral("films.mvk")));
        QCOMPARE(QFileInfo(name).absolutePath(), QFileInfo(m_dir->path()).absoluteFilePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^\\.films\\.mvk\\.[A-Z0-9]{6}\\.tmp$"))
                     .match(QFileInfo(name).fileName())
                     .hasMatch(),
                 qPrintable(name));
        QVERIFY(FileLayer::TempName(Path(QStringLiteral("films.mvk"))) != name);
    }
};

QTEST_GUILESS_MAIN(TestBaseFileGuard)
#include "tst_basefile_guard.moc"
