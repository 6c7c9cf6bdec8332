// The settings INI file with a large base's lists: save all and load all of
// 10,000 masks and 5,000 genres, against reading and writing the same bytes
// once, the write made as safely as the transfer makes it (a temporary file
// pushed to the disk and renamed over the old one). A transfer that rewrote
// the file per key, or looked keys up by scanning, shows as a ratio in the
// hundreds.
#include "base/CFGWorks.h"
#include "base/FileLayer.h"
#include "base/GenresWork.h"
#include "base/ViewModesCfg.h"
#include "common/Paired.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TBaseSettings LargeSettings() {
    TBaseSettings s;
    s.ViewModes = NewBaseViewModes();
    s.Boxes = DefaultBoxes();
    for (int i = 0; i < 10000; ++i)
        AddMask(s.SearchMasks, QStringLiteral("Маска %1").arg(i),
                QStringLiteral("ЖАНР=[Жанр %1] and ГОД_ВЫПУСКА>[%2]").arg(i).arg(1900 + i % 120));
    for (int i = 0; i < 5000; ++i)
        s.Genres.append(QStringLiteral("Жанр %1").arg(i, 5, 10, QLatin1Char('0')));
    return s;
}

void BM_SaveAndLoadAll(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    const QString copy = dir.filePath("copy.ini");
    TBaseSettings settings = LargeSettings();
    SaveAllSettings(file, settings);
    RunPaired(
        state, 10.0,
        [&] {
            return Seconds([&] {
                SaveAllSettings(file, settings);
                TBaseSettings loaded = settings;
                LoadAllSettings(file, loaded);
                benchmark::DoNotOptimize(loaded.SearchMasks.Names.size());
            });
        },
        [&] {
            return Seconds([&] {
                QFile in(file);
                in.open(QIODevice::ReadOnly);
                const QByteArray bytes = in.readAll();
                const QString temp = FileLayer::TempName(copy);
                {
                    TLayerFile out(temp, TFileMode::Create);
                    out.WriteBuffer(bytes.constData(), bytes.size());
                    out.Flush();
                }
                FileLayer::Rename(temp, copy);
            });
        });
}

} // namespace

BENCHMARK(BM_SaveAndLoadAll)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
