#pragma once
// The details pane: seven detail rows of the focused film in the base's
// order, fonts and colours (rows are dragged to reorder them), and the
// pictures of the film's video and audio codecs.
#include "ui/PaneWindow.h"

#include <QStyledItemDelegate>

class QLabel;
class QTableWidget;
class TFilmClass;
struct TFilmType;

class TDetailsForm : public TPaneWindow {
    Q_OBJECT
public:
    explicit TDetailsForm(QWidget* parent = nullptr);

    QTableWidget* OtherInfo() const { return m_otherInfo; }
    QLabel* Image1() const { return m_image1; }
    QLabel* Image2() const { return m_image2; }

    // Row captions from the base's detail order.
    void SetRowCaptions(const TFilmClass& base);
    // Column 1 of every row from the film.
    void ShowFilm(const TFilmType& film, const TFilmClass& base);
    void ClearFilm();
    // The codec pictures of the active base for a video code / audio tag.
    void ShowVideoCodec(int32_t code);
    void ShowAudioCodec(int32_t tag);
    // Row r takes |F_Height| + 2 of the colour of its item (byte r of the order).
    void UpdateRowHeights(const TFilmClass& base);
    // A row dragged from From to To: the base's order moves the same way.
    void OtherInfoRowMoved(int from, int to);
    // After docking or undocking: as high as the seven rows + 10.
    void FormEndDock();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowCodec(QLabel* image, int32_t code, bool audio);

    QTableWidget* m_otherInfo;
    QLabel* m_image1;
    QLabel* m_image2;
    bool m_moving = false;
};

// Column 1 of the details grid in the item colours of the active base.
class TDetailsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
