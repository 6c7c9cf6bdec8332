#pragma once
// The settings of a base that its settings block stores. TFilmClass inherits
// them, so they read as fields of the base (Base->UseBackup).
#include "base/CodecInfo.h"
#include "base/CommView.h"
#include "base/FilmTexts.h"
#include "base/FilmTypes.h"
#include "base/MasksType.h"
#include "base/Shortcuts.h"
#include "base/WindowPlace.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One item of the filter box of the base window: a saved mask (MaskIndex into
// SearchMasks.Exprs) or, when Search is set, the search entry "Поиск" with
// its own expression.
struct TFilterItem {
    QString Text;
    int32_t MaskIndex = 0;
    std::optional<TSearchSave> Search;
};

// What the settings block keeps of the base window: its filter box and the
// position, selection and sorting of the film tree. The window fills it before
// the block is written (THost::CaptureBaseView) and applies it after the block
// was read (THost::ApplyBaseView); without a window it is simply kept.
struct TBaseViewState {
    std::vector<TFilterItem> FilterItems;
    int32_t FilterIndex = -1;      // the selected item, -1 none
    int32_t TopNode = 0;           // film id of the top node, 0 none
    int32_t FocusNode = 0;         // film id of the focused node, 0 none
    int32_t FocusColumn = 0;       // a column kind
    std::vector<int32_t> Selected; // film ids of the selected nodes in tree order
    // The header's sort column, a column kind; -1 while the tree has the one
    // it was created with, its first column.
    int32_t SortCol = -1;
    int32_t SortDirection = 0; // 0 ascending, 1 descending
};

// What the settings block held for the windows this program does not have
// (yet): written back as it was read.
struct TStoredWindows {
    std::array<TWindowPlace, 7> Places{}; // "W1" .. "W7"
    uint8_t SetupTab = 0;                 // "Setup"/"Tab"
};

struct TBaseSettings {
    // Codec information (the codec file beside the base).
    TCodecInfoList CodecInfos;
    TCodecPictureList CodecPictures;
    QString CodecFileName;

    std::vector<TOneFriend> Friends;
    uint8_t UseBackup = 0; // make a backup copy before saving
    TOneFriend Owner;      // the owner card

    // Grid lines of the film tree.
    uint8_t HorzLines = 0;
    uint8_t VertLines = 0;
    int32_t LineStyle = 0; // 0..5
    TColorValue LineColor = 0;
    uint8_t UseGradient = 1; // gradient window captions

    std::optional<TTexture> Texture; // background of the film tree

    QStringList Genres; // sorted (AddGenre)
    QStringList Boxes;  // a film stores the index of its box
    QStringList Translations;
    QStringList Qualities;

    // File masks for disk scanning.
    QString ScanExt;
    uint8_t UseScanExt = 0;
    QString SubExt;
    uint8_t UseSubExt = 0;

    uint8_t Fragment = 25;     // percent of dead weight that triggers the warning
    int32_t FElemCount = 1000; // bases with fewer films are not checked

    // Highlight switches of the film tree.
    uint8_t View = 0;
    uint8_t New = 1;
    uint8_t Sended = 0;
    uint8_t ReqFilms = 0;
    uint8_t FromFilms = 0;
    uint8_t ShowDVD = 0;
    uint8_t ShowSubtitles = 0;
    uint8_t ShowCodecInfo = 1;

    TSearchMasks SearchMasks;
    THotKeys HotKeys{};
    TViewModes ViewModes;
    TRemarkOrder RemarkOrder{0, 1, 2, 3, 4, 5, 6}; // order of the detail rows

    TCommColors EditCommColors; // working copy of the settings dialog
    int32_t NewDays = 0;        // days after which the new mark lapses, 0 never
    TCommColors CommColors;

    int32_t CommentHeight = 0;
    TColorValue BackColor = 0; // background of the film tree
    uint8_t ShowDeleted = 0;   // films of the recycle bin shown in the tree
    uint8_t AutoNum = 0;       // number new disks automatically: 0 or 255

    TBaseViewState ViewState;
    TStoredWindows StoredWindows;
};
