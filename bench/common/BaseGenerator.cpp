#include "common/BaseGenerator.h"

#include "base/Config.h"
#include "base/DateTime.h"
#include "base/Description.h"
#include "base/Errors.h"
#include "base/FileLayer.h"
#include "base/FilmClass.h"
#include "base/Stream.h"
#include "base/ZCodec.h"
#include "common/FilmGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {

QStringList Words(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

QString Pick(TBenchRandom& random, const QStringList& list) {
    return list[int(random.Below(uint32_t(list.size())))];
}

QString Several(TBenchRandom& random, const QStringList& list, int maxItems) {
    const int n = 1 + int(random.Below(uint32_t(maxItems)));
    QStringList items;
    for (int i = 0; i < n; ++i)
        items << Pick(random, list);
    return items.join(QStringLiteral(", "));
}

const QStringList& Languages() {
    static const QStringList w =
        Words("Русский Английский Французский Немецкий Итальянский Японский Испанский Хинди");
    return w;
}
const QStringList& Ratings() {
    static const QStringList w = Words("G PG PG-13 R NC-17");
    return w;
}
const QStringList& Authors() {
    static const QStringList w =
        Words("Толстой Чехов Булгаков Пушкин Гоголь Достоевский Шолохов Стругацкие Дюма Кристи "
              "Дойл Хемингуэй Ремарк Брэдбери Кинг Толкин");
    return w;
}
const QStringList& Names() {
    static const QStringList w =
        Words("Андрей Сергей Ольга Наталья Михаил Татьяна Алексей Елена Дмитрий Ирина Николай "
              "Марина Владимир Светлана Юрий Анна");
    return w;
}
const QStringList& Surnames() {
    static const QStringList w =
        Words("Иванов Петров Сидоров Кузнецов Васильев Михайлов Фёдоров Волков Лебедев Егоров "
              "Козлов Орлов Зайцев Соловьёв Медведев Никитин");
    return w;
}
// The vocabulary of descriptions: plot words and their endings, so the
// compressor finds about as much repetition as in a real plot summary.
const QStringList& PlotWords() {
    static const QStringList w =
        Words("герой героиня город ночь дорога тайна прошлое будущее семья друг враг война любовь "
              "судьба письмо поезд корабль остров деревня столица полиция банда детектив учёный "
              "солдат капитан генерал мальчик девочка мать отец брат сестра старик незнакомец "
              "находит теряет встречает скрывает узнаёт спасает предаёт возвращается убегает "
              "решает понимает начинает заканчивает вспоминает ищет ждёт боится верит "
              "старый молодой странный опасный последний первый тёмный светлый холодный долгий "
              "неожиданно вдруг снова однажды наконец вместе навсегда никогда всегда почти "
              "после перед через против вокруг среди между который чтобы когда пока если "
              "история приключение расследование преступление погоня загадка испытание выбор "
              "надежда страх предательство дружба месть прощение правда ложь свобода");
    return w;
}

QString Person(TBenchRandom& random) {
    return Pick(random, Names()) + QLatin1Char(' ') + Pick(random, Surnames());
}

QString People(TBenchRandom& random, int maxItems) {
    const int n = 1 + int(random.Below(uint32_t(maxItems)));
    QStringList items;
    for (int i = 0; i < n; ++i)
        items << Person(random);
    return items.join(QStringLiteral(", "));
}

QString Sentence(TBenchRandom& random) {
    const int n = 6 + int(random.Below(12));
    QStringList words;
    for (int i = 0; i < n; ++i)
        words << Pick(random, PlotWords());
    QString s = words.join(QLatin1Char(' '));
    s[0] = s[0].toUpper();
    return s + (random.Chance(15) ? QStringLiteral("! ") : QStringLiteral(". "));
}

// The uncompressed description, stored as the program stores it: the
// "KLD1" container of a document with a bold heading, plot paragraphs and in
// most films a JPEG picture. The text goes in through a cursor, which costs
// less than HTML.
QByteArray DescriptionDocument(TBenchRandom& random, QTextDocument& doc, const QString& title) {
    ResetDescriptionDocument(doc);
    QTextCursor cursor(&doc);
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(14);
    cursor.insertText(title, heading);
    const int paragraphs = 2 + int(random.Below(4));
    for (int p = 0; p < paragraphs; ++p) {
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QString text;
        const int sentences = 3 + int(random.Below(6));
        for (int i = 0; i < sentences; ++i)
            text += Sentence(random);
        cursor.insertText(text);
    }
    if (random.Chance(70)) {
        // A small cover of noise: stored as JPEG of about 1-3 KB.
        QImage cover(24 + int(random.Below(40)), 18 + int(random.Below(30)), QImage::Format_RGB32);
        for (int y = 0; y < cover.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(cover.scanLine(y));
            for (int x = 0; x < cover.width(); ++x)
                line[x] = QRgb(random.Next() >> 40);
        }
        QTextImageFormat picture;
        picture.setName(AddDescriptionImage(doc, cover));
        cursor.insertBlock();
        cursor.insertImage(picture);
    }
    return SaveDescription(doc);
}

QString WebAddress(TBenchRandom& random) {
    return QStringLiteral("http://www.kino%1.ru/films/%2.html")
        .arg(random.Below(40))
        .arg(random.Below(1000000));
}

// Disk numbers as automatic numbering hands them out: every numbered disk
// takes the next free number, except a disk shared with the film before it
// (a few films on one disk).
class TDiskNumbers {
public:
    int32_t Next(TBenchRandom& random) {
        if (m_last > 0 && random.Chance(15))
            return m_last;
        return m_last = ++m_counter;
    }

private:
    int32_t m_counter = 0;
    int32_t m_last = 0;
};

void CompleteFilm(TBenchRandom& random, TDiskNumbers& numbers, QTextDocument& doc,
                  TFilmType& film) {
    film.Details.SetCount(FilmDetailCount);
    film.Details.Put(dlActors, People(random, 6));
    film.Details.Put(dlDirector, Person(random));
    film.Details.Put(dlMPAA, Pick(random, Ratings()));
    film.Details.Put(dlLanguages, Several(random, Languages(), 3));
    if (random.Chance(70))
        film.Details.Put(dlWebAddress, WebAddress(random));
    film.Details.Put(dlWriter, People(random, 2));
    if (random.Chance(30))
        film.Details.Put(dlBook, Pick(random, Authors()) + QStringLiteral(", роман"));
    film.Details.Put(dlProducer, People(random, 3));
    for (auto& disk : film.Disks) {
        if (disk->Number != -1) {
            disk->Number = numbers.Next(random);
            disk->VolumeLabel = QStringLiteral("DISK%1").arg(disk->Number);
        }
        disk->FileSystem = random.Chance(70) ? QStringLiteral("CDFS") : QStringLiteral("UDF");
        disk->Serial = int32_t(random.Next());
    }
    film.Description =
        CompressBlock(DescriptionDocument(random, doc, film.TranslatedTitles.Get(0)));
    film.DescriptionSize = int32_t(film.Description.size());
}

// A superseded record is the older version of a film edited later: it
// repeats the titles and details of a newer record behind it.
void MakeOlderVersion(TBenchRandom& random, TFilmList& films, size_t i) {
    for (int tries = 0; tries < 8; ++tries) {
        const size_t j =
            i + 1 + random.Below(uint32_t(std::min<size_t>(films.size() - i - 1, 5000)));
        if (j >= films.size() || films[j]->Status != FilmStatusNormal)
            continue;
        films[i]->OriginalTitles = films[j]->OriginalTitles;
        films[i]->TranslatedTitles = films[j]->TranslatedTitles;
        films[i]->Details = films[j]->Details;
        films[i]->Created = films[j]->Created;
        films[i]->Modified = std::min(films[i]->Modified, films[j]->Modified);
        return;
    }
}

} // namespace

TFilmList GenerateBase(int count, uint64_t seed) {
    // New records take the clock's date in fields left unset.
    Clock::SetFixedNow(QDateTime(QDate(2006, 5, 1), QTime(12, 0)));
    TFilmList films = GenerateFilms(count, seed);
    // A second stream, so the films of GenerateFilms stay as they are.
    TBenchRandom random(seed ^ 0x6B696E6F6C656E74ull);
    TDiskNumbers numbers;
    // One document for all films: making one costs more than filling it.
    QTextDocument doc;
    for (auto& film : films)
        CompleteFilm(random, numbers, doc, *film);
    for (size_t i = 0; i + 1 < films.size(); ++i)
        if (films[i]->Status == FilmStatusSuperseded)
            MakeOlderVersion(random, films, i);
    Clock::SetFixedNow(std::nullopt);
    return films;
}

void WriteGeneratedBase(TFilmList films, const QString& fileName) {
    // Written under a temporary name first, so an interrupted run neither
    // leaves a half base behind nor loses the file it replaces.
    const QString temp = fileName + QStringLiteral(".part");
    FileLayer::Remove(temp);
    {
        TFilmClass base(QString(), false, QStringLiteral("genbase"));
        base.LastFilmId = int32_t(films.size()) - 1;
        base.Films = std::move(films);
        base.FullRewrite = 1;
        // The settings a new base gets, so the base opens as a user's would.
        SetDefaultSettings(base);
        if (!base.SaveBase(temp))
            throw EWriteError(QStringLiteral("The base was not written: ") + temp);
    }
    FileLayer::Rename(temp, fileName);
}

QByteArray ReadAll(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
    return file.readAll();
}

QString BenchDataDir() {
    QString dir = qEnvironmentVariable("KINO_BENCH_DATA");
    if (dir.isEmpty())
        dir =
            QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath() +
            QStringLiteral("/bench-data");
    QDir().mkpath(dir);
    return dir;
}

QString CachedBase(int count, uint64_t seed) {
    // Raised whenever the generator makes other films, so an older cached
    // base is never taken for the new one.
    constexpr int GeneratorVersion = 3;
    const QString name =
        BenchDataDir() +
        QStringLiteral("/films-%1-seed%2-v%3.mvk").arg(count).arg(seed).arg(GeneratorVersion);
    if (!QFileInfo::exists(name))
        WriteGeneratedBase(GenerateBase(count, seed), name);
    return name;
}

int64_t FilmTextBytes(const TFilmList& films) {
    int64_t bytes = 0;
    auto list = [&bytes](const TStrList& l) {
        for (int i = 0; i < l.Count(); ++i)
            bytes += l.GetBytes(i).size();
    };
    for (const auto& film : films) {
        list(film->OriginalTitles);
        list(film->TranslatedTitles);
        list(film->Details);
        for (const auto& disk : film->Disks) {
            bytes += disk->VolumeLabel.size() + disk->FileSystem.size();
            for (const auto& file : disk->Files) {
                bytes += file->Name.size();
                for (auto* v = file->FirstVideo.get(); v; v = v->Next.get())
                    bytes += v->Codec.size();
            }
        }
    }
    return bytes;
}

std::unique_ptr<TFilmClass> GeneratedBaseObject(int count, TPrompts* prompts) {
    auto base =
        std::make_unique<TFilmClass>(QString(), false, QStringLiteral("bench"), nullptr, prompts);
    SetDefaultSettings(*base);
    base->Films = GenerateBase(count);
    base->LastFilmId = count - 1;
    return base;
}
