/*
 * Builds deterministic film records for benchmarks from fixed word lists and one TBenchRandom
 * seeded once per call. GenerateFilms draws each film's fields in a fixed order: titles, detail
 * lines, status, flags, dates, optional lending and request, then disks with their files and
 * streams. Every draw advances the shared state. Adding, removing or reordering a draw therefore
 * changes every later film made from the same seed.
 */
#include "common/FilmGenerator.h"

#include <QStringList>

namespace {

// Splits on single spaces, so a doubled space in a list would add an empty word that could be
// picked.
QStringList Words(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

const QStringList& RussianWords() {
    // Each list is a function-local static, built once on first use and shared by all calls.
    static const QStringList w =
        Words("Любовь Война Ночь Город Тайна Дорога Последний Красный Тёмный Брат Сестра Остров "
              "Море Небо Звезда Время Путь Сердце Огонь Лёд Ветер Зеркало Тень Граница Ключ Дом "
              "Королева Солдат Мечта Охота Возвращение Побег Улица Дождь Зима Лето");
    return w;
}
const QStringList& EnglishWords() {
    static const QStringList w = Words(
        "Love War Night City Secret Road Last Red Dark Brother Sister Island Sea Sky Star Time "
        "Way Heart Fire Ice Wind Mirror Shadow Border Key Home Queen Soldier Dream Hunt Return "
        "Escape Street Rain Winter Summer");
    return w;
}
const QStringList& Genres() {
    static const QStringList w = Words("Драма Комедия Боевик Фантастика Триллер Мелодрама Ужасы "
                                       "Мультфильм Детектив Приключения Вестерн Мюзикл");
    return w;
}
const QStringList& People() {
    static const QStringList w =
        Words("Иванов Петров Сидоров Смирнова Кузнецов Попова Васильев Соколова Михайлов Новикова "
              "Фёдоров Морозова Волков Алексеева Лебедев Семёнова Егоров Павлова Козлов Степанова");
    return w;
}
const QStringList& Countries() {
    static const QStringList w =
        Words("Россия США Франция Италия Германия Великобритания Япония Индия Испания СССР");
    return w;
}
const QStringList& Companies() {
    static const QStringList w =
        Words("Мосфильм Ленфильм Warner Paramount Columbia Gaumont Universal Miramax Toho Pathé");
    return w;
}

// The list must hold at least one entry, because Below takes the remainder by its size.
QString Pick(TBenchRandom& random, const QStringList& list) {
    return list[int(random.Below(uint32_t(list.size())))];
}

QString Phrase(TBenchRandom& random, const QStringList& list, int minWords, int maxWords) {
    // The word count is uniform in minWords..maxWords. For example, 1..4 asks Below(4), which
    // gives 0..3, and adding 1 gives 1..4. Words may repeat, since every pick is independent.
    const int n = minWords + int(random.Below(uint32_t(maxWords - minWords + 1)));
    QStringList words;
    for (int i = 0; i < n; ++i)
        words << Pick(random, list);
    return words.join(QLatin1Char(' '));
}

QString List(TBenchRandom& random, const QStringList& list, int maxItems) {
    // Gives 1 to maxItems picks joined by comma and space; the same item can appear twice.
    const int n = 1 + int(random.Below(uint32_t(maxItems)));
    QStringList items;
    for (int i = 0; i < n; ++i)
        items << Pick(random, list);
    return items.join(QStringLiteral(", "));
}

TDateTime RandomDate(TBenchRandom& random, int fromYear, int years) {
    // A whole day offset within years*365 days of 1 January fromYear, plus a fraction of a day
    // drawn to the second. For example, (2000, 8) spans 2920 days; leap days are not counted.
    return EncodeDate(fromYear, 1, 1) + double(random.Below(uint32_t(years * 365))) +
           double(random.Below(86400)) / 86400.0;
}

void AddStreams(TBenchRandom& random, TVideoFile& file) {
    static const int32_t sizes[][2] = {{640, 480}, {720, 576},  {720, 480},  {352, 288},
                                       {512, 384}, {1280, 720}, {1920, 1080}};
    static const char* const codecs[] = {"DIVX", "XVID", "DX50", "H264", "MP42", "DIV3"};
    static const int32_t tags[] = {0x55, 0x2000, 0x1, 0x161, 0x2001};
    auto video = std::make_unique<TVideoStream>();
    const auto& size = sizes[random.Below(7)];
    // Packs width and height into one value as width*65536+height; 720x576 gives 47186496.
    video->Resolution = size[0] * 65536 + size[1];
    video->BitCount = 24;
    // The duration is 1200..8999, and every audio stream below copies it from the video.
    video->Duration = int32_t(1200 + random.Below(7800));
    video->Codec = QString::fromLatin1(codecs[random.Below(6)]);
    video->FrameRate = random.Chance(50) ? 25.0 : 23.976;
    file.FirstVideo = std::move(video);
    // One or two audio streams. Each new one is put at the head of FirstAudio, so the chain ends
    // in reverse order of creation.
    const int audioCount = 1 + int(random.Below(2));
    for (int i = 0; i < audioCount; ++i) {
        auto audio = std::make_unique<TAudioStream>();
        audio->FormatTag = tags[random.Below(5)];
        audio->Channels = random.Chance(70) ? 2 : 6;
        audio->SampleRate = 48000;
        audio->BitRate = 128 + int32_t(random.Below(320));
        audio->Duration = file.FirstVideo->Duration;
        audio->Next = std::move(file.FirstAudio);
        file.FirstAudio = std::move(audio);
    }
}

} // namespace

// Splitmix64: each call advances the state by a fixed increment and returns that state mixed by
// two multiply-xorshift rounds and a final xorshift. Unsigned overflow wraps, which the mixing
// depends on.
uint64_t TBenchRandom::Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

TFilmList GenerateFilms(int count, uint64_t seed) {
    TBenchRandom random(seed);
    TFilmList films;
    films.reserve(size_t(count));
    for (int id = 0; id < count; ++id) {
        auto film = NewFilm();
        film->FilmId = id;
        film->OriginalTitles.Add(Phrase(random, EnglishWords(), 1, 4));
        film->TranslatedTitles.Add(Phrase(random, RussianWords(), 1, 4));
        if (random.Chance(20))
            film->TranslatedTitles.Add(Phrase(random, RussianWords(), 1, 3));
        film->Details.Put(dlGenre, List(random, Genres(), 3));
        film->Details.Put(dlActors, List(random, People(), 5));
        film->Details.Put(dlCompany, Pick(random, Companies()));
        film->Details.Put(dlCountry, List(random, Countries(), 2));
        film->Details.Put(dlDirector, Pick(random, People()));
        film->Details.Put(dlComment, Phrase(random, RussianWords(), 5, 15));

        // One draw of 0..99 picks the status: 0-2 recycled (3%), 3-4 superseded (2%), the rest
        // normal.
        const uint32_t status = random.Below(100);
        film->Status = status < 3 ? FilmStatusRecycled
                                  : (status < 5 ? FilmStatusSuperseded : FilmStatusNormal);
        // Flags are stored as 255 for set and 0 for clear.
        film->IsNew = random.Chance(30) ? 255 : 0;
        film->Viewed = random.Chance(50) ? 255 : 0;
        film->Marked = random.Chance(20) ? 255 : 0;
        film->Subtitles = random.Chance(25) ? 255 : 0;
        film->Year = uint16_t(1930 + random.Below(80));
        film->Rating = uint8_t(random.Below(101));
        film->Quality = uint8_t(random.Below(5));
        film->Translation = uint8_t(random.Below(4));
        film->Box = int32_t(random.Below(50));
        film->Created = RandomDate(random, 2000, 8);
        // Modified lies 0 to 699 whole days after Created and keeps its time of day.
        film->Modified = film->Created + double(random.Below(700));
        // Lending and request dates are drawn only when chosen, so these choices shift all the
        // draws that follow.
        if (random.Chance(10)) {
            film->LentTo = 1 + int32_t(random.Below(10));
            film->LentDate = RandomDate(random, 2002, 8);
        }
        if (random.Chance(5)) {
            film->RequestedBy = 1 + int32_t(random.Below(10));
            film->RequestDate = RandomDate(random, 2002, 8);
        }
        // MediaType ranges from -1 to 5.
        film->MediaType = int32_t(random.Below(7)) - 1;

        // Drops whatever disks the new film starts with before adding 1 to 3 generated ones.
        film->Disks.clear();
        const int diskCount = 1 + int(random.Below(3));
        for (int d = 0; d < diskCount; ++d) {
            auto disk = std::make_unique<TDiskInfo>();
            // 80% of disks get a number 1..5000 and the rest get -1, which the label then shows as
            // DISK-1.
            disk->Number = random.Chance(80) ? int32_t(1 + random.Below(5000)) : -1;
            disk->VolumeLabel = QStringLiteral("DISK%1").arg(disk->Number);
            const int fileCount = 1 + int(random.Below(4));
            for (int f = 0; f < fileCount; ++f) {
                auto file = std::make_unique<TVideoFile>();
                // The name combines film id, disk index and file index, so names are unique within
                // the list, for example film12_0_3.avi.
                file->Name = QStringLiteral("film%1_%2_%3.avi").arg(id).arg(d).arg(f);
                // Sizes run from 100000000 to 4099999999 bytes. The sum is done in 64 bits, so
                // values above 2^31 are kept.
                file->Size = int64_t(100000000) + int64_t(random.Below(4000000000u));
                AddStreams(random, *file);
                disk->Files.push_back(std::move(file));
            }
            film->Disks.push_back(std::move(disk));
        }
        films.push_back(std::move(film));
    }
    return films;
}
