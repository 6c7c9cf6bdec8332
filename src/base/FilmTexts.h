#pragma once
// Film data turned into numbers and texts: stream counts, running time,
// codec codes, the cells of the film list, the rows of the details pane, and
// the sizes behind the fragmentation figures of a base.
#include "base/FilmTypes.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

// Number of stream records along Next; 0 for none.
int VideoStreamCount(const TVideoStream* first);
int AudioStreamCount(const TAudioStream* first);

// The running time in seconds: the Duration of every file's first video
// stream, over all disks; 0 for no film.
int64_t FilmDuration(const TFilmType* film);
// The code of the first video stream (StrToFourCC of its Codec) shared by
// every file with video; -1 when two files differ, -2 when no file has video
// or there is no film.
int32_t FilmVideoCodec(const TFilmType* film);
// The same with the FormatTag of every file's first audio stream.
int32_t FilmAudioFormat(const TFilmType* film);

// The first entry describing Id whose audio flag is exactly IsAudio (0 or 1);
// nullptr when none.
const TCodecInfoStruc* FindCodecInfo(const std::vector<TCodecInfoStruc>& list, int32_t id,
                                     uint8_t isAudio);

// Column kinds of the film list.
enum TColumnKind {
    ckActors = 0,
    ckTime,
    ckTitle,
    ckHeight,
    ckGenre,
    ckCompany,
    ckOriginalTitle,
    ckDirector,
    ckCountry,
    ckWidth,
    ckCreated,
    ckDiskNumbers,
    ckModified,
};
inline constexpr int ColumnKindCount = 13;

// The caption of a column kind; empty for another kind.
QString ColumnKindName(int kind);
// The cell text of the film in the first column of ViewModes with that kind,
// fitted to the column's CharLen and framed by its BefText and AftText; empty
// when no column has the kind.
QString FilmColumnText(const TFilmType& film, const TViewModes& viewModes, int kind);
// The longest fixed length a cell text is fitted to; a stored CharLen above
// it counts as it.
inline constexpr int MaxColumnCharLen = 999;
// Text cut or filled to the column's CharLen, then framed by its texts.
QString FitColumnText(QString text, const TViewPole& column);
// The text of a column kind for the film before fitting; empty for another
// kind.
QString ColumnRawText(const TFilmType& film, int kind);

// The display order of the seven detail rows: a permutation of 0..6, kinds
// 0 genre, 1 box, 2 actors, 3 director, 4 time, 5 video, 6 audio.
using TRemarkOrder = std::array<uint8_t, 7>;

// The caption of detail row Index; Name is left as it was for an index or
// kind outside 0..6.
void RemarkName(const TRemarkOrder& order, int index, QString& name);
// The text of detail row Index for the film; Boxes are the base's box names.
// Empty for an index or kind outside 0..6.
QString FilmDetailText(const TFilmType& film, const TRemarkOrder& order, int index,
                       const QStringList& boxes);
// Resets an order that is not a permutation of 0..6 to 0, 1, ..., 6.
void ValidateRemarkOrder(TRemarkOrder& order);

// The estimated stored size of a film record in bytes.
int64_t FilmRecordSize(const TFilmType& film);

struct TFragmentationInfo {
    int32_t Total = 0;   // films in the list
    int32_t Deleted = 0; // films whose Status is not 0 (recycled or superseded)
    int64_t TotalSize = 0;
    int64_t DeletedSize = 0;
    std::vector<TFilmType*> DeletedFilms; // not owned
};
// Counts and sizes over a base's film list; zeros for none.
TFragmentationInfo FragmentationStats(const TFilmList* films);
