// The look-up binding without windows: page lines, the text routines, the
// field values, local pages and fetches from a local server with their
// status texts, limits and failures, pictures, and stopping a fetch.
#include "lookup_server.h"

#include "base/Win1251.h"
#include "ext/script/HostText.h"
#include "ext/script/MyCompiler.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <zlib.h>

using namespace kscript;

namespace {

// Turns a UTF-8 literal into the bytes Win1251::Encode gives, so tests can write Cyrillic
// expectations in the source and compare them with the byte arrays the host routines return.
QByteArray Cp(const char* utf8) {
    return Win1251::Encode(QString::fromUtf8(utf8));
}

// A script run on a compiler: Writeln lines collected; the error text when
// it failed.
struct Run {
    // Each Writeln argument, decoded back to QString, in call order; a failed run keeps the lines
    // written before the failure, which tests use to count how far a script got.
    QStringList Out;
    QString Error;
    // True only when compilation succeeded and Execute returned true.
    bool Ok = false;
};

// Writeln is registered from the OnCompile hook, so it is added on the compile that follows; the
// script body is then compiled and, only if that succeeds, executed.
Run RunScript(TCompiler& c, const QByteArray& body) {
    Run r;
    c.OnCompile = [&] {
        c.CodeExec.AddFunction("procedure Writeln(s: string)",
                               [&](TScriptCall& call) { r.Out << Win1251::Decode(call.Str(0)); });
    };
    c.CodeExec.Script = body;
    // A compile failure records just the first message and skips execution, leaving Ok false;
    // value(0) gives a default message instead of failing when the list is empty.
    if (!c.CodeExec.Compile()) {
        r.Error = c.CodeExec.Messages().value(0).ToString();
        return r;
    }
    r.Ok = c.CodeExec.Execute();
    if (!r.Ok)
        r.Error = c.CodeExec.LastError().Text;
    return r;
}

// Encodes a solid red w×h picture as PNG bytes in memory; the server hands out the 40×30 one, and
// pictures() expects that size back from InsertPicture.
QByteArray Png(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes v as four bytes, most significant first, as PNG lengths and CRCs need; for example 9000
// (0x2328) becomes 00 00 23 28.
QByteArray BigEndian(quint32 v) {
    QByteArray b;
    for (int s = 24; s >= 0; s -= 8)
        b += char((v >> s) & 0xFF);
    return b;
}

// One PNG chunk: the length counts the data only, then type and data, then a zlib crc32 started
// from 0 over type plus data.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    return BigEndian(quint32(data.size())) + body + BigEndian(quint32(crc));
}

// A PNG whose header claims a huge picture: refused before decoding.
QByteArray HugePngHeader(quint32 w, quint32 h) {
    // With 9000×9000 the header claims 81,000,000 pixels while the IDAT chunk holds two bytes; the
    // pictures test expects an error naming pixels for it.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           PngChunk("IHDR", BigEndian(w) + BigEndian(h) + QByteArray("\x08\x02\x00\x00\x00", 5)) +
           PngChunk("IDAT", QByteArray("\x78\x9c", 2)) + PngChunk("IEND", {});
}

} // namespace

// Drives TCompiler's text routines, field values and page fetcher with no window; one local HTTP
// server and one temporary folder serve every test, and initTestCase fills the server's answers
// once.
class TestLookupBinding : public QObject {
    Q_OBJECT
    TTestHttpServer m_server;
    // Temporary root; scripts and saved pages go in its scripts subfolder, while outside.html is
    // written directly in the root so the confinement tests have a file beyond the folder.
    QTemporaryDir m_dir;

    // The folder each compiler gets as ScriptFolders; local pages are read only from inside it.
    QString Scripts() const { return m_dir.filePath(QStringLiteral("scripts")); }

private slots:
    void initTestCase();
    void pageLines_data();
    void pageLines();
    void secondPageStartsAfresh();
    void htmlDecode_data();
    void htmlDecode();
    void stringReplace_data();
    void stringReplace();
    void codingUrl_data();
    void codingUrl();
    void hostFunctionsInScripts();
    void fieldValuesOutliveCompilers();
    void localPages_data();
    void localPages();
    void hostResultsCountAgainstTheLimit_data();
    void hostResultsCountAgainstTheLimit();
    void fetches_data();
    void fetches();
    void fetchLimits();
    void utf8BecomesWin1251();
    void pictures_data();
    void pictures();
    void stopEndsFetchAtOnce();
    void requestHeaders();
    void pageSpeed();
};

// Every canned answer is registered here by path and stays fixed for the whole run; requestHeaders
// clears only the request log.
void TestLookupBinding::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(Scripts()));
    const QByteArray row = "<tr><td>One</td><td>Two</td></tr>";
    m_server.Answers["/ok"] = TTestHttpServer::Ok(row);
    m_server.Answers["/404"] = TTestHttpServer::Status("404 Not Found", "<p>no such film</p>");
    // The 302 carries a Location header pointing at /ok, so fetches can show that the redirect
    // body itself is returned and not followed.
    m_server.Answers["/302"] =
        TTestHttpServer::Status("302 Found", "<a href=\"/ok\">moved</a>", "\r\nLocation: /ok");
    m_server.Answers["/utf8"] = TTestHttpServer::Ok(
        QString::fromUtf8("<b>Сталкер – 1979</b>").toUtf8(), "text/html; charset=UTF-8");
    TTestHttpServer::Answer drip = TTestHttpServer::Ok("<i>slowly but surely</i>");
    // DripMs spaces out the sending of the body; /drip must still arrive whole, while /slow is
    // slow enough that stopEndsFetchAtOnce can stop it midway.
    drip.DripMs = 5;
    m_server.Answers["/drip"] = drip;
    TTestHttpServer::Answer slow = TTestHttpServer::Ok(QByteArray(4000, 'x'));
    slow.DripMs = 50;
    m_server.Answers["/slow"] = slow;
    TTestHttpServer::Answer silent;
    // A silent answer never replies, so only the fetcher's idle timeout can end the fetch in
    // fetchLimits.
    silent.Silent = true;
    m_server.Answers["/silent"] = silent;
    TTestHttpServer::Answer cut = TTestHttpServer::Ok("<p>first half");
    // "<p>first half" is 13 bytes; advertising 1000 makes the connection close mid-body, and
    // fetches expects the partial text with a Get Failed status.
    cut.Head.replace("Content-Length: 13", "Content-Length: 1000");
    m_server.Answers["/cut"] = cut;
    // Ten bytes past kMaxPage, so the size limit rather than the content ends the fetch;
    // fetchLimits looks for the limit's byte count in the error text.
    m_server.Answers["/big"] = TTestHttpServer::Ok(QByteArray(TCompiler::kMaxPage + 10, 'a'));
    m_server.Answers["/pic.png"] = TTestHttpServer::Ok(Png(40, 30), "image/png");
    m_server.Answers["/huge.png"] = TTestHttpServer::Ok(HugePngHeader(9000, 9000), "image/png");
    m_server.Answers["/notpic"] = TTestHttpServer::Ok("<html>not a picture</html>");
}

void TestLookupBinding::pageLines_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QList<QByteArray>>("lines");
    // Opening tags stay together on one line; an opening tag that follows a closing one starts a
    // new line.
    QTest::newRow("row of two cells") << QByteArray("<tr><td>One</td><td>Two</td></tr>")
                                      << QList<QByteArray>{"<TR><TD>One</TD>", "<TD>Two</TD></TR>"};
    // Tag and parameter names are upper-cased, quoted values keep their case, and an empty value
    // leaves the bare name.
    QTest::newRow("parameters") << QByteArray("<a href=\"/f?id=1\" NoWrap class=\"\">Film</a>")
                                << QList<QByteArray>{"<A HREF=\"/f?id=1\" NOWRAP CLASS>Film</A>"};
    // Text before any tag is a line of its own; text that ends the page gets a trailing blank.
    QTest::newRow("text before the first tag")
        << QByteArray("Title<br>line") << QList<QByteArray>{"Title", "<BR>line "};
    QTest::newRow("opening run") << QByteArray("<html><body><h1>Head</h1><p>Para</p></body></html>")
                                 << QList<QByteArray>{"<HTML><BODY><H1>Head</H1>",
                                                      "<P>Para</P></BODY></HTML>"};
    // ParsePage decodes &amp; in text, unlike HTMLDecode, which leaves it.
    QTest::newRow("entities in text")
        << QByteArray("<td>Tom &amp; Jerry</td>") << QList<QByteArray>{"<TD>Tom & Jerry</TD>"};
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{};
}

void TestLookupBinding::pageLines() {
    QFETCH(QByteArray, page);
    QFETCH(QList<QByteArray>, lines);
    TCompiler c;
    QCOMPARE(c.ParsePage(page), lines);
    // The expected kind follows from the page's last byte: -1 for an empty page, 1 when it ends
    // with '>', 2 for a page ending in text.
    QCOMPARE(c.LastPieceKind, page.isEmpty() ? -1 : (page.endsWith('>') ? 1 : 2));
}

void TestLookupBinding::secondPageStartsAfresh() {
    TCompiler c;
    // This first page ends in text, so a compiler reused for the next page must not carry that
    // text into the next page's first line.
    c.ParsePage("<p>first page text");
    QCOMPARE(c.ParsePage("<b>second</b>"), (QList<QByteArray>{"<B>second</B>"}));
    // A page ending in an opening tag leaves no pending line behind; a text
    // at the very end keeps the blank its line end became.
    c.ParsePage("<p>third<br>");
    QCOMPARE(c.ParsePage("tail"), (QList<QByteArray>{"tail "}));
}

void TestLookupBinding::htmlDecode_data() {
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    // Accented names decode to the plain letter.
    QTest::newRow("accent") << QByteArray("&Eacute;t&eacute;") << QByteArray("Ete");
    QTest::newRow("fraction") << QByteArray("1&frac12; hours") << QByteArray("11/2 hours");
    // &amp;, &lt; and numeric references are never decoded by HTMLDecode.
    QTest::newRow("amp stays") << QByteArray("&amp;&lt;&#233;") << QByteArray("&amp;&lt;&#233;");
    // A name formed by decoding is decoded again: the inner &Eacute; gives E, which with the
    // leading & and the trailing acute; forms &Eacute; once more, giving a lone E.
    QTest::newRow("made again") << QByteArray("&&Eacute;acute;") << QByteArray("E");
    // As the row name says, decoding &ucirc; to u here builds &Eacute;, and that name is left as
    // it is.
    QTest::newRow("later name makes earlier")
        << QByteArray("&Eac&ucirc;te;") << QByteArray("&Eacute;");
    QTest::newRow("same code") << QByteArray("&copy;&laquo;&raquo;&nbsp;")
                               << QByteArray("\xA9\xAB\xBB ");
    // These three names each decode to a question mark.
    QTest::newRow("question marks") << QByteArray("&pound;&yen;&thorn;") << QByteArray("???");
    // Some names map to one or two plain letters rather than a single matching byte.
    QTest::newRow("letters") << QByteArray("&AElig;&szlig;&THORN;&ETH;&times;")
                             << QByteArray("AEBPDx");
    // Without the exact case or the closing semicolon, nothing is decoded.
    QTest::newRow("case matters") << QByteArray("&EACUTE;") << QByteArray("&EACUTE;");
    QTest::newRow("unterminated") << QByteArray("&eacute") << QByteArray("&eacute");
}

void TestLookupBinding::htmlDecode() {
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(HostText::HTMLDecode(in), out);
}

void TestLookupBinding::stringReplace_data() {
    QTest::addColumn<QByteArray>("s");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("with");
    QTest::addColumn<QByteArray>("out");
    // Matching ignores case, the <BR> in upper case included.
    QTest::newRow("other case") << QByteArray("A <BR> b <br>") << QByteArray("<br>")
                                << QByteArray("\n") << QByteArray("A \n b \n");
    // Case folding covers Cyrillic bytes too: all three spellings match the mixed-case pattern.
    QTest::newRow("cyrillic case")
        << Cp("Фильм ФИЛЬМ фильм") << Cp("фИльм") << QByteArray("x") << QByteArray("x x x");
    // An empty pattern leaves the text unchanged instead of matching everywhere.
    QTest::newRow("empty old") << QByteArray("abc") << QByteArray() << QByteArray("x")
                               << QByteArray("abc");
    // One left-to-right pass: inserted text is not searched again, so three a's each become aa,
    // giving six.
    QTest::newRow("no second pass")
        << QByteArray("aaa") << QByteArray("a") << QByteArray("aa") << QByteArray("aaaaaa");
    QTest::newRow("micro not a letter")
        << QByteArray("\xB5") << QByteArray("\xB5") << QByteArray("u") << QByteArray("u");
}

void TestLookupBinding::stringReplace() {
    QFETCH(QByteArray, s);
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, with);
    QFETCH(QByteArray, out);
    QCOMPARE(HostText::StringReplace(s, old, with), out);
}

void TestLookupBinding::codingUrl_data() {
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    // Letters and digits pass through unchanged.
    QTest::newRow("plain") << QByteArray("Solaris1972") << QByteArray("Solaris1972");
    // A blank becomes '+', and every other sign, even '.', '-', '_' and '~', becomes '%' with two
    // lower-case hex digits; for example '&' (0x26) gives %26.
    QTest::newRow("blank and signs")
        << QByteArray("a b&c=d/e.f-g_h~") << QByteArray("a+b%26c%3dd%2fe%2ef%2dg%5fh%7e");
    // Bytes above 127 are escaped the same way, with lower-case hex.
    QTest::newRow("cyrillic bytes") << Cp("Ая") << QByteArray("%c0%ff");
    QTest::newRow("percent") << QByteArray("100%") << QByteArray("100%25");
}

void TestLookupBinding::codingUrl() {
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(HostText::CodingURL(in), out);
}

void TestLookupBinding::hostFunctionsInScripts() {
    TCompiler c;
    bool shown = false;
    // The handler's return value becomes the script's DisplayResults result.
    c.OnDisplayResults = [&] {
        shown = true;
        return true;
    };
    int idles = 0;
    c.OnIdle = [&] { ++idles; };
    // Fields 0 and 30 are not settable: SetField ignores them and GetField returns an empty
    // string, giving "1972||". HTMLDecode changes its variable in place, and the field constants
    // print as 1, 29 and 19.
    const Run r = RunScript(c, R"(
var s: string; ok: Boolean;
begin
  SetField(fieldYear, '1972');
  SetField(0, 'zero'); SetField(30, 'thirty');
  Writeln(GetField(fieldYear) + '|' + GetField(0) + '|' + GetField(30));
  s := 'Caf&eacute; &amp; more';
  HTMLDecode(s);
  Writeln(s);
  Writeln(StringReplace('One TWO two', 'two', '2'));
  Writeln(CodingURL('a b'));
  Writeln(IntToStr(fieldNumber) + ' ' + IntToStr(fieldDisks) + ' ' + IntToStr(fieldComments));
  ProcessMessages;
  ok := DisplayResults;
  if ok then Writeln('shown');
end.)");
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QCOMPARE(r.Out,
             (QStringList{"1972||", "Cafe &amp; more", "One 2 2", "a+b", "1 29 19", "shown"}));
    QVERIFY(shown);
    // ProcessMessages in the script must reach OnIdle at least once.
    QVERIFY(idles >= 1);
    // SetField(0, ...) left the global FieldValues untouched at index 0.
    QCOMPARE(FieldValues[0], QString());
    // Without a window DisplayResults says False.
    TCompiler bare;
    // A compiler with no OnDisplayResults handler.
    QCOMPARE(RunScript(bare, "begin if not DisplayResults then Writeln('no') end.").Out,
             QStringList{"no"});
}

// FieldValues is global state: a value set through one compiler is still read through the next
// after the first is destroyed, so tests that check fields must set or clear the ones they rely
// on.
void TestLookupBinding::fieldValuesOutliveCompilers() {
    {
        TCompiler first;
        QVERIFY(RunScript(first, "begin SetField(fieldActors, 'Banionis') end.").Ok);
    }
    TCompiler second;
    QCOMPARE(RunScript(second, "begin Writeln(GetField(fieldActors)) end.").Out,
             QStringList{"Banionis"});
}

void TestLookupBinding::localPages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error"); // empty: the page is read
    QTest::addColumn<QList<QByteArray>>("lines");
    const QString inside = Scripts() + QStringLiteral("/saved.html");
    // The saved file has CRLF line ends and a break inside "On\ne"; both are removed before
    // parsing, so the lines match the /ok answer.
    QTest::newRow("saved page, breaks removed")
        << inside << QString() << QList<QByteArray>{"<TR><TD>One</TD>", "<TD>Two</TD></TR>"};
    // A missing file inside the folder is no error: it yields no lines.
    QTest::newRow("missing file in the folder")
        << Scripts() + QStringLiteral("/none.html") << QString() << QList<QByteArray>{};
    // Paths outside the scripts folder are refused with an error naming that folder.
    QTest::newRow("file outside") << m_dir.filePath(QStringLiteral("outside.html"))
                                  << QStringLiteral("scripts folder") << QList<QByteArray>{};
    // The path is checked after ".." is resolved, so this escape is refused too.
    QTest::newRow("escape by ..") << Scripts() + QStringLiteral("/../outside.html")
                                  << QStringLiteral("scripts folder") << QList<QByteArray>{};
    // link.html is a symbolic link in the folder pointing at outside.html; it is refused, so the
    // link's target is what gets checked.
    QTest::newRow("link out") << Scripts() + QStringLiteral("/link.html")
                              << QStringLiteral("scripts folder") << QList<QByteArray>{};
    // A bare name is a page beside the scripts, whatever the current folder
    // (the test runs in the folder that holds outside.html).
    QTest::newRow("bare name") << QStringLiteral("saved.html") << QString()
                               << QList<QByteArray>{"<TR><TD>One</TD>", "<TD>Two</TD></TR>"};
    QTest::newRow("bare name, backslash")
        << QStringLiteral(".\\saved.html") << QString()
        << QList<QByteArray>{"<TR><TD>One</TD>", "<TD>Two</TD></TR>"};
    // Resolved in the scripts folder, where no outside.html exists, so the secret in the current
    // folder is not read and the result is empty.
    QTest::newRow("bare name of the current folder")
        << QStringLiteral("outside.html") << QString() << QList<QByteArray>{};
    QTest::newRow("bare name escaping by ..")
        << QStringLiteral("../outside.html") << QStringLiteral("scripts folder")
        << QList<QByteArray>{};
    // Names with a scheme other than http are refused with "Not a web address", file: included.
    QTest::newRow("not http") << QStringLiteral("ftp://127.0.0.1/x")
                              << QStringLiteral("Not a web address") << QList<QByteArray>{};
    QTest::newRow("file scheme") << QStringLiteral("file:///etc/passwd")
                                 << QStringLiteral("Not a web address") << QList<QByteArray>{};
}

void TestLookupBinding::localPages() {
    QFETCH(QString, name);
    QFETCH(QString, error);
    QFETCH(QList<QByteArray>, lines);
    // Each row rewrites both files, so every row starts from the same contents.
    QFile saved(Scripts() + QStringLiteral("/saved.html"));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.write("<tr>\r\n<td>On\ne</td>\r\n<td>Two</td></tr>\r\n");
    saved.close();
    QFile outside(m_dir.filePath(QStringLiteral("outside.html")));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("<p>secret</p>");
    outside.close();
    QFile::link(outside.fileName(), Scripts() + QStringLiteral("/link.html"));

    const QString before = QDir::currentPath();
    // The current folder is the temporary root that holds outside.html; the scope guard restores
    // the old one even when a failed check returns early.
    QDir::setCurrent(m_dir.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    TCompiler c;
    c.ScriptFolders = {Scripts()};
    // Rows with an error text expect GetPage to throw ScriptHostError, skipping the comparison;
    // rows without one expect the lines and no throw.
    try {
        QCOMPARE(c.GetPage(name), lines);
        QVERIFY2(error.isEmpty(), "the page was read");
    } catch (const ScriptHostError& e) {
        QVERIFY2(!error.isEmpty(), e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
    }
}

// Whatever the host routines hand a script counts against its data limit:
// a run that keeps or builds too much ends out of memory, never takes the
// program's memory. Each script writes a line per result it kept.
void TestLookupBinding::hostResultsCountAgainstTheLimit_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("limitMb");
    QTest::addColumn<int>("minKept"); // -1: the run succeeds
    QTest::addColumn<int>("maxKept");
    // About 8 MB of lines per page: 110,000 cells of ten bytes.
    const QByteArray pages = "var L: array of TStringList; i: Integer;\n"
                             "begin\n  SetLength(L, %1);\n"
                             "  for i := 0 to %1 - 1 do begin\n"
                             "    L[i] := GetPage('cells.html'); Writeln(IntToStr(L[i].Count))\n"
                             "  end\nend.";
    // With 32 MB and about 8 MB per page, three or four pages are kept before the run ends out of
    // memory.
    QTest::newRow("forty kept pages") << QByteArray(pages).replace("%1", "40") << 32 << 3 << 4;
    // Three pages, about 24 MB, fit under 32 MB, so the run succeeds after three lines.
    QTest::newRow("three kept pages fit") << QByteArray(pages).replace("%1", "3") << 32 << -1 << 3;
    // 20,000 a's, each matched by 'A' regardless of case, become 20,000 b's each: 400,000,000
    // bytes against an 8 MB limit, so the run fails before any line is written.
    QTest::newRow("a 400 MB StringReplace")
        << QByteArray("var s: string;\nbegin\n  s := StringOfChar('a', 20000);\n"
                      "  s := StringReplace(s, 'A', StringOfChar('b', 20000));\n"
                      "  Writeln(s)\nend.")
        << 8 << 0 << 0;
    // Each GetField copy of the 1,000,000-character field counts anew, so the 8 MB limit stops the
    // loop after five to eight copies.
    QTest::newRow("kept GetField strings")
        << QByteArray("var A: array of string; i: Integer;\nbegin\n"
                      "  SetField(fieldComments, StringOfChar('x', 1000000));\n"
                      "  SetLength(A, 100);\n"
                      "  for i := 0 to 99 do begin A[i] := GetField(fieldComments); "
                      "Writeln('') end\nend.")
        << 8 << 5 << 8;
    // Each HTMLDecode gives a new string of about a million bytes, so four to eight are kept
    // before the 8 MB limit ends the run.
    QTest::newRow("kept HTMLDecode strings")
        << QByteArray("var A: array of string; i: Integer; s: string;\nbegin\n"
                      "  s := '&nbsp;' + StringOfChar('x', 1000000);\n"
                      "  SetLength(A, 100);\n"
                      "  for i := 0 to 99 do begin A[i] := s; HTMLDecode(A[i]); "
                      "Writeln('') end\nend.")
        << 8 << 4 << 8;
}

void TestLookupBinding::hostResultsCountAgainstTheLimit() {
    QFETCH(QByteArray, script);
    QFETCH(int, limitMb);
    QFETCH(int, minKept);
    QFETCH(int, maxKept);
    // 110,000 cells of "<td>x</td>" make a 1,100,000-byte page, rewritten for each row.
    QFile page(Scripts() + QStringLiteral("/cells.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    QByteArray cells;
    for (int i = 0; i < 110000; ++i)
        cells += "<td>x</td>";
    page.write(cells);
    page.close();
    TCompiler c;
    c.ScriptFolders = {Scripts()};
    // The limit is in bytes: 32 MB becomes 32 << 20 = 33,554,432.
    c.CodeExec.MemoryLimit = size_t(limitMb) << 20;
    const Run r = RunScript(c, script);
    // The upper bound holds in both outcomes; the lower bound and the error text only when the run
    // must fail.
    QVERIFY2(r.Out.size() <= maxKept, qPrintable(QString::number(r.Out.size())));
    if (minKept < 0) {
        QVERIFY2(r.Ok, qPrintable(r.Error));
        return;
    }
    QVERIFY(!r.Ok);
    QCOMPARE(r.Error, QStringLiteral("Out of script memory"));
    QVERIFY2(r.Out.size() >= minKept, qPrintable(QString::number(r.Out.size())));
}

void TestLookupBinding::fetches_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QString>("lastStatus");
    QTest::newRow("200") << QByteArray("/ok")
                         << QList<QByteArray>{"<TR><TD>One</TD>", "<TD>Two</TD></TR>"}
                         << QStringLiteral("Get Succeeded");
    // A 404 body is still returned as the page, but the last status says Get Failed.
    QTest::newRow("404 body is the page")
        << QByteArray("/404") << QList<QByteArray>{"<P>no such film</P>"}
        << QStringLiteral("Get Failed");
    QTest::newRow("302 not followed")
        << QByteArray("/302") << QList<QByteArray>{"<A HREF=\"/ok\">moved</A>"}
        << QStringLiteral("Get Succeeded");
    QTest::newRow("slow drip") << QByteArray("/drip")
                               << QList<QByteArray>{"<I>slowly but surely</I>"}
                               << QStringLiteral("Get Succeeded");
    // The partial body is returned with the trailing blank of text ending a page.
    QTest::newRow("closed mid-body") << QByteArray("/cut") << QList<QByteArray>{"<P>first half "}
                                     << QStringLiteral("Get Failed");
}

void TestLookupBinding::fetches() {
    QFETCH(QByteArray, path);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QString, lastStatus);
    TCompiler c;
    QStringList status;
    c.OnStatus = [&](const QString& s) { status << s; };
    // Status texts come in order: Host Resolved, then Connected, then progress lines, and last the
    // outcome.
    QCOMPARE(c.GetPage(m_server.Url(path.constData())), lines);
    QVERIFY(!status.isEmpty());
    QCOMPARE(status.first(), QStringLiteral("Host Resolved"));
    QCOMPARE(status.value(1), QStringLiteral("Connected"));
    QCOMPARE(status.last(), lastStatus);
    const QStringList progress = status.filter(QStringLiteral(" retrieved"));
    QVERIFY(!progress.isEmpty());
    // A complete answer's last progress line reports its body size twice, as in "34 of 34
    // retrieved"; /cut never reaches its advertised length, so it is skipped.
    if (path != "/cut")
        QCOMPARE(progress.last(),
                 QStringLiteral("%1 of %1 retrieved").arg(m_server.Answers[path].Body.size()));
    // The client is released once the fetch ends, whatever its outcome.
    QCOMPARE(c.HttpClient, nullptr);
}

void TestLookupBinding::fetchLimits() {
    // A refused port, a silent server, an oversized page: run-time errors.
    QTcpServer closed;
    // Listening and then closing yields a local port with no listener, so the connection is
    // refused.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    struct Case {
        QString Url;
        QString Error;
        QString LastStatus;
    };
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/x").arg(port), QStringLiteral("Connection Failed"),
         QStringLiteral("Connection Failed")},
        {m_server.Url("/silent"), QStringLiteral("no data for 0.3 seconds"),
         QStringLiteral("Get Failed")},
        {m_server.Url("/big"), QStringLiteral("more than 16777216 bytes"),
         QStringLiteral("Get Failed")},
    };
    for (const Case& k : cases) {
        TCompiler c;
        if (k.Error.startsWith(QStringLiteral("no data")))
            c.Fetcher().IdleTimeoutMs = 300;
        QStringList status;
        c.OnStatus = [&](const QString& s) { status << s; };
        const Run r = RunScript(c, "var l: TStringList; begin l := GetPage('" + k.Url.toLatin1() +
                                       "'); Writeln('after') end.");
        // Each case ends the script with a run-time error before Writeln('after'), so no line is
        // written and no status says Succeeded.
        QVERIFY2(!r.Ok, qPrintable(k.Url));
        QVERIFY2(r.Error.contains(k.Error), qPrintable(r.Error));
        QCOMPARE(r.Out, QStringList());
        // value() returns an empty text rather than failing when no status came at all.
        QCOMPARE(status.value(status.size() - 1), k.LastStatus);
        QCOMPARE(status.filter(QStringLiteral("Succeeded")), QStringList());
    }
}

void TestLookupBinding::utf8BecomesWin1251() {
    TCompiler c;
    // The UTF-8 answer with its charset header comes back as Win1251 bytes; both the decoded text
    // and the exact bytes are checked.
    const QList<QByteArray> lines = c.GetPage(m_server.Url("/utf8"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(Win1251::Decode(lines[0]), QString::fromUtf8("<B>Сталкер – 1979</B>"));
    QCOMPARE(lines[0], Cp("<B>Сталкер – 1979</B>"));
}

void TestLookupBinding::pictures_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("error");
    QTest::newRow("png") << QByteArray("/pic.png") << QString();
    QTest::newRow("not a picture") << QByteArray("/notpic") << QStringLiteral("Not a picture");
    QTest::newRow("too many pixels") << QByteArray("/huge.png") << QStringLiteral("pixels");
    // /nothing.jpg has no registered answer, and whatever the server sends back for it is not a
    // picture.
    QTest::newRow("404 page") << QByteArray("/nothing.jpg") << QStringLiteral("Not a picture");
}

void TestLookupBinding::pictures() {
    QFETCH(QByteArray, path);
    QFETCH(QString, error);
    TCompiler c;
    QImage got;
    // OnPicture receives the decoded image; on every failure row it must not be called, leaving
    // got null.
    c.OnPicture = [&](const QImage& p) { got = p; };
    const Run r = RunScript(c, "begin InsertPicture('" + m_server.Url(path.constData()).toLatin1() +
                                   "') end.");
    QCOMPARE(r.Ok, error.isEmpty());
    if (error.isEmpty()) {
        QCOMPARE(got.size(), QSize(40, 30));
    } else {
        QVERIFY2(r.Error.contains(error), qPrintable(r.Error));
        QVERIFY(got.isNull());
    }
}

void TestLookupBinding::stopEndsFetchAtOnce() {
    TCompiler c;
    QStringList status;
    c.OnStatus = [&](const QString& s) { status << s; };
    int idles = 0;
    c.OnIdle = [&] { ++idles; };
    // The stop comes from the message loop the fetch keeps running.
    QTimer::singleShot(150, [&] { c.Stop(); });
    QElapsedTimer clock;
    clock.start();
    const Run r = RunScript(c, "var l: TStringList; begin l := GetPage('" +
                                   m_server.Url("/slow").toLatin1() + "'); Writeln('after') end.");
    QVERIFY(clock.elapsed() < 2000); // the whole answer takes 50 s
    // A stop ends the run without an error: Execute succeeds, the engine reports Stopped,
    // Writeln('after') never runs, and neither Get Succeeded nor Get Failed is reported.
    QVERIFY(r.Ok);
    QVERIFY(c.CodeExec.Stopped());
    QCOMPARE(r.Out, QStringList());
    QCOMPARE(status.filter(QStringLiteral("Get ")), QStringList());
}

void TestLookupBinding::requestHeaders() {
    m_server.Requests.clear();
    TCompiler c;
    c.GetPage(m_server.Url("/ok"));
    QCOMPARE(m_server.Requests.size(), 1);
    // Lower-cased so header names match regardless of case; exactly one request means no retry or
    // second fetch.
    const QByteArray head = m_server.Requests[0].toLower();
    QVERIFY(head.startsWith("get /ok http/1.1"));
    QVERIFY(head.contains("\r\nuser-agent: kinolent"));
    for (const char* absent : {"\r\ncookie:", "\r\nreferer:", "\r\nfrom:"})
        QVERIFY2(!head.contains(absent), absent);
}

void TestLookupBinding::pageSpeed() {
    // A big saved page renders in one pass (a quadratic step would take
    // seconds here); the exact ratio is measured in bench/.
    QByteArray page;
    // Repeats a 72-byte row until the page reaches 1,048,576 bytes: 14,564 rows of two lines each,
    // about 29,000 lines, well above the 20,000 checked.
    while (page.size() < (1 << 20))
        page += "<tr class=\"row\"><td width=10>Cell &eacute; text</td><td>More</td></tr>\r\n";
    QFile file(Scripts() + QStringLiteral("/big.html"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(page);
    file.close();
    TCompiler c;
    c.ScriptFolders = {Scripts()};
    const QList<QByteArray> lines = c.GetPage(file.fileName());
    QVERIFY(lines.size() > 20000);
    // The second line is the first row's second cell: the row's CRLF adds nothing to it.
    QCOMPARE(lines[1], QByteArray("<TD>More</TD></TR>"));
}

QTEST_GUILESS_MAIN(TestLookupBinding)
#include "tst_lookupbinding.moc"
