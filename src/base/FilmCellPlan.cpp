/*
 * Turns stored colour and font settings into Qt values and plans one film tree cell from them.
 * PlanFilmCell first settles the grid lines and focus rectangle, which every cell gets. It then
 * stops for a node without a film or a column kind without a pole. Otherwise it picks the Sel or
 * NoSel colours and font by the film's Marked flag and the background by selection and focus. In
 * the first column it lays the state icons out left to right, and the text rectangle starts after
 * them.
 */
#include "base/FilmCellPlan.h"

#include "base/MyUtils.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

QColor TColorToQColor(TColorValue color) {
    const uint32_t value = uint32_t(color);
    if (value & 0x80000000u) {
        // System colours: index in the low byte.
        const QPalette palette = QGuiApplication::palette();
        switch (value & 0xFF) {
        case 1:  // desktop
        case 12: // application workspace
            return palette.color(QPalette::Dark);
        case 5: // window
            return palette.color(QPalette::Base);
        case 6:  // window frame
        case 16: // button shadow
            return palette.color(QPalette::Mid);
        case 7: // menu text
        case 8: // window text
        case 9: // caption text
            return palette.color(QPalette::Text);
        case 13: // highlight
            return palette.color(QPalette::Highlight);
        case 14: // highlight text
            return palette.color(QPalette::HighlightedText);
        case 15: // button face
        case 4:  // menu
            return palette.color(QPalette::Button);
        case 17: // grey text
            return palette.color(QPalette::Disabled, QPalette::Text);
        case 18: // button text
            return palette.color(QPalette::ButtonText);
        case 20: // button highlight
            return palette.color(QPalette::Light);
        case 21: // 3D dark shadow
            return palette.color(QPalette::Shadow);
        case 23: // info text
            return palette.color(QPalette::ToolTipText);
        case 24: // info background
            return palette.color(QPalette::ToolTipBase);
        default:
            return palette.color(QPalette::Window);
        }
    }
    // The low byte is red, the next green and the third blue: 0x00112233 gives QColor(0x33, 0x22,
    // 0x11).
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QFont ColumnFont(const QString& name, int size, uint8_t style, int dpiY) {
    QFont font(name);
    // Points become pixels at DpiY: 10 points at 96 dpi is 960 / 72 = 13 pixels, after integer
    // division. A size of zero or less still gives at least one pixel.
    font.setPixelSize(std::max(1, size * dpiY / 72));
    font.setWeight((style & 1) ? QFont::Bold : QFont::Normal);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    return font;
}

namespace {

// Returns the first pole whose ID is Kind. Without modes or a match it returns null, and
// PlanFilmCell then returns a plan with lines only.
const TViewPole* PoleOfKind(const TViewModes* modes, int kind) {
    if (!modes)
        return nullptr;
    for (const TViewPole& pole : *modes)
        if (pole.ID == kind)
            return &pole;
    return nullptr;
}

} // namespace

TCellPlan PlanFilmCell(const TFilmType* film, const QString& text, int kind, QSize cell,
                       const TCellLook& look, const TCellState& state) {
    TCellPlan plan;
    plan.LineColor = TColorToQColor(look.LineColor);
    plan.LinePen = LineStyleToPenStyle(look.LineStyle);
    // Grid lines and the focus rectangle come with every node.
    if (state.FocusedNode && state.FocusedColumn)
        plan.FocusRect = true;
    else
        plan.TopLine = look.HorzLines;
    plan.RightLine = look.VertLines;

    const TViewPole* pole = PoleOfKind(look.ViewModes, kind);
    // Such a plan keeps HasFilm false, so the delegate paints no film content.
    if (!film || !pole)
        return plan;
    plan.HasFilm = true;

    // A marked film takes every Sel setting (colours, font name, size and style); any other film
    // takes the NoSel ones.
    const bool marked = film->Marked != 0;
    plan.Back = TColorToQColor(marked ? pole->SelBack : pole->NoSelBack);
    plan.Cursor = TColorToQColor(marked ? pole->SelCursor : pole->NoSelCursor);
    plan.TextColor = TColorToQColor(marked ? pole->SelFore : pole->NoSelFore);
    const int fontSize = marked ? pole->SelFSize : pole->NoSelFSize;
    plan.Font = ColumnFont(marked ? pole->SelFName : pole->NoSelFName, fontSize,
                           marked ? pole->SelFStyle : pole->NoSelFStyle, look.DpiY);

    if (state.Selected && state.FocusedColumn) {
        if (state.FocusedNode) {
            plan.Background = TCellBackground::FocusedCursor;
            // A 100×20 cell gives QRect(1, 1, 98, 19). Only the width is kept from going negative
            // in a very narrow cell.
            plan.CursorRect = QRect(1, 1, std::max(0, cell.width() - 2), cell.height() - 1);
        } else {
            plan.Background = TCellBackground::Cursor;
        }
    } else {
        plan.Background = look.HasTexture ? TCellBackground::Texture : TCellBackground::Back;
    }

    int x = 2;
    if (state.FirstColumn) {
        // With RowHeight 20 the 16-pixel icon is centred at (20 - 16) / 2 - 1 = 1. That becomes 2
        // with horizontal lines and 0 without.
        plan.IconY = std::max((look.RowHeight - 16) / 2 - 1, 0) + (look.HorzLines ? 2 : 0) - 1;
        if (look.ShowDVD) {
            if (film->MediaType == 0)
                plan.Icons.push_back({TStateIcon::DVD, x});
            // The DVD slot is reserved whenever ShowDVD is on, even when the film gets no DVD
            // icon.
            x = 20;
        }
        const struct {
            bool on;
            bool has;
            TStateIcon icon;
        } iconSlots[] = {
            {look.ShowSubtitles, film->Subtitles != 0, TStateIcon::Subtitles},
            {look.View, film->Viewed != 0, TStateIcon::Eye},
            {look.New, film->IsNew != 0, TStateIcon::New},
            {look.Sended, film->LentTo != 0, TStateIcon::SendDisk},
            {look.ReqFilms, film->RequestedBy != 0, TStateIcon::Request},
            {look.FromFilms, film->RecordFor != 0, TStateIcon::FromMy},
            {look.ShowDeleted, film->Status != 0, TStateIcon::BaseDel},
        };
        for (const auto& slot : iconSlots) {
            if (!slot.on)
                continue;
            if (slot.has)
                plan.Icons.push_back({slot.icon, x});
            // Every switched-on slot takes 20 pixels whether or not its icon is drawn, so each
            // icon kind stands at the same x on every row. With ShowDVD and View on, the DVD icon
            // is at 2, the eye at 20 and the text at 40.
            x += 20;
        }
    }
    plan.Text = text;
    // The vertical offset uses the font size setting as given, not the pixel size: RowHeight 20
    // and size 10 give y = 2.
    const int y = (look.RowHeight - fontSize) / 2 - 3;
    plan.TextRect = QRect(QPoint(x, y), QPoint(cell.width() - 2 - 1, cell.height() - 1));
    return plan;
}
