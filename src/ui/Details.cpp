/*
 * Builds the film details pane: video and audio codec pictures on the left and a seven-row,
 * two-column grid whose rows follow the base's RemarkOrder. TDetailsDelegate paints the value
 * column with each item's CommColors font and colours, read from ActiveBase at paint time.
 * Dragging a row in the vertical header is undone in the view and applied to RemarkOrder instead.
 * Values, captions and heights are then rewritten from the new order. ShowFilm, SetRowCaptions and
 * UpdateRowHeights take the base as an argument, while ShowCodec and the delegate read ActiveBase.
 */
#include "ui/Details.h"

#include "base/FilmCellPlan.h"
#include "base/FilmClass.h"
#include "base/MyUtils.h"
#include "base/PaneTexts.h"
#include "ui/Unit1.h"
#include "ui/controls/AlphaBitmaps.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One row per remark item; RemarkOrder and CommColors are indexed within this range.
constexpr int RowCount = 7;
constexpr int PictureSize = 48;

// Builds the font from a stored description: F_Size is in points and F_Height in pixels.
QFont CommFont(const TCommColor& c) {
    QFont font(c.F_Name);
    const TFontStyles style = ByteToFontStyle(c.F_Style);
    font.setBold(style.Bold);
    font.setItalic(style.Italic);
    if (c.F_Size > 0)
        font.setPointSize(c.F_Size);
    // The stored height wins over the size.
    if (c.F_Height != 0)
        font.setPixelSize(std::abs(c.F_Height));
    return font;
}

} // namespace

void TDetailsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const TFilmClass* base = ActiveBase;
    const int row = index.row();
    // Other columns, a missing base or an out-of-range row get default painting.
    if (!base || index.column() != 1 || row < 0 || row >= RowCount) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // RemarkOrder maps the display row to the item whose colours and font apply.
    const int item = base->RemarkOrder[size_t(row)];
    if (item < 0 || item >= RowCount) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const TCommColor& c = base->CommColors[size_t(item)];
    painter->save();
    painter->fillRect(option.rect, TColorToQColor(c.B_Color));
    painter->setFont(CommFont(c));
    painter->setPen(TColorToQColor(c.F_Color));
    // The text is inset by one pixel from the top-left of the cell.
    painter->drawText(option.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data().toString());
    // Default painting is skipped, so the focus mark is drawn by hand as a dotted frame.
    if (option.state & QStyle::State_HasFocus) {
        QPen pen(option.palette.color(QPalette::WindowText), 1, Qt::DotLine);
        painter->setPen(pen);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

TDetailsForm::TDetailsForm(QWidget* parent) : TPaneWindow(parent) {
    setObjectName(QStringLiteral("DetailsForm"));
    setWindowTitle(QStringLiteral("Детали фильма : "));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel2"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    leftLayout->setSpacing(1);
    auto makeImage = [left](const char* name) {
        auto* image = new QLabel(left);
        image->setObjectName(QString::fromLatin1(name));
        image->setFixedSize(PictureSize, PictureSize);
        return image;
    };
    leftLayout->addWidget(new QLabel(QStringLiteral("Видео"), left));
    leftLayout->addWidget(m_image1 = makeImage("Image1"));
    leftLayout->addWidget(new QLabel(QStringLiteral("Аудио"), left));
    leftLayout->addWidget(m_image2 = makeImage("Image2"));
    leftLayout->addStretch();
    layout->addWidget(left);

    m_otherInfo = new QTableWidget(RowCount, 2, this);
    m_otherInfo->setObjectName(QStringLiteral("OtherInfo"));
    m_otherInfo->horizontalHeader()->hide();
    m_otherInfo->setShowGrid(true);
    // Edits were never read back: the cells only show.
    m_otherInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_otherInfo->setItemDelegateForColumn(1, new TDetailsDelegate(m_otherInfo));
    QHeaderView* rows = m_otherInfo->verticalHeader();
    // The narrow header serves as a drag grip for moving rows.
    rows->setFixedWidth(8);
    rows->setSectionsMovable(true);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(4);
    for (int r = 0; r < RowCount; ++r) {
        rows->resizeSection(r, 16);
        for (int c = 0; c < 2; ++c)
            m_otherInfo->setItem(r, c, new QTableWidgetItem);
    }
    m_otherInfo->setColumnWidth(0, 100);
    // m_moving suppresses the signal raised when OtherInfoRowMoved undoes the move.
    connect(rows, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (!m_moving)
            OtherInfoRowMoved(from, to);
    });
    layout->addWidget(m_otherInfo, 1);
    // Starts in the empty state: no values and plain pictures.
    ClearFilm();
}

void TDetailsForm::SetRowCaptions(const TFilmClass& base) {
    for (int r = 0; r < RowCount; ++r) {
        QString name;
        RemarkName(base.RemarkOrder, r, name);
        m_otherInfo->item(r, 0)->setText(name);
    }
}

void TDetailsForm::ShowFilm(const TFilmType& film, const TFilmClass& base) {
    for (int r = 0; r < RowCount; ++r)
        m_otherInfo->item(r, 1)->setText(FilmDetailText(film, base.RemarkOrder, r, base.Boxes));
}

void TDetailsForm::ClearFilm() {
    setWindowTitle(QStringLiteral("Детали фильма : "));
    for (int r = 0; r < RowCount; ++r)
        m_otherInfo->item(r, 1)->setText(QString());
    // Both pictures are redrawn, the left through the video lookup and the right through the audio
    // one.
    ShowCodec(m_image1, -2, false);
    ShowCodec(m_image2, -2, true);
}

void TDetailsForm::ShowVideoCodec(int32_t code) {
    ShowCodec(m_image1, code, false);
}

void TDetailsForm::ShowAudioCodec(int32_t tag) {
    ShowCodec(m_image2, tag, true);
}

void TDetailsForm::ShowCodec(QLabel* image, int32_t code, bool audio) {
    // The button face colour is used so an empty picture blends into the pane.
    const QColor face = palette().color(QPalette::Button);
    QImage buffer = MakeBuffer24(PictureSize, PictureSize);
    FillRect(buffer, buffer.rect(), face);
    bool drawn = false;
    if (const TFilmClass* base = ActiveBase) {
        // The last argument selects the audio (1) or video (0) entries.
        const TCodecInfoStruc* info = FindCodecInfo(base->CodecInfos, code, audio ? 1 : 0);
        const int index = info ? info->PictureIndex : -1;
        // A missing info entry gives -1, and any index outside CodecPictures leaves the plain
        // background.
        if (index >= 0 && index < int(base->CodecPictures.size())) {
            QImage picture = base->CodecPictures[size_t(index)].ToImage();
            if (!picture.isNull()) {
                // AlphaDraw is fed ARGB32 whatever format the stored picture had.
                picture = picture.convertToFormat(QImage::Format_ARGB32);
                drawn = AlphaDraw(buffer, 0, 0, PictureSize, PictureSize, picture, 0, 0);
            }
        }
    }
    // Records whether a codec picture was drawn or only the background.
    image->setProperty("HasPicture", drawn);
    image->setPixmap(QPixmap::fromImage(buffer));
}

void TDetailsForm::UpdateRowHeights(const TFilmClass& base) {
    QHeaderView* rows = m_otherInfo->verticalHeader();
    for (int r = 0; r < RowCount; ++r) {
        const int item = base.RemarkOrder[size_t(r)];
        // Height is the font height plus 2, so -13 gives 15 px. Rows with an out-of-range item
        // keep their height.
        if (item >= 0 && item < RowCount)
            rows->resizeSection(r, std::abs(base.CommColors[size_t(item)].F_Height) + 2);
    }
}

void TDetailsForm::OtherInfoRowMoved(int from, int to) {
    QHeaderView* rows = m_otherInfo->verticalHeader();
    // The grid keeps its rows in place; the order moves and the rows are
    // filled again from it.
    m_moving = true;
    // Undoes the visual move. The flag keeps the sectionMoved handler from calling back in.
    rows->moveSection(to, from);
    m_moving = false;
    TFilmClass* base = ActiveBase;
    if (!base)
        return;
    // The change is applied to the base's order, not to the view.
    MoveRemarkOrder(base->RemarkOrder, from, to);
    // Captions, values and heights follow the items to their new rows.
    QStringList values;
    for (int r = 0; r < RowCount; ++r)
        values << m_otherInfo->item(r, 1)->text();
    // For example, from=1 and to=4: row 1's value is removed, rows 2..4 shift up, and the value
    // lands in row 4.
    const QString value = values.takeAt(from);
    values.insert(to, value);
    for (int r = 0; r < RowCount; ++r)
        m_otherInfo->item(r, 1)->setText(values[r]);
    SetRowCaptions(*base);
    // Captions and heights are rebuilt from the new order.
    UpdateRowHeights(*base);
}

void TDetailsForm::resizeEvent(QResizeEvent* event) {
    TPaneWindow::resizeEvent(event);
    // The value column takes the width minus 65 px, never less than 10.
    m_otherInfo->setColumnWidth(1, std::max(m_otherInfo->width() - 65, 10));
}

void TDetailsForm::FormEndDock() {
    // Ten pixels plus all row heights: seven 16 px rows give 122.
    int height = 10;
    for (int r = 0; r < RowCount; ++r)
        height += m_otherInfo->rowHeight(r);
    resize(width(), height);
}
