// The script language: small scripts with their output or error, the
// registration of host routines, the limits and the debugging interface.
#include "../fuzz/ScriptFuzz.h"
#include "ext/script/ScriptEngine.h"

#include <QDir>
#include <new>

#include <QTimer>
#include <QtTest>

using namespace kscript;

namespace {
// An engine with Writeln collecting output lines.
struct Runner {
    // Each Runner owns its own engine, so settings changed by one test never reach another.
    TScriptEngine e;
    QStringList out;
    Runner() {
        // This step cap makes a runaway script end with an error instead of hanging the test.
        // Tests that need an endless loop set it to 0.
        e.InstructionLimit = 5'000'000;
        // OnCompile is where host routines get registered. Every later script can call Writeln
        // because this handler adds it, and hostRoutines wraps the handler so it keeps Writeln.
        e.OnCompile = [this] {
            // The argument's bytes are read as Latin-1, so single-byte text in the expected output
            // appears as the same code points.
            e.AddFunction("procedure Writeln(s: string)",
                          [this](TScriptCall& c) { out << QString::fromLatin1(c.Str(0)); });
        };
    }
    bool Run(const QByteArray& src) {
        e.Script = src;
        // The && means Execute is never reached when compilation fails. The caller then reads
        // Messages for the compile error instead of LastError.
        return e.Compile() && e.Execute();
    }
};
} // namespace

class TestScript : public QObject {
    Q_OBJECT
private slots:
    void programs_data();
    void programs();
    void elseIfChains_data();
    void elseIfChains();
    void compileErrors_data();
    void compileErrors();
    void runtimeErrors_data();
    void runtimeErrors();
    void hostRoutines();
    void limits();
    void breakpointsAndStepping();
    void pauseEndlessLoopAndStop();
    void failureOutsideTheMachine_data();
    void failureOutsideTheMachine();
    void lookupAndValueTexts();
    void listingNamesRows();
    void fuzzInputs_data();
    void fuzzInputs();
};

void TestScript::programs_data() {
    QTest::addColumn<QByteArray>("src");
    QTest::addColumn<QString>("out");
    // Each expected output is the script's Writeln lines joined with '|', matching how programs()
    // joins r.out.
    const auto row = [](const char* name, const char* body, const char* out) {
        QTest::newRow(name) << QByteArray(body) << QString::fromLatin1(out);
    };
    // div and mod share precedence and bind left to right. So 10 div 3 mod 2 is 3 mod 2, which is
    // 1, and 2 + 12 - 1 gives 13.
    row("arith", "begin Writeln(IntToStr(2 + 3 * 4 - 10 div 3 mod 2)) end.", "13");
    // Integer wraps at 32 bits: 2147483647 + 1 becomes -2147483648. The Int64 row below keeps the
    // carry.
    row("wrap32", "var i: Integer; begin i := 2147483647; i := i + 1; Writeln(IntToStr(i)) end.",
        "-2147483648");
    row("int64", "var i: Int64; begin i := 2147483647; i := i + 1; Writeln(IntToStr(i)) end.",
        "2147483648");
    // Byte arithmetic wraps modulo 256, so 250 + 10 = 260 stores 4.
    row("byte wrap", "var b: Byte; begin b := 250; b := b + 10; Writeln(IntToStr(b)) end.", "4");
    // FloatToStr must print 0.1 + 0.2 as 0.3 rather than the full binary expansion.
    row("real", "begin Writeln(FloatToStr(1 / 4)); Writeln(FloatToStr(0.1 + 0.2)) end.",
        "0.25|0.3");
    // #65 and #$42 add 'A' and 'B', and '' inside a literal is one quote, giving a length of 9.
    // Indexing is one-based, so s[2] is 'b'. Changing s[1] to 'x' makes Copy(s, 1, 3) return
    // 'xbc'.
    row("strings",
        "var s: string; begin s := 'abc' + #65 + #$42 + 'it''s'; Writeln(s); "
        "Writeln(IntToStr(Length(s))); Writeln(s[2]); s[1] := 'x'; Writeln(Copy(s, 1, 3)) end.",
        "abcABit's|9|b|xbc");
    // Pos counts from 1, and the two leading spaces put 'll' at 5. Delete(s, 2, 2) leaves 'adef',
    // and Insert then gives 'aXYdef'. Padl pads on the left with spaces, Padz with zeros and Padr
    // on the right, giving '  7', '007' and '7 '.
    row("string routines",
        "var s: string; begin s := '  Hello  '; Writeln('[' + Trim(s) + ']'); "
        "Writeln(UpperCase('abc')); Writeln(IntToStr(Pos('ll', s))); s := 'abcdef'; Delete(s, 2, "
        "2); Insert('XY', s, 2); Writeln(s); Writeln(Padl('7', 3) + Padz('7', 3) + Padr('7', 2) + "
        "'|'); Writeln(StringOfChar('-', 3)); Writeln(IntToHex(255, 4)) end.",
        "[Hello]|ABC|5|aXYdef|  70077 ||---|00FF");
    // Strings compare by byte value: 'a' (97) is greater than 'B' (66) even though it comes first
    // in the alphabet.
    row("byte compare", "begin if 'a' > 'B' then Writeln('y') else Writeln('n') end.", "y");
    // %5d right-aligns 7 in five columns and %-3s left-aligns 'z' in three. %x prints 255 as
    // upper-case FF.
    row("format",
        "begin Writeln(Format('%d-%s-%.2f-%5d|%-3s|%x', [42, 'ab', 3.14159, 7, 'z', 255])) end.",
        "42-ab-3.14-    7|z  |FF");
    row("if case",
        "var i: Integer; begin for i := 1 to 5 do case i of 1: Writeln('one'); 2..3: "
        "Writeln('few'); else Writeln('many') end end.",
        "one|few|few|many|many");
    row("case string",
        "var s: string; begin s := 'b'; case s of 'a': Writeln('A'); 'b': Writeln('B') end end.",
        "B");
    row("loops",
        "var i, n: Integer; begin n := 0; for i := 10 downto 1 do n := n + i; "
        "Writeln(IntToStr(n)); "
        "i := 0; while i < 5 do begin Inc(i); if i = 2 then Continue; if i = 4 then Break; "
        "Writeln(IntToStr(i)) end; repeat Dec(i) until i = 0; Writeln(IntToStr(i)) end.",
        "55|1|3|0");
    // The loop variable reaches the top of Byte's range. It must run exactly 6 times, which means
    // the loop ends before the counter would step past 255 and wrap.
    row("for at type end",
        "var b: Byte; n: Integer; begin n := 0; for b := 250 to 255 do Inc(n); "
        "Writeln(IntToStr(n)) end.",
        "6");
    // The and stops at its left operand. Otherwise L.Count on nil would raise the nil-object error
    // seen in runtimeErrors.
    row("short circuit",
        "var L: TStringList; begin L := nil; if (L <> nil) and (L.Count > 0) then Writeln('x') "
        "else Writeln('safe') end.",
        "safe");
    // Fact(5) is 120, and the var parameter lets Twice double the caller's a to 240.
    row("routines",
        "function Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else Result := n * "
        "Fact(n - 1) end; procedure Twice(var x: Integer); begin x := x * 2 end; "
        "var a: Integer; begin a := Fact(5); Twice(a); Writeln(IntToStr(a)) end.",
        "240");
    // A(2) prints A2 and calls B(1), which prints A1 through A. B(0) then reaches A(0), whose Exit
    // ends the chain. The forward declaration lets A call B before B's body appears.
    row("forward and exit",
        "procedure B(n: Integer); forward; procedure A(n: Integer); begin if n = 0 then Exit; "
        "Writeln('A' + IntToStr(n)); B(n - 1) end; procedure B(n: Integer); begin A(n) end; "
        "begin A(2) end.",
        "A2|A1");
    // Records are assigned by value. Changing q.X leaves p.X at 1, and setting a[2].Y leaves q.Y
    // at 0, which gives "1270". The second line is d[2] = 4, Length 3, Low 1 and High 3.
    row("records arrays",
        "type TP = record X, Y: Integer; N: string end; var p, q: TP; a: array[1..3] of TP; "
        "d: array of Integer; i: Integer; begin p.X := 1; p.N := 'p'; q := p; q.X := 2; a[2] := q; "
        "a[2].Y := 7; Writeln(IntToStr(p.X) + IntToStr(q.X) + IntToStr(a[2].Y) + IntToStr(q.Y)); "
        "SetLength(d, 3); for i := 0 to High(d) do d[i] := i * i; Writeln(IntToStr(d[2]) + "
        "IntToStr(Length(d)) + IntToStr(Low(a)) + IntToStr(High(a))) end.",
        "1270|4313");
    row("enums sets",
        "type TC = (Red, Green, Blue); var c: TC; s: set of Char; begin c := Green; "
        "Writeln(IntToStr(Ord(c))); s := ['a'..'c', 'x']; if ('b' in s) and not ('d' in s) then "
        "Writeln('in'); if c in [Green, Blue] then Writeln('g') end.",
        "1|in|g");
    // The inner finally runs before the outer except handles the raised error. The second try has
    // no error, so its finally runs after the body.
    row("try except finally",
        "begin try try RaiseException(erCustomError, 'boom') finally Writeln('fin') end except "
        "Writeln('caught') end; try Writeln('body') finally Writeln('fin2') end end.",
        "fin|caught|body|fin2");
    row("exit through finally",
        "procedure P; begin try Exit finally Writeln('cleanup') end; Writeln('never') end; begin "
        "P; "
        "Writeln('after') end.",
        "cleanup|after");
    row("break through finally",
        "var i: Integer; begin for i := 1 to 3 do try if i = 2 then Break finally "
        "Writeln(IntToStr(i)) "
        "end end.",
        "1|2");
    // After Sort the list is a, b, c. IndexOf('C') finds 'c' at 2, so lookup ignores case.
    // Exchange and Delete leave c and z, and Text ends each line with CR LF.
    row("stringlist",
        "var L: TStringList; i: Integer; begin L := TStringList.Create; L.Add('b'); L.Add('a'); "
        "L.Append('c'); L.Sort; Writeln(L.CommaText); L[0] := 'z'; Writeln(L.Strings[0] + "
        "IntToStr(L.Count) + IntToStr(L.IndexOf('C'))); L.Exchange(0, 2); L.Delete(1); "
        "Writeln(L.Text); L.Free end.",
        "a,b,c|z32|c\r\nz\r\n");
    // With Sorted set, the items are held as c, m, x. A failed Find still sets i to the index
    // where 'd' would go, which is 1.
    row("sorted find",
        "var L: TStringList; i: Integer; begin L := TStringList.Create; L.Sorted := True; "
        "L.Add('m'); L.Add('c'); L.Add('x'); if L.Find('x', i) then Writeln(IntToStr(i)); "
        "if not L.Find('d', i) then Writeln(IntToStr(i)) end.",
        "2|1");
    row("cyrillic case",
        "begin Writeln(UpperCase(#$E0#$FF#$B8)); Writeln(LowerCase(#$C0#$DF#$A8)) end.",
        "\xC0\xDF\xA8|\xE0\xFF\xB8");
    // Adding 1 to a leap day moves to the next month. DayOfWeek counts Sunday as 1. TryEncodeDate
    // returns False for a leap day in a non-leap year instead of raising.
    row("dates",
        "var d: TDateTime; y, m, dd: Word; begin d := EncodeDate(2024, 2, 29); DecodeDate(d + 1, "
        "y, "
        "m, dd); Writeln(IntToStr(y) + '-' + IntToStr(m) + '-' + IntToStr(dd)); "
        "Writeln(IntToStr(DayOfWeek(d))); Writeln(DateToStr(d)); if not TryEncodeDate(2023, 2, "
        "29, d) then Writeln('bad') end.",
        "2024-3-1|5|29.02.2024|bad");
    // StrToInt accepts a leading space, and StrToFloat accepts both ',' and '.'. Round(2.5) gives
    // 2, so halves go to the even neighbour, and Trunc(-2.7) cuts toward zero to -2.
    row("conversions",
        "begin Writeln(IntToStr(StrToInt(' 42') + StrToIntDef('x', 1))); "
        "Writeln(FloatToStr(StrToFloat('1,5') + StrToFloat('2.5'))); Writeln(IntToStr(Round(2.5)) "
        "+ IntToStr(Trunc(-2.7)) + Chr(65)) end.",
        "43|4|2-2A");
    // A negative count gives '', as in Pascal: padding a text that is
    // already wider than the width.
    row("negative counts",
        "var s: string; begin s := 'abcdef'; Writeln('[' + StringOfChar(' ', 3 - Length(s)) + "
        "Replicate('x', -1) + StringOfChar('-', 0) + ']') end.",
        "[]");
    // Typed constants and initialised globals hold their values before the main block runs: 3 * 5
    // gives 15.
    row("typed const and globals init",
        "const N = 3; Names: string = 'x'; var k: Integer = 5; begin Writeln(IntToStr(N * k) + "
        "Names) end.",
        "15x");
}

// Else-if chains
static QByteArray ElseIfChain(int branches, int pick) {
    // The chain is flat text, "if ... else if ... else if ...". Each else holds the next if, so
    // 10000 branches test whether this form avoids the nesting cap that rejects 300 truly nested
    // ifs in compileErrors.
    QByteArray src = "var i: Integer; begin i := " + QByteArray::number(pick) + ";\n";
    for (int b = 0; b < branches; ++b)
        src += (b ? " else if i = " : "if i = ") + QByteArray::number(b) + " then Writeln('" +
               QByteArray::number(b) + "')\n";
    return src + " else Writeln('none')\nend.";
}

void TestScript::elseIfChains_data() {
    QTest::addColumn<int>("branches");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("out");
    QTest::newRow("300, the last") << 300 << 299 << "299";
    QTest::newRow("300, none") << 300 << 300 << "none";
    // Picking the first, a middle and the last branch, plus no branch, checks that the chain's
    // jumps reach the right branch at any depth.
    QTest::newRow("10000, the first") << 10000 << 0 << "0";
    QTest::newRow("10000, in the middle") << 10000 << 5678 << "5678";
}

void TestScript::elseIfChains() {
    QFETCH(int, branches);
    QFETCH(int, pick);
    QFETCH(QString, out);
    Runner r;
    // On failure the message shows both the first compile message and the run error, whichever one
    // exists.
    QVERIFY2(r.Run(ElseIfChain(branches, pick)),
             qPrintable(r.e.Messages().value(0).ToString() + r.e.LastError().Text));
    QCOMPARE(r.out, QStringList{out});
}

void TestScript::programs() {
    QFETCH(QByteArray, src);
    QFETCH(QString, out);
    Runner r;
    const bool ok = r.Run(src);
    QVERIFY2(ok, qPrintable(r.e.Messages().isEmpty() ? r.e.LastError().Text
                                                     : r.e.Messages().first().ToString()));
    QCOMPARE(r.out.join(QLatin1Char('|')), out);
}

void TestScript::compileErrors_data() {
    QTest::addColumn<QByteArray>("src");
    QTest::addColumn<int>("row");
    // A col of 0 means the column is not checked. The nesting rows use 0 and fix only the row.
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    // Rows and columns count from 1 and point at the token that caused the error. For example,
    // column 3 is the x after two spaces.
    QTest::newRow("unknown") << QByteArray("begin\n  x := 1\nend.") << 2 << 3
                             << "Unknown identifier 'x'";
    QTest::newRow("type mismatch") << QByteArray("var i: Integer;\nbegin\n  i := 'ab'\nend.") << 3
                                   << 5 << "Type mismatch: string and Integer";
    QTest::newRow("missing semicolon")
        << QByteArray("begin\n Writeln('a')\n Writeln('b')\nend.") << 3 << 2 << "';' expected";
    // Column 10 is the opening quote of 'abc', not the end of the line where the string runs out.
    QTest::newRow("unterminated string")
        << QByteArray("begin\n Writeln('abc\nend.") << 2 << 10 << "Unterminated string";
    QTest::newRow("unterminated comment")
        << QByteArray("begin { x\nend.") << 1 << 7 << "Unterminated comment";
    // At end of input the column is one past the last character, 6 after the five letters of
    // begin.
    QTest::newRow("no end") << QByteArray("begin") << 1 << 6 << "Unexpected end of file";
    // 400 open parentheses pass the expression depth limit before the parser ever reaches the 1
    // inside them.
    QTest::newRow("nesting") << (QByteArray("begin Writeln(IntToStr(") + QByteArray(400, '(') +
                                 "1" + QByteArray(400, ')') + ")) end.")
                             << 1 << 0 << "Nesting too deep";
    // Real nesting stays capped; so does an if nested in the else of an if
    // nested in a then.
    QTest::newRow("nested ifs") << (QByteArray("begin\n") +
                                    QByteArray("if True then ").repeated(300) +
                                    "Writeln('x')\nend.")
                                << 2 << 0 << "Nesting too deep";
    QTest::newRow("nested begin blocks")
        << (QByteArray("begin\n") + QByteArray("begin ").repeated(300) +
            QByteArray("end ").repeated(300) + "\nend.")
        << 2 << 0 << "Nesting too deep";
    QTest::newRow("var param needs variable")
        << QByteArray("procedure P(var x: Integer); begin end;\nbegin P(1) end.") << 2 << 9
        << "Variable required";
    QTest::newRow("break outside")
        << QByteArray("begin Break end.") << 1 << 7 << "BREAK outside a loop";
    QTest::newRow("forward unsatisfied") << QByteArray("procedure P; forward;\nbegin end.") << 2
                                         << 1 << "Unsatisfied forward declaration 'P'";
}

void TestScript::compileErrors() {
    QFETCH(QByteArray, src);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    Runner r;
    r.e.Script = src;
    QVERIFY(!r.e.Compile());
    // There must be exactly one message, so the compiler stops at the first error rather than
    // reporting follow-on errors.
    QCOMPARE(r.e.Messages().size(), 1);
    const ScriptMessage& m = r.e.Messages().first();
    QCOMPARE(m.Kind, MessageKind::Error);
    QCOMPARE(m.Text, text);
    QCOMPARE(m.Row, row);
    if (col)
        QCOMPARE(m.Col, col);
    // A failed compile must leave no compiled program, so Execute cannot run stale code.
    QVERIFY(!r.e.Compiled());
}

void TestScript::runtimeErrors_data() {
    QTest::addColumn<QByteArray>("src");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("div zero") << QByteArray(
                                     "var a: Integer;\nbegin\n  a := 0;\n  a := 5 div a\nend.")
                              << int(erDivideByZero) << 4 << "Division by zero";
    QTest::newRow("index") << QByteArray("var s: string;\nbegin\n s := 'ab';\n Writeln(s[3])\nend.")
                           << int(erOutOfRange) << 4 << "Out of range";
    QTest::newRow("freed object")
        << QByteArray(
               "var L: TStringList;\nbegin\n L := TStringList.Create;\n L.Free;\n L.Add('x')\nend.")
        << int(erNilObject) << 5 << "Object is nil or freed";
    QTest::newRow("nil object") << QByteArray("var L: TStringList;\nbegin\n Writeln(L.Text)\nend.")
                                << int(erNilObject) << 3 << "Object is nil or freed";
    QTest::newRow("raise") << QByteArray("begin\n RaiseException(erCustomError, 'my error')\nend.")
                           << int(erCustomError) << 2 << "my error";
    QTest::newRow("convert") << QByteArray("begin\n Writeln(IntToStr(StrToInt('x1')))\nend.")
                             << int(erConvertError) << 2 << "'x1' is not a valid integer value";
    QTest::newRow("recursion") << QByteArray("procedure P; begin P end;\nbegin P end.")
                               << int(erStackOverflow) << 1 << "Call depth limit reached";
    QTest::newRow("steps") << QByteArray("begin\n while True do ;\nend.") << int(erStepLimit) << 2
                           << "Instruction limit reached";
    QTest::newRow("memory")
        << QByteArray("var s: string;\nbegin\n s := 'x';\n while True do s := s + s\nend.")
        << int(erOutOfMemory) << 4 << "Out of script memory";
    // A line costs more than its bytes: 200,000 empty lines are more than
    // the 8 MB the runs here have.
    QTest::newRow("list of many lines")
        << QByteArray("var L: TStringList;\nbegin\n L := TStringList.Create;\n"
                      " L.Text := StringOfChar(#10, 200000)\nend.")
        << int(erOutOfMemory) << 4 << "Out of script memory";
    QTest::newRow("list index")
        << QByteArray("var L: TStringList;\nbegin\n L := TStringList.Create;\n Writeln(L[0])\nend.")
        << int(erOutOfRange) << 4 << "List index out of bounds (0)";
}

void TestScript::runtimeErrors() {
    QFETCH(QByteArray, src);
    QFETCH(int, code);
    QFETCH(int, row);
    QFETCH(QString, text);
    Runner r;
    // With memory capped at 8 MB, the doubling string and the 200,000-line list both hit the
    // out-of-memory error quickly.
    r.e.MemoryLimit = 8 << 20;
    r.e.Script = src;
    QVERIFY2(r.e.Compile(), qPrintable(r.e.Messages().value(0).ToString()));
    QVERIFY(!r.e.Execute());
    QCOMPARE(r.e.LastError().Code, code);
    QCOMPARE(r.e.LastError().Text, text);
    // The error row is the row of the failing statement. Only the column is loosely checked, as
    // anything positive.
    QCOMPARE(r.e.LastError().Row, row);
    QVERIFY(r.e.LastError().Col > 0);
}

void TestScript::hostRoutines() {
    Runner r;
    QStringList calls;
    // The Runner's handler is saved and called first, so Writeln stays registered next to the
    // routines added here.
    const auto base = r.e.OnCompile;
    r.e.OnCompile = [&] {
        base();
        r.e.AddConstant("fieldYear", "Longint", 14);
        // Declarations are parsed from Pascal text, and the extra space after "function" must be
        // accepted. Argument strings are read by index from 0.
        r.e.AddFunction("function  StringReplace(S, Old, New: String): String",
                        [](TScriptCall& c) { c.ReturnStr(c.Str(0).replace(c.Str(1), c.Str(2))); });
        r.e.AddFunction("procedure ProcessMessages;", [&](TScriptCall&) { calls << "pm"; });
        r.e.AddFunction("function GetPage(URL: string): TStringList", [](TScriptCall& c) {
            auto l = std::make_unique<TScriptStringList>();
            l->Lines << c.Str(0) << "line";
            c.ReturnObject(std::move(l));
        });
        r.e.AddFunction("procedure HTMLDecode(var Value: string)",
                        [](TScriptCall& c) { c.SetVarStr(0, c.Str(0) + "!"); });
        r.e.AddFunction("function Fail: Boolean",
                        [](TScriptCall&) -> void { throw ScriptHostError("Connection Failed"); });
        r.e.AddClass("TForm");
        // Self is declared but never assigned, so in the script it compares equal to nil.
        r.e.AddVariable("Self", "TForm");
    };
    QVERIFY(r.Run("var L: TStringList; s: string; begin ProcessMessages; "
                  "L := GetPage('u'); Writeln(L[0] + L[1]); s := 'a'; HTMLDecode(s); Writeln(s); "
                  "Writeln(StringReplace('xax', 'a', 'b') + IntToStr(fieldYear)); "
                  "if Self = nil then Writeln('nil') end."));
    QCOMPARE(r.out.join('|'), QStringLiteral("uline|a!|xbx14|nil"));
    QCOMPARE(calls, QStringList{"pm"});
    r.out.clear();
    QVERIFY(!r.Run("begin\n  if Fail then Writeln('x')\nend."));
    QCOMPARE(r.e.LastError().Code, int(erException));
    QCOMPARE(r.e.LastError().Param, QStringLiteral("Connection Failed"));
    QCOMPARE(r.e.LastError().Row, 2);
    // A bad host declaration fails the compilation with a message.
    r.e.OnCompile = [&] { r.e.AddFunction("function (: Integer", [](TScriptCall&) {}); };
    r.e.Script = "begin end.";
    QVERIFY(!r.e.Compile());
    QVERIFY(r.e.Messages().first().Text.startsWith("Invalid host declaration"));
}

void TestScript::limits() {
    // Deep recursion ends as an error without C++ recursion; big static
    // types are refused at compile time.
    Runner r;
    // 10000 nested script calls must end as a script error. The engine keeps its own call stack,
    // so this must not overflow the C++ stack.
    r.e.CallDepthLimit = 10000;
    QVERIFY(
        !r.Run("function F(n: Integer): Integer; begin Result := F(n + 1) end; begin F(0) end."));
    QCOMPARE(r.e.LastError().Code, int(erStackOverflow));
    // 100,000,001 Integers would need about 400 MB of static data, and the compiler refuses this
    // before anything runs.
    r.e.Script = "var a: array[0..100000000] of Integer; begin end.";
    QVERIFY(!r.e.Compile());
    QCOMPARE(r.e.Messages().first().Text, QStringLiteral("Data type too large"));
}

void TestScript::breakpointsAndStepping() {
    const QByteArray src = "procedure P;\n"     // 1
                           "begin\n"            // 2
                           "  Writeln('p1');\n" // 3
                           "  Writeln('p2')\n"  // 4
                           "end;\n"             // 5
                           "begin\n"            // 6
                           "\n"                 // 7
                           "  Writeln('m1');\n" // 8
                           "  P;\n"             // 9
                           "  Writeln('m2')\n"  // 10
                           "end.";
    Runner r;
    r.e.Script = src;
    QVERIFY(r.e.Compile());
    QList<int> stops;
    // The plan codes are 1 for StepInto, 2 for StepOver, and 0 or an empty plan for Resume.
    // WaitWhilePaused takes one code each time the engine stops.
    int action = 0; // what to do at each stop: a script of steps
    QList<int> plan;
    r.e.WaitWhilePaused = [&] {
        stops << r.e.CurrentRow();
        action = plan.isEmpty() ? 0 : plan.takeFirst();
        if (action == 1)
            r.e.StepInto();
        else if (action == 2)
            r.e.StepOver();
        else
            r.e.Resume();
    };
    // A breakpoint on an empty row fires at the next row with code.
    r.e.SetBreakpoint(7, true);
    // Trace: the breakpoint on row 7 stops at 8. Step into goes to 9, then into P at 3, then to 4.
    // Step over from 4 finishes P and stops at 10, and Resume runs to the end.
    plan = {1, 1, 1, 2, 0};
    QVERIFY(r.e.Execute());
    QCOMPARE(stops, (QList<int>{8, 9, 3, 4, 10}));
    QCOMPARE(r.out.join('|'), QStringLiteral("m1|p1|p2|m2"));
    // Step over a call from the start.
    stops.clear();
    r.out.clear();
    r.e.ClearBreakpoints();
    plan = {2, 2, 0};
    // StepInto before Execute makes the run stop at the first row with code, 8. Step over at 9
    // runs P without stopping at its rows.
    r.e.StepInto();
    QVERIFY(r.e.Execute());
    QCOMPARE(stops, (QList<int>{8, 9, 10}));
    // OnBreakpoint reports the row; OnLineInfo sees the paused state.
    stops.clear();
    QList<int> hits;
    bool pausedInLineInfo = false;
    r.e.SetBreakpoint(4, true);
    r.e.OnBreakpoint = [&](int row, int) { hits << row; };
    // At row 4 OnLineInfo must already see Paused, so the engine enters the paused state before it
    // reports the line.
    r.e.OnLineInfo = [&](int row, int) {
        if (row == 4)
            pausedInLineInfo = r.e.State() == EngineState::Paused;
    };
    plan = {};
    QVERIFY(r.e.Execute());
    QCOMPARE(hits, QList<int>{4});
    QVERIFY(pausedInLineInfo);
}

void TestScript::pauseEndlessLoopAndStop() {
    Runner r;
    // With a limit of 0 the endless loop never raises the step error, so only Pause and Stop can
    // end it.
    r.e.InstructionLimit = 0;
    r.e.Script = "var i: Integer;\nbegin\n  while True do\n    Inc(i)\nend.";
    QVERIFY(r.e.Compile());
    int idles = 0;
    bool paused = false;
    // OnIdle is called repeatedly during the run. On its second call it pauses the engine, and the
    // engine then calls WaitWhilePaused.
    r.e.OnIdle = [&] {
        if (++idles == 2)
            r.e.Pause();
    };
    r.e.WaitWhilePaused = [&] {
        paused = true;
        // By the time the engine pauses, the loop has run, so i is already above 0.
        QVERIFY(r.e.LookupVariable("i").Text.toLongLong() > 0);
        r.e.Stop();
    };
    // A run ended by Stop still makes Execute return true, and the engine goes back to Idle.
    QVERIFY(r.e.Execute());
    QVERIFY(paused);
    QVERIFY(r.e.Stopped());
    QCOMPARE(r.e.State(), EngineState::Idle);
    // Without a wait hook the engine waits in an event loop of its own.
    r.e.WaitWhilePaused = nullptr;
    r.e.OnIdle = [&] { r.e.Pause(); };
    // OnIdle pauses the engine again each time it is called. The timer fires inside the engine's
    // own wait loop, and its Stop ends the run.
    QTimer::singleShot(50, [&] { r.e.Stop(); });
    QVERIFY(r.e.Execute());
    QVERIFY(r.e.Stopped());
}

// A failure the machine does not catch (no memory in a hook of the host)
// leaves the run; the engine is idle after it, holds no machine, and the
// next run works.
void TestScript::failureOutsideTheMachine_data() {
    QTest::addColumn<QString>("hook");
    QTest::newRow("before the run") << "execute";
    QTest::newRow("at a statement") << "line";
    QTest::newRow("while paused") << "pause";
}

void TestScript::failureOutsideTheMachine() {
    QFETCH(QString, hook);
    Runner r;
    r.e.Script = "begin\n  Writeln('a');\n  Writeln('b')\nend.";
    QVERIFY(r.e.Compile());
    // The thrown bad_alloc is not a script error, so it must leave Execute as a C++ exception
    // instead of becoming LastError.
    const auto fail = [] { throw std::bad_alloc(); };
    if (hook == "execute") {
        r.e.OnExecute = fail;
    } else if (hook == "line") {
        r.e.OnLineInfo = [&](int row, int) {
            if (row == 3)
                fail();
        };
    } else {
        r.e.SetBreakpoint(3, true);
        r.e.WaitWhilePaused = fail;
    }
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, r.e.Execute());
    QCOMPARE(r.e.State(), EngineState::Idle);
    // Stopping an idle engine touches no machine (the sanitizers see one).
    r.e.Stop();
    r.e.Pause();

    r.e.OnExecute = nullptr;
    r.e.OnLineInfo = nullptr;
    r.e.WaitWhilePaused = nullptr;
    r.e.ClearBreakpoints();
    r.out.clear();
    // With the hooks cleared, the same compiled program runs again from the start and prints both
    // lines.
    QVERIFY(r.e.Execute());
    QCOMPARE(r.out, (QStringList{"a", "b"}));
    QCOMPARE(r.e.State(), EngineState::Idle);
}

void TestScript::lookupAndValueTexts() {
    const QByteArray src =
        "var b: Byte; si: ShortInt; w: Word; sm: SmallInt; c: Cardinal;\n"
        " i: Integer; s1: Single; d: Double; e: Extended; s: string;\n"
        " i64: Int64; p: PChar; ch: Char; wc: WideChar; es: string; x: Integer;\n"
        " r: record a: Integer end; bo: Boolean;\n"
        "procedure Proc(x: Integer);\n"
        "var s: string;\n"
        "begin\n"
        "  s := 'local';\n"
        "  Writeln(s)\n"
        "end;\n"
        "begin\n"
        "  b := 200; si := -5; w := 60000; sm := -300; c := 4000000000; i := -7;\n"
        "  s1 := 1.5; d := 0.25; e := 2; s := 'it'; i64 := 10000000000;\n"
        "  p := 'raw'; ch := 'A'; wc := 'B'; x := 1;\n"
        "  Proc(42);\n"
        "  Writeln('end')\n"
        "end.";
    Runner r;
    r.e.Script = src;
    // The result is ignored here and checked through Compiled(), so a failure shows the first
    // compile message.
    r.e.Compile();
    QVERIFY2(r.e.Compiled(), qPrintable(r.e.Messages().value(0).ToString()));
    QHash<QString, VariableValue> atMain, atProc;
    // Row 9 is Writeln(s) inside Proc and row 16 is the last statement of the main block. The
    // handler uses CurrentRow to decide which map it fills.
    r.e.SetBreakpoint(9, true);
    r.e.SetBreakpoint(16, true);
    // "nothing" is not a declared name, and "RESULT" is looked up outside any function. Only the
    // declared names are expected to be found.
    const QStringList names = {"b",   "si", "w",  "sm", "c",  "i", "s1", "d",  "e",       "s",
                               "i64", "p",  "ch", "wc", "es", "x", "r",  "bo", "nothing", "RESULT"};
    r.e.WaitWhilePaused = [&] {
        auto& into = r.e.CurrentRow() == 9 ? atProc : atMain;
        for (const QString& n : names)
            into[n] = r.e.LookupVariable(n.toLatin1());
        r.e.Resume();
    };
    QVERIFY(r.e.Execute());
    const auto text = [&](const QString& n) { return atMain[n].Text; };
    QCOMPARE(atMain["b"].TypeCode, 1);
    QCOMPARE(text("b"), QStringLiteral("200"));
    QCOMPARE(atMain["si"].TypeCode, 2);
    QCOMPARE(text("si"), QStringLiteral("-5"));
    QCOMPARE(atMain["w"].TypeCode, 3);
    QCOMPARE(atMain["sm"].TypeCode, 4);
    QCOMPARE(text("c"), QStringLiteral("4000000000"));
    QCOMPARE(atMain["c"].TypeCode, 5);
    QCOMPARE(atMain["i"].TypeCode, 6);
    QCOMPARE(atMain["s1"].TypeCode, 7);
    QCOMPARE(text("s1"), QStringLiteral("1.5"));
    QCOMPARE(atMain["d"].TypeCode, 8);
    QCOMPARE(text("d"), QStringLiteral("0.25"));
    QCOMPARE(atMain["e"].TypeCode, 9);
    QCOMPARE(text("e"), QStringLiteral("2"));
    QCOMPARE(atMain["s"].TypeCode, 10);
    // String values are shown quoted, and an empty string as ''. A PChar is shown without quotes.
    QCOMPARE(text("s"), QStringLiteral("'it'"));
    QCOMPARE(text("es"), QStringLiteral("''"));
    QCOMPARE(atMain["i64"].TypeCode, 17);
    QCOMPARE(text("i64"), QStringLiteral("10000000000"));
    QCOMPARE(atMain["p"].TypeCode, 18);
    QCOMPARE(text("p"), QStringLiteral("raw"));
    QCOMPARE(atMain["ch"].TypeCode, 19);
    QCOMPARE(text("ch"), QStringLiteral("#A"));
    QCOMPARE(atMain["wc"].TypeCode, 20);
    // A WideChar is shown as its character code: 'B' is #66.
    QCOMPARE(text("wc"), QStringLiteral("#66"));
    // Records and Booleans are found but give no text.
    QVERIFY(atMain["r"].Found && !atMain["r"].HasText);
    QVERIFY(atMain["bo"].Found && !atMain["bo"].HasText);
    QVERIFY(!atMain["nothing"].Found);
    // In a routine: locals first, then parameters, then globals.
    QCOMPARE(atProc["s"].Text, QStringLiteral("'local'"));
    QCOMPARE(atProc["x"].Text, QStringLiteral("42"));
    QCOMPARE(atProc["b"].Text, QStringLiteral("200"));
    // In the main block only globals are seen.
    QCOMPARE(atMain["x"].Text, QStringLiteral("1"));
    // Once the run has ended there is no running frame to look in, so even a global is not found.
    QVERIFY(!r.e.LookupVariable("b").Found); // not running
}

void TestScript::listingNamesRows() {
    Runner r;
    r.e.Script = "procedure Hello;\nbegin\n  Writeln('hi')\nend;\nbegin\n  Hello\nend.";
    QVERIFY(r.e.Compile());
    const QString l = r.e.Listing();
    QVERIFY(l.contains("[1] Hello"));
    // The listing marks instructions with [row:column] of their source. [3:3] is Writeln('hi') in
    // Hello and [6:3] is the call in the main block.
    QVERIFY(l.contains("[3:3]"));
    QVERIFY(l.contains("CALLH"));
    QVERIFY(l.contains("'hi'"));
    QVERIFY(l.contains("[6:3]"));
}

// The fuzz seeds and findings of both targets, replayed under the same
// limits; each must end without a crash.
void TestScript::fuzzInputs_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    for (const char* target : {"script", "htmlpars", "hosttext"}) {
        // Each target is read from two roots. A directory that does not exist lists no files and
        // adds no rows.
        for (const QString& root : {QStringLiteral(KINO_TEST_DATA "/fuzz/"),
                                    QStringLiteral(KINO_TEST_DATA "/../../fuzz/corpus/")}) {
            QDir dir(root + QLatin1String(target));
            for (const QString& f : dir.entryList(QDir::Files, QDir::Name))
                QTest::addRow("%s/%s", target, qPrintable(f)) << target << dir.filePath(f);
        }
    }
}

void TestScript::fuzzInputs() {
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    // Any target name other than script and htmlpars runs the HostText body.
    const auto body = target == "script"     ? fuzz::Script
                      : target == "htmlpars" ? fuzz::HtmlPars
                                             : fuzz::HostText;
    // Each fuzz body must return 0 for the input, and the run must end without a crash under the
    // body's own limits.
    QCOMPARE(body(bytes, size_t(data.size())), 0);
}

QTEST_GUILESS_MAIN(TestScript)
#include "tst_script.moc"
