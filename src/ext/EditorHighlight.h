#pragma once
// The script text's highlighter: QScintilla's Pascal lexer with the
// editor's keyword list, and the seven attributes the user sets up
// (comment, identifier, keyword, number, whitespace, string, symbol).
#include <Qsci/qscilexerpascal.h>

#include <QColor>
#include <QString>
#include <array>

class QSettings;

// One highlighter attribute. An invalid background takes the whitespace
// background (the text's base colour).
struct THighlightAttr {
    QColor Foreground;
    QColor Background;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    bool operator==(const THighlightAttr&) const = default;
};

enum TAttrIndex : int {
    attrComment,
    attrIdentifier,
    attrKey,
    attrNumber,
    attrSpace,
    attrString,
    attrSymbol,
    attrCount
};

struct TEditorStyles {
    std::array<THighlightAttr, attrCount> Attr;
    bool operator==(const TEditorStyles&) const = default;
    // The look of a new editor.
    static TEditorStyles Defaults();
    // Stored as "CommentAttri", "IdentifierAttri", ... in the group open in
    // Registry; a missing or damaged value keeps the current attribute.
    void Read(QSettings& registry);
    void Write(QSettings& registry) const;
};

// The stored names of the attributes, in TAttrIndex order.
extern const std::array<const char*, attrCount> AttrKeys;

class TEditorLexer : public QsciLexerPascal {
public:
    explicit TEditorLexer(QObject* parent = nullptr);
    const char* keywords(int set) const override;
    // Gives every lexer style the colours and font style of its attribute.
    void Apply(const TEditorStyles& styles, const QFont& font);
};
