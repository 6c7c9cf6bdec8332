// Saves that fail part way, as a full disk or a lost drive makes them: every
// save path fails at each of its file operations in turn (opening, writing,
// seeking, flushing, renaming, copying, deleting). Whatever step fails, the
// base stays modified, the backup copy holds exactly the old file or the
// backup it replaces, no temporary file is left, the base
// file still opens without a read error with every film it held, and the
// save goes through once the disk works again.
#include "basefile_kit.h"

#include "base/Errors.h"
#include "base/FileLayer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

enum class TSavePath { FlagPatch, Append, FullRewrite, SettingsOnly };

const QString SettingsFallback = QStringLiteral("настройки программы");

// The stored fields of every film but the first line (status and flags),
// which a flag patch may or may not have reached.
QStringList FilmsWithoutFlags(const TFilmClass& base) {
    QStringList l;
    for (const auto& f : base.Films)
        l << Describe(*f).section(QLatin1Char('\n'), 1);
    return l;
}

QStringList FilmsWhole(const TFilmClass& base) {
    QStringList l;
    for (const auto& f : base.Films)
        l << Describe(*f);
    return l;
}

} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    TRecordingHost m_host;
    TScriptedPrompts m_prompts;

    QString Path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<TFilmClass> Open(const QString& fileName) {
        m_prompts = TScriptedPrompts();
        return std::make_unique<TFilmClass>(fileName, true, fileName, &m_host, &m_prompts);
    }

    // A base file of three films (two disks of two files with a
    // description, a recycled one, one without description), written whole
    // by a new base, then opened as the user opens it.
    std::unique_ptr<TFilmClass> StoredBase() {
        const QString file = Path(QStringLiteral("films.mvk"));
        {
            TFilmClass base(QString(), false, QStringLiteral("Новая база"), &m_host, &m_prompts);
            base.FullRewrite = 1;
            AddFilm(base, MakeFilm(QStringLiteral("Первый"), 2, 2, QStringLiteral("описание")));
            auto recycled = MakeFilm(QStringLiteral("Второй"), 1, 1, QStringLiteral("два"));
            recycled->Status = FilmStatusRecycled;
            AddFilm(base, std::move(recycled));
            AddFilm(base, MakeFilm(QStringLiteral("Третий"), 1, 0));
            base.SaveBase(file);
        }
        return Open(file);
    }

    // The change a save of this path writes.
    static void Change(TFilmClass& base, TSavePath path) {
        switch (path) {
        case TSavePath::FlagPatch:
            base.Films[0]->Viewed = 255;
            base.Films[0]->FixedDirty = 1;
            base.Films[2]->Marked = 255;
            base.Films[2]->FixedDirty = 1;
            break;
        case TSavePath::Append:
            // An edited film: its old record becomes a superseded version.
            base.Films[0]->Status = FilmStatusSuperseded;
            base.Films[0]->FixedDirty = 1;
            AddFilm(base, MakeFilm(QStringLiteral("Первый, новый"), 1, 2,
                                   QStringLiteral("новое описание")));
            AddFilm(base, MakeFilm(QStringLiteral("Четвёртый"), 1, 1));
            break;
        case TSavePath::FullRewrite:
            // The recycle bin purged.
            base.RecycleBin.clear();
            base.Films.erase(base.Films.begin() + 1);
            base.FullRewrite = 1;
            break;
        case TSavePath::SettingsOnly:
            break;
        }
    }

    static void Save(TFilmClass& base, TSavePath path) {
        if (path == TSavePath::SettingsOnly)
            QVERIFY(base.SaveSettingsOnly());
        else
            QVERIFY(base.SaveBase(base.FileName));
    }

    QStringList TempFiles() const {
        return QDir(m_dir->path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    }

private slots:
    void cleanup() { FileLayer::FailAt(0); }

    void failAtEveryStep_data() {
        QTest::addColumn<TSavePath>("path");
        QTest::addColumn<bool>("useBackup");
        const std::pair<const char*, TSavePath> paths[] = {
            {"flag patch", TSavePath::FlagPatch},
            {"append", TSavePath::Append},
            {"full rewrite", TSavePath::FullRewrite},
        };
        for (const auto& [name, path] : paths) {
            QTest::addRow("%s", name) << path << false;
            QTest::addRow("%s with backup", name) << path << true;
        }
        QTest::newRow("settings only") << TSavePath::SettingsOnly << false;
    }
    void failAtEveryStep() {
        QFETCH(TSavePath, path);
        QFETCH(bool, useBackup);
        int failures = 0;
        for (int n = 1;; ++n) {
            const QString step = QStringLiteral("failing step %1").arg(n);
            m_dir = std::make_unique<QTemporaryDir>();
            auto base = StoredBase();
            const QString file = base->FileName;
            const QString backup = file + QStringLiteral(".bak");
            const QByteArray old = ReadAll(file);
            const QByteArray oldBackup = "an older backup copy";
            if (useBackup)
                WriteAll(backup, oldBackup);
            const QStringList oldFilms = FilmsWithoutFlags(*base);
            base->UseBackup = useBackup;
            Change(*base, path);
            const QStringList wanted = FilmsWhole(*base);
            const bool wasModified = path != TSavePath::SettingsOnly;
            base->SetModified(wasModified);

            const bool failed = SaveFailsAt<EStreamError>(n, [&] { Save(*base, path); });

            if (failed) {
                ++failures;
                QVERIFY2(base->GetModified() == wasModified, qPrintable(step));
                // The backup is the older one until the new one is the old
                // file exactly; and the base file is never changed before.
                if (useBackup && ReadAll(backup) == oldBackup) {
                    QVERIFY2(ReadAll(file) == old, qPrintable(step + " changed without backup"));
                } else if (useBackup) {
                    QVERIFY2(ReadAll(backup) == old, qPrintable(step + " backup lost"));
                    auto copy = Open(backup);
                    QVERIFY2(m_prompts.Errors.empty(), qPrintable(step));
                    QCOMPARE(FilmsWithoutFlags(*copy), oldFilms);
                }
                // A whole-file save replaces the file in one step or not at all.
                if (path == TSavePath::FullRewrite)
                    QVERIFY2(ReadAll(file) == old, qPrintable(step));
                QVERIFY2(TempFiles().isEmpty(), qPrintable(step));

                // The file opens without a read error and with every film it
                // held; an unfinished append may cost the settings, never
                // films.
                auto reopened = Open(file);
                QVERIFY2(m_prompts.Errors.empty(), qPrintable(step));
                QVERIFY2(reopened->Films.size() >= size_t(oldFilms.size()), qPrintable(step));
                QCOMPARE(FilmsWithoutFlags(*reopened).mid(0, oldFilms.size()), oldFilms);
                for (const QString& text : m_prompts.Texts())
                    QVERIFY2(text.contains(SettingsFallback), qPrintable(step + ": " + text));
            }

            // Once the disk works again the save goes through whole.
            if (failed)
                Save(*base, path);
            QVERIFY(!base->GetModified());
            auto saved = Open(base->FileName);
            QVERIFY2(m_prompts.Messages.empty() && m_prompts.Errors.empty(), qPrintable(step));
            QCOMPARE(FilmsWhole(*saved), wanted);
            if (!failed)
                break;
        }
        // The hook reached the save: it failed at least at its first steps.
        QVERIFY(failures >= 3);
    }
};

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
