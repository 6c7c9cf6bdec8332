/*
 * Tests an evaluator of and/or/not expressions, the stack it keeps, and three helpers that compare
 * values by an operator given as text. calculate_data rows drive calculate(), which installs a
 * handler that records each operand name it is asked for. It then checks the result, the error
 * code, the error position and the order of those names. calculate() also parses the text once and
 * runs the parsed program twice, to show that running it again changes nothing. Other slots check
 * that a new evaluation resets the error state and stack, that handler exceptions escape, how
 * number literals are read when no handler is set, and the six operator texts of the comparison
 * helpers.
 */
#include "base/Calc.h"
#include "base/Errors.h"
#include "base/Stack.h"

#include <QtTest>

namespace {

// Operands the evaluator tests resolve: "t" and every name starting with
// "X=" or "Ж" hold (-1), "f" fails (0), "boom" raises; anything else does
// not resolve.
void Resolve(QStringList& seen, const QString& name, bool& ok, int32_t& value) {
    // The name is recorded before it is judged, so an operand that raises or fails to resolve
    // still shows in seen; calculate compares this list to the row's expected order, which shows
    // how far evaluation got.
    seen << name;
    // Thrown from inside the handler so handlerExceptionsPassThrough can check that the exception
    // leaves Calculate and Execute as the same type.
    if (name == QLatin1String("boom"))
        throw EConvertError(QStringLiteral("'boom' is not a valid integer value"));
    // Resolved operands hold -1, all bits set, so the bitwise operators give boolean answers: not
    // -1 is 0, which is why "not t" expects 0 and "!!t" expects -1.
    if (name == QLatin1String("t") || name == QLatin1String("notes") ||
        name == QLatin1String("f(x y)") || name.startsWith(QLatin1String("X=")) ||
        name.startsWith(QChar(0x0416)))
        value = -1;
    else if (name == QLatin1String("f"))
        value = 0;
    else
        ok = false;
}

} // namespace

// Slots run in declaration order, each on a fresh TCalculator except stack(), which uses only
// TStack.
class TestCalc : public QObject {
    Q_OBJECT
private slots:
    // On an empty stack, Pop returns false and leaves its out value alone, so v keeps 42; Top then
    // reads 0 instead of failing.
    void stack() {
        TStack<int32_t> s;
        int32_t v = 42;
        QVERIFY(!s.Pop(v));
        QCOMPARE(v, 42);
        QCOMPARE(s.Top(), 0);
        for (int i = 1; i <= 3; ++i)
            s.Push(i * 10);
        QCOMPARE(s.Count(), 3);
        QCOMPARE(s.Top(), 30);
        // With 10, 20, 30 pushed, Peek(2) reaching the bottom value 10 shows the index counts down
        // from the top; 3 runs past the bottom and -1 is before the top, and both read 0.
        QCOMPARE(s.Peek(2), 10);
        QCOMPARE(s.Peek(3), 0);
        QCOMPARE(s.Peek(-1), 0);
        QVERIFY(s.Pop(v));
        QCOMPARE(v, 30);
        QCOMPARE(s.Count(), 2);
        s.Clear();
        QCOMPARE(s.Count(), 0);
        QVERIFY(!s.Pop(v));
        // A deep stack is freed without recursing through its cells.
        for (int i = 0; i < 200000; ++i)
            s.Push(i);
        // The cells are left pushed, so the destructor at the end of the slot is what frees them.
        QCOMPARE(s.Count(), 200000);
    }

    // The code column is 0 for success; pos is the error position the calculator reports, and it
    // is 0 when there is no error.
    void calculate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QStringList>("resolved"); // operands asked for, in order

        // Turns UTF-8 literals into a QStringList, so rows with Cyrillic names compare exactly
        // with the QStrings the handler recorded.
        const auto L = [](std::initializer_list<const char*> names) {
            QStringList l;
            for (const char* n : names)
                l << QString::fromUtf8(n);
            return l;
        };
        // Results and grouping.
        QTest::newRow("single") << "t" << -1 << 0 << 0 << L({"t"});
        // and and or share one priority and are applied left to right: (t or f) is -1, and that
        // with f is 0. Under precedence this would be -1. All three operands are resolved, so
        // there is no short-circuit.
        QTest::newRow("and/or one priority, left to right")
            << "t or f and f" << 0 << 0 << 0 << L({"t", "f", "f"});
        // (f and t) is 0, then or t gives -1; f is false yet t is still asked for after it.
        QTest::newRow("left to right again")
            << "f and t or t" << -1 << 0 << 0 << L({"f", "t", "t"});
        QTest::newRow("parentheses group")
            << "t or (f and f)" << -1 << 0 << 0 << L({"t", "f", "f"});
        QTest::newRow("parentheses first") << "f and (t or t)" << 0 << 0 << 0 << L({"f", "t", "t"});
        // not takes only the operand right after it: (!t) or t is 0 or -1, which is -1.
        QTest::newRow("not binds to one operand") << "!t or t" << -1 << 0 << 0 << L({"t", "t"});
        QTest::newRow("not of a group") << "!(t or f)" << 0 << 0 << 0 << L({"t", "f"});
        // Left to right with not on the last operand: (t or f) is -1, and with (not t), which is
        // 0, the result is 0.
        QTest::newRow("not before the second operand")
            << "t or f and not t" << 0 << 0 << 0 << L({"t", "f", "t"});
        QTest::newRow("not word") << "not t" << 0 << 0 << 0 << L({"t"});
        QTest::newRow("not before parenthesis") << "not(f)" << -1 << 0 << 0 << L({"f"});
        QTest::newRow("double not") << "!!t" << -1 << 0 << 0 << L({"t"});
        // Blanks may sit between ! and its operand, and symbols need no blanks around them, as the
        // next rows show.
        QTest::newRow("blank after !") << "t and ! f" << -1 << 0 << 0 << L({"t", "f"});
        QTest::newRow("symbols without blanks") << "f|t&f" << 0 << 0 << 0 << L({"f", "t", "f"});
        QTest::newRow("symbol after blank") << "t &f" << 0 << 0 << 0 << L({"t", "f"});
        QTest::newRow("and before parenthesis") << "t and(f)" << 0 << 0 << 0 << L({"t", "f"});
        QTest::newRow("tabs") << "t\tand\tf" << 0 << 0 << 0 << L({"t", "f"});
        QTest::newRow("nested groups")
            << "((t or f) and (f or t))" << -1 << 0 << 0 << L({"t", "f", "f", "t"});
        // Operand texts.
        QTest::newRow("brackets taken literally")
            << "X=[a b)c] and t" << -1 << 0 << 0 << L({"X=[a b)c]", "t"});
        // Inside a bracket that follows "=", the | and & symbols are operand text, so the whole
        // clause reaches the handler as one name.
        QTest::newRow("bracket with operators") << "X=[a|b&c]" << -1 << 0 << 0 << L({"X=[a|b&c]"});
        // An opening parenthesis that follows operand text belongs to the operand, so the handler
        // gets "f(x y)" with its blank.
        QTest::newRow("parenthesised group in operand")
            << "f(x y)" << -1 << 0 << 0 << L({"f(x y)"});
        QTest::newRow("cyrillic clause")
            << "ЖАНР=[Вне жанра] or f" << -1 << 0 << 0 << L({"ЖАНР=[Вне жанра]", "f"});
        // "notes" begins with "not" but is one operand; the word operator is only taken where a
        // boundary follows it.
        QTest::newRow("notes is an operand") << "notes" << -1 << 0 << 0 << L({"notes"});
        // Errors and positions.
        QTest::newRow("word operator glued") << "t andf" << 0 << 2 << 3 << L({});
        QTest::newRow("capital AND") << "t AND f" << 0 << 2 << 3 << L({});
        QTest::newRow("capital Or") << "t Or f" << 0 << 2 << 3 << L({});
        QTest::newRow("NOT is an operand") << "NOT t" << 0 << 2 << 5 << L({});
        QTest::newRow("two operands") << "t f" << 0 << 2 << 3 << L({});
        QTest::newRow("and at the end") << "t and" << 0 << 2 << 3 << L({});
        QTest::newRow("unopened parenthesis") << "t )" << 0 << 5 << 3 << L({});
        // In this row t and f were asked for before the stray parenthesis stopped evaluation,
        // while "t )" above fails with nothing resolved.
        QTest::newRow("unopened after operands")
            << "t and (f or t) )" << 0 << 5 << 16 << L({"t", "f"});
        QTest::newRow("unclosed parenthesis") << "(t" << 0 << 5 << 2 << L({});
        QTest::newRow("one of two unclosed") << "((t)" << 0 << 5 << 4 << L({});
        QTest::newRow("empty parentheses") << "()" << 0 << 3 << 2 << L({});
        QTest::newRow("bracket at operand start") << "[x]" << 0 << 3 << 1 << L({});
        QTest::newRow("closing first") << ")" << 0 << 3 << 1 << L({});
        QTest::newRow("symbol at the end") << "t &" << 0 << 4 << 3 << L({"t"});
        QTest::newRow("not at the end") << "t and !" << 0 << 4 << 7 << L({"t"});
        QTest::newRow("tab at the end") << "t or\t" << 0 << 4 << 5 << L({"t"});
        QTest::newRow("empty text") << "" << 0 << 4 << 0 << L({});
        QTest::newRow("unclosed bracket") << "X=[abc" << 0 << 4 << 3 << L({});
        // Code 3 covers malformed operand text such as an unclosed group or "()", and also an
        // operand the handler rejects.
        QTest::newRow("unclosed group in operand") << "t and g(x" << 0 << 3 << 8 << L({"t"});
        // zz still appears in the expected list, because Resolve records it before clearing ok.
        QTest::newRow("unresolved operand before operator")
            << "t and zz or t" << 0 << 3 << 11 << L({"t", "zz"});
        QTest::newRow("unresolved last operand") << "t and zz" << 0 << 3 << 8 << L({"t", "zz"});
    }

    void calculate() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(int, code);
        QFETCH(int, pos);
        QFETCH(QStringList, resolved);

        QStringList seen;
        TCalculator calc;
        // The handler gets the calculator, the operand name, ok and the value by reference;
        // Resolve fills in the last two.
        calc.OnGetValue = [&](TCalculator&, const QString& name, bool& ok, int32_t& v) {
            Resolve(seen, name, ok, v);
        };
        calc.Text = text;
        QCOMPARE(calc.Calculate(), value);
        QCOMPARE(int(calc.ErrorCode()), code);
        QCOMPARE(calc.ErrorPos(), pos);
        // Value() is only compared on success, since failing rows give 0 as their expected result.
        if (code == 0)
            QCOMPARE(calc.Value(), value);
        QCOMPARE(seen, resolved);

        // The parsed form run again gives the same answer, resolving the same
        // operands in the same order, twice over.
        const TCalcProgram program = calc.Parse();
        for (int run = 0; run < 2; ++run) {
            seen.clear();
            QCOMPARE(calc.Execute(program), value);
            QCOMPARE(int(calc.ErrorCode()), code);
            QCOMPARE(calc.ErrorPos(), pos);
            QCOMPARE(seen, resolved);
        }
    }

    // After a failing text, a later successful Calculate must report code 0, position 0 and an
    // empty stack, so no error state carries over.
    void errorsDescribeTheLatestEvaluation() {
        TCalculator calc;
        calc.Text = QStringLiteral("((1 and");
        QCOMPARE(calc.Calculate(), 0);
        QCOMPARE(int(calc.ErrorCode()), 2);
        // With no handler, operands are number literals: 1 | (2 & !0) is 1 | (2 & -1), which is 1
        // | 2, so 3.
        calc.Text = QStringLiteral("1 | (2 & !0)");
        QCOMPARE(calc.Calculate(), 3);
        QCOMPARE(int(calc.ErrorCode()), 0);
        QCOMPARE(calc.ErrorPos(), 0);
        QCOMPARE(calc.Stack().Count(), 0);
    }

    // Exceptions from the handler are not turned into error codes. The interrupted pass leaves
    // cells on the stack, and the next Calculate starts from an empty one.
    void handlerExceptionsPassThrough() {
        QStringList seen;
        TCalculator calc;
        calc.OnGetValue = [&](TCalculator&, const QString& name, bool& ok, int32_t& v) {
            Resolve(seen, name, ok, v);
        };
        calc.Text = QStringLiteral("t and boom or f");
        QVERIFY_THROWS_EXCEPTION(EConvertError, calc.Calculate());
        QVERIFY(calc.Stack().Count() > 0); // left by the interrupted pass
        calc.Text = QStringLiteral("t and f");
        QCOMPARE(calc.Calculate(), 0);
        QCOMPARE(calc.Stack().Count(), 0);
        // The comma expression sets Text and then runs Parse and Execute, so the exception is
        // checked on the parsed path inside one macro argument.
        QVERIFY_THROWS_EXCEPTION(
            EConvertError, (calc.Text = QStringLiteral("f or boom"), calc.Execute(calc.Parse())));
    }

    // When the handler clears ok, GetValue returns false and sets the value to 0, dropping both
    // the 7 the handler wrote and the 1 the caller passed in.
    void handlerClearingOkZeroesValue() {
        TCalculator calc;
        calc.OnGetValue = [](TCalculator&, const QString&, bool& ok, int32_t& v) {
            v = 7;
            ok = false;
        };
        int32_t v = 1;
        QVERIFY(!calc.GetValue(QStringLiteral("x"), v));
        QCOMPARE(v, 0);
    }

    // Without a handler, operands are read as integers and the operators work bitwise on 32 bits;
    // code 3 marks text that is not a number.
    void integersWithoutHandler_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("code");
        QTest::newRow("and is bitwise") << "12 & 10" << 8 << 0;
        QTest::newRow("or is bitwise") << "12 | 3" << 15 << 0;
        // not is a bitwise complement: ~5 is -6.
        QTest::newRow("not complements") << "not 5" << -6 << 0;
        // The $ prefix marks hexadecimal, with digits of either case: $FF and $0F is 15.
        QTest::newRow("hexadecimal") << "$FF and $0f" << 15 << 0;
        QTest::newRow("all bits") << "$FFFFFFFF" << -1 << 0;
        // 4294967297 is 2^32 + 1; only the low 32 bits are kept, which gives 1. A value beyond 64
        // bits is an error instead.
        QTest::newRow("low 32 bits") << "4294967297" << 1 << 0;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << 0 << 3;
        QTest::newRow("letters after digits") << "12a" << 0 << 3;
        QTest::newRow("dollar alone") << "$" << 0 << 3;
        QTest::newRow("not hexadecimal") << "$g1" << 0 << 3;
        // Only $ marks hexadecimal, so "0x10" is rejected like any text with letters after digits.
        QTest::newRow("0x is no prefix") << "0x10" << 0 << 3;
    }
    void integersWithoutHandler() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(int, code);
        TCalculator calc;
        calc.Text = text;
        QCOMPARE(calc.Calculate(), value);
        QCOMPARE(int(calc.ErrorCode()), code);
    }

    // kind picks the helper: card for CompareCardinal, float for CompareFloat, anything else for
    // CompareStr. a and b are given as text and converted in compare().
    void compare_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("result");
        // The six operators on each kind.
        QTest::newRow("card =") << "="
                                << "card"
                                << "5"
                                << "5" << true;
        QTest::newRow("card <>") << "<>"
                                 << "card"
                                 << "5"
                                 << "5" << false;
        QTest::newRow("card >") << ">"
                                << "card"
                                << "6"
                                << "5" << true;
        QTest::newRow("card <") << "<"
                                << "card"
                                << "6"
                                << "5" << false;
        // "=>" is the greater-or-equal operator; the ">=" row below shows that the usual spelling
        // relates nothing.
        QTest::newRow("card => equal") << "=>"
                                       << "card"
                                       << "5"
                                       << "5" << true;
        QTest::newRow("card <= less") << "<="
                                      << "card"
                                      << "4"
                                      << "5" << true;
        // -1 converted to uint32_t is 4294967295, which is above 4000000000, so the cardinal
        // comparison is unsigned.
        QTest::newRow("card -1 is the largest") << ">"
                                                << "card"
                                                << "-1"
                                                << "4000000000" << true;
        QTest::newRow("float =") << "="
                                 << "float"
                                 << "1.5"
                                 << "1.5" << true;
        QTest::newRow("float >") << ">"
                                 << "float"
                                 << "2"
                                 << "1.5" << true;
        QTest::newRow("float <=") << "<="
                                  << "float"
                                  << "2"
                                  << "1.5" << false;
        // NaN compares unequal to everything, itself included, as IEEE comparisons give; so <> is
        // true and = is false.
        QTest::newRow("float nan <>") << "<>"
                                      << "float"
                                      << "nan"
                                      << "1" << true;
        QTest::newRow("float nan =") << "="
                                     << "float"
                                     << "nan"
                                     << "nan" << false;
        // Strings compare character by character, not as numbers: '2' sorts after '1', so "2" >
        // "10".
        QTest::newRow("str ordinal 2 > 10") << ">"
                                            << "str"
                                            << "2"
                                            << "10" << true;
        QTest::newRow("str prefix smaller") << "<"
                                            << "str"
                                            << "ab"
                                            << "abc" << true;
        QTest::newRow("str case-sensitive") << "="
                                            << "str"
                                            << "ab"
                                            << "AB" << false;
        QTest::newRow("str lower after upper") << ">"
                                               << "str"
                                               << "a"
                                               << "Z" << true;
        QTest::newRow("str empty") << "="
                                   << "str"
                                   << ""
                                   << "" << true;
        // Windows-1251 byte order: Ё (A8) and ё (B8) come before А (C0).
        QTest::newRow("str yo before A") << "<"
                                         << "str"
                                         << "ё"
                                         << "А" << true;
        QTest::newRow("str cyrillic after latin") << ">"
                                                  << "str"
                                                  << "а"
                                                  << "z" << true;
        QTest::newRow("str =>") << "=>"
                                << "str"
                                << "b"
                                << "a" << true;
        QTest::newRow("str <>") << "<>"
                                << "str"
                                << "b"
                                << "a" << true;
        // Texts that are none of the six relate nothing.
        QTest::newRow(">= is not an operator") << ">="
                                               << "card"
                                               << "5"
                                               << "5" << false;
        QTest::newRow("== is not an operator") << "=="
                                               << "str"
                                               << "a"
                                               << "a" << false;
        QTest::newRow(">< is not an operator") << "><"
                                               << "float"
                                               << "1"
                                               << "2" << false;
        // The operator text is matched exactly, so a trailing blank makes it unknown, and the
        // result is false.
        QTest::newRow("blank is not trimmed") << "= "
                                              << "card"
                                              << "1"
                                              << "1" << false;
        QTest::newRow("empty operator") << ""
                                        << "str"
                                        << "a"
                                        << "a" << false;
    }
    // Operands go through toLongLong and then uint32_t, so "-1" becomes 4294967295 and
    // "4000000000", which is past int range, keeps its value.
    void compare() {
        QFETCH(QString, op);
        QFETCH(QString, kind);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, result);
        if (kind == QLatin1String("card"))
            QCOMPARE(CompareCardinal(op, uint32_t(a.toLongLong()), uint32_t(b.toLongLong())),
                     result);
        else if (kind == QLatin1String("float"))
            QCOMPARE(CompareFloat(op, a.toDouble(), b.toDouble()), result);
        else
            QCOMPARE(CompareStr(op, a, b), result);
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCalc)
#include "tst_calc.moc"
