#include "base/WindowPlace.h"

#include <QtEndian>

QByteArray EncodeWindowPlace(const TWindowPlace& place) {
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
