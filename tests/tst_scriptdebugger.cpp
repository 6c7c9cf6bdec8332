// The script editor's debugger without its window: compile log and caret,
// run-time errors, breakpoints and stepping, pause, resume and reset, watch
// and evaluate texts, line marks.
#include "ext/script/ScriptDebugger.h"

#include <QtTest>
#include <deque>

namespace {

// A debugger with its hooks recorded; Actions run one per pause, each from
// the wait's event loop as a user's click would.
struct Rig {
    // Declared before d so that it is constructed first; d is initialised with a reference to it.
    TCompiler compiler;
    TScriptDebugger d{compiler};
    // Every (row, col) pair the debugger sends through OnCaret, in order of arrival.
    QList<QPair<int, int>> carets;
    // A copy of Caption taken at each OnCaptionChanged, so a test can check the whole sequence of
    // captions.
    QStringList captions;
    // Consumed from the front, one per pause. Once it is empty, the next pause resets the run.
    std::deque<std::function<void()>> actions;
    // ActiveLine at each pause, in order; tests compare its head against the expected row path.
    QList<int> pausedAt;

    Rig() {
        d.OnCaret = [this](int row, int col) { carets << qMakePair(row, col); };
        // Pumps the Qt event loop while a script runs or waits, so that the single-shot timers
        // queued by tests and by OnPaused can fire at all.
        d.ProcessMessages = [] { QCoreApplication::processEvents(); };
        d.OnCaptionChanged = [this] { captions << d.Caption; };
        // The action is deferred with a zero timer, so it runs from the paused wait's event loop
        // after the hook returns, never inside the hook itself.
        d.OnPaused = [this] {
            pausedAt << d.ActiveLine;
            if (actions.empty()) {
                // An unscripted pause would wait for ever: end the run.
                QTimer::singleShot(0, [this] { d.Reset(); });
                return;
            }
            // Moved out before pop_front so the stored function is not destroyed while still
            // needed.
            auto act = std::move(actions.front());
            actions.pop_front();
            QTimer::singleShot(0, std::move(act));
        };
    }
};

// Inc2 adds 1 twice, so G goes 1 -> 3 on row 9 and 3 -> 30 on row 10. The trailing numbers are the
// 1-based rows the debugger reports.
const QByteArray kSteps = "var G: Integer;\n"                 // 1
                          "procedure Inc2(var X: Integer);\n" // 2
                          "begin\n"                           // 3
                          "  X := X + 1;\n"                   // 4
                          "  X := X + 1;\n"                   // 5
                          "end;\n"                            // 6
                          "begin\n"                           // 7
                          "  G := 1;\n"                       // 8
                          "  Inc2(G);\n"                      // 9
                          "  G := G * 10;\n"                  // 10
                          "end.\n";                           // 11

} // namespace

class TestScriptDebugger : public QObject {
    Q_OBJECT
private slots:
    // Columns: the expected Compile result, a prefix per expected Log line, and the first caret's
    // row and column. Row 0 means no caret is expected.
    void compileLogAndCaret_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        // X is undeclared; it starts after two spaces on row 2, giving the 1-based position (2:3)
        // in both the log text and the caret.
        QTest::newRow("error") << QByteArray("begin\n  X := 1;\nend.") << false
                               << QStringList{QStringLiteral("[Error] (2:3): ")} << 2 << 3;
        // A hint alone does not fail the compile. The caret still jumps to (2:5), where Unused
        // starts after the four characters of "var ".
        QTest::newRow("hint only")
            << QByteArray("procedure P;\nvar Unused: Integer;\nbegin\nend;\nbegin\n  P;\nend.")
            << true
            << QStringList{QStringLiteral("[Hint] (2:5): Variable 'Unused' never used"),
                           QStringLiteral("Succesfully compiled")}
            << 2 << 5;
        // A clean compile logs only the success line and never calls OnCaret.
        QTest::newRow("clean") << QByteArray("begin\nend.") << true
                               << QStringList{QStringLiteral("Succesfully compiled")} << 0 << 0;
    }
    void compileLogAndCaret() {
        QFETCH(QByteArray, source);
        QFETCH(bool, ok);
        QFETCH(QStringList, log);
        QFETCH(int, row);
        QFETCH(int, col);
        Rig r;
        // The stale entry must be gone afterwards, because the sizes below only match if Compile
        // clears Log first.
        r.d.Log = {QStringLiteral("old line")};
        QCOMPARE(r.d.Compile(source), ok);
        QCOMPARE(r.d.Log.size(), log.size());
        for (int i = 0; i < log.size(); ++i)
            QVERIFY2(r.d.Log[i].startsWith(log[i]), qPrintable(r.d.Log[i]));
        if (row == 0)
            QVERIFY(r.carets.isEmpty());
        else
            QCOMPARE(r.carets.value(0), qMakePair(row, col));
    }

    // Runs two scripts on one debugger: a success, then a division by zero.
    void runLogAndRuntimeError() {
        Rig r;
        r.d.Run("begin\nend.");
        QCOMPARE(r.d.Log.last(), QStringLiteral("Succesfully Execute"));
        // Exactly two caption changes: Running on start and the plain title once the run ends.
        QCOMPARE(r.captions, (QStringList{"Editor - Running", "Editor"}));

        // B is 0 when row 4 divides, so the run stops with a runtime error there.
        r.d.Run("var A, B: Integer;\nbegin\n  B := 0;\n  A := 10 div B;\nend.");
        const QRegularExpression line(
            QStringLiteral(R"(^Runtime Error: .+ at \[4:\d+\] bytecode pos:0:\d+$)"));
        QVERIFY2(line.match(r.d.Log.last()).hasMatch(), qPrintable(r.d.Log.last()));
        // The caret follows the runtime error to its row.
        QCOMPARE(r.carets.last().first, 4);
        QVERIFY(!r.d.Running());
    }

    void breakpointWatchesAndResume() {
        Rig r;
        // During the pause the record R and the unknown NOPE leave blank entries. After the run,
        // RefreshWatches writes "name: Unknown variable" instead.
        r.d.WatchNames = {"I", "S", "E", "C", "R", "D", "NOPE", "B"};
        r.d.WatchLines = QStringList(8, QString());
        QStringList seen;
        QString recordLine, unknownLine;
        // Row 5 is "I := 8;", so the pause comes before that assignment runs.
        r.d.ToggleBreakpoint(5);
        r.actions.push_back([&] {
            seen = r.d.WatchLines;
            // NewWatchLine answers in the "name: ..." form and names why a value is missing,
            // unlike the blank entries the paused refresh leaves.
            recordLine = r.d.NewWatchLine(QStringLiteral("Rec"));
            unknownLine = r.d.NewWatchLine(QStringLiteral("Nope"));
            QCOMPARE(r.d.Caption, QStringLiteral("Editor - Paused"));
            QCOMPARE(r.d.ActiveLine, 5);
            QCOMPARE(r.d.MarkOf(5), TLineMark::Breakpoint);
            // An empty source means resume the paused run, not compile a new script.
            r.d.Run(QByteArray()); // resumes
        });
        r.d.Run("var I: Integer; S, E: string; C: Char; R: record A: Integer end; D: Double;\n"
                "  Rec: record A: Integer end; B: Byte;\n"
                "begin\n"
                "  I := -7; S := 'ab'; C := 'A'; D := 1.5; B := 200;\n"
                "  I := 8;\n"
                "end.");
        // The expected texts show the format rules: strings quoted, an empty string as '', a Char
        // as #A, a Double as 1.5 and a Byte as 200.
        QCOMPARE(seen, (QStringList{"I = -7", "S = 'ab'", "E = ''", "C = #A", "", "D = 1.5", "",
                                    "B = 200"}));
        QCOMPARE(recordLine, QStringLiteral("Rec: Unknown type"));
        QCOMPARE(unknownLine, QStringLiteral("Nope: Unknown variable"));
        QCOMPARE(r.d.Log.last(), QStringLiteral("Succesfully Execute"));
        QCOMPARE(r.d.Caption, QStringLiteral("Editor"));
        // Once the run ends, the active line goes back to 0.
        QCOMPARE(r.d.ActiveLine, 0);
        // After the run the watches read as unknown.
        r.d.RefreshWatches();
        QCOMPARE(r.d.WatchLines.first(), QStringLiteral("I: Unknown variable"));
    }

    void stepIntoAndOver() {
        // Step into enters the routine; step over runs it as one line.
        Rig into;
        // Five actions cover the five pauses 8, 9, 4, 5 and 10. Any further pause finds the queue
        // empty and resets, so only the first five rows are compared.
        for (int i = 0; i < 5; ++i)
            into.actions.push_back([&] { into.d.StepInto(QByteArray()); });
        // Given source, StepInto compiles and starts the run, then stops at the first statement,
        // row 8; row 1 is only a declaration.
        into.d.StepInto(kSteps);
        // Rows 4 and 5 are inside Inc2, so stepping into entered the routine.
        QCOMPARE(into.pausedAt.mid(0, 5), (QList<int>{8, 9, 4, 5, 10}));

        Rig over;
        int watched = 0;
        over.d.WatchNames = {"G"};
        over.d.WatchLines = {QString()};
        for (int i = 0; i < 3; ++i)
            over.actions.push_back([&] {
                // At row 10, Inc2 has run in full, so G is 1 + 1 + 1 = 3 and G * 10 has not
                // happened yet.
                if (over.d.ActiveLine == 10)
                    watched = over.d.WatchLines.first() == QLatin1String("G = 3");
                over.d.StepOver(QByteArray());
            });
        over.d.StepOver(kSteps);
        // Rows 4 and 5 never pause: StepOver ran Inc2 as part of row 9.
        QCOMPARE(over.pausedAt.mid(0, 3), (QList<int>{8, 9, 10}));
        QVERIFY(watched);
        QCOMPARE(over.d.Log.last(), QStringLiteral("Succesfully Execute"));
    }

    void pauseEndlessLoopThenReset() {
        Rig r;
        bool paused = false;
        r.actions.push_back([&] {
            // The loop is the only statement and sits on row 3, so any pause lands there.
            paused = r.d.Paused() && r.d.ActiveLine == 3;
            r.d.Reset();
        });
        // Pause comes from the event loop while the script runs.
        QTimer::singleShot(20, [&] { r.d.Pause(); });
        r.d.Run("var I: Integer;\nbegin\n  while True do I := I + 1;\nend.");
        QVERIFY(paused);
        QVERIFY(!r.d.Running());
        // A Reset during a pause still logs the success line.
        QCOMPARE(r.d.Log.last(), QStringLiteral("Succesfully Execute"));
    }

    // Step Over and Step Into on a script that runs freely stop it at its
    // next statement, where it waits like any paused script.
    void stepWhileRunningStops_data() {
        QTest::addColumn<bool>("into");
        QTest::newRow("step over") << false;
        QTest::newRow("step into") << true;
    }
    // One queued action records the pause and resets; without it, the Rig's own reset on an empty
    // queue would end the run instead.
    void stepWhileRunningStops() {
        QFETCH(bool, into);
        Rig r;
        bool paused = false;
        r.actions.push_back([&] {
            paused = r.d.Paused() && r.d.ActiveLine == 3;
            r.d.Reset();
        });
        // After 20 ms the loop is running freely. The empty source means the step applies to that
        // run.
        QTimer::singleShot(20, [&] {
            QVERIFY(r.d.Running() && !r.d.Paused());
            into ? r.d.StepInto(QByteArray()) : r.d.StepOver(QByteArray());
        });
        // Without the step the loop would never end: stop it after a while.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { r.d.Reset(); });
        guard.start(3000);
        r.d.Run("var I: Integer;\nbegin\n  while True do I := I + 1;\nend.");
        QVERIFY(paused);
        // A single pause: the action's Reset ends the run, so no second pause follows.
        QCOMPARE(r.pausedAt, QList<int>{3});
        QVERIFY(!r.d.Running());
    }

    void commandsOnIdleEngineDoNothing() {
        Rig r;
        // Both calls on an engine that never ran change nothing and write nothing to Log.
        r.d.Pause();
        r.d.Reset();
        QVERIFY(!r.d.Running());
        QVERIFY(r.d.Log.isEmpty());
        // Compiling under a paused run is refused.
        bool refused = false;
        // Runs at the first kSteps pause on row 8, while the run is still alive.
        r.actions.push_back([&] {
            refused = !r.d.Compile("begin end.");
            r.d.Reset();
        });
        r.d.StepOver(kSteps);
        QVERIFY(refused);
    }

    void deletingWatchKeepsLinesAligned() {
        Rig r;
        r.d.WatchNames = {"A", "B", "C"};
        // Without a run, every name gets a "name: Unknown variable" line, so WatchLines matches
        // WatchNames one to one.
        r.d.RefreshWatches();
        // Removes the entry at index 1 from both lists together, keeping them aligned.
        r.d.RemoveWatch(1);
        r.d.RemoveWatch(7); // outside: nothing
        QCOMPARE(r.d.WatchNames, (QStringList{"A", "C"}));
        QCOMPARE(r.d.WatchLines, (QStringList{"A: Unknown variable", "C: Unknown variable"}));
    }

    void newWatchAndEvaluateTexts() {
        Rig r;
        // Before any run, nothing is known: the watch form keeps the name, and the evaluate form
        // gives only the reason.
        QCOMPARE(r.d.NewWatchLine("X"), QStringLiteral("X: Unknown variable"));
        QCOMPARE(r.d.EvaluateLine("X"), QStringLiteral("Unknown variable"));
        QStringList lines;
        r.actions.push_back([&] {
            // Lookups ignore case ("x" finds X) but keep the name as typed. EvaluateLine gives the
            // bare value and VariableLine the "name = value" form. X is still 0 at the row 3
            // pause, and the record REC gives "Unknown type".
            lines << r.d.NewWatchLine("x") << r.d.EvaluateLine("X") << r.d.EvaluateLine("REC")
                  << r.d.EvaluateLine("Y") << r.d.VariableLine("x");
            r.d.Run(QByteArray());
        });
        r.d.ToggleBreakpoint(3);
        r.d.Run("var X: Integer; Rec: record A: Integer end;\nbegin\n  X := 5;\nend.");
        QCOMPARE(lines, (QStringList{"x: 0", "0", "Unknown type", "Unknown variable", "x = 0"}));
    }

    void localsBeforeGlobals() {
        Rig r;
        QString inRoutine;
        r.actions.push_back([&] {
            inRoutine = r.d.VariableLine("N");
            r.d.Run(QByteArray());
        });
        r.d.ToggleBreakpoint(4);
        // The parameter N shadows the global N, which holds 1 when P(42) is called.
        r.d.Run("var N: Integer;\nprocedure P(N: Integer);\nbegin\n  N := N;\nend;\n"
                "begin\n  N := 1;\n  P(42);\nend.");
        // 42 shows that inside P the parameter is found before the global.
        QCOMPARE(inRoutine, QStringLiteral("N = 42"));
    }

    void lineMarkPriority() {
        Rig r;
        r.d.ToggleBreakpoint(3);
        // Set directly, without a run, to test only the priority between marks.
        r.d.ActiveLine = 3;
        // On a line that has both, the breakpoint mark wins over the active line.
        QCOMPARE(r.d.MarkOf(3), TLineMark::Breakpoint);
        r.d.ToggleBreakpoint(3);
        QCOMPARE(r.d.MarkOf(3), TLineMark::Active);
        QCOMPARE(r.d.MarkOf(4), TLineMark::None);
        r.d.ActiveLine = -1;
        // A line of -1 gives no mark, even when it equals ActiveLine.
        QCOMPARE(r.d.MarkOf(-1), TLineMark::None);
    }

    // Indexes are 0-based. An index on the character just past a word (7, the "(" after "Copy") or
    // beyond the line's end ("past end") still yields that word. Runs of digits and non-ASCII
    // letters give an empty result.
    void identifierAt_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("word");
        QTest::newRow("inside") << "s:=Copy(x, 1)" << 5 << "Copy";
        QTest::newRow("after word") << "s:=Copy(x, 1)" << 7 << "Copy";
        QTest::newRow("start") << "s:=Copy(x, 1)" << 0 << "s";
        QTest::newRow("blank") << "a  b" << 2 << "";
        QTest::newRow("digits") << "x := 12" << 6 << "";
        QTest::newRow("underscore") << "my_var2 := 1" << 3 << "my_var2";
        QTest::newRow("cyrillic") << "Имя := 1" << 1 << "";
        QTest::newRow("past end") << "abc" << 10 << "abc";
    }
    void identifierAt() {
        QFETCH(QString, line);
        QFETCH(int, index);
        QFETCH(QString, word);
        QCOMPARE(IdentifierAt(line, index), word);
    }
};

QTEST_MAIN(TestScriptDebugger)
#include "tst_scriptdebugger.moc"
