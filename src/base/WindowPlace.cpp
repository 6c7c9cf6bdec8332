/*
 * Converts a window placement to and from its fixed 24-byte little-endian record, and moves a
 * stored placement back onto a visible screen. The record puts the two flags in bytes 0 and 1,
 * leaves bytes 2 and 3 zero, and stores the five 32-bit fields at offsets 4, 8, 12, 16 and 20.
 */
#include "base/WindowPlace.h"

#include <QtEndian>
#include <algorithm>

QByteArray EncodeWindowPlace(const TWindowPlace& place) {
    // The buffer is zero-filled, so the two unwritten bytes after the flags are 0.
    QByteArray out(WindowPlaceSize, '\0');
    char* p = out.data();
    p[0] = char(place.Visible);
    p[1] = char(place.Docked);
    qToLittleEndian<int32_t>(place.DockOrientation, p + 4);
    qToLittleEndian<int32_t>(place.Left, p + 8);
    qToLittleEndian<int32_t>(place.Top, p + 12);
    qToLittleEndian<int32_t>(place.Width, p + 16);
    qToLittleEndian<int32_t>(place.Height, p + 20);
    return out;
}

TWindowPlace DecodeWindowPlace(const QByteArray& bytes) {
    TWindowPlace place;
    // Any other size gives the default record.
    if (bytes.size() != WindowPlaceSize)
        return place;
    const char* p = bytes.constData();
    place.Visible = uint8_t(p[0]);
    place.Docked = uint8_t(p[1]);
    place.DockOrientation = qFromLittleEndian<int32_t>(p + 4);
    place.Left = qFromLittleEndian<int32_t>(p + 8);
    place.Top = qFromLittleEndian<int32_t>(p + 12);
    place.Width = qFromLittleEndian<int32_t>(p + 16);
    place.Height = qFromLittleEndian<int32_t>(p + 20);
    return place;
}

TWindowPlace KeepOnScreen(const TWindowPlace& place, const std::vector<QRect>& screens) {
    if (place.Width <= 0 || place.Height <= 0 || screens.empty())
        return place;
    const int gripWidth = std::min(place.Width, 100);
    const int gripHeight = std::min(place.Height, 30);
    // The grip spans the full window width but only its top strip, and it must overlap a screen by
    // at least gripWidth by gripHeight; for example, an 800-wide window at Left -750 on a screen
    // starting at 0 shares only 50 pixels and is moved.
    const QRect grip(place.Left, place.Top, place.Width, gripHeight);
    for (const QRect& screen : screens) {
        const QRect shared = grip.intersected(screen);
        if (shared.width() >= gripWidth && shared.height() >= gripHeight)
            return place;
    }
    const QRect& screen = screens.front();
    TWindowPlace moved = place;
    // Shrinking first keeps the clamp bounds in order, since the upper bound can then never fall
    // below screen.left().
    moved.Width = std::min(place.Width, screen.width());
    moved.Height = std::min(place.Height, screen.height());
    moved.Left =
        std::clamp(place.Left, screen.left(), screen.left() + screen.width() - moved.Width);
    moved.Top = std::clamp(place.Top, screen.top(), screen.top() + screen.height() - moved.Height);
    return moved;
}
