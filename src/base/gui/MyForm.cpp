#include "base/gui/MyForm.h"

#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/gui/FilmView.h"
#include "base/gui/WidgetPrompts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

QList<TMyForm*>& Forms() {
    static QList<TMyForm*> forms;
    return forms;
}

// "Moravik" and eight hexadecimal digits of a tick count, never repeated.
QString UniqueWindowName() {
    static quint32 last = 0;
    quint32 tick = quint32(QDateTime::currentMSecsSinceEpoch());
    if (tick <= last)
        tick = last + 1;
    last = tick;
    return QStringLiteral("Moravik") +
           QStringLiteral("%1").arg(tick, 8, 16, QLatin1Char('0')).toUpper();
}

// A panel with a lowered inner and raised outer bevel.
QFrame* Panel(QWidget* parent, int height) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(1);
    panel->setFixedHeight(height);
    return panel;
}

// Keeps a child's width at its panel's width minus a margin.
class TWidthFollower : public QObject {
public:
    TWidthFollower(QWidget* panel, QWidget* child, int rightMargin)
        : QObject(panel), m_child(child), m_margin(rightMargin) {
        panel->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* panel = static_cast<QWidget*>(watched);
            m_child->resize(std::max(panel->width() - m_child->x() - m_margin, 10),
                            m_child->height());
        }
        return false;
    }

private:
    QWidget* m_child;
    int m_margin;
};

bool IsSearchKey(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return true;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    }
}

} // namespace

TMyForm::TMyForm(TFilmClass& base, QWidget* mainForm)
    : QWidget(nullptr, Qt::Window), m_mainForm(mainForm) {
    Forms().append(this);
    // A window that fails to come into being is not listed: its destructor
    // does not run.
    auto unlistOnFailure = qScopeGuard([this] { Forms().removeAll(this); });
    setObjectName(UniqueWindowName());
    setGeometry(424, 101, 280, 356);
    // The window's hint is never shown (the tree has no hints): a tool tip
    // would show over every part of the window.
    setProperty("Hint", QStringLiteral("Выбор фильма"));
    setProperty("fileCaption", true); // a tab shows the base's file name
    setWindowTitle(base.Caption);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);

    // The window takes its layout once the layout is filled: a layout made
    // on the window names itself the window's layout before its own making
    // can fail, and the window's destruction then frees it a second time.
    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_topPanel = Panel(this, 26);
    m_topPanel->setObjectName(QStringLiteral("TopPanel"));
    m_topLabel = new QLabel(QStringLiteral("Показывать"), m_topPanel);
    m_topLabel->move(8, 8);
    m_topLabel->adjustSize();
    m_filterCombo = new QComboBox(m_topPanel);
    m_filterCombo->setObjectName(QStringLiteral("FilterCombo"));
    m_filterCombo->setGeometry(80, 4, 180, 21);
    m_filterCombo->setMaxVisibleItems(25);
    new TWidthFollower(m_topPanel, m_filterCombo, 8);
    layout->addWidget(m_topPanel);

    m_tree = new TFilmView(base, this);
    layout->addWidget(m_tree, 1);
    // Focusing the window (its tab was chosen) focuses the tree.
    setFocusProxy(m_tree);
    // Floating, a base window is a window of its own with a taskbar entry.
    setProperty("DockAppWindow", true);

    m_searchPanel = Panel(this, 29);
    m_searchPanel->setObjectName(QStringLiteral("SearchPanel"));
    m_searchEdit = new QLineEdit(m_searchPanel);
    m_searchEdit->setObjectName(QStringLiteral("SearchEdit"));
    m_searchEdit->setGeometry(4, 4, 200, 21);
    new TWidthFollower(m_searchPanel, m_searchEdit, 4);
    m_searchEdit->installEventFilter(this);
    m_searchPanel->hide();
    layout->addWidget(m_searchPanel);
    setLayout(layout.release()); // the window's from here on, whatever fails

    connect(m_filterCombo, &QComboBox::currentIndexChanged, this, &TMyForm::FilterChanged);
    m_tree->OnQuickSearch = [this](const QString& text) { OpenQuickSearch(text); };
    FillFilterCombo();
    unlistOnFailure.dismiss();
}

TMyForm::~TMyForm() {
    Forms().removeAll(this);
}

TFilmClass* TMyForm::Base() const {
    return m_tree->Base();
}

TMyForm* TMyForm::FormOf(const TFilmClass* base) {
    if (!base)
        return nullptr;
    for (TMyForm* form : Forms())
        if (form->Base() == base)
            return form;
    return nullptr;
}

void TMyForm::SetTag(int tag) {
    m_tag = tag;
    setProperty("Tag", tag);
}

void TMyForm::FormActivate() {
    TFilmClass* b = Base();
    if (!b)
        return;
    if (b->OnActivate)
        b->OnActivate(b);
    SetTag(b->UseGradient ? 2 : 4);
    if (b->OnRepaintHost)
        b->OnRepaintHost();
}

void TMyForm::FormDeactivate() {
    TFilmClass* b = Base();
    if (!b)
        return;
    SetTag(b->UseGradient ? 1 : 3);
}

void TMyForm::ShowBase() {
    show();
    FormActivate();
}

void TMyForm::FormEndDock() {
    WatchTopLevel();
    // The docking manager shows the window in its new place only once the
    // drop is complete.
    QTimer::singleShot(0, m_tree, [tree = m_tree] { tree->TakeFocus(); });
}

void TMyForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
    QWidget::changeEvent(event);
}

void TMyForm::closeEvent(QCloseEvent* event) {
    TFilmClass* b = Base();
    if (!b || m_closing) {
        event->accept();
        return;
    }
    // Unless the base ends, its host gets back what the close query changed
    // (the base listed, the active base shown), however the close stopped:
    // refused, its settings not written, or no memory (which goes on to the
    // event loop's message, so nothing here may raise).
    auto keepListed = qScopeGuard([b] {
        try {
            if (b->OnStaysOpen)
                b->OnStaysOpen(b);
        } catch (...) {
            // The first failure is the one told.
        }
    });
    const bool canClose = b->OnCloseQuery ? b->OnCloseQuery(b) : true;
    if (!canClose) {
        event->ignore();
        return;
    }
    m_tree->setEnabled(false);
    // Unless the base closes, it stays open in this window with its tree
    // answering, whatever stopped it (no memory, say, which goes on to the
    // event loop's message).
    auto stayOpen = qScopeGuard([this, event] {
        m_tree->setEnabled(true);
        event->ignore();
    });
    try {
        b->CloseBase();
    } catch (const Exception& e) {
        // The settings could not be written: the base stays open.
        b->Prompts().MessageDlg(FileErrorText(e), TMsgDlgType::Error, mbOK);
        return;
    }
    stayOpen.dismiss();
    keepListed.dismiss();
    setWindowTitle(b->Caption);
    event->accept();
    // The base goes; the window stays, hidden, and lets go of it.
    const QScopedValueRollback closing(m_closing, true);
    b->Host().FreeBase(b);
}

void TMyForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!m_snapping && isWindow())
        Snap(this);
}

bool TMyForm::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        WatchTopLevel();
    return QWidget::event(event);
}

void TMyForm::WatchTopLevel() {
    // A floating base window is the frame it was docked in: that frame is
    // what the user moves.
    QWidget* top = window();
    if (top == m_topLevel)
        return;
    if (m_topLevel)
        m_topLevel->removeEventFilter(this);
    m_topLevel = top != this && top != m_mainForm ? top : nullptr;
    if (m_topLevel)
        m_topLevel->installEventFilter(this);
}

void TMyForm::Snap(QWidget* moving) {
    TFilmClass* b = Base();
    if (!b || !moving->isVisible())
        return;
    QPoint pos = moving->frameGeometry().topLeft();
    const QSize size = moving->frameGeometry().size();
    bool snapped =
        m_mainForm && m_mainForm->isVisible() && SnapRect(pos, m_mainForm->frameGeometry(), size);
    if (!snapped) {
        for (TFilmClass* other : b->Host().OpenBases()) {
            TMyForm* form = other == b ? nullptr : FormOf(other);
            // A docked base window lies inside the main window: only floating
            // ones are windows to snap to.
            QWidget* top = form ? form->window() : nullptr;
            if (top && top != moving && top != m_mainForm && top->isVisible() &&
                SnapRect(pos, top->frameGeometry(), size)) {
                snapped = true;
                break;
            }
        }
    }
    if (snapped && pos != moving->frameGeometry().topLeft()) {
        m_snapping = true;
        moving->move(pos);
        m_snapping = false;
    }
}

// ------------------------------------------------------------- filter box

void TMyForm::FillFilterCombo() {
    TFilmClass* b = Base();
    if (!b)
        return;
    m_filling = true;
    m_filterCombo->clear();
    for (const TFilterItem& item : b->ViewState.FilterItems)
        m_filterCombo->addItem(item.Text);
    m_filterCombo->setCurrentIndex(b->ViewState.FilterIndex);
    m_filling = false;
}

void TMyForm::FilterChanged(int index) {
    TFilmClass* b = Base();
    if (!b || m_filling)
        return;
    b->ViewState.FilterIndex = index;
    try {
        b->FilterComboChange();
    } catch (const Exception& e) {
        // A mask value that does not convert: say so; the box goes back to the
        // item whose films the tree shows.
        b->Prompts().MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
        m_filling = true;
        m_filterCombo->setCurrentIndex(b->ViewState.FilterIndex);
        m_filling = false;
    }
}

// ------------------------------------------------------ stored tree state

void TMyForm::CaptureView() {
    TFilmClass* b = Base();
    if (!b)
        return;
    TFilmTree& tree = *b->Tree;
    TBaseViewState& v = b->ViewState;
    v.FilterIndex = m_filterCombo->currentIndex();
    const TFilmType* top = tree.FilmAt(m_tree->indexAt(QPoint(1, 1)).row());
    v.TopNode = top ? top->FilmId : 0;
    v.FocusNode = tree.FocusedFilm() ? tree.FocusedFilm()->FilmId : 0;
    v.FocusColumn = std::max(tree.FocusedColumn(), 0);
    v.Selected.clear();
    for (int row : tree.SelectedRows())
        v.Selected.push_back(tree.FilmAt(row)->FilmId);
    v.SortCol = tree.Model().HeaderSortColumn();
    v.SortDirection = tree.Model().SortDirection() == Qt::AscendingOrder ? 0 : 1;
}

void TMyForm::ApplyColumns(bool defaults) {
    TFilmClass* b = Base();
    if (!b)
        return;
    m_tree->ApplyViewModes();
    TFilmTree& tree = *b->Tree;
    if (defaults) {
        tree.SetFocusedColumn(ckTitle);
        tree.Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
        return;
    }
    tree.Model().SetSortColumn(b->ViewState.SortCol, b->ViewState.SortDirection
                                                         ? Qt::DescendingOrder
                                                         : Qt::AscendingOrder);
}

void TMyForm::ApplyPosition() {
    TFilmClass* b = Base();
    if (!b)
        return;
    TFilmTree& tree = *b->Tree;
    const TBaseViewState& v = b->ViewState;
    tree.ClearSelection();
    const std::unordered_map<int32_t, int> rowOf = tree.RowsByFilmId();
    const auto RowOfFilmId = [&rowOf](int32_t id) {
        const auto it = rowOf.find(id);
        return it == rowOf.end() ? -1 : it->second;
    };
    std::vector<int> selected;
    selected.reserve(v.Selected.size());
    for (int32_t id : v.Selected)
        selected.push_back(RowOfFilmId(id));
    tree.SelectRows(selected);
    tree.SetFocusedColumn(v.FocusColumn);
    const int top = RowOfFilmId(v.TopNode);
    if (top >= 0)
        m_tree->scrollTo(tree.Model().index(top, 0), QAbstractItemView::PositionAtTop);
    const int focus = RowOfFilmId(v.FocusNode);
    if (focus >= 0) {
        tree.FocusRow(focus, false);
        tree.SelectRange(focus, focus);
    }
    m_tree->Repaint();
}

// ----------------------------------------------------------- quick search

void TMyForm::OpenQuickSearch(const QString& text) {
    TFilmClass* b = Base();
    if (!b)
        return;
    TFilmTree& tree = *b->Tree;
    m_searchEdit->clear();
    m_searchPanel->show();
    const int focused = tree.FocusedRow();
    tree.SearchMatch = focused;
    tree.PrevMatch = focused;
    tree.PrevMatchSelected = tree.IsSelected(focused);
    m_searchEdit->setFocus(Qt::OtherFocusReason);
    SearchEditKeyPress(text);
}

void TMyForm::SelectMatch(int row) {
    TFilmClass* b = Base();
    TFilmTree& tree = *b->Tree;
    if (tree.PrevMatch >= 0 && tree.PrevMatch != row && tree.PrevMatch < tree.NodeCount())
        tree.Selection().select(tree.Model().index(int(tree.PrevMatch), 0),
                                QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    tree.SearchMatch = row;
    tree.PrevMatchSelected = tree.IsSelected(row);
    tree.PrevMatch = row;
    tree.FocusRow(row, false);
    tree.Selection().select(tree.Model().index(row, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_tree->ScrollToFocused();
    m_tree->Repaint();
    b->UpdateSelectionStatus();
}

QString TMyForm::EditTextWithoutSelection(int& cursor) const {
    QString text = m_searchEdit->text();
    cursor = m_searchEdit->cursorPosition();
    if (m_searchEdit->hasSelectedText()) {
        cursor = m_searchEdit->selectionStart();
        text.remove(cursor, m_searchEdit->selectedText().size());
    }
    return text;
}

int TMyForm::FindFromMatch(const TFilmTree& tree, const QString& text) {
    // From the current match on; with none, from the first film.
    const int from = tree.SearchMatch >= 0 ? int(tree.SearchMatch) - 1 : -1;
    return tree.QuickSearchFind(from, text, true);
}

bool TMyForm::SearchEditKeyPress(const QString& typed) {
    TFilmClass* b = Base();
    if (!b)
        return true;
    int cursor = 0;
    QString text = EditTextWithoutSelection(cursor);
    text.insert(cursor, typed);
    const int found = FindFromMatch(*b->Tree, text);
    if (found < 0)
        return true; // refused: the text stays as it was
    SelectMatch(found);
    m_searchEdit->setText(text);
    m_searchEdit->setCursorPosition(cursor + int(typed.size()));
    return true;
}

void TMyForm::SearchBackspace() {
    TFilmClass* b = Base();
    if (!b)
        return;
    TFilmTree& tree = *b->Tree;
    const bool selected = m_searchEdit->hasSelectedText();
    int cursor = 0;
    QString text = EditTextWithoutSelection(cursor);
    if (!selected && cursor > 0)
        text.remove(--cursor, 1);
    const int found = FindFromMatch(tree, text);
    if (found >= 0) {
        SelectMatch(found);
    } else {
        text.truncate(cursor);
        tree.FocusRow(0, false);
        m_tree->ScrollToFocused();
        m_tree->Repaint();
    }
    m_searchEdit->setText(text);
    m_searchEdit->setCursorPosition(std::min(cursor, int(text.size())));
}

void TMyForm::CloseSearch(bool edit) {
    m_searchPanel->hide();
    m_tree->setFocus(Qt::OtherFocusReason);
    TFilmClass* b = Base();
    if (edit && b && b->OnEditFilm)
        b->OnEditFilm(b, b->Caption);
}

bool TMyForm::SearchEditKeyDown(QKeyEvent* event) {
    TFilmClass* b = Base();
    if (!b)
        return false;
    TFilmTree& tree = *b->Tree;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && (mods & Qt::ControlModifier)) {
        if (tree.NodeCount() == 0)
            return true;
        const int found = tree.QuickSearchFind(int(tree.SearchMatch), m_searchEdit->text(), true);
        if (found >= 0)
            SelectMatch(found);
        else
            tree.SearchMatch = 0;
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !(mods & Qt::ShiftModifier)) {
        if (tree.NodeCount() == 0)
            return true;
        const int row = tree.FocusedRow();
        const int target =
            key == Qt::Key_Up ? std::max(row - 1, 0) : std::min(row + 1, tree.NodeCount() - 1);
        // The focus moves; the selection stays as it is.
        tree.FocusRow(target, false);
        m_tree->ScrollToFocused();
        m_tree->Repaint();
        b->UpdateSelectionStatus();
        return true;
    }
    CloseSearch(enter);
    return true;
}

bool TMyForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_topLevel && event->type() == QEvent::Move && !m_snapping)
        Snap(m_topLevel);
    if (watched == m_searchEdit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsSearchKey(key->key()))
                return SearchEditKeyDown(key);
            if (key->key() == Qt::Key_Backspace) {
                SearchBackspace();
                return true;
            }
            const QString text = key->text();
            if (!text.isEmpty() && text.at(0).isPrint() &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return SearchEditKeyPress(text);
        } else if (event->type() == QEvent::FocusIn) {
            m_searchEdit->end(false);
        } else if (event->type() == QEvent::FocusOut) {
            m_searchPanel->hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}
