// Writing the settings block of a base whose genre list came from a large
// INI file: the settings save that closing a base makes, with 100,000 genres
// and 10,000 masks, against writing the same keys and values once in the
// order they come (no order to keep, no look-up) into a copy of the file at
// the same place. A writer that inserted every key into the middle of a sorted
// list, or read the clock for every value, shows as a ratio in the hundreds.
#include "base/ConfigClass.h"
#include "base/FileLayer.h"
#include "base/FilmClass.h"
#include "base/MasksType.h"
#include "base/SettingsKeys.h"
#include "base/Stream.h"
#include "base/Win1251.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"

#include <QTemporaryDir>

namespace {

constexpr int GenreCount = 100000;
constexpr int MaskCount = 10000;

// One string key in its stored form.
void PutString(TStream& s, const QString& key, const QString& value) {
    const QByteArray name = ConfigName(key);
    s.WriteByte(uint8_t(name.size()));
    s.WriteBytes(name);
    s.WriteByte(vkString);
    const QByteArray bytes = Win1251::Encode(value);
    s.WriteInt32(int32_t(bytes.size()));
    s.WriteBytes(bytes);
}

// The genres and masks written in their own order, then put into the file at
// Offset as a settings save puts its block.
void WriteInOrder(const TFilmClass& base, const QString& file, qint64 offset) {
    TMemoryStream block;
    for (int i = 0; i < base.Genres.size(); ++i)
        PutString(block, IndexedKey("G", i), base.Genres[i]);
    const TSearchMasks& masks = base.SearchMasks;
    for (int i = 0; i < masks.Names.size(); ++i) {
        PutString(block, IndexedKey("MaskName", i + 1), masks.Names[i]);
        PutString(block, IndexedKey("Mask", i + 1), masks.Exprs[i]);
    }
    // The same writes as the settings save: the block, then the header's
    // settings offset and version, each pushed to the disk.
    TLayerFile out(file, TFileMode::OpenReadWrite);
    out.SetPosition(offset);
    out.WriteBytes(block.Data());
    out.Flush();
    TMemoryStream header;
    header.WriteInt32(int32_t(offset));
    header.WriteInt32(CurrentBaseVersion);
    out.SetPosition(4);
    out.WriteBytes(header.Data());
    out.Flush();
}

void BM_WriteLargeSettingsBlock(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("genres.mvk"));
    const QString copy = dir.filePath(QStringLiteral("reference.mvk"));
    auto base = GeneratedBaseObject(0);
    base->BaseDir = dir.path() + QLatin1Char('/');
    base->Genres.clear();
    for (int i = 0; i < GenreCount; ++i)
        base->Genres.append(QStringLiteral("Жанр %1").arg(i, 6, 10, QLatin1Char('0')));
    InitMasks(base->SearchMasks);
    for (int i = 0; i < MaskCount; ++i)
        AddMask(base->SearchMasks, QStringLiteral("Маска %1").arg(i),
                QStringLiteral("ЖАНР=[Жанр %1] and ГОД_ВЫПУСКА>[%2]").arg(i).arg(1900 + i % 120));
    try {
        base->FullRewrite = 1;
        if (!base->SaveBase(file)) {
            state.SkipWithError("the base was not written");
            return;
        }
        FileLayer::Copy(file, copy);
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    RunPaired(
        state, 3.0,
        [&] {
            return Seconds([&] {
                if (!base->SaveSettingsOnly())
                    state.SkipWithError("the settings were not written");
            });
        },
        [&] { return Seconds([&] { WriteInOrder(*base, copy, base->SettingsOffset); }); });
    base->KeepFileSettings = true;
}

} // namespace

BENCHMARK(BM_WriteLargeSettingsBlock)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
