#pragma once
// The news ticker without its window: the items of the ring with their
// rendered text pictures, and the ring state that the drawing passes, the
// item look-up and the mouse drag move. The control (ext/GsScroller) paints
// what the passes list and feeds them its timer and mouse.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TScrollDirection { sdRightLeft, sdLeftRight };
enum TScrollSpeed { speed1_VerySlow, speed2_Slow, speed3_Normal, speed4_Fast, speed5_VeryFast };
enum TScrollerOption : unsigned {
    opActiveMouse = 1,
    opDirectDraw = 2,
    opDrawFocus = 4,
    opExecuteHyperlinks = 8,
};
using TScrollerOptions = unsigned;

// Timer interval (ms) and pixels moved per tick of a speed.
struct TSpeedStep {
    int Interval;
    int Step;
};
TSpeedStep SpeedStep(TScrollSpeed speed);

// The speed and direction a throw of the strip leaves: distance is how far
// the mouse moved between press and release (negative: to the left).
struct TThrow {
    TScrollDirection Direction;
    TScrollSpeed Speed;
};
TThrow ReleaseThrow(int distance, TScrollDirection direction, TScrollSpeed speed);

// What a click on a link does: http(s) and mail addresses are opened as
// they stand; "exec:" links and anything else are ignored (the ticker never
// starts a program).
enum class TLinkKind { None, Web, Mail, Exec };
TLinkKind ClassifyLink(const QString& link);

class TScrollerCollection;

class TScrollerItem {
public:
    explicit TScrollerItem(TScrollerCollection* collection = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    QColor Background() const { return m_background; }
    void SetBackground(const QColor& value);
    const QImage& Bitmap() const { return m_bitmap; }
    // A copy of the picture; a non-empty one makes the item show it.
    void SetBitmap(const QImage& value);
    const QFont& Font() const { return m_font; }
    QColor FontColor() const { return m_fontColor; }
    // A change of the font renders the text picture again.
    void SetFont(const QFont& font, const QColor& color);
    QString Hyperlink;
    // Blank pixels left and right of the texts, at most 8.
    uint16_t Margin() const { return m_margin; }
    void SetMargin(uint16_t value);
    bool UseTextImage() const { return m_useTextImage; }
    void SetUseTextImage(bool value);
    QString Text1() const { return m_text1; }
    void SetText1(const QString& value);
    QString Text2() const { return m_text2; }
    void SetText2(const QString& value);
    std::function<void(TScrollerItem*)> OnChange;

    // Copies every attribute of another item.
    void Assign(const TScrollerItem& source);

    const QImage& TextImage() const { return m_textImage; }
    // The picture the ticker draws: the text picture or the bitmap.
    const QImage& GetImage() const { return m_useTextImage ? m_textImage : m_bitmap; }
    // Its width, the item's width in the strip (kept apart from the image,
    // which is empty while the ticker has no height).
    int ImageWidth() const { return m_useTextImage ? m_textWidth : m_bitmap.width(); }

    void RenderTextImage();
    void Changed();

private:
    TScrollerCollection* m_collection;
    TAlignment m_alignment = taLeftJustify;
    QColor m_background = Qt::black;
    QImage m_bitmap;
    QFont m_font;
    QColor m_fontColor = Qt::white;
    uint16_t m_margin = 4;
    bool m_useTextImage = true;
    QString m_text1;
    QString m_text2;
    QImage m_textImage;
    int m_textWidth = 0;
};

// The ring of items. Its owner tells the client height text pictures take
// and is repainted by item changes while it stands still.
class TScrollerCollection {
public:
    TScrollerItem* Add();
    TScrollerItem* GetItem(int index) const;
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }
    void Assign(const TScrollerCollection& source);

    std::function<int()> ClientHeight;
    std::function<bool()> OwnerActive;
    std::function<void()> Repaint;

private:
    std::vector<std::unique_ptr<TScrollerItem>> m_items;
};

// One picture of a pass: the item and the x of its left edge.
struct TDrawnItem {
    int Index;
    int X;
};

// The ring's position in the strip and the drag in progress.
class TScrollerRing {
public:
    explicit TScrollerRing(const TScrollerCollection& items) : m_items(items) {}

    int FirstIndex = -1;
    int Offset = 0;
    int LastIndex = -1;
    int EndX = 240;
    bool Dragging = false;
    int DownX = 0;
    int DragItem = 0;
    int DragItemX = 0;
    int DragOffset = 0;

    int Width = 240; // the strip's width
    TScrollDirection Direction = sdRightLeft;
    TScrollSpeed Speed = speed3_Normal;

    // Indexes that no longer fit the ring go back to its ends.
    void Mend();
    // The pass of the current direction: the pictures in drawing order. With
    // step set it moves the ring on by the speed's step afterwards. A ring
    // of zero width draws nothing and stops after one round.
    std::vector<TDrawnItem> Pass(bool step);
    std::vector<TDrawnItem> ScrollRightLeft(bool step);
    std::vector<TDrawnItem> ScrollLeftRight(bool step);
    // The item under x; sets DragItem, DragItemX and DragOffset. A search
    // that goes once round the ring without reaching x gives FirstIndex.
    int ItemAtX(int x);
    // The strip drawn with the grabbed item's left edge at left.
    std::vector<TDrawnItem> DragTo(int left);

private:
    int WidthOf(int index) const;
    int RoundWidth() const;

    const TScrollerCollection& m_items;
};
