/*
 * Tests the custom widgets. For TLookUpComboBox this covers completion while typing, backspace and
 * escape, shortcut words, Alt+Down popup toggling, always-complete on leaving, and flat colouring.
 * It also covers TNewListBox's horizontal extent and tab stops, TNProgressBar with its frame off,
 * and TLED cell choice, painting, change callbacks and the shared TLEDBitmap sheet. The helpers
 * Type and Focus send synthetic key and focus events straight to a widget, so most combo tests run
 * on a hidden box. Tests that need real focus, popups or painting show the widget and wait for it.
 */
#include "ui/controls/LED.h"
#include "ui/controls/LookUpComboBox.h"
#include "ui/controls/MyListBox.h"
#include "ui/controls/MyPBar.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {

// Each character goes as a press and release with Key_unknown and the character as the event text,
// so the box reacts only to the text, as it would to typed letters.
void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

// Sends the focus event directly without moving real focus, so the box's entry and leave handling
// runs on a widget that is never shown.
void Focus(QWidget* w, bool in) {
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT
private slots:
    // ------------------------------------------------------ combo box
    void completion_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("lastIndex");
        const QStringList genres{"Комедия", "Драма", "Документальный"};
        // Typed text is completed in the item's own case, with the added tail selected so that
        // more typing replaces it, and LastIndex gives the completed item's row.
        QTest::newRow("prefix in another case") << genres << "ко"
                                                << "Комедия"
                                                << "медия" << 0;
        // Драма shares only the first letter, so До completes to the item at index 2.
        QTest::newRow("first of two prefixes") << genres << "До"
                                               << "Документальный"
                                               << "кументальный" << 2;
        // An item typed whole in another case takes the item's case, leaving nothing to select.
        QTest::newRow("whole item") << genres << "драма"
                                    << "Драма"
                                    << "" << 1;
        // Without a matching item the text stays as typed and LastIndex is -1.
        QTest::newRow("no match keeps the text") << genres << "Ужасы"
                                                 << "Ужасы"
                                                 << "" << -1;
        // The first item in list order that starts with the text wins, even when a later item
        // equals it exactly.
        QTest::newRow("exact item before a longer one")
            << QStringList{"Русский субтитры", "Русский"} << "Русский"
            << "Русский субтитры"
            << " субтитры" << 0;
    }
    void completion() {
        QFETCH(QStringList, items);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(int, lastIndex);
        TLookUpComboBox box;
        box.addItems(items);
        // Empties the edit text so completion starts from nothing.
        box.setEditText(QString());
        Focus(&box, true);
        Type(&box, typed);
        QCOMPARE(box.currentText(), text);
        QCOMPARE(box.lineEdit()->selectedText(), selected);
        QCOMPARE(box.LastIndex(), lastIndex);
    }

    void backspaceRemovesTheTail() {
        TLookUpComboBox box;
        box.addItems({"Комедия", "Драма"});
        box.setEditText(QString());
        Focus(&box, true);
        Type(&box, "ко");
        // The spy is set after typing, so only the change from the backspace is counted.
        QSignalSpy changes(&box, &TLookUpComboBox::Changed);
        QTest::keyClick(&box, Qt::Key_Backspace);
        // Backspace deletes the selected tail, leaving the prefix in the item's case, and emits
        // Changed once.
        QCOMPARE(box.currentText(), QString("Ко"));
        QCOMPARE(changes.count(), 1);
        // Typing again completes again.
        Type(&box, "м");
        QCOMPARE(box.currentText(), QString("Комедия"));
        QCOMPARE(box.lineEdit()->selectedText(), QString("едия"));
    }

    void completeOff() {
        TLookUpComboBox box;
        box.addItems({"Комедия"});
        // With completion off, the typed text stays as it is.
        box.SetComplete(false);
        box.setEditText(QString());
        Type(&box, "ко");
        QCOMPARE(box.currentText(), QString("ко"));
    }

    void escapeRestoresTheTextAtEntry() {
        TLookUpComboBox box;
        box.addItems({"Комедия", "Драма"});
        box.setEditText("Драма");
        Focus(&box, true);
        Type(&box, "К");
        QCOMPARE(box.currentText(), QString("Комедия"));
        // Escape restores the text the box held at focus entry and selects all of it.
        QTest::keyClick(&box, Qt::Key_Escape);
        QCOMPARE(box.currentText(), QString("Драма"));
        QCOMPARE(box.lineEdit()->selectedText(), QString("Драма"));
    }

    void shortCutWord_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("word");
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << 0x8028;
        QTest::newRow("Ctrl+Shift+F4")
            << int(Qt::Key_F4) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0x6073;
        QTest::newRow("plain A") << int(Qt::Key_A) << 0 << 0x41;
        // A key with no code gives 0, even with a modifier held.
        QTest::newRow("key without a code") << int(Qt::Key_VolumeUp) << int(Qt::AltModifier) << 0;
    }
    void shortCutWord() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, word);
        QCOMPARE(TLookUpComboBox::ShortCutOf(key, Qt::KeyboardModifiers(modifiers)), word);
    }

    void altDownOpensAndCloses() {
        TLookUpComboBox box;
        box.addItems({"Комедия", "Драма"});
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(!box.PopupVisible());
        // The first Alt+Down goes to the box and opens the popup.
        QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(box.PopupVisible());
        // While open, the key reaches the list, which closes on it.
        QTest::keyClick(box.view(), Qt::Key_Down, Qt::AltModifier);
        QVERIFY(!box.PopupVisible());
        QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(box.PopupVisible());
        QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(!box.PopupVisible());
    }

    // Leaving a box that must hold one of its items.
    void alwaysComplete_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<QString>("left");
        // Each row types, then replaces the text without completing and leaves. With nothing
        // completed the first item is taken, and a non-item falls back to the last completed item.
        // A text that matches another item only up to case is not accepted, and an exact item
        // stays.
        QTest::newRow("nothing completed gives the first item") << ""
                                                                << "Эсперанто"
                                                                << "Английский";
        QTest::newRow("no match gives the last completed") << "Ру"
                                                           << "Русскийй"
                                                           << "Русский";
        QTest::newRow("own case keeps the last completed") << "Не"
                                                           << "русский"
                                                           << "Немецкий";
        QTest::newRow("an item stays") << "Ру"
                                       << "Английский"
                                       << "Английский";
    }
    void alwaysComplete() {
        QFETCH(QString, typed);
        QFETCH(QString, replaced);
        QFETCH(QString, left);
        TLookUpComboBox box;
        box.addItems({"Английский", "Немецкий", "Русский"});
        box.SetAlwaysComplete(true);
        box.setEditText(QString());
        Focus(&box, true);
        Type(&box, typed);
        box.setEditText(replaced); // as if typed without completing
        Focus(&box, false);
        QCOMPARE(box.currentText(), left);
    }

    // The real focus path: the box, not only its edit part, sees entering
    // and leaving.
    void enterAndLeaveThroughFocus() {
        QWidget window;
        auto* box = new TLookUpComboBox(&window);
        box->addItems({"Английский", "Русский"});
        box->SetAlwaysComplete(true);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        // Activating the window and waiting for it makes the later setFocus calls deliver real
        // focus events.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        box->setEditText("Русский");
        box->setFocus();
        QVERIFY(box->hasFocus());
        // Entering the box records its text at that moment.
        QCOMPARE(box->TextAtEntry(), QString("Русский"));
        box->setEditText("нет такого");
        other->setFocus();
        // Leaving with a non-item, when nothing was completed during this visit, gives the first
        // item.
        QCOMPARE(box->currentText(), QString("Английский"));
    }

    void withoutAlwaysCompleteTheTextStays() {
        TLookUpComboBox box;
        box.addItems({"Английский"});
        Focus(&box, true);
        box.setEditText("Эсперанто");
        Focus(&box, false);
        QCOMPARE(box.currentText(), QString("Эсперанто"));
    }

    void flatBoxTakesParentColourWhileDisabled() {
        QWidget parent;
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, QColor(5, 6, 7));
        pal.setColor(QPalette::Base, QColor(250, 250, 240));
        parent.setPalette(pal);
        auto* box = new TLookUpComboBox(&parent);
        box->SetFlat(true);
        box->setEnabled(false);
        // A disabled flat box paints its Base in the parent's Window colour, and enabling it
        // brings back the Base taken from the parent's palette.
        QCOMPARE(box->palette().color(QPalette::Base), QColor(5, 6, 7));
        box->setEnabled(true);
        QCOMPARE(box->palette().color(QPalette::Base), QColor(250, 250, 240));
        // A box that is not flat keeps its colour.
        box->SetFlat(false);
        box->setEnabled(false);
        QCOMPARE(box->palette().color(QPalette::Base), QColor(250, 250, 240));
    }

    // ------------------------------------------------------- list box
    void listExtent() {
        TNewListBox list;
        list.resize(100, 80);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QString longest(60, QChar('W'));
        const QString middle(30, QChar('W'));
        const QFontMetrics fm = list.fontMetrics();
        // Extent is the advance of the widest item's text plus one x, plus 36 pixels.
        const int longWidth = fm.horizontalAdvance(longest + "x") + 36;
        const int middleWidth = fm.horizontalAdvance(middle + "x") + 36;

        list.addItems({"a", middle});
        QCOMPARE(list.Extent(), middleWidth);
        list.insertItem(1, longest);
        QCOMPARE(list.Extent(), longWidth);
        QScrollBar* bar = list.horizontalScrollBar();
        // The scroll range plus the visible width equals the extent.
        QCOMPARE(bar->maximum() + list.viewport()->width(), longWidth);

        // Removing a shorter item keeps the range.
        delete list.takeItem(0);
        QCOMPARE(list.Extent(), longWidth);
        // Removing the widest shrinks it to the next widest and scrolls left.
        bar->setValue(bar->maximum());
        delete list.takeItem(0);
        QCOMPARE(list.Extent(), middleWidth);
        QCOMPARE(bar->value(), 0);
        // The maximum never goes below 0 when the extent fits in the viewport.
        QCOMPARE(bar->maximum(), std::max(0, middleWidth - list.viewport()->width()));

        // Changing an item's text also updates the extent.
        list.item(0)->setText(longest);
        QCOMPARE(list.Extent(), longWidth);

        list.clear();
        QCOMPARE(list.Extent(), 0);
        QCOMPARE(bar->maximum(), 0);
    }

    void listExtentFollowsFont() {
        TNewListBox list;
        list.addItem("Фильм");
        const int before = list.Extent();
        QFont big = list.font();
        // Tripling the point size must enlarge the extent, which is then recomputed from the new
        // font's metrics.
        big.setPointSize(big.pointSize() * 3);
        list.setFont(big);
        QVERIFY(list.Extent() > before);
        QCOMPARE(list.Extent(), QFontMetrics(big).horizontalAdvance("Фильмx") + 36);
    }

    void listTabStops() {
        TNewListBox list;
        list.SetTabWidth(32);
        const QFontMetrics fm = list.fontMetrics();
        // The tab stop is a quarter of the '0' advance per unit of tab width. For example, with a
        // 7-pixel '0', 32 gives round(7 × 32 × 0.25) = 56.
        const int stop = qRound(fm.horizontalAdvance('0') * 32 * 0.25);
        list.addItem("a\tb");
        QCOMPARE(list.Extent(),
                 fm.size(Qt::TextSingleLine | Qt::TextExpandTabs, "a\tbx", stop).width() + 36);
        // b lands at or past the first tab stop, so the extent is at least stop + 36.
        QVERIFY(list.Extent() >= stop + 36);
    }

    // ---------------------------------------------------- progress bar
    void progressBarFrame() {
        TNProgressBar bar;
        // The frame is on by default.
        QVERIFY(bar.ShowFrame());
        bar.resize(120, 16);
        bar.setRange(0, 100);
        bar.setValue(0);
        bar.setTextVisible(false);
        bar.SetShowFrame(false);
        QPalette pal = bar.palette();
        // The background role is set to green so its pixels can be told from the frame's and the
        // chunk's.
        pal.setColor(bar.backgroundRole(), QColor(10, 200, 30));
        bar.setPalette(pal);
        // Without the frame an empty bar is all background.
        const QImage image = bar.grab().toImage();
        // With the value at 0 and no frame or text, both far corners show only background.
        QCOMPARE(image.pixelColor(0, 0), QColor(10, 200, 30));
        QCOMPARE(image.pixelColor(119, 15), QColor(10, 200, 30));
    }

    // ----------------------------------------------------------- lights
    void ledCell_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<int>("color");
        QTest::addColumn<QPoint>("cell");
        // Cells are (column, row) in the sheet: red off at (0, 0), green lit at (1, 1), yellow lit
        // at (1, 2), and a disabled light at (0, 3) whatever its colour or state.
        QTest::newRow("red off") << true << false << int(lcRed) << QPoint(0, 0);
        QTest::newRow("green on") << true << true << int(lcGreen) << QPoint(1, 1);
        QTest::newRow("yellow on") << true << true << int(lcYellow) << QPoint(1, 2);
        QTest::newRow("disabled lit green is grey")
            << false << true << int(lcGreen) << QPoint(0, 3);
        QTest::newRow("disabled red is grey") << false << false << int(lcRed) << QPoint(0, 3);
    }
    void ledCell() {
        QFETCH(bool, enabled);
        QFETCH(bool, lit);
        QFETCH(int, color);
        QFETCH(QPoint, cell);
        QWidget parent;
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, QColor(1, 2, 3));
        parent.setPalette(pal);
        TLED led(&parent);
        led.SetLit(lit);
        led.SetColor(TLEDColor(color));
        led.setEnabled(enabled);
        QCOMPARE(QPoint(led.Column(), led.Row()), cell);
        // The widget takes exactly one 12 × 13 cell.
        QCOMPARE(led.size(), QSize(12, 13));
        const QImage shown = led.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The grab must equal the sheet's cell with its transparent colour replaced by the
        // parent's Window colour.
        QCOMPARE(shown, TLEDBitmap::Instance()->Cell(cell.x(), cell.y(), QColor(1, 2, 3)));
        // The transparent corner shows the parent's colour.
        QCOMPARE(shown.pixelColor(0, 0), QColor(1, 2, 3));
    }

    void ledSheetIsTheExpectedShape() {
        TLED led;
        const QImage& sheet = TLEDBitmap::Instance()->Picture();
        // 24 × 52 is two columns by four rows of 12 × 13 cells, and the bottom-left pixel gives
        // the transparent colour.
        QCOMPARE(sheet.size(), QSize(24, 52));
        QCOMPARE(TLEDBitmap::Instance()->TransparentColor(), sheet.pixel(0, 51));
        // Each light differs from the others.
        QSet<QByteArray> cells;
        // The raw pixel bytes of the seven listed cells go into a set, which must end up with
        // seven entries.
        for (const QPoint c : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1), QPoint(0, 2),
                               QPoint(1, 2), QPoint(0, 3)}) {
            const QImage cell = sheet.copy(c.x() * 12, c.y() * 13, 12, 13);
            cells.insert(
                QByteArray(reinterpret_cast<const char*>(cell.constBits()), cell.sizeInBytes()));
        }
        QCOMPARE(cells.size(), 7);
    }

    void ledChangeEvents() {
        TLED led;
        int fired = 0;
        led.OnChangeState = [&](TLED*) { ++fired; };
        // Setting unlit and red changes nothing from a new light's state, so no callback fires.
        // Each of the three real changes then fires once, and repeating the disable adds none.
        led.SetLit(false);
        led.SetColor(lcRed);
        QCOMPARE(fired, 0);
        led.SetLit(true);
        led.SetColor(lcGreen);
        led.setEnabled(false);
        QCOMPARE(fired, 3);
        led.setEnabled(false);
        QCOMPARE(fired, 3);
    }

    void ledSharedSheetLivesWithTheLights() {
        // With no light alive, no sheet exists. The first TLED creates it, later ones share it,
        // and it goes away with the last light.
        QVERIFY(!TLEDBitmap::Instance());
        auto first = std::make_unique<TLED>();
        const TLEDBitmap* sheet = TLEDBitmap::Instance();
        QVERIFY(sheet);
        {
            TLED second;
            QCOMPARE(TLEDBitmap::Instance(), sheet);
        }
        QVERIFY(TLEDBitmap::Instance());
        first.reset();
        QVERIFY(!TLEDBitmap::Instance());
        // A light made after that builds a fresh sheet with a loaded picture.
        TLED again;
        QVERIFY(TLEDBitmap::Instance());
        QVERIFY(!TLEDBitmap::Instance()->Picture().isNull());
    }
};

// The widgets need a full application, unlike the store tests.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
