/*
 * Lists the films in the active base's recycle bin as a flat four-column table: original title,
 * second title, and the time and date of each film's Modified stamp. TTrashModel holds only film
 * pointers. RefreshList fills it from ActiveBase and records which base is listed. FilmsFreed
 * drops every pointer when any listed film, or the whole listed base, is freed, so the view never
 * reads a freed film. The delegate paints column 0 with an icon for the film's state. The menu
 * commands act on ActiveBase at the moment of the click.
 */
#include "ui/Trash.h"

#include "base/DateTime.h"
#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "base/PaneTexts.h"
#include "ui/Unit1.h"
#include "ui/controls/AlphaBitmaps.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Shared by columnCount and the header caption table, which must have this many entries.
constexpr int TrashColumns = 4;

QImage LoadIcon(const char* name) {
    // Converts every icon to 32-bit ARGB, whatever format the resource file has.
    return QImage(QStringLiteral(":/panes/") + QString::fromLatin1(name))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// ------------------------------------------------------------------ model

void TTrashModel::SetFilms(std::vector<TFilmType*> films) {
    // The reset brackets the swap, so views drop their old indexes before the pointers change.
    beginResetModel();
    m_films = std::move(films);
    // Rebuilt from the same vector, so Holds always agrees with the rows; duplicates collapse into
    // one entry.
    m_held = std::unordered_set<const TFilmType*>(m_films.begin(), m_films.end());
    endResetModel();
}

TFilmType* TTrashModel::FilmAt(int row) const {
    // Any row outside the list, including -1 from an invalid index, gives nullptr, which callers
    // treat as nothing to show.
    return row >= 0 && row < int(m_films.size()) ? m_films[size_t(row)] : nullptr;
}

int TTrashModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has rows, so the tree view shows a flat list.
    return parent.isValid() ? 0 : int(m_films.size());
}

int TTrashModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TrashColumns;
}

QVariant TTrashModel::data(const QModelIndex& index, int role) const {
    const TFilmType* film = FilmAt(index.row());
    // Only display text is given; alignment and other roles fall back to the view's defaults.
    if (!film || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return film->OriginalTitles.Get(0);
    case 1:
        return film->TranslatedTitles.Get(0);
    case 2:
        // Hours have no leading zero: 9 h 5 min 7 s shows as "9:05:07". The date column uses
        // day.month.four-digit year.
        return DateTimeToQDateTime(film->Modified).time().toString(QStringLiteral("H:mm:ss"));
    case 3:
        return DateTimeToQDateTime(film->Modified).date().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return {};
    }
}

QVariant TTrashModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const Captions[TrashColumns] = {"Оригинальное название", "Второе название",
                                                       "Время", "Дата"};
    // Also keeps the index inside Captions.
    if (orientation != Qt::Horizontal || section < 0 || section >= TrashColumns)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(Captions[section]);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

// --------------------------------------------------------------- delegate

TTrashDelegate::TTrashDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_editIcon(LoadIcon("MENU_EDITFILM")),
      m_deleteIcon(LoadIcon("MENU_DELETEFILM")), m_buffer(MakeBuffer24(19, 16)) {}

void TTrashDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const auto* model = qobject_cast<const TTrashModel*>(index.model());
    const TFilmType* film = model ? model->FilmAt(index.row()) : nullptr;
    // Rows the model cannot resolve get the default painting.
    if (!film) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    // save and restore keep pen changes from leaking into the next cell.
    painter->save();
    painter->fillRect(option.rect,
                      option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString text = index.data().toString();
    if (index.column() == 0) {
        // The buffer is repainted with the row colour first, so the icon blends over this row
        // rather than the previous cell. It is mutable because paint is const and the one buffer
        // is reused for every cell.
        FillRect(m_buffer, m_buffer.rect(),
                 option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        AlphaDraw(m_buffer, 1, 1, 16, 16,
                  film->Status == FilmStatusSuperseded ? m_editIcon : m_deleteIcon, 0, 0);
        painter->drawImage(option.rect.topLeft() + QPoint(1, 1), m_buffer);
        // The text starts 20 pixels in, past the 19-pixel icon buffer.
        painter->drawText(option.rect.adjusted(20, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    } else {
        painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter->restore();
}

// ----------------------------------------------------------------- window

TTrashForm::TTrashForm(QWidget* parent) : TPaneWindow(parent) {
    setObjectName(QStringLiteral("TrashForm"));
    setWindowTitle(QStringLiteral("\"Мусорная корзина\""));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("TrashView"));
    // The model is a member, so the view does not own it; the delegate is parented to the view.
    m_view->setModel(&m_model);
    m_view->setItemDelegate(new TTrashDelegate(m_view));
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Whole-row selection lets N3Click take one index per chosen film from selectedRows.
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->header()->setDefaultAlignment(Qt::AlignCenter);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->installEventFilter(this);
    layout->addWidget(m_view);
    // A single click shows the film, like the menu's first item.
    connect(m_view, &QTreeView::clicked, this, [this] { N1Click(); });

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* show = m_menu->addAction(QStringLiteral("&Показать описание фильма"));
    show->setObjectName(QStringLiteral("N1"));
    connect(show, &QAction::triggered, this, &TTrashForm::N1Click);
    m_menu->addSeparator();
    QAction* restore = m_menu->addAction(QStringLiteral("&Восстановить описание фильма"));
    restore->setObjectName(QStringLiteral("N3"));
    connect(restore, &QAction::triggered, this, &TTrashForm::N3Click);
    m_menu->addSeparator();
    QAction* empty = m_menu->addAction(QStringLiteral("Очистить \"Мусорную корзину\""));
    empty->setObjectName(QStringLiteral("N5"));
    connect(empty, &QAction::triggered, this, &TTrashForm::N5Click);
    // The purge frees films: not while a comparison reads them.
    empty->setEnabled(MayFreeFilms());
    // The context object is the action, so the connection ends when the action is destroyed.
    connect(&TFilmRelease::Instance(), &TFilmRelease::HeldChanged, empty,
            [empty](bool held) { empty->setEnabled(!held); });
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_view->viewport()->mapToGlobal(pos)); });
    resize(480, 200);
}

void TTrashForm::RefreshList() {
    setWindowTitle(TrashCaption(ActiveBase));
    m_listed = ActiveBase;
    std::vector<TFilmType*> films;
    // A zero DeletedCount lists nothing, whatever RecycleBin holds.
    if (ActiveBase && ActiveBase->DeletedCount != 0)
        films = ActiveBase->RecycleBin;
    m_model.SetFilms(std::move(films));
    if (OnRepaintHost)
        OnRepaintHost();
}

void TTrashForm::FilmsFreed(const TFreedFilms& freed) {
    // Forgetting the base means a later whole-base free cannot match it again.
    if (freed.WholeBase() && freed.Base() == m_listed) {
        m_listed = nullptr;
        m_model.SetFilms({});
        return;
    }
    // One freed film clears the whole list rather than just its row; a list with none of the freed
    // films stays as it is.
    for (int row = 0; row < m_model.rowCount(); ++row)
        if (freed.Contains(m_model.FilmAt(row))) {
            m_model.SetFilms({});
            return;
        }
}

void TTrashForm::N1Click() {
    TFilmClass* base = ActiveBase;
    // With no current row, FilmAt gets -1 and returns nullptr, so nothing is shown.
    TFilmType* film = m_model.FilmAt(m_view->currentIndex().row());
    if (base && film && base->OnShowFilm)
        base->OnShowFilm(film, base->FileName);
}

void TTrashForm::N3Click() {
    TFilmClass* base = ActiveBase;
    if (!base)
        return;
    std::vector<TFilmType*> films;
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    films.reserve(size_t(rows.size()));
    // A row that no longer resolves adds nullptr to the list passed to RestoreBinFilms.
    for (const QModelIndex& index : rows)
        films.push_back(m_model.FilmAt(index.row()));
    RestoreBinFilms(*base, films);
    // The base's bin event refreshes the list and the badge; a base
    // without it still shows the bin as it is now.
    if (!base->OnRecycleBinChanged)
        RefreshList();
}

void TTrashForm::N5Click() {
    // The film release state is checked again at click time, not only through the action's enabled
    // state.
    if (!ActiveBase || !Form1 || !MayFreeFilms())
        return;
    Form1->SetStatusPanel1(QStringLiteral("Очистка \"Мусорной корзины\""));
    // The purge runs through the main window's ReindexBase, with the status panel naming it
    // meanwhile.
    Form1->ReindexBase();
    Form1->SetStatusPanel1(QStringLiteral("Работа с базой"));
}

bool TTrashForm::eventFilter(QObject* watched, QEvent* event) {
    // The list's keys have no commands of their own: Delete does nothing.
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
        return true;
    // Returning true above consumes Delete before the view sees it; every other event goes to the
    // base class.
    return TPaneWindow::eventFilter(watched, event);
}
