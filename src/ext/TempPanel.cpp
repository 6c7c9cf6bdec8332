/*
 * Builds the temporary panel: a tree view over the member TTempPanelModel, three labels describing
 * the focused node, and four flat buttons that add a collection, delete a node, add a planning
 * list and add a film entry. The model owns the nodes, and the form reaches them through IndexOf
 * and NodeOf. It keeps the view's focus and selection in step with whatever it adds. A focus
 * change rewrites the labels and decides whether editing is allowed and whether cells or whole
 * rows are selected. A selection change trims the selection to the focused node's siblings and
 * then retells a film entry's type. Handlers that ask the user do so only through InputQuery and
 * AskYesNo, which the constructor sets to Qt dialogs.
 */
#include "ext/TempPanel.h"

#include "base/MyUtils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The node pictures, drawn here: film entry, collection, open collection,
// planning list.
QIcon DrawNodeIcon(int kind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case 0: // a strip of film
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x40, 0x40, 0x48));
        p.drawRect(2, 3, 12, 10);
        p.setBrush(Qt::white);
        // The holes land at x = 3, 6, 9 and 12, along both the top and the bottom edge of the
        // strip.
        for (int x = 3; x < 14; x += 3) {
            p.drawRect(x, 4, 1, 1);
            p.drawRect(x, 11, 1, 1);
        }
        p.setBrush(QColor(0x7F, 0xB2, 0xE5));
        p.drawRect(4, 6, 8, 4);
        break;
    case 1: // a closed folder
    case 2: // an open one
        p.setPen(QPen(QColor(0x9A, 0x70, 0x10), 1));
        p.setBrush(QColor(0xF5, 0xC8, 0x50));
        // The half-pixel offsets put the 1-pixel pen lines on pixel centres, so the outlines stay
        // sharp under antialiasing.
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        // An open folder gets a lighter flap drawn over the lower part of its body.
        if (kind == 2) {
            p.setBrush(QColor(0xFF, 0xE0, 0x8A));
            p.drawPolygon(QPolygonF(
                {QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
        }
        break;
    // Every kind other than 0, 1 or 2 falls here, so kind 3 gets the clipboard picture.
    default: // a clipboard with a list
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
        p.setBrush(QColor(0xC0, 0x90, 0x60));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 3.5, 7, 9));
        p.setPen(QPen(QColor(0x30, 0x60, 0xB0), 1));
        // This draws three list lines, at y = 6, 8 and 10.
        for (int y = 6; y <= 10; y += 2)
            p.drawLine(6, y, 10, y);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

TTempPanelForm::TTempPanelForm(QWidget* parent)
    : QWidget(parent), m_model(this), m_vst(new QTreeView(this)), m_typeLabel(new QLabel(this)),
      m_dateLabel(new QLabel(this)), m_ownDetailsLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("TempPanelForm"));
    setWindowTitle(QStringLiteral("Временная панель / Планирование заданий"));
    resize(330, 360);
    // The icons are pushed in kind order, so Images[k] holds DrawNodeIcon(k) for k from 0 to 3.
    for (int kind = 0; kind < 4; ++kind)
        m_model.Images.push_back(DrawNodeIcon(kind));
    // The model does not see the view, so this lambda answers for it by mapping the node to its
    // index and asking the tree whether that index is expanded.
    m_model.IsExpanded = [this](const TTempPanelNode* node) {
        return m_vst->isExpanded(m_model.IndexOf(node));
    };

    m_vst->setObjectName(QStringLiteral("vst"));
    m_vst->setModel(&m_model);
    m_vst->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_vst->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Edits can start by double-click, the edit key or a click on a selected item. FocusChanged
    // turns the model's EditingAllowed on only for collections.
    m_vst->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    m_vst->setDragEnabled(true);
    // The view can start drags but accepts no drops itself.
    m_vst->setDragDropMode(QAbstractItemView::DragOnly);
    m_vst->setDefaultDropAction(Qt::MoveAction);
    m_vst->setTextElideMode(Qt::ElideRight);
    // This only shows the indicator; the order itself comes from the model's SortTree.
    m_vst->header()->setSortIndicator(0, Qt::DescendingOrder);
    m_vst->header()->setSortIndicatorShown(true);
    m_vst->header()->resizeSection(0, 340);
    // Expanding or collapsing a node asks the model to refresh that node.
    auto refresh = [this](const QModelIndex& index) { m_model.Refresh(m_model.NodeOf(index)); };
    connect(m_vst, &QTreeView::expanded, this, refresh);
    connect(m_vst, &QTreeView::collapsed, this, refresh);
    connect(m_vst->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { FocusChanged(); });
    // A click moves the focus first and the selection after it: the type of
    // a film entry, which depends on the selection, is told once both moved.
    connect(m_vst->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        KeepSelectionAmongSiblings();
        ShowFilmType();
    });

    m_typeLabel->setObjectName(QStringLiteral("TypeLabel"));
    m_dateLabel->setObjectName(QStringLiteral("DateLabel"));
    m_ownDetailsLabel->setObjectName(QStringLiteral("OwnDetailsLabel"));
    // The fourth caption is the same text as the button's object name.
    const char* const captions[] = {"Создать коллекцию", "Удалить", "Создать задание",
                                    "mxFlatButton4"};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        // The object names run from mxFlatButton1 to mxFlatButton4, matching Button(n), which
        // returns m_buttons[n - 1].
        m_buttons[i]->setObjectName(QStringLiteral("mxFlatButton%1").arg(i + 1));
        m_buttons[i]->setFlat(true);
    }
    connect(m_buttons[0], &QPushButton::clicked, this, &TTempPanelForm::mxFlatButton1Click);
    connect(m_buttons[1], &QPushButton::clicked, this, &TTempPanelForm::mxFlatButton2Click);
    connect(m_buttons[2], &QPushButton::clicked, this, &TTempPanelForm::mxFlatButton3Click);
    connect(m_buttons[3], &QPushButton::clicked, this, &TTempPanelForm::mxFlatButton4Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_vst, 1);
    for (QLabel* label : {m_typeLabel, m_dateLabel, m_ownDetailsLabel}) {
        // Plain text shows node names literally. A minimum width of 1 lets a label shrink below
        // its text, so long text does not widen the panel.
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(1);
        layout->addWidget(label);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QPushButton* button : m_buttons)
        buttons->addWidget(button);
    layout->addLayout(buttons);

    InputQuery = [this](const QString& caption, const QString& prompt, QString& value) {
        bool ok = false;
        // value is both the starting text and the answer. On cancel, getText returns an empty
        // string and ok stays false.
        value = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
        return ok;
    };
    AskYesNo = [this](const QString& text, const QString& caption) {
        return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    // Tag stays 1 until the first activation change sets it through GradientCaptionTag.
    setProperty("Tag", 1);
}

TTempPanelNode* TTempPanelForm::FocusedNode() const {
    return m_model.NodeOf(m_vst->currentIndex());
}

int TTempPanelForm::SelectedCount() const {
    int count = 0;
    // selectedIndexes gives one index per selected cell, so counting only column 0 counts each
    // node once, even when whole rows are selected.
    for (const QModelIndex& index : m_vst->selectionModel()->selectedIndexes())
        count += index.column() == 0;
    return count;
}

void TTempPanelForm::FocusNode(TTempPanelNode* node) {
    m_vst->setCurrentIndex(m_model.IndexOf(node));
}

void TTempPanelForm::SelectOnly(TTempPanelNode* node) {
    const QModelIndex index = m_model.IndexOf(node);
    // ClearAndSelect makes the node the current and the only selected index, which runs the focus
    // and selection handlers.
    m_vst->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_vst->scrollTo(index);
}

// With nothing focused and no planning lists, a new list is made to hold what the caller adds.
TTempPanelNode* TTempPanelForm::FocusedOrLastPlanning() {
    if (TTempPanelNode* node = FocusedNode())
        return node;
    if (TTempPanelNode* last = m_model.LastPlanningList())
        return last;
    return m_model.NewPlanningList();
}

QString TTempPanelForm::AskCollectionName() {
    QString name;
    // Cancelling and leaving the name blank both yield an empty string, and callers treat both as
    // no.
    if (!InputQuery(QStringLiteral("Создание новой коллекции"),
                    QStringLiteral("Наименование коллекции"), name))
        return {};
    return name;
}

TTempPanelNode* TTempPanelForm::NewCollection(TTempPanelNode* parent, const QString& name) {
    // A film entry cannot hold a collection, so its parent is used instead. A collection or a
    // planning list stays the parent.
    if (parent && parent->Kind == tpkFilm)
        parent = parent->Parent;
    TTempPanelNode* node = m_model.AddChild(parent, tpkCollection, name);
    // AddChild may give null, and then nothing is selected or sorted.
    if (node) {
        SelectOnly(node);
        m_model.SortTree();
    }
    return node;
}

void TTempPanelForm::mxFlatButton1Click() {
    const QString name = AskCollectionName();
    if (!name.isEmpty())
        NewCollection(FocusedOrLastPlanning(), name);
}

void TTempPanelForm::mxFlatButton3Click() {
    m_model.NewPlanningList();
}

TTempPanelNode* TTempPanelForm::CurrentCollection() {
    TTempPanelNode* node = FocusedOrLastPlanning();
    // A film entry yields its parent and a collection yields itself. A planning list asks for a
    // name and gets a new collection under it, or null when the name is cancelled.
    switch (node->Kind) {
    case tpkFilm:
        return node->Parent;
    case tpkCollection:
        return node;
    default: {
        const QString name = AskCollectionName();
        return name.isEmpty() ? nullptr : NewCollection(node, name);
    }
    }
}

void TTempPanelForm::mxFlatButton4Click() {
    // When nothing is focused and no list exists, this may both make a planning list and then ask
    // for a collection name.
    TTempPanelNode* collection = CurrentCollection();
    if (!collection)
        return;
    QString name;
    // The answer only has to be non-empty to go on.
    if (!InputQuery(QStringLiteral("Создание фильма"), QStringLiteral("Наименование"), name) ||
        name.isEmpty())
        return;
    // The entry is named by the panel, not by the answer.
    SelectOnly(m_model.AddChild(collection, tpkFilm, QStringLiteral("Film in Collection")));
}

void TTempPanelForm::mxFlatButton2Click() {
    TTempPanelNode* node = FocusedNode();
    if (!node)
        return;
    // The question names the node by its column-0 text, and the default branch covers film
    // entries.
    const QString text = TTempPanelModel::CellText(*node, 0);
    bool yes = false;
    switch (node->Kind) {
    case tpkPlanning:
        yes = AskYesNo(QStringLiteral("Удалить планирование - ") + text,
                       QStringLiteral("Удаление планирования"));
        break;
    case tpkCollection:
        yes = AskYesNo(QStringLiteral("Удалить коллекцию - ") + text,
                       QStringLiteral("Удаление коллекции"));
        break;
    default:
        yes =
            AskYesNo(QStringLiteral("Удалить фильм - ") + text, QStringLiteral("Удаление фильма"));
        break;
    }
    // Only the focused node is deleted, even when several are selected.
    if (yes)
        m_model.DeleteNode(node);
}

void TTempPanelForm::FocusChanged() {
    const TTempPanelNode* node = FocusedNode();
    // Editing is turned off and cell selection is restored first; each kind then turns on only
    // what it needs. A null focus leaves the labels as they were.
    m_model.EditingAllowed = false;
    m_vst->setSelectionBehavior(QAbstractItemView::SelectItems);
    if (!node)
        return;
    switch (node->Kind) {
    case tpkFilm:
        m_ownDetailsLabel->setText(QStringLiteral("Владелец : c:\\currentwork\\"));
        ShowFilmType();
        break;
    case tpkCollection:
        m_typeLabel->setText(QStringLiteral("Тип : Коллекция"));
        m_ownDetailsLabel->clear();
        m_model.EditingAllowed = true;
        break;
    default:
        m_typeLabel->setText(QStringLiteral("Тип : Список планирования"));
        m_ownDetailsLabel->clear();
        // A planning list is selected as whole rows.
        m_vst->setSelectionBehavior(QAbstractItemView::SelectRows);
        break;
    }
    // The date line is written for every kind of node.
    m_dateLabel->setText(QStringLiteral("Добавлен : ") + DateTimeToStr(node->Added));
}

void TTempPanelForm::ShowFilmType() {
    const TTempPanelNode* node = FocusedNode();
    if (!node || node->Kind != tpkFilm)
        return;
    // A film entry reads "Задание" when it is the only selected node, and "Фильм" when, for
    // example, two nodes are selected.
    m_typeLabel->setText(SelectedCount() == 1 ? QStringLiteral("Тип : Задание")
                                              : QStringLiteral("Тип : Фильм"));
}

void TTempPanelForm::KeepSelectionAmongSiblings() {
    // Several nodes may be selected only on one level, under one parent:
    // that of the focused node.
    const QModelIndex current = m_vst->currentIndex();
    if (!current.isValid())
        return;
    // For example, a Ctrl-click in another collection drops the nodes selected under the old
    // parent. Deselecting fires selectionChanged again, and that second pass finds nothing stray.
    QItemSelection stray;
    for (const QModelIndex& index : m_vst->selectionModel()->selectedIndexes())
        if (index.parent() != current.parent())
            stray.select(index, index);
    if (!stray.isEmpty())
        m_vst->selectionModel()->select(stray, QItemSelectionModel::Deselect);
}

void TTempPanelForm::FormActivate() {
    // Tag takes 2 on activation and 1 on deactivation. An unset UseGradient counts as true.
    setProperty("Tag", GradientCaptionTag(2, !UseGradient || UseGradient()));
    if (OnRepaintHost)
        OnRepaintHost();
}

void TTempPanelForm::FormDeactivate() {
    setProperty("Tag", GradientCaptionTag(1, !UseGradient || UseGradient()));
}

void TTempPanelForm::changeEvent(QEvent* event) {
    // Activation is read from isActiveWindow, and the base handler still runs afterwards.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
    QWidget::changeEvent(event);
}

void TTempPanelForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The signal is emitted after the base handler, and hideEvent does the same with false.
    emit VisibilityChanged(true);
}

void TTempPanelForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit VisibilityChanged(false);
}
