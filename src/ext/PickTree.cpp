/*
 * Keeps one shared picker dialog, reached through PickTreeForm and made on demand by
 * PickTreeFormFor, which the script routines fill and show. Nodes live in a two-column model, and
 * both cells of a row carry the address under kUrlRole, so a selection in either column gives it
 * back. A node with an empty address is a group: the caller's persistent index remembers the
 * latest group, and later nodes go under it. OK is enabled only while the selected node has an
 * address, so a group can never be accepted. A running byte count is passed to the script call
 * after each add.
 */
#include "ext/PickTree.h"

#include "base/Win1251.h"
#include "ext/script/ScriptEngine.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

// Set by the first form that is constructed and cleared by that same form's destructor; any later
// form leaves it alone.
TPickTreeForm* PickTreeForm = nullptr;

namespace {

// A node's text and address as the picker keeps them (the data of one node).
constexpr int kUrlRole = Qt::UserRole + 1;
// What one node costs beyond its texts, counted against a script's data.
constexpr qint64 kNodeCost = 256;

// Leaves alternate their background by their index under their parent;
// groups keep the tree's.
class TPickModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole) {
            // The colour is decided by the row's column-0 item, so both cells of a row match; a
            // row that has children returns an empty value and keeps the view's default.
            const QModelIndex first = index.siblingAtColumn(0);
            if (hasChildren(first))
                return {};
            // Row 0 is light blue, row 1 white, row 2 light blue again, counted under each parent
            // separately.
            return first.row() % 2 ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xFF);
        }
        return QStandardItemModel::data(index, role);
    }
};

// Horizontal and vertical grid lines between the cells.
class TGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The lines are drawn after the base paint so they lie over the selection highlight; each
        // cell draws only its bottom and right edges, and neighbouring cells complete the grid.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(0xC0, 0xC0, 0xC0));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

TPickTreeForm::TPickTreeForm(QWidget* parent) : QDialog(parent) {
    if (!PickTreeForm)
        PickTreeForm = this;
    setObjectName(QStringLiteral("PickTreeForm"));
    resize(520, 360);

    // Starts with no rows and two columns, Title and URL.
    Model = new TPickModel(0, 2, this);
    Model->setHorizontalHeaderLabels({QStringLiteral(" Title "), QStringLiteral(" URL ")});
    PickTree = new QTreeView(this);
    PickTree->setObjectName(QStringLiteral("PickTree"));
    PickTree->setModel(Model);
    PickTree->setItemDelegate(new TGridDelegate(PickTree));
    PickTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PickTree->setSelectionMode(QAbstractItemView::SingleSelection);
    PickTree->setMouseTracking(true); // hot tracking
    PickTree->setRootIsDecorated(true);
    PickTree->setExpandsOnDoubleClick(true);
    QFont headerFont = PickTree->header()->font();
    headerFont.setBold(true);
    headerFont.setUnderline(true);
    PickTree->header()->setFont(headerFont);
    PickTree->header()->setSectionsMovable(true);
    PickTree->header()->setSectionResizeMode(QHeaderView::Interactive);
    PickTree->header()->resizeSection(0, 260);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    mxFlatButton2 = new QPushButton(QStringLiteral("Отмена"), this);
    mxFlatButton2->setObjectName(QStringLiteral("mxFlatButton2"));
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(mxFlatButton2, &QPushButton::clicked, this, &QDialog::reject);

    // OK follows the selection, by mouse and by keys alike, so it always
    // gives an address.
    connect(PickTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TPickTreeForm::PickTreeClick);
    // Clicking a row that is already selected does not change the selection, so this connection
    // covers that case.
    connect(PickTree, &QTreeView::clicked, this, &TPickTreeForm::PickTreeClick);
    connect(PickTree, &QTreeView::doubleClicked, this, &TPickTreeForm::PickTreeDblClick);
}

TPickTreeForm::~TPickTreeForm() {
    if (PickTreeForm == this)
        PickTreeForm = nullptr;
}

void TPickTreeForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    // The tree keeps 6-pixel margins above a 40-pixel band; both 25-pixel buttons end 8 pixels
    // above the bottom, with OK spanning w-176 to w-94 and Отмена spanning w-88 to w-6.
    PickTree->setGeometry(6, 6, w - 12, h - 46);
    OkButton->setGeometry(w - 176, h - 33, 82, 25);
    mxFlatButton2->setGeometry(w - 88, h - 33, 82, 25);
}

void TPickTreeForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // OK starts disabled and is then recomputed from any selection left over from the last
    // showing.
    OkButton->setEnabled(false);
    PickTreeClick();
}

QString TPickTreeForm::SelectedAddress() const {
    const QModelIndexList rows = PickTree->selectionModel()->selectedRows(0);
    // With single selection there is at most one row; its column-0 index holds the same kUrlRole
    // address as its other cell.
    return rows.isEmpty() ? QString() : rows.first().data(kUrlRole).toString();
}

void TPickTreeForm::PickTreeClick() {
    OkButton->setEnabled(!SelectedAddress().isEmpty());
}

void TPickTreeForm::PickTreeDblClick() {
    PickTreeClick();
    // On a group the double-click only expands or collapses it; on a node with an address it
    // presses OK, which accepts the dialog.
    if (!SelectedAddress().isEmpty())
        OkButton->click();
}

void TPickTreeForm::Clear() {
    // The byte count is reset along with the nodes, so the script is charged afresh.
    Model->removeRows(0, Model->rowCount());
    m_bytes = 0;
}

void TPickTreeForm::Add(const QString& caption, const QString& address,
                        QPersistentModelIndex& group) {
    // Texts from scripts are plain text; the cells never render markup.
    QList<QStandardItem*> row{new QStandardItem(caption), new QStandardItem(address)};
    for (QStandardItem* item : row) {
        item->setData(address, kUrlRole);
        item->setEditable(false);
    }
    // Caption counted once, address twice (cell text and role data), two bytes per character: a
    // 10-character caption with a 20-character address costs 256 + 2*(10+40) = 356.
    m_bytes += kNodeCost + 2 * (caption.size() + 2 * address.size());
    if (address.isEmpty()) {
        Model->appendRow(row);
        // A persistent index stays valid as more rows are appended; it points at column 0 of the
        // new group.
        group = QPersistentModelIndex(Model->index(Model->rowCount() - 1, 0));
        return;
    }
    // With no group yet, or after Clear, the node goes to the top level.
    QStandardItem* parent = group.isValid() ? Model->itemFromIndex(group) : nullptr;
    if (parent) {
        parent->appendRow(row);
        PickTree->expand(group); // groups open by themselves
    } else {
        Model->appendRow(row);
    }
}

bool TPickTreeForm::Exec(QString& address) {
    // Blocks in a modal loop until OK or Отмена closes the dialog.
    if (exec() != QDialog::Accepted)
        return false;
    address = SelectedAddress();
    return true;
}

TPickTreeForm& PickTreeFormFor(QWidget* owner) {
    if (!PickTreeForm)
        new TPickTreeForm(owner); // owned by Owner; sets PickTreeForm
    return *PickTreeForm;
}

void AddPickTreeRoutines(kscript::TScriptEngine& engine, QWidget* owner,
                         QPersistentModelIndex& currentGroup) {
    using kscript::TScriptCall;
    engine.AddFunction("procedure MovieTreeClear", [owner, &currentGroup](TScriptCall&) {
        PickTreeFormFor(owner).Clear();
        // Resets the caller's group so the next node goes to the top level.
        currentGroup = QPersistentModelIndex();
    });
    engine.AddFunction("procedure MovieTreeCaption(S: String)", [owner](TScriptCall& c) {
        // Script strings are Windows-1251 bytes, decoded to QString here and encoded back in
        // MovieTreeExec.
        PickTreeFormFor(owner).setWindowTitle(Win1251::Decode(c.Str(0)));
    });
    engine.AddFunction(
        "procedure MovieTreeAdd(Caption, Address: string)", [owner, &currentGroup](TScriptCall& c) {
            TPickTreeForm& form = PickTreeFormFor(owner);
            form.Add(Win1251::Decode(c.Str(0)), Win1251::Decode(c.Str(1)), currentGroup);
            // Charged with the running total after every add, not only with this node's share.
            c.ChargeHostData(form.DataBytes());
        });
    engine.AddFunction("function MovieTreeExec(var Address: string): Boolean",
                       [owner](TScriptCall& c) {
                           QString address;
                           const bool ok = PickTreeFormFor(owner).Exec(address);
                           // The var parameter is written only on OK; on cancel the script's
                           // variable keeps its value.
                           if (ok)
                               c.SetVarStr(0, Win1251::Encode(address));
                           c.ReturnBool(ok);
                       });
}
