/*
 * Turns the RTF bytes of a description into the content of a QTextDocument in one pass over the
 * bytes. TRtfReader keeps a stack of group states: each '{' pushes a copy of the enclosing state
 * and each '}' pops it, so formatting set inside a group ends with the group. Control words either
 * change the top state or send the group's content to a destination (font table, colour table,
 * picture or skip). Text is collected into a run in one character style and written through the
 * cursor when the style changes or structure is emitted; paragraph breaks wait as pending breaks
 * until more content follows. ReadRtf wraps a reader with undo turned off, and it empties the
 * document again on failure.
 */
#include "RtfReader.h"

#include "Description.h"
#include "Win1251.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <array>
#include <utility>
#include <vector>

namespace {

// Deeper nesting than any writer produces is taken for damage.
constexpr size_t kMaxDepth = 256;
// Twips become pixels by integer division, so \li720 gives a 48-pixel margin.
constexpr int kTwipsPerPixel = 15;

// Where the content of the current group goes; nested groups inherit it through the state copy.
enum class TDest { Text, Skip, FontTable, ColourTable, Picture };

struct TCharState {
    int Font = -1; // -1: the default font
    // Sizes are in half-points as \fs gives them: 24 is 12 points.
    int HalfPoints = 24;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    int Colour = 0; // index into the colour table, 0 = automatic
    int Back = 0;
    // Char compares the run's style with the current one through this, to know when a run must be
    // written.
    bool operator==(const TCharState&) const = default;
};

struct TParaState {
    Qt::Alignment Align = Qt::AlignLeft;
    int LeftIndent = 0; // twips
    int FirstIndent = 0;
};

struct TState {
    TDest Dest = TDest::Text;
    TCharState Char;
    TParaState Para;
    int Uc = 1;             // fallback characters after \u
    bool Ignorable = false; // "\*": an unknown destination is skipped
};

enum class TPictKind { None, Jpeg, Png, Other };

struct TPicture {
    TPictKind Kind = TPictKind::None;
    QByteArray Bytes;
    // A hex digit waiting for its partner, or -1 when none is waiting.
    int HalfByte = -1;
    int GoalWidth = 0, GoalHeight = 0; // twips
    // Percent scale factors applied to the goal size.
    int ScaleX = 100, ScaleY = 100;
};

// Destinations whose text is not part of the description and whose loss
// changes nothing the user sees.
bool IsQuietDestination(const QByteArray& word) {
    static const QList<QByteArray> kQuiet = {
        "info",         "stylesheet", "header",    "headerl",
        "headerr",      "headerf",    "footer",    "footerl",
        "footerr",      "footerf",    "listtable", "listoverridetable",
        "revtbl",       "rsidtbl",    "generator", "xmlnstbl",
        "fldinst",      "nonshppict", "themedata", "colorschememapping",
        "latentstyles", "datastore",  "pgdsctbl",  "mmathPr",
        "private",      "pnseclvl",   "filetbl",   "bkmkstart",
        "bkmkend"};
    return kQuiet.contains(word);
}

// Destinations that hold content this reader does not show.
bool IsLossyDestination(const QByteArray& word) {
    static const QList<QByteArray> kLossy = {"object", "footnote", "annotation", "shp", "do"};
    return kLossy.contains(word);
}

class TRtfReader {
public:
    // The input is held by reference and must outlive the reader; the cursor starts at the
    // document's start.
    TRtfReader(const QByteArray& in, QTextDocument& doc) : m_in(in), m_doc(doc), m_cursor(&doc) {}

    bool Read(QString& error) {
        if (!m_in.startsWith("{\\rtf")) {
            error = QStringLiteral("Описание не в формате RTF");
            return false;
        }
        // The loop ends at the end of input or once the outermost group closes; bytes after it are
        // ignored.
        while (m_pos < m_in.size() && !m_done) {
            const char c = m_in[m_pos++];
            if (c == '{') {
                // The run collected so far is written before the new group can change the style or
                // destination.
                FlushText();
                if (m_stack.size() >= kMaxDepth) {
                    error = QStringLiteral("Описание повреждено: слишком глубокая вложенность RTF");
                    return false;
                }
                m_skipChars = 0;
                // The first group starts from default state; every later group starts from its
                // parent's state.
                m_stack.push_back(m_stack.empty() ? TState() : Top());
                // "\*" marks only the group it appears in, never a child group.
                Top().Ignorable = false;
            } else if (c == '}') {
                m_skipChars = 0;
                // PopGroup gives false once the outermost group has closed.
                if (!PopGroup())
                    break;
            } else if (c == '\\') {
                if (!ControlWord(error))
                    return false;
            } else if (c == '\r' || c == '\n') {
                // Line ends in RTF carry no meaning.
            } else if (!m_stack.empty()) {
                Text(static_cast<unsigned char>(c));
            }
        }
        // A non-empty stack here means the input ended before the outermost '}'.
        if (!m_stack.empty()) {
            Finish();
            // A text cut off inside its groups may have lost its end: what
            // was read shows, and the bytes are not to be replaced unasked.
            m_skipped = true;
        }
        return true;
    }

    bool Skipped() const { return m_skipped; }

private:
    TState& Top() { return m_stack.back(); }

    // The last paragraph takes the paragraph style in force at the end.
    void Finish() {
        FlushText();
        // With a break pending, Paragraph already gave the current block its format.
        if (m_pendingBreaks == 0)
            m_cursor.setBlockFormat(BlockFormat());
    }

    bool PopGroup() {
        if (m_stack.empty())
            return false;
        // The outermost group is finished while its state is still on the stack, so the last
        // paragraph takes its style.
        if (m_stack.size() == 1)
            Finish();
        FlushText();
        const TState closed = m_stack.back();
        m_stack.pop_back();
        // EmitPicture reads Top() when it emits pending breaks, so the closed state is pushed back
        // for that call.
        if (closed.Dest == TDest::Picture && m_stack.empty()) {
            // A picture in the outermost group: it is placed in that group's style.
            m_stack.push_back(closed);
            EmitPicture();
            m_stack.pop_back();
        } else if (closed.Dest == TDest::Picture && Top().Dest != TDest::Picture) {
            EmitPicture();
        }
        // A font name not ended by ';' is still stored when its table group closes.
        if (closed.Dest == TDest::FontTable && !m_fontName.isEmpty())
            EndFontName();
        if (m_stack.empty()) {
            m_done = true;
            return false;
        }
        return true;
    }

    // Reads a control word or symbol after the backslash.
    bool ControlWord(QString& error) {
        // A backslash at the very end of input is ignored.
        if (m_pos >= m_in.size())
            return true;
        const char c = m_in[m_pos];
        if (!IsLetter(c)) {
            ++m_pos;
            return ControlSymbol(c);
        }
        const qsizetype start = m_pos;
        // Word letters are capped at 32; any letters beyond them are read as text.
        while (m_pos < m_in.size() && IsLetter(m_in[m_pos]) && m_pos - start < 32)
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
            // Only the first 10 digits count, which fits in qint64: an 11-digit \fs99999999999
            // yields 9999999999, clamped to 2147483647 below.
            if (digits++ < 10)
                param = param * 10 + (m_in[m_pos] - '0');
            hasParam = true;
            ++m_pos;
        }
        // One space after a control word is its delimiter, not text.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        // The clamp keeps the value within int for Word.
        param = std::clamp<qint64>(negative ? -param : param, INT32_MIN, INT32_MAX);
        if (m_stack.empty())
            return true;
        // \bin is handled ahead of the fallback count because its raw bytes must be stepped over
        // in every case, or they would be parsed as RTF.
        if (word == "bin")
            return Binary(param, error);
        if (m_skipChars > 0) {
            --m_skipChars;
            return true;
        }
        Word(word, hasParam, int(param));
        return true;
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    bool ControlSymbol(char c) {
        if (m_stack.empty())
            return true;
        // "\'hh" skips the fallback check here because Text counts it as a fallback character
        // itself.
        if (c == '\'') {
            const int hi = m_pos < m_in.size() ? HexValue(m_in[m_pos]) : -1;
            const int lo = m_pos + 1 < m_in.size() ? HexValue(m_in[m_pos + 1]) : -1;
            // With bad hex digits only the "\'" is dropped; the following bytes are read as text.
            if (hi < 0 || lo < 0)
                return true;
            m_pos += 2;
            // For example "\'c0" gives byte 192, decoded as Windows-1251 in Text.
            Text(static_cast<unsigned char>(hi * 16 + lo), true);
            return true;
        }
        if (m_skipChars > 0) {
            --m_skipChars;
            return true;
        }
        switch (c) {
        case '*':
            Top().Ignorable = true;
            break;
        case '~':
            Char(QChar(0x00A0));
            break;
        case '_':
            Char(QChar(0x2011));
            break;
        case '-': // an optional hyphen shows nothing
            break;
        case '\r':
        case '\n':
            Paragraph();
            break;
        case '\\':
        case '{':
        case '}':
            // Passed as escaped, so a picture's hex decoding does not take them as digits.
            Text(static_cast<unsigned char>(c), true);
            break;
        default:
            break;
        }
        return true;
    }

    static int HexValue(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        // OR-ing 0x20 lowers ASCII capitals: 'A' (0x41) becomes 'a' (0x61).
        const int lower = c | 0x20;
        return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
    }

    bool Binary(qint64 length, QString& error) {
        // A failure here aborts Read, and ReadRtf empties the document.
        if (length < 0 || length > m_in.size() - m_pos) {
            error = QStringLiteral("Описание повреждено: двоичные данные RTF выходят за его конец");
            return false;
        }
        // Binary data outside a picture is stepped over and dropped.
        if (Top().Dest == TDest::Picture)
            m_picture.Bytes += m_in.mid(m_pos, length);
        m_pos += length;
        return true;
    }

    void Destination(TDest dest) { Top().Dest = dest; }

    void Word(const QByteArray& w, bool hasParam, int p) {
        TState& s = Top();
        // \b and \b1 switch an attribute on, \b0 switches it off.
        const bool on = !hasParam || p != 0;
        // Destinations first: the group's content goes elsewhere.
        if (w == "fonttbl")
            return Destination(TDest::FontTable);
        if (w == "colortbl") {
            // A new colour table replaces the old one; an entry with no components stays invalid
            // and means the automatic colour.
            m_colours.clear();
            m_colour = QColor();
            return Destination(TDest::ColourTable);
        }
        if (w == "pict") {
            m_picture = TPicture();
            // A picture inside a skipped destination stays skipped.
            return Destination(s.Dest == TDest::Skip ? TDest::Skip : TDest::Picture);
        }
        if (IsLossyDestination(w)) {
            // Lossy content inside an already skipped destination does not set the flag.
            if (s.Dest != TDest::Skip)
                m_skipped = true;
            return Destination(TDest::Skip);
        }
        if (IsQuietDestination(w))
            return Destination(TDest::Skip);
        // Reached only when "\*" precedes a word that none of the checks above knows.
        if (s.Ignorable) {
            s.Ignorable = false;
            // Word's picture inside "\*\shppict" is one we can show; any other
            // optional destination is unknown to us.
            if (w != "shppict")
                return Destination(TDest::Skip);
            // Leaving the destination as it is lets the \pict inside "\shppict" be read.
            return;
        }
        switch (s.Dest) {
        case TDest::Skip:
            return;
        case TDest::FontTable:
            // In the font table \fN sets the index the next name is stored under.
            if (w == "f")
                m_fontIndex = p;
            return;
        case TDest::ColourTable:
            if (w == "red" || w == "green" || w == "blue") {
                // Components not given default to 0.
                if (!m_colour.isValid())
                    m_colour = QColor(0, 0, 0);
                const int v = std::clamp(p, 0, 255);
                if (w == "red")
                    m_colour.setRed(v);
                else if (w == "green")
                    m_colour.setGreen(v);
                else
                    m_colour.setBlue(v);
            }
            return;
        case TDest::Picture:
            PictureWord(w, p);
            return;
        case TDest::Text:
            break;
        }
        // Formatting words act only in text destinations.
        TextWord(s, w, hasParam, p, on);
    }

    void PictureWord(const QByteArray& w, int p) {
        // Kind Other is dropped and reported as skipped in EmitPicture.
        if (w == "jpegblip")
            m_picture.Kind = TPictKind::Jpeg;
        else if (w == "pngblip")
            m_picture.Kind = TPictKind::Png;
        else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "dibitmap" ||
                 w == "wbitmap" || w == "pmmetafile")
            m_picture.Kind = TPictKind::Other;
        else if (w == "picwgoal")
            m_picture.GoalWidth = p;
        else if (w == "pichgoal")
            m_picture.GoalHeight = p;
        else if (w == "picscalex")
            m_picture.ScaleX = p;
        else if (w == "picscaley")
            m_picture.ScaleY = p;
    }

    void TextWord(TState& s, const QByteArray& w, bool hasParam, int p, bool on) {
        TCharState& c = s.Char;
        // Page, section and row ends become paragraph breaks.
        if (w == "par" || w == "page" || w == "sect" || w == "row") {
            Paragraph();
        } else if (w == "line") {
            Char(QChar::LineSeparator);
        } else if (w == "tab") {
            Char(QLatin1Char('\t'));
        } else if (w == "cell" || w == "nestcell") {
            // Table cells become tabs, and the table layout counts as lost.
            m_skipped = true;
            Char(QLatin1Char('\t'));
        } else if (w == "trowd" || w == "intbl" || w == "itap") {
            // \trowd and \intbl always mark a table; \itap only when its level is above 0.
            m_skipped = m_skipped || w != "itap" || p > 0;
        } else if (w == "u") {
            Char(QChar(ushort(p < 0 ? p + 65536 : p)));
            // The next Uc characters (bytes, "\'hh", control words or symbols) are the fallback
            // for readers without Unicode and are skipped.
            m_skipChars = s.Uc;
        } else if (w == "uc") {
            s.Uc = std::clamp(p, 0, 16);
        } else if (w == "plain") {
            // Resets the font to -1, which CharFormat reads as the \deff font.
            c = TCharState();
        } else if (w == "pard") {
            s.Para = TParaState();
        } else if (w == "f") {
            c.Font = p;
        } else if (w == "deff") {
            m_defaultFont = p;
        } else if (w == "fs") {
            // \fs without a value returns to 12 points; the clamp keeps sizes at 1 to 999 points.
            c.HalfPoints = hasParam ? std::clamp(p, 2, 1998) : 24;
        } else if (w == "b") {
            c.Bold = on;
        } else if (w == "i") {
            c.Italic = on;
        } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" ||
                   w == "ulth" || w == "ulwave") {
            c.Underline = on;
        } else if (w == "ulnone") {
            c.Underline = false;
        } else if (w == "strike" || w == "striked") {
            c.Strike = on;
        } else if (w == "cf") {
            c.Colour = p;
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            c.Back = p;
        } else if (w == "ql") {
            s.Para.Align = Qt::AlignLeft;
        } else if (w == "qc") {
            s.Para.Align = Qt::AlignHCenter;
        } else if (w == "qr") {
            s.Para.Align = Qt::AlignRight;
        } else if (w == "qj") {
            s.Para.Align = Qt::AlignJustify;
        } else if (w == "li") {
            s.Para.LeftIndent = p;
        } else if (w == "fi") {
            s.Para.FirstIndent = p;
        } else if (const char16_t symbol = SymbolOf(w)) {
            Char(QChar(symbol));
        }
    }

    // The characters RTF writes as control words.
    static char16_t SymbolOf(const QByteArray& word) {
        static const QHash<QByteArray, char16_t> kSymbols = {
            {"emdash", 0x2014}, {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        };
        // 0 for any other word makes the last test in TextWord fail, so the word is ignored.
        return kSymbols.value(word, 0);
    }

    // A byte of text (from the file or "\'hh").
    void Text(unsigned char byte, bool escaped = false) {
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        switch (Top().Dest) {
        case TDest::Text:
            if (!escaped && byte == '\t')
                Char(QLatin1Char('\t'));
            else
                Char(Win1251::Decode(reinterpret_cast<const char*>(&byte), 1).at(0));
            break;
        case TDest::FontTable:
            // ';' ends one font entry; control bytes are dropped.
            if (byte == ';')
                EndFontName();
            else if (byte >= 0x20) // a control byte in a name is damage, not a letter
                m_fontName += Win1251::Decode(reinterpret_cast<const char*>(&byte), 1);
            break;
        case TDest::ColourTable:
            // ';' ends a colour entry; the first entry is usually empty and stays invalid, the
            // automatic colour.
            if (byte == ';') {
                m_colours.append(m_colour);
                m_colour = QColor();
            }
            break;
        case TDest::Picture:
            // Spaces and other non-hex bytes between digits are ignored.
            if (const int v = HexValue(char(byte)); v >= 0 && !escaped) {
                if (m_picture.HalfByte < 0) {
                    m_picture.HalfByte = v;
                } else {
                    // For example the digits "8" then "9" give byte 0x89.
                    m_picture.Bytes += char(m_picture.HalfByte * 16 + v);
                    m_picture.HalfByte = -1;
                }
            }
            break;
        case TDest::Skip:
            break;
        }
    }

    void EndFontName() {
        // A backslash would end the quoted family name early when the
        // description is stored as HTML.
        m_fonts.insert(m_fontIndex, m_fontName.remove(QLatin1Char('\\')).trimmed());
        m_fontName.clear();
    }

    // A character of the description's text in the current style.
    void Char(QChar ch) {
        if (Top().Dest != TDest::Text)
            return;
        // Control characters and the document's own structure marks are not
        // text: they would not survive storing the description.
        const char16_t u = ch.unicode();
        // std::exchange clears the waiting high surrogate, so it survives only until the next
        // character.
        const char16_t high = std::exchange(m_highSurrogate, 0);
        if ((u < 0x20 && u != '\t') || (u >= 0x7F && u <= 0x9F) || u == 0x2029 || u == 0xFDD0 ||
            u == 0xFDD1 || u == 0xFFFC || u == 0xFFFE || u == 0xFFFF)
            return;
        // "\u" gives one UTF-16 unit at a time: a surrogate counts only as half
        // of a pair, a lone one is dropped.
        if (ch.isHighSurrogate()) {
            m_highSurrogate = u;
            return;
        }
        // A low surrogate without a high one before it is dropped.
        if (ch.isLowSurrogate() && !high)
            return;
        // A change of character style ends the run.
        if (!m_run.isEmpty() && !(m_runState == Top().Char))
            FlushText();
        if (m_run.isEmpty()) {
            // Pending breaks are made before the first character of a run, in the style in force
            // now.
            EmitBreaks();
            m_runState = Top().Char;
        }
        if (ch.isLowSurrogate())
            m_run += QChar(high);
        m_run += ch;
    }

    void Paragraph() {
        if (Top().Dest != TDest::Text)
            return;
        FlushText();
        EmitBreaks();
        // The paragraph ending here takes the paragraph style in force at its mark.
        m_cursor.setBlockFormat(BlockFormat());
        // The break is made when more content follows, so the closing
        // paragraph mark leaves no empty paragraph behind.
        ++m_pendingBreaks;
    }

    void EmitBreaks() {
        for (; m_pendingBreaks > 0; --m_pendingBreaks)
            m_cursor.insertBlock(BlockFormat(), CharFormat(Top().Char));
    }

    void FlushText() {
        if (m_run.isEmpty())
            return;
        // The run is written in the style it was collected in, not the current one.
        m_cursor.insertText(m_run, CharFormat(m_runState));
        m_run.clear();
    }

    QColor Colour(int index) const {
        // Index 0 or one outside the table gives an invalid colour, which CharFormat leaves unset.
        return index > 0 && index < m_colours.size() ? m_colours[index] : QColor();
    }

    QTextCharFormat CharFormat(const TCharState& c) const {
        QTextCharFormat f;
        // An index with no stored name sets no family, leaving the document's default.
        const QString font = m_fonts.value(c.Font < 0 ? m_defaultFont : c.Font);
        if (!font.isEmpty())
            f.setFontFamilies({font});
        // \fs24 gives 12 points.
        f.setFontPointSize(c.HalfPoints / 2.0);
        f.setFontWeight(c.Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.Italic);
        f.setFontUnderline(c.Underline);
        f.setFontStrikeOut(c.Strike);
        if (const QColor fg = Colour(c.Colour); fg.isValid())
            f.setForeground(fg);
        if (const QColor bg = Colour(c.Back); bg.isValid())
            f.setBackground(bg);
        return f;
    }

    QTextBlockFormat BlockFormat() {
        const TParaState& p = Top().Para;
        QTextBlockFormat f;
        f.setAlignment(p.Align);
        // Negative left indents become 0; a negative first-line indent is kept for hanging
        // paragraphs.
        f.setLeftMargin(std::max(0, p.LeftIndent) / kTwipsPerPixel);
        f.setTextIndent(p.FirstIndent / kTwipsPerPixel);
        return f;
    }

    void EmitPicture() {
        // The picture state is cleared before output, so the next \pict starts fresh.
        TPicture pict = std::move(m_picture);
        m_picture = TPicture();
        if (pict.Kind == TPictKind::Other || pict.Kind == TPictKind::None) {
            m_skipped = true;
            return;
        }
        // An empty picture inserts nothing and does not set the skipped flag.
        if (pict.Bytes.isEmpty())
            return;
        QString name;
        if (pict.Kind == TPictKind::Png) {
            const QImage image = QImage::fromData(pict.Bytes, "PNG");
            // A PNG that does not decode, and every JPEG, is stored as raw bytes.
            name = image.isNull() ? AddStoredPicture(m_doc, {}, pict.Bytes)
                                  : AddDescriptionImage(m_doc, image);
        } else {
            name = AddStoredPicture(m_doc, {}, pict.Bytes);
        }
        // Text and breaks before the picture go first so the image lands after them.
        FlushText();
        EmitBreaks();
        QTextImageFormat f;
        f.setName(name);
        // For example \picwgoal1500 with \picscalex50 gives 1500 * 50 / 100 / 15 = 50 pixels;
        // without both goal sizes the image keeps its own size.
        if (pict.GoalWidth > 0 && pict.GoalHeight > 0) {
            f.setWidth(qreal(pict.GoalWidth) * std::clamp(pict.ScaleX, 1, 1000) / 100.0 /
                       kTwipsPerPixel);
            f.setHeight(qreal(pict.GoalHeight) * std::clamp(pict.ScaleY, 1, 1000) / 100.0 /
                        kTwipsPerPixel);
        }
        m_cursor.insertImage(f);
    }

    const QByteArray& m_in;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    qsizetype m_pos = 0;
    bool m_done = false;
    bool m_skipped = false;
    int m_skipChars = 0;
    std::vector<TState> m_stack;
    QHash<int, QString> m_fonts;
    int m_defaultFont = 0;
    int m_fontIndex = 0;
    QString m_fontName;
    char16_t m_highSurrogate = 0;
    QList<QColor> m_colours;
    QColor m_colour;
    TPicture m_picture;
    // Text not yet written, all in the style m_runState.
    QString m_run;
    TCharState m_runState;
    // Paragraph marks whose breaks wait for more content.
    int m_pendingBreaks = 0;
};

} // namespace

bool ReadRtf(const QByteArray& rtf, QTextDocument& doc, QString* error, bool* skipped) {
    if (skipped)
        *skipped = false;
    // Emptied first so the RTF replaces the content rather than being added to it.
    ResetDescriptionDocument(doc);
    const bool undo = doc.isUndoRedoEnabled();
    // Undo is off while reading, so loading leaves no undo steps; the earlier setting is put back.
    doc.setUndoRedoEnabled(false);
    TRtfReader reader(rtf, doc);
    QString message;
    const bool ok = reader.Read(message);
    doc.setUndoRedoEnabled(undo);
    if (!ok) {
        // On failure a partly read text is removed, leaving the document empty.
        ResetDescriptionDocument(doc);
        if (error)
            *error = message;
        return false;
    }
    if (skipped)
        *skipped = reader.Skipped();
    // A freshly read description counts as unchanged.
    doc.setModified(false);
    return true;
}
