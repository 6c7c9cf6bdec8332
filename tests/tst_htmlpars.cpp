// The HTML tokenizer: cutting at "<" and ">", tags and parameters, text
// reduction and character references.
#include "ext/script/HTMLPars.h"

#include <QtTest>

namespace {
// The tokens of a page as "<Name|Param|...>" and "[text]" in page order.
QByteArray Render(const QList<QByteArray>& lines) {
    // Render runs the parser over the given lines, then walks tokens 0 to Count()-1 and uses IsTag
    // to choose between Tag(i) and Text(i), so the output keeps page order.
    THTMLParser p;
    p.Lines = lines;
    p.Execute();
    QByteArray out;
    for (qsizetype i = 0; i < p.Count(); ++i) {
        if (p.IsTag(i)) {
            const THTMLTag t = p.Tag(i);
            out += "<" + t.Name;
            for (const THTMLParam& prm : t.Params)
                out += "|" + prm.Key + (prm.Value.isEmpty() ? "" : "=" + prm.Value);
            out += ">";
        } else {
            // Text tokens print their reduced Text, not Raw, so blank runs appear already
            // collapsed.
            out += "[" + p.Text(i).Text + "]";
        }
    }
    return out;
}

// Decode runs THTMLText::SetText alone, with no parser, so blank reduction and character
// references are tested apart from tag cutting.
QByteArray Decode(const QByteArray& s) {
    THTMLText t;
    t.SetText(s);
    return t.Text;
}
} // namespace

class TestHtmlPars : public QObject {
    Q_OBJECT
private slots:
    void tokens_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("tokens");
        QTest::newRow("row of cells") << QByteArray("<tr><td>a</td><td>b</td></tr>")
                                      << QByteArray("<TR><TD>[a]</TD><TD>[b]</TD></TR>");
        QTest::newRow("param quoted")
            << QByteArray("<a href=\"x y\">") << QByteArray("<A|HREF=x y>");
        QTest::newRow("param no value")
            << QByteArray("<input checked value=\"\">") << QByteArray("<INPUT|CHECKED|VALUE>");
        QTest::newRow("blank runs and equals apart")
            << QByteArray("<p  a = b>")
            << QByteArray("<P|A||B>"); // the lone "=" is a parameter of its own
        QTest::newRow("closing") << QByteArray("</div>") << QByteArray("</DIV>");
        QTest::newRow("blank text between tags")
            << QByteArray("<b>   </b>") << QByteArray("<B>[ ]</B>");
        // A stray ">" closes an empty tag, and that tag comes out ahead of the text around it,
        // which stays one token: "ab>cd" gives <> then [abcd].
        QTest::newRow("gt in text") << QByteArray("ab>cd<i>") << QByteArray("<>[abcd]<I>");
        // A "<" with no closing ">" before the end of the page still yields a tag.
        QTest::newRow("unterminated tag") << QByteArray("x<b") << QByteArray("[x]<B>");
        // A "<" met inside a tag is dropped and the names on both sides join, so "<a<b>" becomes
        // the one tag AB.
        QTest::newRow("lt inside tag") << QByteArray("<a<b>") << QByteArray("<AB>");
        QTest::newRow("only gt") << QByteArray(">>") << QByteArray("<><>");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void tokens() {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, tokens);
        QCOMPARE(Render({page}), tokens);
    }

    void lineEnds() {
        // A line end outside a tag becomes a blank in the text; inside a tag
        // it vanishes.
        QCOMPARE(Render({"<a", "b>one", "two"}), QByteArray("<AB>[one two ]"));
        THTMLParser p;
        p.Lines = {"a", "b"};
        p.Execute();
        // Two plain lines make a single text token; Raw keeps each line followed by "\n", while
        // Text turns those line ends into blanks.
        QCOMPARE(p.Count(), 1);
        QCOMPARE(p.Text(0).Raw, QByteArray("a\nb\n"));
    }

    void references_data() {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        // References are resolved in a single pass: "&amp;lt;" gives "&lt;", not "<".
        QTest::newRow("amp then lt") << QByteArray("&amp;lt;") << QByteArray("&lt;");
        QTest::newRow("eacute") << QByteArray("&eacute;") << QByteArray("\xE9");
        QTest::newRow("decimal") << QByteArray("&#65;") << QByteArray("A");
        QTest::newRow("hex") << QByteArray("&#x41;") << QByteArray("A");
        // Code 160, the named nbsp and code 9 all become a plain blank.
        QTest::newRow("nbsp numeric") << QByteArray("a&#160;b") << QByteArray("a b");
        QTest::newRow("nbsp named") << QByteArray("a&nbsp;b") << QByteArray("a b");
        QTest::newRow("tab code") << QByteArray("a&#9;b") << QByteArray("a b");
        QTest::newRow("named needs semicolon") << QByteArray("&amp x") << QByteArray("&amp x");
        // A numeric reference may end at a blank instead of ";", and that blank is consumed: "&#38
        // x" gives "&x".
        QTest::newRow("numeric blank ends") << QByteArray("&#38 x") << QByteArray("&x");
        QTest::newRow("case matters") << QByteArray("&Agrave;&agrave;") << QByteArray("\xC0\xE0");
        QTest::newRow("unknown") << QByteArray("&foo; &bar") << QByteArray("&foo; &bar");
        QTest::newRow("restart at amp") << QByteArray("&a&amp;") << QByteArray("&a&");
        // Numeric references stay literal when the value is out of range, has four digits, is
        // signed or has no digits.
        QTest::newRow("out of range stays") << QByteArray("&#999;") << QByteArray("&#999;");
        QTest::newRow("four digits stay") << QByteArray("&#0065;") << QByteArray("&#0065;");
        QTest::newRow("sign stays") << QByteArray("&#-5;") << QByteArray("&#-5;");
        QTest::newRow("empty numeric") << QByteArray("&#;") << QByteArray("&#;");
        QTest::newRow("x alone") << QByteArray("&#x;") << QByteArray("&#x;");
        QTest::newRow("blanks reduced") << QByteArray("  a \n\n b  ") << QByteArray(" a b ");
        // Only blanks that were in the source are collapsed; a blank produced by a reference is
        // kept beside a real one, giving two.
        QTest::newRow("decoded blanks kept") << QByteArray("a&#32; b") << QByteArray("a  b");
        QTest::newRow("quot") << QByteArray("&quot;") << QByteArray("\"");
    }
    void references() {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(Decode(in), out);
    }

    // Only ASCII letters are upper-cased, in Name and Key; the byte 0xE0 stays as it is, and Value
    // and Text keep their case.
    void upperCasingIsAsciiOnly() {
        THTMLTag t;
        t.SetText(QByteArray("\xE0z k\xE0=\xE0"));
        QCOMPARE(t.Name, QByteArray("\xE0Z"));
        QCOMPARE(t.Params.size(), 1);
        QCOMPARE(t.Params[0].Key, QByteArray("K\xE0"));
        QCOMPARE(t.Params[0].Value, QByteArray("\xE0"));
        QCOMPARE(t.Text, QByteArray("\xE0z k\xE0=\xE0"));
    }

    void paramQuotes() {
        THTMLParam p;
        // A doubled quote inside a quoted value stands for one quote, a lone quote is kept as the
        // value, and the key ends at the first "=".
        p.SetText("k=\"\"v\"\"");
        QCOMPARE(p.Value, QByteArray("\"v\""));
        p.SetText("k=\"");
        QCOMPARE(p.Value, QByteArray("\""));
        p.SetText("k=a=b");
        QCOMPARE(p.Key, QByteArray("K"));
        QCOMPARE(p.Value, QByteArray("a=b"));
    }

    void manyTokensStayCompact() {
        // A megabyte of ">" is a million empty tags without a heap object each.
        THTMLParser p;
        p.Lines = {QByteArray(1 << 20, '>')};
        p.Execute();
        QCOMPARE(p.Count(), qsizetype(1) << 20);
        QVERIFY(p.IsTag(12345));
        // Each ">" yields its own empty tag, and Gathered of such a token is empty.
        QVERIFY(p.Gathered(12345).isEmpty());
    }
};

// The tests need no display, so the GUI-less main creates only a core application.
QTEST_GUILESS_MAIN(TestHtmlPars)
#include "tst_htmlpars.moc"
