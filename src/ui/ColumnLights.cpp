/*
 * Drives the main window's two mode toolbars from ActiveBase. Thirteen TColumnLED lights each map
 * by Tag to one ViewModes record. Seven TAlphaButton toggles each map through HighlightButtons to
 * a byte member. Clicking a light flips it, writes the state into ViewModes and shows or hides
 * that record's header section in the base's tree. Dropping one light onto another swaps their
 * records, tooltips, states and header positions. RefreshLedsAndMarks first copies the base into
 * the lights, then UpdateColumnLed writes the lights back. The TForm1 routines at the end only
 * forward here.
 */
#include "ui/ColumnLights.h"

#include "base/FilmClass.h"
#include "base/FilmTexts.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "ui/SidePanes.h"
#include "ui/Unit1.h"
#include "ui/controls/AlphaButton.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QToolBar>
#include <algorithm>
#include <utility>

namespace {

// Marks a drag as coming from a light. The payload holds the Tag as text, but the handlers
// identify the light from event->source().
const QString LightMime = QStringLiteral("application/x-kinolent-column-light");

// One row per highlight button: object name, glyph resource, tooltip, the TBaseSettings byte it
// toggles, and the Kind passed to BaseHighlightChanged.
struct THighlightButton {
    const char* Name;
    const char* Glyph;
    const char* Hint;
    uint8_t TBaseSettings::*Switch;
    int Kind;
};

// The row order is the button index. FButtonClick finds a button's row by its position in
// m_buttons.
const THighlightButton HighlightButtons[TColumnLights::ButtonCount] = {
    {"FNewButton", "New", "Отметить новые фильмы", &TBaseSettings::New, 2},
    {"FViewButton", "EYE", "Отметить просмотренные фильмы", &TBaseSettings::View, 1},
    {"FSFilmsButton", "SENDDISK", "Отметить отданные фильмы", &TBaseSettings::Sended, 3},
    {"FReqButton", "REQUEST", "Отметить заказанные фильмы", &TBaseSettings::ReqFilms, 4},
    {"FFromButton", "FROMMY", "Отметить записываемые фильмы", &TBaseSettings::FromFilms, 5},
    {"DVDButton", "DVD", "Отметить DVD носители", &TBaseSettings::ShowDVD, 6},
    {"SubtitleButton", "SUBTITLES", "Отметить фильмы с субтитрами", &TBaseSettings::ShowSubtitles,
     7},
};

// Null when there is no main window, no window for the base, or no tree.
TFilmView* TreeOf(TFilmClass* base) {
    TMyForm* window = Form1 ? Form1->BaseWindow(base) : nullptr;
    return window ? window->Tree() : nullptr;
}

// Both the MIME format and a TColumnLED source are required. A drag from another application has
// no source object and is refused.
const TColumnLED* LightFrom(const QMimeData* data, const QObject* source) {
    if (!data || !data->hasFormat(LightMime))
        return nullptr;
    return qobject_cast<const TColumnLED*>(source);
}

} // namespace

// ------------------------------------------------------------ the lights

void TColumnLED::mouseMoveEvent(QMouseEvent* event) {
    // Moving without the left button clears the guard, so the next press-and-leave can drag again.
    if (!(event->buttons() & Qt::LeftButton)) {
        m_dragging = false;
        return;
    }
    const QPoint p = event->position().toPoint();
    // While the pointer is still over the light no drag starts.
    if (rect().contains(p)) {
        m_dragging = false;
        return;
    }
    // drag->exec runs a nested event loop; the guard keeps further moves from starting a second
    // drag, and the rollback clears it when exec returns.
    if (m_dragging)
        return;
    // Leaving the light with the button held starts the drag at once.
    const QScopedValueRollback dragging(m_dragging, true);
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(LightMime, QByteArray::number(Tag()));
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void TColumnLED::dragEnterEvent(QDragEnterEvent* event) {
    const TColumnLED* source = LightFrom(event->mimeData(), event->source());
    // Entry also checks the Tag range 0..12, matching LightCount.
    if (source && source != this && source->Tag() >= 0 && source->Tag() <= 12)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TColumnLED::dragMoveEvent(QDragMoveEvent* event) {
    const TColumnLED* source = LightFrom(event->mimeData(), event->source());
    // Only the source check is repeated while moving, not the Tag range.
    if (source && source != this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TColumnLED::dropEvent(QDropEvent* event) {
    auto* source = const_cast<TColumnLED*>(LightFrom(event->mimeData(), event->source()));
    if (!source || source == this) {
        event->ignore();
        return;
    }
    // The drop is accepted before the callback, which decides whether anything changes.
    event->acceptProposedAction();
    if (OnDropLight)
        OnDropLight(this, source);
}

// ------------------------------------------------------------ the toolbars

TColumnLights::TColumnLights(TForm1& form) : QObject(&form), m_form(form) {
    InitPaneResources();
    setObjectName(QStringLiteral("ColumnLights"));
    m_ledsBar = new QToolBar(QStringLiteral("Режимы отображения"), &form);
    m_ledsBar->setObjectName(QStringLiteral("LedsToolBar"));
    form.addToolBar(Qt::BottomToolBarArea, m_ledsBar);
    // Lights are named SButton1..SButton13, and each Tag equals its position in the row.
    for (int tag = 0; tag < LightCount; ++tag) {
        auto* light = new TColumnLED(m_ledsBar);
        light->setObjectName(QStringLiteral("SButton%1").arg(tag + 1));
        light->SetTag(tag);
        light->setAcceptDrops(true);
        // Disabled until UpdateColumnLed sees an active base.
        light->setEnabled(false);
        light->setToolTip(ColumnKindName(tag));
        connect(light, &TLED::clicked, this, [this, light] { SButtonClick(light); });
        // The drop is rechecked through SButtonDragOver, which also requires the source to belong
        // to this row.
        light->OnDropLight = [this](TColumnLED* target, TColumnLED* source) {
            if (SButtonDragOver(target, source))
                SButtonDragDrop(target, source);
        };
        m_ledsBar->addWidget(light);
        m_lights[size_t(tag)] = light;
    }

    m_marksBar = new QToolBar(QStringLiteral("Режимы отображения"), &form);
    m_marksBar->setObjectName(QStringLiteral("MarksToolBar"));
    m_marksBar->setOrientation(Qt::Vertical);
    form.addToolBar(Qt::LeftToolBarArea, m_marksBar);
    for (int i = 0; i < ButtonCount; ++i) {
        const THighlightButton& b = HighlightButtons[i];
        auto* button = new TAlphaButton(m_marksBar);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->SetBitmapResourceName(QString::fromLatin1(b.Glyph));
        button->setToolTip(QString::fromUtf8(b.Hint));
        button->setFixedSize(26, 26);
        button->SetFlat(true);
        button->setEnabled(false);
        connect(button, &TAlphaButton::clicked, this, [this, button] { FButtonClick(button); });
        m_marksBar->addWidget(button);
        m_buttons[size_t(i)] = button;
    }
    form.MarkCommandBuilt(QStringLiteral("ShowViewedMenuItem"));
    form.MarkCommandBuilt(QStringLiteral("ShowNewMenuItem"));
    // The two menu commands toggle the same base bytes as FViewButton and FNewButton.
    connect(form.Command(QStringLiteral("ShowViewedMenuItem")), &QAction::triggered, this,
            &TColumnLights::ShowViewedMenuItemClick);
    connect(form.Command(QStringLiteral("ShowNewMenuItem")), &QAction::triggered, this,
            &TColumnLights::ShowNewMenuItemClick);
}

void TColumnLights::RefreshLedsAndMarks() {
    if (ActiveBase)
        for (TColumnLED* light : m_lights) {
            // Step one copies the base into the lights.
            const bool visible = ActiveBase->ViewModes[size_t(light->Tag())].Visible != 0;
            if (light->Lit() != visible)
                light->SetLit(visible);
        }
    // Step two writes each state back, enables and colours the light; without a base it only
    // disables them.
    for (TColumnLED* light : m_lights)
        UpdateColumnLed(light);
    // The states are set with the clicks blocked, so setting them fires nothing.
    for (int i = 0; i < ButtonCount; ++i) {
        TAlphaButton* button = m_buttons[size_t(i)];
        const QSignalBlocker blocker(button);
        button->setEnabled(ActiveBase != nullptr);
        // The down state is read through the table's member pointer.
        if (ActiveBase)
            button->SetDown(ActiveBase->*HighlightButtons[i].Switch != 0);
    }
}

void TColumnLights::UpdateColumnLed(TLED* light) {
    if (!ActiveBase) {
        light->setEnabled(false);
        return;
    }
    light->setEnabled(true);
    // The light's state is the source here: the base record is overwritten from it.
    ActiveBase->ViewModes[size_t(light->Tag())].Visible = light->Lit() ? 1 : 0;
    light->SetColor(light->Lit() ? lcGreen : lcRed);
    light->update();
}

void TColumnLights::LoadColumnLeds(TFilmClass* base) {
    if (!base)
        return;
    for (TColumnLED* light : m_lights) {
        const TViewPole& pole = base->ViewModes[size_t(light->Tag())];
        // The tooltip names the record's column kind (ID), not the light's position.
        light->setToolTip(ColumnKindName(pole.ID));
        if (light->Lit() != (pole.Visible != 0))
            SButtonClick(light);
    }
    ApplyColumns(base);
}

void TColumnLights::ApplyColumns(TFilmClass* base) {
    TFilmView* view = TreeOf(base);
    if (!view)
        return;
    const TTreeViewHold hold(view);
    view->ApplyViewModes();
    view->Repaint();
}

void TColumnLights::SButtonClick(TLED* light) {
    TFilmClass* base = ActiveBase;
    if (!base)
        return;
    light->SetLit(!light->Lit());
    UpdateColumnLed(light);
    TFilmView* view = TreeOf(base);
    if (!view)
        return;
    // ID is the header's logical column, while Tag is the visual position in the row.
    const int kind = base->ViewModes[size_t(light->Tag())].ID;
    if (kind < 0 || kind >= ColumnKindCount)
        return;
    QHeaderView* header = view->header();
    TFilmTree& tree = *base->Tree;
    TFilmTreeModel& model = tree.Model();
    const TTreeViewHold hold(view);
    if (light->Lit()) {
        header->setSectionHidden(kind, false);
        // The sort stays as it is: a column that appears takes nothing from
        // the visible ones, and re-sorting by the cursor's column on every
        // base switch would reorder the user's list.
        header->moveSection(header->visualIndex(kind), light->Tag());
    } else {
        header->setSectionHidden(kind, true);
        // The cell cursor and the sort leave only a column that goes.
        const int first = view->FirstVisibleColumn();
        // When no column is left visible, the cursor and the sort stay where they are.
        if (tree.FocusedColumn() == kind && first >= 0)
            tree.SetFocusedColumn(first);
        if (model.SortColumn() == kind && first >= 0)
            model.SetSortColumn(first, model.SortDirection());
    }
}

bool TColumnLights::SButtonDragOver(const TLED* target, const QObject* source) const {
    const auto* light = qobject_cast<const TColumnLED*>(source);
    // Membership in m_lights keeps lights of any other row out.
    return light && light != target && light->Tag() >= 0 && light->Tag() < LightCount &&
           std::find(m_lights.begin(), m_lights.end(), light) != m_lights.end();
}

void TColumnLights::SButtonDragDrop(TLED* target, TLED* source) {
    TFilmClass* base = ActiveBase;
    if (!base || !target || !source || target == source)
        return;
    const int s = source->Tag();
    const int t = target->Tag();
    // Swapping records keeps the rule that record index equals visual position.
    std::swap(base->ViewModes[size_t(s)], base->ViewModes[size_t(t)]);
    const QString hint = target->toolTip();
    target->setToolTip(source->toolTip());
    source->setToolTip(hint);
    const bool lit = target->Lit();
    target->SetLit(source->Lit());
    source->SetLit(lit);
    UpdateColumnLed(target);
    UpdateColumnLed(source);
    if (TFilmView* view = TreeOf(base)) {
        // The records are in display order: the two header columns trade places.
        QHeaderView* header = view->header();
        const int first = std::min(s, t);
        const int second = std::max(s, t);
        // The logical indexes are read before either move, because moving shifts visual positions.
        const int a = header->logicalIndex(first);
        const int b = header->logicalIndex(second);
        header->moveSection(header->visualIndex(b), first);
        // For example, s=2, t=5 with a at 2 and b at 5: the first move puts b at 2 and pushes a to
        // 3. The second moves a to 5, which returns positions 3 and 4 to their previous columns.
        header->moveSection(header->visualIndex(a), second);
        view->Repaint();
    }
}

void TColumnLights::RepaintTree(TFilmClass* base) {
    if (TFilmView* view = TreeOf(base))
        view->Repaint();
}

void TColumnLights::FButtonClick(TAlphaButton* button) {
    TFilmClass* base = ActiveBase;
    if (!base)
        return;
    // Buttons not in this toolbar are ignored.
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (it == m_buttons.end())
        return;
    const THighlightButton& b = HighlightButtons[it - m_buttons.begin()];
    button->SetDown(!button->Down());
    // Writes 1 or 0 into the table row's byte of the base.
    base->*b.Switch = button->Down() ? 1 : 0;
    m_form.BaseHighlightChanged(b.Kind, button->Down());
    RepaintTree(base);
}

void TColumnLights::ShowViewedMenuItemClick() {
    if (!ActiveBase)
        return;
    // The same byte that FViewButton toggles. The button's down state catches up only when
    // RefreshLedsAndMarks runs.
    ActiveBase->View = ActiveBase->View ? 0 : 1;
    m_form.Command(QStringLiteral("ShowViewedMenuItem"))->setChecked(ActiveBase->View != 0);
    RepaintTree(ActiveBase);
}

void TColumnLights::ShowNewMenuItemClick() {
    if (!ActiveBase)
        return;
    // The same byte that FNewButton toggles, with the same catch-up through RefreshLedsAndMarks.
    ActiveBase->New = ActiveBase->New ? 0 : 1;
    m_form.Command(QStringLiteral("ShowNewMenuItem"))->setChecked(ActiveBase->New != 0);
    RepaintTree(ActiveBase);
}

// ------------------------------------------------- the main window's routines

void TForm1::RefreshLedsAndMarks() {
    // These forwarders need m_columnLights to be built before they are called.
    m_columnLights->RefreshLedsAndMarks();
}

void TForm1::LoadColumnLeds(TFilmClass* base) {
    m_columnLights->LoadColumnLeds(base);
}

void TForm1::ApplyColumns(TFilmClass* base) {
    m_columnLights->ApplyColumns(base);
}
