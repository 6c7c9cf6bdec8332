#pragma once
// The formatting commands of the description editor as changes to the
// document's formats. Formats are shared by QTextDocument: applying a style
// that some text already has adds no new format.
#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

class QTextCursor;

// Text-style conversion codes: 1 bold, 2 italic, 3 underline, 4 strike-out,
// 5 font name, 7 font size, 8 text colour, 9 background colour.
enum TStyleCode {
    scBold = 1,
    scItalic = 2,
    scUnderline = 3,
    scStrikeOut = 4,
    scFontName = 5,
    scFontSize = 7,
    scTextColour = 8,
    scBackColour = 9,
};
// Paragraph conversion codes: 1 alignment, 2 indent more, 3 indent less.
enum TParaCode { pcAlignment = 1, pcIndentMore = 2, pcIndentLess = 3 };

// What the editor's controls hold when a conversion runs: the attribute
// buttons, the pending font name and size, the colour dialog's colour.
struct TStyleInputs {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QString FontName;
    int FontSize = 10;
    QColor Colour;
};

// Font sizes stay within 1..999.
int ClampFontSize(int size);
// The change conversion Code makes to every text style of a selection.
QTextCharFormat StyleConversion(int code, const TStyleInputs& inputs);
// A copy of Style after paragraph conversion Code: the alignment, or the
// left indent moved by 20 within 0..200.
QTextBlockFormat ParaStyleConversion(const QTextBlockFormat& style, int code,
                                     Qt::Alignment alignment);
// Runs paragraph conversion Code on every paragraph the cursor's selection
// touches (the caret's paragraph without one), as one undo step.
void ApplyParaStyleConversion(QTextCursor cursor, int code, Qt::Alignment alignment);
// The point size of a text style, the document's default where it sets none.
int StyleFontSize(const QTextCharFormat& style, const QFont& documentFont);
