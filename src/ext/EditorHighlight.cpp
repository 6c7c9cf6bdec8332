/*
 * Maps the seven user-set highlight attributes onto the styles of QScintilla's Pascal lexer and
 * stores them in the settings as one text value each. Defaults gives the starting look, and Read
 * and Write move the attributes to and from a settings group that is already open. Apply copies
 * the attributes onto every lexer style, so it must run again after they change. The lexer itself
 * only replaces the keyword list and turns off comment folding.
 */
#include "ext/EditorHighlight.h"

#include <QFont>
#include <QSettings>
#include <QStringList>

// Indexed by TAttrIndex, so the order of these names must follow that enum.
const std::array<const char*, attrCount> AttrKeys = {
    "CommentAttri", "IdentifierAttri", "KeyAttri",   "NumberAttri",
    "SpaceAttri",   "StringAttri",     "SymbolAttri"};

namespace {

// The Pascal words and the names of most host routines. The lexer compares
// words in lower case.
const char kKeywords[] =
    "absolute abstract and array as asm assembler automated begin case cdecl class const "
    "constructor default destructor dispid dispinterface displayresults div do downto dynamic "
    "else end except export exports external far file finalization finally for forward "
    "function getfield getpage goto htmldecode if implementation implements in index "
    "inherited initialization inline interface is label library message mod movietreeadd "
    "movietreecaption movietreeclear near nil nodefault not object of or out overload override "
    "packed pascal private procedure processmessages program property protected public "
    "published raise read readln readonly record register reintroduce repeat resourcestring "
    "safecall set setfield setwebpos shl showwebpage shr stdcall stored string stringreplace "
    "stringresource then threadvar to try type unit until uses var virtual while with write "
    "writeln writeonly xor";

// The attribute of each lexer style; the preprocessor styles are comments,
// since the highlighter knows no preprocessor.
TAttrIndex AttrOfStyle(int style) {
    // Default, and any style not listed here, falls to the whitespace attribute.
    switch (style) {
    case QsciLexerPascal::Identifier:
        return attrIdentifier;
    case QsciLexerPascal::Comment:
    case QsciLexerPascal::CommentParenthesis:
    case QsciLexerPascal::CommentLine:
    case QsciLexerPascal::PreProcessor:
    case QsciLexerPascal::PreProcessorParenthesis:
        return attrComment;
    case QsciLexerPascal::Number:
    case QsciLexerPascal::HexNumber:
        return attrNumber;
    case QsciLexerPascal::Keyword:
        return attrKey;
    case QsciLexerPascal::SingleQuotedString:
    case QsciLexerPascal::UnclosedString:
    case QsciLexerPascal::Character:
        return attrString;
    case QsciLexerPascal::Operator:
    case QsciLexerPascal::Asm:
        return attrSymbol;
    default:
        return attrSpace;
    }
}

QString ColorText(const QColor& c) {
    // An invalid colour is written as "-", which Read turns back into an invalid colour.
    return c.isValid() ? c.name() : QStringLiteral("-");
}

} // namespace

TEditorStyles TEditorStyles::Defaults() {
    TEditorStyles s;
    // Only whitespace has its own background. The other attributes leave theirs invalid and so
    // take the whitespace background in Apply.
    s.Attr[attrSpace] = {Qt::black, Qt::white};
    // Comments are navy and italic, keywords are bold, and numbers and strings are blue.
    s.Attr[attrComment] = {QColor(0, 0, 128), {}, false, true};
    s.Attr[attrIdentifier] = {Qt::black, {}};
    s.Attr[attrKey] = {Qt::black, {}, true};
    s.Attr[attrNumber] = {QColor(0, 0, 255), {}};
    s.Attr[attrString] = {QColor(0, 0, 255), {}};
    s.Attr[attrSymbol] = {Qt::black, {}};
    return s;
}

// Stored as "foreground,background,styles": colours as #rrggbb or "-" for
// none, styles as the letters b, i, u, s.
void TEditorStyles::Read(QSettings& registry) {
    for (int i = 0; i < attrCount; ++i) {
        const QStringList parts =
            registry.value(QLatin1String(AttrKeys[size_t(i)])).toString().split(QLatin1Char(','));
        // A missing value splits into a single empty part and is skipped, keeping the current
        // attribute. A value such as "#000080,-,i" gives a navy foreground, no background and
        // italic.
        if (parts.size() != 3)
            continue;
        const QColor fore(parts[0]), back(parts[1]);
        // The foreground must be a valid colour. The background may be a valid colour or "-",
        // which leaves it invalid.
        if (!fore.isValid() || (!back.isValid() && parts[1] != QLatin1String("-")))
            continue;
        THighlightAttr& a = Attr[size_t(i)];
        a.Foreground = fore;
        a.Background = back;
        // A letter anywhere in the third part switches its style on, in any order; other
        // characters are ignored.
        a.Bold = parts[2].contains(QLatin1Char('b'));
        a.Italic = parts[2].contains(QLatin1Char('i'));
        a.Underline = parts[2].contains(QLatin1Char('u'));
        a.StrikeOut = parts[2].contains(QLatin1Char('s'));
    }
}

void TEditorStyles::Write(QSettings& registry) const {
    for (int i = 0; i < attrCount; ++i) {
        const THighlightAttr& a = Attr[size_t(i)];
        QString styles;
        // Letters are written in b, i, u, s order, so bold plus underline gives "bu". The default
        // comment attribute is therefore stored as "#000080,-,i".
        for (auto [on, letter] : {std::pair{a.Bold, 'b'}, std::pair{a.Italic, 'i'},
                                  std::pair{a.Underline, 'u'}, std::pair{a.StrikeOut, 's'}})
            if (on)
                styles += QLatin1Char(letter);
        registry.setValue(QLatin1String(AttrKeys[size_t(i)]),
                          ColorText(a.Foreground) + QLatin1Char(',') + ColorText(a.Background) +
                              QLatin1Char(',') + styles);
    }
}

TEditorLexer::TEditorLexer(QObject* parent) : QsciLexerPascal(parent) {
    // Comment blocks are not offered as fold points.
    setFoldComments(false);
}

const char* TEditorLexer::keywords(int set) const {
    // Only keyword set 1 gets the word list; any other set gets none.
    return set == 1 ? kKeywords : nullptr;
}

void TEditorLexer::Apply(const TEditorStyles& styles, const QFont& font) {
    const THighlightAttr& space = styles.Attr[attrSpace];
    // The whitespace attribute also serves as the lexer's default colours, and the given font as
    // its default font.
    setDefaultColor(space.Foreground);
    setDefaultPaper(space.Background);
    setDefaultFont(font);
    // Covers every style number from 0 up to Asm. Each style takes the shared font with only its
    // own bold, italic, underline and strike-out flags changed.
    for (int style = 0; style <= QsciLexerPascal::Asm; ++style) {
        const THighlightAttr& a = styles.Attr[size_t(AttrOfStyle(style))];
        setColor(a.Foreground, style);
        setPaper(a.Background.isValid() ? a.Background : space.Background, style);
        QFont f = font;
        f.setBold(a.Bold);
        f.setItalic(a.Italic);
        f.setUnderline(a.Underline);
        f.setStrikeOut(a.StrikeOut);
        setFont(f, style);
    }
}
