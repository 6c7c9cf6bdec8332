/*
 * A picker dialog that shows the codec pictures in Pictures as one row of 48-pixel cells, each
 * painted by a delegate that blends the picture onto the button colour. The caller sets Pictures,
 * Infos and Prompts, calls FormActivate to reset Selected and rebuild the columns, then shows the
 * dialog. OK or a double click stores the current column in Selected, and Cancel stores -1. Add
 * appends a picture loaded from a bitmap file and Edit replaces the current one. Delete removes
 * the current one through DeleteCodecPicture, so the picture indexes in Infos follow, and then
 * reports the index through OnPictureDeleted.
 */
#include "settings/ShowCodecPic.h"

#include "base/Errors.h"
#include "base/Host.h"
#include "base/PlatformUtils.h"
#include "base/SetupCodecs.h"
#include "ui/controls/AlphaBitmaps.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>

// Builds a new 48x48 buffer filled with back. A null or empty picture leaves only the plain colour
// square; otherwise the picture is alpha-blended at the origin, clipped to 48x48.
QImage CodecPreview(const TCodecPicture* picture, const QColor& back) {
    QImage buffer = MakeBuffer24(48, 48);
    FillRect(buffer, buffer.rect(), back);
    if (picture && !picture->IsEmpty())
        AlphaDraw(buffer, 0, 0, 48, 48, picture->ToImage(), 0, 0);
    return buffer;
}

namespace {

// A cell of the picker: its picture blended onto the grid's colour.
class TPictureDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps a reference to the form and reads Pictures at every paint, so a viewport
    // update is enough to show a changed list.
    TPictureDelegate(const TCShowPicForm& form, QObject* parent)
        : QStyledItemDelegate(parent), m_form(form) {}
    // The cell's column selects the picture. A column at or past the list's end (column 5 of a
    // 5-entry list) paints only the background. A selected cell gets a 2-pixel highlight frame
    // inset by one pixel.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const TCodecPictureList* pictures = m_form.Pictures;
        const int i = index.column();
        const TCodecPicture* picture =
            pictures && i < int(pictures->size()) ? &(*pictures)[size_t(i)] : nullptr;
        painter->drawImage(option.rect.topLeft(),
                           CodecPreview(picture, option.palette.color(QPalette::Button)));
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {48, 48};
    }

private:
    const TCShowPicForm& m_form;
};

} // namespace

// The grid starts with one row and no columns until RefreshColumns runs. Its fixed height is the
// 48-pixel row plus the always-shown horizontal scroll bar and both frame edges, and its minimum
// width fits six pictures.
TCShowPicForm::TCShowPicForm(const TSetupChoosers& choosers, QWidget* parent)
    : QDialog(parent), m_choosers(choosers) {
    setObjectName(QStringLiteral("CShowPicForm"));
    setWindowTitle(QStringLiteral("Выбор картинки для кодека"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Картинки в базе : ")));
    m_grid = new QTableWidget(1, 0);
    m_grid->setObjectName(QStringLiteral("CPixDrawGrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultSectionSize(48);
    m_grid->verticalHeader()->setDefaultSectionSize(48);
    m_grid->setRowHeight(0, 48);
    m_grid->setShowGrid(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setItemDelegate(new TPictureDelegate(*this, m_grid));
    m_grid->setFixedHeight(48 + m_grid->horizontalScrollBar()->sizeHint().height() +
                           2 * m_grid->frameWidth());
    m_grid->setMinimumWidth(6 * 48 + 2 * m_grid->frameWidth());
    layout->addWidget(m_grid);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* Name;
        const char* Text;
        void (TCShowPicForm::*Click)();
    } list[] = {
        {"CAddPicButton", "Добавить", &TCShowPicForm::CAddPicButtonClick},
        {"CEditPicButton", "Изменить", &TCShowPicForm::CEditPicButtonClick},
        {"CDelPicButton", "Удалить", &TCShowPicForm::CDelPicButtonClick},
        {"OKButton", "ОК", &TCShowPicForm::OKButtonClick},
        {"CancelButton", "Отмена", &TCShowPicForm::CancelButtonClick},
    };
    for (const auto& b : list) {
        auto* button = new QPushButton(QString::fromUtf8(b.Text));
        button->setObjectName(QString::fromLatin1(b.Name));
        // No button becomes the default when it gets focus, so Enter does not press the last
        // focused button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.Click);
        // The stretch goes in just before OK, which pushes OK and Cancel to the right, away from
        // the three editing buttons.
        if (QByteArray(b.Name) == "OKButton")
            buttons->addStretch();
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // A double click on a picture does the same as OK.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TCShowPicForm::OKButtonClick);
}

void TCShowPicForm::FormActivate() {
    // Selected is cleared first, so a close by any route other than OK leaves -1.
    Selected = -1;
    RefreshColumns();
}

// Remembers the current column before the resize and restores it clamped into the new range. If
// column 3 was current and the last of 4 pictures is deleted, column 2 becomes current. Items are
// created only for new columns because the delegate paints every cell. With no pictures, no cell
// is made current.
void TCShowPicForm::RefreshColumns() {
    const int count = Pictures ? int(Pictures->size()) : 0;
    const int current = CurrentColumn();
    m_grid->setColumnCount(count);
    for (int c = 0; c < count; ++c) {
        m_grid->setColumnWidth(c, 48);
        if (!m_grid->item(0, c))
            m_grid->setItem(0, c, new QTableWidgetItem);
    }
    if (count > 0)
        m_grid->setCurrentCell(0, std::clamp(current, 0, count - 1));
    m_grid->viewport()->update();
}

int TCShowPicForm::CurrentColumn() const {
    // With no columns the result is -1, which every button handler treats as nothing chosen.
    return m_grid->columnCount() > 0 ? m_grid->currentColumn() : -1;
}

// Returns false when no open-file chooser is set, when the dialog is cancelled or when the file
// fails to load; picture is overwritten only on success.
bool TCShowPicForm::LoadPicture(TCodecPicture& picture) {
    if (!m_choosers.OpenFile)
        return false;
    const QString file = m_choosers.OpenFile(QStringLiteral("Картинка кодека"),
                                             LoadDialogDir(QString::fromLatin1(kvdCodecPic)),
                                             QStringLiteral("Bitmap files|*.BMP;*.bmp"));
    if (file.isEmpty())
        return false;
    try {
        // The chosen file's folder is saved under kvdCodecPic so the next dialog starts there. A
        // registry error is ignored and does not stop the load.
        SaveDialogDir(QString::fromLatin1(kvdCodecPic), QFileInfo(file).absolutePath() + "/");
    } catch (const ERegistryException&) {
        // The folder is only a convenience for the next time.
    }
    try {
        picture = TCodecPicture::FromBmpFile(file);
    } catch (const Exception& e) {
        // Without Prompts a load error returns false with no message.
        if (Prompts)
            Prompts->MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
        return false;
    }
    return true;
}

void TCShowPicForm::CAddPicButtonClick() {
    TCodecPicture picture;
    if (!Pictures || !LoadPicture(picture))
        return;
    // The new picture goes to the end of the list and becomes the current cell.
    Pictures->push_back(std::move(picture));
    RefreshColumns();
    m_grid->setCurrentCell(0, int(Pictures->size()) - 1);
}

void TCShowPicForm::CEditPicButtonClick() {
    const int column = CurrentColumn();
    TCodecPicture picture;
    // The column is checked against the list before LoadPicture, so the file dialog opens only
    // when there is a picture to replace.
    if (!Pictures || column < 0 || column >= int(Pictures->size()) || !LoadPicture(picture))
        return;
    (*Pictures)[size_t(column)] = std::move(picture);
    // The column count stays the same, so only a repaint is needed.
    m_grid->viewport()->update();
}

void TCShowPicForm::CDelPicButtonClick() {
    const int column = CurrentColumn();
    if (!Pictures || column < 0 || column >= int(Pictures->size()))
        return;
    // Without Infos an empty local list is passed, so a deletion still works on the pictures
    // alone.
    TCodecInfoList none;
    DeleteCodecPicture(Infos ? *Infos : none, *Pictures, column);
    // The callback runs after the list has changed and before the grid is rebuilt.
    if (OnPictureDeleted)
        OnPictureDeleted(column);
    RefreshColumns();
}

void TCShowPicForm::OKButtonClick() {
    // Selected becomes -1 when OK is pressed on an empty list.
    Selected = CurrentColumn();
    accept();
}

void TCShowPicForm::CancelButtonClick() {
    Selected = -1;
    reject();
}
