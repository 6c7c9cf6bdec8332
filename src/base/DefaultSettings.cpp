#include "base/CommView.h"
#include "base/Config.h"
#include "base/FilmClass.h"
#include "base/FilmModel.h"
#include "base/FilmTexts.h"
#include "base/GenresWork.h"
#include "base/MasksType.h"
#include "base/Shortcuts.h"
#include "base/ViewModesCfg.h"

void SetDefaultSettings(TFilmClass& Base) {
    THost& host = Base.Host();
    host.BeginTreeUpdate(Base);

    TWindowPlace place;
    place.Width = 600;
    place.Height = 400;
    host.SetWindowPlacement(THost::swBase, &Base, place);
    host.DockSettingsWindow(THost::swBase, &Base);

    Base.BackColor = 0x808000;
    Base.View = 1;
    Base.New = 1;
    Base.ViewModes = NewBaseViewModes();

    InitGenres(Base.Genres);
    for (const QString& genre : DefaultGenres())
        AddGenre(Base.Genres, genre);
    Base.Boxes = DefaultBoxes();
    Base.SearchMasks = DefaultSearchMasks();

    // The filter box: the masks, then "Все фильмы", which applies mask 0.
    TBaseViewState& view = Base.ViewState;
    view.FilterItems.clear();
    for (int i = 0; i < Base.SearchMasks.Names.size(); ++i)
        view.FilterItems.push_back({Base.SearchMasks.Names[i], i, std::nullopt});
    view.FilterItems.push_back({QStringLiteral("Все фильмы"), 0, std::nullopt});
    view.FilterIndex = 0;
    // The films shown are sorted by title (see the columns below) already
    // in the filter pass. The title is the header's sort column too, so the
    // block stores it and the base reopens in the order it showed.
    if (Base.Tree->NodeCount() == 0)
        Base.Tree->Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    host.ApplyFilterBox(Base);

    Base.ScanExt = QStringLiteral("*.avi, *.dat, *.divx, *.xvid");
    Base.SubExt = QStringLiteral("*.ssm, *.sub, *.srt");
    Base.UseScanExt = 1;
    Base.UseSubExt = 1;
    Base.NewDays = 7;
    Base.Fragment = 25;
    Base.HorzLines = 0;
    Base.VertLines = 0;
    Base.LineColor = 0;
    Base.LineStyle = 2;
    Base.CommentHeight = 124;
    Base.UseBackup = 1;
    Base.FElemCount = 1000;
    Base.CommColors = DefaultCommColors();
    Base.Translations << QStringLiteral("Закадровый") << QStringLiteral("Дубляж")
                      << QStringLiteral("Нет перевода");
    Base.Qualities << QStringLiteral("Высокое") << QStringLiteral("Среднее")
                   << QStringLiteral("Низкое");
    // Only stored in the base here; the main menu takes them when they are
    // applied elsewhere.
    Base.HotKeys = DefaultHotKeys();

    view.FocusColumn = ckTitle;
    view.SortCol = ckTitle;
    view.SortDirection = 0;
    host.ApplyTreeColumns(Base, true);

    host.EndTreeUpdate(Base);
}
