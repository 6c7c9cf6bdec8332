#pragma once
// The colours page of the settings dialog without its widgets: the working
// background picture of the film list and the font heights of the detail
// rows.
#include "base/CommView.h"

#include <QImage>
#include <QString>
#include <optional>

class TFilmClass;

// The row height of a font of Points points at 96 dots per inch, as the
// detail colours store it (negative: the character height).
int32_t FontHeightOfPoints(int points);
// The height of a preview row or detail row of an element.
int CommRowHeight(const TCommColor& color);

// A picture as the base keeps its background: 32 bits per pixel, rows bottom
// up. None for a null picture or one over MaxTextureBytes.
std::optional<TTexture> TextureOfImage(const QImage& image);
// The base's background as a 32-bit picture; null for none or one that
// cannot be shown.
QImage ImageOfTexture(const std::optional<TTexture>& texture);
// A bitmap file as a background picture. Raises EReadError, naming the file,
// when it is no bitmap or larger than MaxTextureBytes.
QImage LoadBackgroundPicture(const QString& fileName);

// The page's working background: the picture and whether "Загрузить" or
// "Очистить" was used since the dialog was shown. Only a touched picture
// replaces the base's.
struct TBackgroundEdit {
    QImage Picture;
    bool Touched = false;
    void Reset() { *this = {}; }
};

// OK on the colours page: the picture when touched, the background colour
// and the edited detail colours go into the base.
void StoreColorsPage(TFilmClass& base, const TBackgroundEdit& background, TColorValue backColor);
