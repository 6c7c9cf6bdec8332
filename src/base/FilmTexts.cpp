/*
 * Derives the texts and figures shown for a film from its disks, files and stream lists. These are
 * column texts fitted to the column settings, detail texts in the user's remark order, the code
 * shared by all files, total duration, and an estimate of a record's stored size for fragmentation
 * counts. Streams form singly linked lists through Next. A film's first video and audio streams
 * are those of the first file on the first disk.
 */
#include "base/FilmTexts.h"

#include "base/MyUtils.h"

#include <algorithm>
#include <optional>

// A null first stream gives 0; otherwise the loop follows Next until null.
int VideoStreamCount(const TVideoStream* first) {
    int count = 0;
    for (const TVideoStream* s = first; s; s = s->Next.get())
        ++count;
    return count;
}

int AudioStreamCount(const TAudioStream* first) {
    int count = 0;
    for (const TAudioStream* s = first; s; s = s->Next.get())
        ++count;
    return count;
}

// Only each file's first video stream adds its duration; files without video add nothing.
int64_t FilmDuration(const TFilmType* film) {
    if (!film)
        return 0;
    int64_t seconds = 0;
    for (const auto& disk : film->Disks)
        for (const auto& file : disk->Files)
            if (file->FirstVideo)
                seconds += file->FirstVideo->Duration;
    return seconds;
}

namespace {

// The code shared by every file that has one (Code gives nothing for a file
// without the stream): -1 when they differ, -2 when none has it.
template <typename CodeOf> int32_t SharedCode(const TFilmType* film, CodeOf codeOf) {
    if (!film)
        return -2;
    bool found = false;
    // Worked example: codes 5 and 5 give 5, codes 5 and 7 return -1 at the second, and no file
    // with the stream gives -2.
    int32_t shared = -2;
    for (const auto& disk : film->Disks) {
        for (const auto& file : disk->Files) {
            const std::optional<int32_t> code = codeOf(*file);
            if (!code)
                continue;
            if (!found) {
                found = true;
                shared = *code;
            } else if (*code != shared) {
                return -1;
            }
        }
    }
    return shared;
}

const TVideoStream* FirstVideoStream(const TFilmType& film) {
    // Both checks are needed before indexing element 0 of Disks and of Files.
    if (film.Disks.empty() || film.Disks[0]->Files.empty())
        return nullptr;
    return film.Disks[0]->Files[0]->FirstVideo.get();
}

const TAudioStream* FirstAudioStream(const TFilmType& film) {
    if (film.Disks.empty() || film.Disks[0]->Files.empty())
        return nullptr;
    return film.Disks[0]->Files[0]->FirstAudio.get();
}

QString DiskNumbersText(const TFilmType& film) {
    QStringList numbers;
    for (const auto& disk : film.Disks)
        numbers << (disk->Number == -1 ? QStringLiteral("-") : QString::number(disk->Number));
    return numbers.join(QLatin1Char(' '));
}

QString RawColumnText(const TFilmType& film, int kind) {
    const TVideoStream* video = FirstVideoStream(film);
    // Width sits in the high 16 bits and height in the low 16: a value of 1280 * 65536 + 720 shows
    // width 1280 and height 720. Without video both are 0.
    const uint32_t resolution = video ? uint32_t(video->Resolution) : 0;
    switch (kind) {
    case ckActors:
        return film.Details.Get(dlActors);
    case ckTime:
        return SecondsToTimeStr(FilmDuration(&film));
    case ckTitle:
        return film.TranslatedTitles.Get(0);
    case ckHeight:
        return QString::number(resolution & 0xFFFF);
    case ckGenre:
        return film.Details.Get(dlGenre);
    case ckCompany:
        return film.Details.Get(dlCompany);
    case ckOriginalTitle:
        return film.OriginalTitles.Get(0);
    case ckDirector:
        return film.Details.Get(dlDirector);
    case ckCountry:
        return film.Details.Get(dlCountry);
    case ckWidth:
        return QString::number(resolution >> 16);
    case ckCreated:
        return DateToStr(film.Created);
    case ckDiskNumbers:
        return DiskNumbersText(film);
    case ckModified:
        return DateToStr(film.Modified);
    }
    // A kind outside the listed ones gives an empty text.
    return QString();
}

QString AudioText(const TAudioStream& audio) {
    QString channels;
    // 1 channel and more than 2 channels get their own texts; 0 and 2 both show as Stereo.
    if (audio.Channels == 1)
        channels = QStringLiteral("Mono");
    else if (audio.Channels > 2)
        channels = QStringLiteral("AC3 (%1 канала(ов)").arg(audio.Channels);
    else
        channels = QStringLiteral("Stereo");
    // Worked example: rate 48000, bit rate 192 and 2 channels give "48000Hz/192/Stereo".
    return QStringLiteral("%1Hz/%2/%3").arg(audio.SampleRate).arg(audio.BitRate).arg(channels);
}

int64_t ListSize(const TStrList& list, int count) {
    // Worked example: entries of 3 and 5 bytes give 4 + (4 + 3) + (4 + 5) = 20.
    int64_t size = 4;
    for (int i = 0; i < count; ++i)
        size += 4 + list.GetBytes(i).size();
    return size;
}

} // namespace

int32_t FilmVideoCodec(const TFilmType* film) {
    // Files without a video stream are passed over, not counted as differing.
    return SharedCode(film, [](const TVideoFile& file) -> std::optional<int32_t> {
        if (!file.FirstVideo)
            return std::nullopt;
        return StrToFourCC(file.FirstVideo->Codec);
    });
}

int32_t FilmAudioFormat(const TFilmType* film) {
    return SharedCode(film, [](const TVideoFile& file) -> std::optional<int32_t> {
        if (!file.FirstAudio)
            return std::nullopt;
        return file.FirstAudio->FormatTag;
    });
}

const TCodecInfoStruc* FindCodecInfo(const std::vector<TCodecInfoStruc>& list, int32_t id,
                                     uint8_t isAudio) {
    // A linear search returns the first entry matching both the id and the audio flag, or nullptr.
    for (const TCodecInfoStruc& info : list)
        if (info.Id == id && info.Audio == isAudio)
            return &info;
    return nullptr;
}

QString ColumnKindName(int kind) {
    switch (kind) {
    case ckActors:
        return QStringLiteral("Актеры");
    case ckTime:
        return QStringLiteral("Время");
    case ckTitle:
        return QStringLiteral("Второе название");
    case ckHeight:
        return QStringLiteral("Высота");
    case ckGenre:
        return QStringLiteral("Жанр");
    case ckCompany:
        return QStringLiteral("Компания");
    case ckOriginalTitle:
        return QStringLiteral("Оригинальное название");
    case ckDirector:
        return QStringLiteral("Режиссер");
    case ckCountry:
        return QStringLiteral("Страна");
    case ckWidth:
        return QStringLiteral("Ширина");
    case ckCreated:
        return QStringLiteral("Дата создания");
    case ckDiskNumbers:
        return QStringLiteral("Номер диска");
    case ckModified:
        return QStringLiteral("Дата изменения");
    }
    return QString();
}

QString FilmColumnText(const TFilmType& film, const TViewModes& viewModes, int kind) {
    // A kind with no column in the settings gives an empty text, not the raw one.
    const auto column = std::find_if(viewModes.begin(), viewModes.end(),
                                     [kind](const TViewPole& pole) { return pole.ID == kind; });
    if (column == viewModes.end())
        return QString();
    return FitColumnText(RawColumnText(film, kind), *column);
}

QString FitColumnText(QString text, const TViewPole& column) {
    // A length from a damaged block must not pad every cached text to
    // thousands of characters.
    const int length = std::min<int>(column.CharLen, MaxColumnCharLen);
    // Worked example with CharLen 5: "Drama film" becomes "Drama" and "Up" becomes "Up" plus three
    // spaces. A length of 0 leaves the text as it is, and the texts around the cell are added in
    // every case.
    if (length != 0) {
        text.truncate(length);
        text = text.leftJustified(length, QLatin1Char(' '));
    }
    return column.BefText + text + column.AftText;
}

// Forwards to RawColumnText: the unfitted text, without the column's length or surrounding texts.
QString ColumnRawText(const TFilmType& film, int kind) {
    return RawColumnText(film, kind);
}

void RemarkName(const TRemarkOrder& order, int index, QString& name) {
    // An index out of range, or an entry of 7 or more, leaves Name unchanged.
    if (index < 0 || index >= int(order.size()))
        return;
    static const char16_t* const names[] = {u"Жанр",  u"Коробка", u"Актеры", u"Режиссер",
                                            u"Время", u"Видео",   u"Звук"};
    const uint8_t kind = order[size_t(index)];
    if (kind < std::size(names))
        name = QString::fromUtf16(names[kind]);
}

QString FilmDetailText(const TFilmType& film, const TRemarkOrder& order, int index,
                       const QStringList& boxes) {
    if (index < 0 || index >= int(order.size()))
        return QString();
    // The entry picks the detail, numbered as the names in RemarkName. A box number outside Boxes
    // gives an empty text.
    switch (order[size_t(index)]) {
    case 0:
        return film.Details.Get(dlGenre);
    case 1:
        return film.Box >= 0 && film.Box < boxes.size() ? boxes[film.Box] : QString();
    case 2:
        return film.Details.Get(dlActors);
    case 3:
        return film.Details.Get(dlDirector);
    case 4:
        return SecondsToTimeStr(FilmDuration(&film));
    case 5: {
        const TVideoStream* video = FirstVideoStream(film);
        if (!video)
            return QStringLiteral("No Video Streams");
        return ResolutionToStr(video->Resolution) + QLatin1Char('x') +
               QString::number(video->BitCount);
    }
    case 6: {
        const TAudioStream* audio = FirstAudioStream(film);
        return audio ? AudioText(*audio) : QStringLiteral("No audio streams");
    }
    }
    return QString();
}

void ValidateRemarkOrder(TRemarkOrder& order) {
    // A sum of 21 alone lets orders such as 3, 3, 3, 3, 3, 3, 3 through; only
    // a true permutation names every row once.
    TRemarkOrder sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i] != i) {
            order = {0, 1, 2, 3, 4, 5, 6};
            return;
        }
    }
}

int64_t FilmRecordSize(const TFilmType& film) {
    int64_t size = 78 + 21 * int64_t(film.LastDiskIndex());
    for (const auto& disk : film.Disks) {
        for (const auto& file : disk->Files) {
            // Stored texts take one byte per character.
            size += 16 + file->Name.size();
            if (!file->FirstVideo)
                size += 4;
            for (const TVideoStream* s = file->FirstVideo.get(); s; s = s->Next.get())
                size += 13 + s->Codec.size();
            const int audio = AudioStreamCount(file->FirstAudio.get());
            size += audio == 0 ? 4 : 14 * int64_t(audio);
        }
    }
    size += ListSize(film.OriginalTitles, film.OriginalTitles.Count());
    size += ListSize(film.TranslatedTitles, film.TranslatedTitles.Count());
    // Details are counted for five entries, whatever their count.
    size += ListSize(film.Details, 5);
    size += film.DescriptionSize;
    return size;
}

TFragmentationInfo FragmentationStats(const TFilmList* films) {
    TFragmentationInfo info;
    if (!films)
        return info;
    for (const auto& film : *films) {
        const int64_t size = FilmRecordSize(*film);
        ++info.Total;
        info.TotalSize += size;
        // Every film counts in Total; any status other than normal, superseded included, also
        // counts as deleted.
        if (film->Status != FilmStatusNormal) {
            ++info.Deleted;
            info.DeletedSize += size;
            // The pointers stay owned by the list; the info holds no ownership.
            info.DeletedFilms.push_back(film.get());
        }
    }
    return info;
}
