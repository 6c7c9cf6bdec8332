/*
 * Holds the ticker logic that needs no window: the timing of each speed, the throw a mouse release
 * leaves, link kinds, items that render their two texts into a picture, the collection that owns
 * them, and the ring that lays the pictures out along the strip. Items reach back through their
 * collection for the client height and a repaint, and call their own OnChange. The ring reads item
 * widths through the collection and keeps FirstIndex/Offset for the left edge and LastIndex/EndX
 * for the right edge. Each pass that crosses the far edge records that edge for the other
 * direction. ItemAtX must run before DragTo, since DragTo starts from DragItem.
 */
#include "base/GsScrollerCore.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// QPainter cannot draw into wider pictures; longer texts are cut there.
constexpr int MaxTextImageWidth = 32767;

} // namespace

TSpeedStep SpeedStep(TScrollSpeed speed) {
    switch (speed) {
    case speed1_VerySlow:
        return {110, 1};
    case speed2_Slow:
        return {50, 1};
    case speed3_Normal:
        return {50, 2};
    case speed4_Fast:
        return {50, 3};
    case speed5_VeryFast:
        return {50, 4};
    }
    // A value outside the enum gets the same pair as speed3_Normal.
    return {50, 2};
}

// A zero distance keeps both direction and speed. A move against the direction reverses it, with
// at most Normal speed: -120 with sdLeftRight gives sdRightLeft at speed3_Normal. A move along it
// picks the speed from its size: -180 with sdRightLeft gives speed4_Fast.
TThrow ReleaseThrow(int distance, TScrollDirection direction, TScrollSpeed speed) {
    if (distance == 0)
        return {direction, speed};
    const int d = std::abs(distance);
    const bool against =
        (distance < 0 && direction == sdLeftRight) || (distance > 0 && direction == sdRightLeft);
    if (against) {
        const TScrollDirection reversed = direction == sdRightLeft ? sdLeftRight : sdRightLeft;
        return {reversed, d <= 50 ? speed1_VerySlow : d <= 100 ? speed2_Slow : speed3_Normal};
    }
    if (d <= 50)
        return {direction, speed1_VerySlow};
    if (d <= 100)
        return {direction, speed2_Slow};
    if (d <= 150)
        return {direction, speed3_Normal};
    if (d <= 200)
        return {direction, speed4_Fast};
    return {direction, speed5_VeryFast};
}

TLinkKind ClassifyLink(const QString& link) {
    const QString lower = link.trimmed().toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")))
        return TLinkKind::Web;
    if (lower.startsWith(QLatin1String("mailto:")))
        return TLinkKind::Mail;
    if (lower.startsWith(QLatin1String("exec:")))
        return TLinkKind::Exec;
    return TLinkKind::None;
}

// ------------------------------------------------------------ TScrollerItem

TScrollerItem::TScrollerItem(TScrollerCollection* collection) : m_collection(collection) {
    m_font.setPointSize(8);
}

void TScrollerItem::SetAlignment(TAlignment value) {
    m_alignment = value;
    RenderTextImage();
    Changed();
}

void TScrollerItem::SetBackground(const QColor& value) {
    m_background = value;
    RenderTextImage();
    Changed();
}

void TScrollerItem::SetBitmap(const QImage& value) {
    m_bitmap = value;
    // A null image leaves m_useTextImage as it was, so clearing the bitmap does not switch the
    // item back to text.
    if (!m_bitmap.isNull())
        m_useTextImage = false;
    Changed();
}

void TScrollerItem::SetFont(const QFont& font, const QColor& color) {
    m_font = font;
    m_fontColor = color;
    // No separate Changed here: RenderTextImage calls it itself when the text picture is in use,
    // which is the only case that renders.
    if (m_useTextImage)
        RenderTextImage();
}

void TScrollerItem::SetMargin(uint16_t value) {
    // Clamped, so 12 becomes 8.
    m_margin = std::min<uint16_t>(value, 8);
    RenderTextImage();
    Changed();
}

void TScrollerItem::SetUseTextImage(bool value) {
    // Switching off does not re-render; the old text picture and width stay until the next render.
    m_useTextImage = value;
    if (value)
        RenderTextImage();
    Changed();
}

void TScrollerItem::SetText1(const QString& value) {
    m_text1 = value;
    RenderTextImage();
    Changed();
}

void TScrollerItem::SetText2(const QString& value) {
    m_text2 = value;
    RenderTextImage();
    Changed();
}

void TScrollerItem::Assign(const TScrollerItem& source) {
    m_alignment = source.m_alignment;
    m_margin = source.m_margin;
    m_background = source.m_background;
    m_font = source.m_font;
    m_fontColor = source.m_fontColor;
    Hyperlink = source.Hyperlink;
    m_bitmap = source.m_bitmap;
    m_text1 = source.m_text1;
    m_text2 = source.m_text2;
    m_useTextImage = source.m_useTextImage;
    // The text picture is not copied but rendered again at this item's collection height; a bitmap
    // item keeps its own old text picture and width.
    if (m_useTextImage)
        RenderTextImage();
    Changed();
}

void TScrollerItem::RenderTextImage() {
    // 32 pixels when there is no collection or no height callback; a negative height is taken as
    // 0.
    const int height =
        std::max(0, m_collection && m_collection->ClientHeight ? m_collection->ClientHeight() : 32);
    // The width is stored before the image is made, so ImageWidth holds even when a height of 0
    // leaves the image null.
    auto fill = [this, height](int width) {
        m_textWidth = width;
        m_textImage = QImage(width, height, QImage::Format_RGB32);
        if (!m_textImage.isNull())
            m_textImage.fill(m_background);
    };
    if (m_text1.isEmpty() && m_text2.isEmpty()) {
        // With no text the item is a blank as wide as the margin, or 1 pixel when the margin is 0,
        // so it still takes room in the ring.
        fill(m_margin == 0 ? 1 : m_margin);
        return;
    }
    const QFontMetrics metrics(m_font);
    int flags = Qt::TextSingleLine;
    flags |= m_alignment == taRightJustify ? Qt::AlignRight
             : m_alignment == taCenter     ? Qt::AlignHCenter
                                           : Qt::AlignLeft;
    const bool both = !m_text1.isEmpty() && !m_text2.isEmpty();
    // The wider text sets the width: texts of 120 and 90 pixels with margin 4 give 128, capped at
    // MaxTextImageWidth.
    const int textWidth =
        std::max(metrics.horizontalAdvance(m_text1), metrics.horizontalAdvance(m_text2));
    fill(std::min(textWidth + 2 * m_margin, MaxTextImageWidth));
    if (!m_textImage.isNull()) {
        QPainter painter(&m_textImage);
        painter.setFont(m_font);
        painter.setPen(m_fontColor);
        // The drawing area lies inside the margins and spans the full height.
        const QRect rect(m_margin, 0, m_textWidth - 2 * m_margin, height);
        // A single text is centred vertically; two texts sit at the top, the second one font line
        // lower.
        if (!both) {
            painter.drawText(rect, flags | Qt::AlignVCenter, m_text1.isEmpty() ? m_text2 : m_text1);
        } else {
            painter.drawText(rect, flags | Qt::AlignTop, m_text1);
            painter.drawText(rect.translated(0, metrics.height()), flags | Qt::AlignTop, m_text2);
        }
    }
    if (m_useTextImage)
        Changed();
}

void TScrollerItem::Changed() {
    if (m_collection) {
        // Repaint is asked only when OwnerActive is missing or returns false; OnChange fires
        // either way.
        const bool active = m_collection->OwnerActive && m_collection->OwnerActive();
        if (!active && m_collection->Repaint)
            m_collection->Repaint();
    }
    if (OnChange)
        OnChange(this);
}

// ------------------------------------------------------ TScrollerCollection

TScrollerItem* TScrollerCollection::Add() {
    // Each item owns a pointer back to this collection; the unique_ptr keeps item addresses fixed
    // while the vector grows, until Clear or Assign.
    m_items.push_back(std::make_unique<TScrollerItem>(this));
    return m_items.back().get();
}

TScrollerItem* TScrollerCollection::GetItem(int index) const {
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

void TScrollerCollection::Assign(const TScrollerCollection& source) {
    // Without this guard, clear would destroy the source's items before they are copied. Copies
    // are made through Add, so they point at this collection and render at its height.
    if (&source == this)
        return;
    m_items.clear();
    for (int i = 0; i < source.Count(); ++i)
        Add()->Assign(*source.GetItem(i));
}

// ------------------------------------------------------------ TScrollerRing

int TScrollerRing::WidthOf(int index) const {
    const TScrollerItem* item = m_items.GetItem(index);
    // An index outside the collection counts as width 0.
    return item ? item->ImageWidth() : 0;
}

int TScrollerRing::RoundWidth() const {
    int total = 0;
    for (int i = 0; i < m_items.Count(); ++i)
        total += WidthOf(i);
    return total;
}

void TScrollerRing::Mend() {
    const int n = m_items.Count();
    if (n == 0)
        return;
    if (FirstIndex < 0 || FirstIndex >= n)
        FirstIndex = 0;
    if (LastIndex < 0 || LastIndex >= n)
        LastIndex = n - 1;
}

std::vector<TDrawnItem> TScrollerRing::Pass(bool step) {
    return Direction == sdRightLeft ? ScrollRightLeft(step) : ScrollLeftRight(step);
}

std::vector<TDrawnItem> TScrollerRing::ScrollRightLeft(bool step) {
    std::vector<TDrawnItem> drawn;
    const int n = m_items.Count();
    if (n == 0 || FirstIndex < 0 || FirstIndex >= n)
        return drawn;
    const int round = RoundWidth();
    if (round <= 0)
        return drawn;
    // A ring that went further left than a whole round (a narrow ring held
    // at a high speed) shows the same at the same place one round later.
    if (Offset < -round)
        Offset %= round;
    // Once the first item has wholly left the left edge, it is dropped and its width added back:
    // Offset -60 with a width of 50 gives Offset -10 and the next FirstIndex. At most one item is
    // dropped per pass.
    if (Offset + WidthOf(FirstIndex) < 0) {
        Offset += WidthOf(FirstIndex);
        FirstIndex = (FirstIndex + 1) % n;
    }
    // Items are laid rightwards from FirstIndex, wrapping to item 0. The one that crosses the
    // right edge becomes LastIndex, with EndX its right edge.
    int x = Offset;
    int start = FirstIndex;
    for (;;) {
        for (int i = start; i < n; ++i) {
            drawn.push_back({i, x});
            x += WidthOf(i);
            if (x > Width) {
                LastIndex = i;
                EndX = x;
                goto done;
            }
        }
        if (x == 0 && FirstIndex == 0)
            return drawn;
        // Ending exactly on the right edge stops the pass without new right-edge values.
        if (x >= Width)
            break;
        start = 0;
    }
done:
    // Moves the ring left by the speed's step: 2 pixels per 50 ms tick at Normal.
    if (step)
        Offset -= SpeedStep(Speed).Step;
    return drawn;
}

std::vector<TDrawnItem> TScrollerRing::ScrollLeftRight(bool step) {
    std::vector<TDrawnItem> drawn;
    const int n = m_items.Count();
    if (n == 0 || FirstIndex < 0 || FirstIndex >= n || LastIndex < 0 || LastIndex >= n)
        return drawn;
    const int round = RoundWidth();
    if (round <= 0)
        return drawn;
    // EndX never lies left of the right edge. A surplus beyond one round is reduced: Width 240,
    // round 300, EndX 900 gives 300.
    if (EndX < Width)
        EndX = Width;
    if (EndX - Width > round)
        EndX = Width + (EndX - Width) % round;
    const int w = WidthOf(LastIndex);
    // A last item wholly past the right edge is dropped, wrapping to n - 1: EndX 300 with a width
    // of 50 gives EndX 250 and the previous item.
    if (EndX - w > Width) {
        LastIndex = LastIndex == 0 ? n - 1 : LastIndex - 1;
        EndX -= w;
    }
    // The mirror of the right-left pass: items go leftwards from LastIndex, and the one that
    // crosses the left edge sets FirstIndex and Offset.
    int x = EndX;
    int start = LastIndex;
    for (;;) {
        for (int i = start; i >= 0; --i) {
            x -= WidthOf(i);
            drawn.push_back({i, x});
            if (x < 0) {
                FirstIndex = i;
                Offset = x;
                goto done;
            }
        }
        if (x == Width && FirstIndex == 0)
            return drawn;
        if (x <= 0)
            break;
        start = n - 1;
    }
done:
    // Moves the ring right by the speed's step.
    if (step)
        EndX += SpeedStep(Speed).Step;
    return drawn;
}

int TScrollerRing::ItemAtX(int x) {
    const int n = m_items.Count();
    DragItem = FirstIndex;
    if (n == 0 || FirstIndex < 0 || FirstIndex >= n) {
        DragItemX = Offset;
        DragOffset = x - DragItemX;
        return DragItem;
    }
    // Walks the ring from FirstIndex, adding widths until the right edge passes x. With Offset -10
    // and widths 50 and 80, x = 60 gives item 1, DragItemX 40 and DragOffset 20.
    int right = Offset + WidthOf(DragItem);
    for (int visited = 1; x > right; ++visited) {
        // After n items without reaching x, the search gives up on FirstIndex.
        if (visited >= n) {
            DragItem = FirstIndex;
            right = Offset + WidthOf(DragItem);
            break;
        }
        DragItem = (DragItem + 1) % n;
        right += WidthOf(DragItem);
    }
    DragItemX = right - WidthOf(DragItem);
    DragOffset = x - DragItemX;
    return DragItem;
}

std::vector<TDrawnItem> TScrollerRing::DragTo(int left) {
    std::vector<TDrawnItem> drawn;
    const int n = m_items.Count();
    if (n == 0 || DragItem < 0 || DragItem >= n || RoundWidth() <= 0)
        return drawn;
    // Leftwards from the grabbed item until the strip's left edge.
    int x = left;
    // The leftward walk starts at the item before the grabbed one, wrapping from 0 to n - 1.
    int start = DragItem == 0 ? n - 1 : DragItem - 1;
    for (bool done = false; !done;) {
        for (int k = start; k >= 0; --k) {
            x -= WidthOf(k);
            drawn.push_back({k, x});
            if (x < 0) {
                FirstIndex = k;
                Offset = x;
                done = true;
                break;
            }
        }
        if (!done && x <= 0) {
            // Item 0 ends exactly at the left edge: it is the first one.
            FirstIndex = 0;
            Offset = 0;
            done = true;
        }
        start = n - 1;
    }
    // Rightwards from the grabbed item until the strip's right edge.
    x = left;
    // The rightward walk places the grabbed item at left. An end exactly on the right edge makes n
    // - 1 the last item.
    start = DragItem;
    for (;;) {
        for (int i = start; i < n; ++i) {
            drawn.push_back({i, x});
            x += WidthOf(i);
            if (x > Width) {
                LastIndex = i;
                EndX = x;
                return drawn;
            }
        }
        if (x >= Width) {
            LastIndex = n - 1;
            EndX = x;
            return drawn;
        }
        start = 0;
    }
}
