// Opening a base of 100,000 films the way the program does it: the real main
// window (offscreen) opens the file, reading its films into the look-up lists
// with the progress bar moving, its settings, the filter pass and the first
// sort of the stored column, until the tree is filled and the pending events
// (the first paint) are handled. The reference is reading the file's bytes.
#include "base/Errors.h"
#include "base/FileLayer.h"
#include "base/FilmClass.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr int FilmCount = 100000;

// Prompts that answer every question with its careful choice.
class TQuietPrompts : public TWindowPrompts {
public:
    TModalResult MessageDlg(const QString& text, TMsgDlgType type,
                            TMsgDlgButtons buttons) override {
        return m_silent.MessageDlg(text, type, buttons);
    }
    TReadErrorChoice ReadError(const TReadErrorReport& report) override {
        return m_silent.ReadError(report);
    }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }

private:
    TSilentPrompts m_silent;
};

void BM_OpenProgram(benchmark::State& state) {
    try {
        // A copy of its own: closing a base writes its settings block back.
        const QString file = BenchDataDir() + QStringLiteral("/open-program.mvk");
        FileLayer::Remove(file);
        FileLayer::Copy(CachedBase(FilmCount), file);
        benchmark::DoNotOptimize(ReadAll(file).size()); // both runs find the file cached
        TQuietPrompts prompts;
        TForm1 form(&prompts);
        form.TrayAvailable = false;
        form.show();
        QCoreApplication::processEvents();
        int shown = 0;
        RunPaired(
            state, 3.0,
            [&] {
                TFilmClass* base = nullptr;
                const double s = Seconds([&] {
                    base = form.OpenBase(file);
                    QCoreApplication::processEvents();
                });
                if (!base || base->Films.size() != size_t(FilmCount) ||
                    base->ReadState != TFilmClass::TReadState::Whole) {
                    state.SkipWithError("the base did not read back whole");
                    return s;
                }
                shown = base->Tree->NodeCount();
                // The next open reads the same settings.
                base->KeepFileSettings = true;
                form.CloseBaseWindow(base);
                return s;
            },
            [&] {
                QByteArray bytes;
                const double s = Seconds([&] { bytes = ReadAll(file); });
                benchmark::DoNotOptimize(bytes.data());
                return s;
            });
        state.counters["shown"] = shown;
        FileLayer::Remove(file);
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

BENCHMARK(BM_OpenProgram)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The main window keeps its registry values in a folder of this run.
    QTemporaryDir settings;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
