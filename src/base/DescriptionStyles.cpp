/*
 * Turns the editor's style and paragraph codes into Qt text formats. A character conversion
 * returns a format with only the affected property set, for merging into the selection. A
 * paragraph conversion copies the block's format and changes its alignment or left margin, and
 * ApplyParaStyleConversion runs it on each touched block inside a single edit block.
 */
#include "DescriptionStyles.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kIndentStep = 20;
constexpr int kMaxIndent = 200;
} // namespace

int ClampFontSize(int size) {
    return std::clamp(size, 1, 999);
}

QTextCharFormat StyleConversion(int code, const TStyleInputs& in) {
    QTextCharFormat f;
    // An unknown code, including the unused 6, gives an empty format, which changes nothing when
    // merged.
    switch (code) {
    case scBold:
        f.setFontWeight(in.Bold ? QFont::Bold : QFont::Normal);
        break;
    case scItalic:
        f.setFontItalic(in.Italic);
        break;
    case scUnderline:
        f.setFontUnderline(in.Underline);
        break;
    case scStrikeOut:
        f.setFontStrikeOut(in.StrikeOut);
        break;
    case scFontName:
        f.setFontFamilies(QStringList{in.FontName});
        break;
    case scFontSize:
        f.setFontPointSize(ClampFontSize(in.FontSize));
        break;
    case scTextColour:
        f.setForeground(in.Colour);
        break;
    case scBackColour:
        f.setBackground(in.Colour);
        break;
    default:
        break;
    }
    return f;
}

QTextBlockFormat ParaStyleConversion(const QTextBlockFormat& style, int code,
                                     Qt::Alignment alignment) {
    QTextBlockFormat f = style;
    // The margin is rounded to whole units first: from 195, indenting more gives min(215, 200) =
    // 200, and from 10, indenting less gives 0.
    const int indent = int(std::lround(style.leftMargin()));
    switch (code) {
    case pcAlignment:
        f.setAlignment(alignment);
        break;
    case pcIndentMore:
        f.setLeftMargin(std::min(indent + kIndentStep, kMaxIndent));
        break;
    case pcIndentLess:
        f.setLeftMargin(std::max(indent - kIndentStep, 0));
        break;
    default:
        break;
    }
    return f;
}

void ApplyParaStyleConversion(QTextCursor cursor, int code, Qt::Alignment alignment) {
    QTextDocument* doc = cursor.document();
    if (!doc)
        return;
    // Without a selection, start and end are both the caret, so only its block changes.
    const QTextBlock first = doc->findBlock(cursor.selectionStart());
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    // The edit block makes the changes to all paragraphs a single undo step.
    cursor.beginEditBlock();
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        QTextCursor at(b);
        at.setBlockFormat(ParaStyleConversion(b.blockFormat(), code, alignment));
        if (b == last)
            break;
    }
    cursor.endEditBlock();
}

int StyleFontSize(const QTextCharFormat& style, const QFont& documentFont) {
    // An unset size reads as 0, and a document font sized in pixels has a point size of -1, hence
    // the fallback to 10. A size of 10.5 rounds to 11.
    const qreal size = style.fontPointSize();
    if (size > 0)
        return int(std::lround(size));
    return documentFont.pointSize() > 0 ? documentFont.pointSize() : 10;
}
