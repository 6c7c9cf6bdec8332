#pragma once
// The stored placement of a window: 24 bytes in the settings block.
#include <QByteArray>
#include <QRect>
#include <cstdint>
#include <vector>

struct TWindowPlace {
    uint8_t Visible = 0;         // the window was visible
    uint8_t Docked = 0;          // the window had a dock host
    int32_t DockOrientation = 0; // 0 none, 1 horizontal, 2 vertical; 0 when not docked
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TWindowPlace&) const = default;
};

inline constexpr int WindowPlaceSize = 24;

// The stored form; the two reserved bytes are written as 0.
QByteArray EncodeWindowPlace(const TWindowPlace& place);
// A block of another size than 24 bytes (absent included) gives the all-zero
// record.
TWindowPlace DecodeWindowPlace(const QByteArray& bytes);

// A placement read from a base may come from another screen layout. The
// window stays where it was when a grip of it (its top strip, at least 100 x
// 30 pixels or the whole window when smaller) lies on one of the screens;
// otherwise it is moved, and shrunk when larger, onto the first screen.
// Placements without a size, and no screens at all, are left as they are.
TWindowPlace KeepOnScreen(const TWindowPlace& place, const std::vector<QRect>& screens);
