/*
 * Tests the news ticker window: its fixed size and window flags, the scroller built as eleven
 * three-item entries, the popup menu's items, speed stepping up to its top and down to its bottom,
 * direction flipping, hiding from the menu, and scrolling by timer ticks. Each test builds its own
 * form, so no state carries between them. The screenshot test runs only when KINO_SCREENSHOT names
 * a target file.
 */
#include "ext/GsScroller.h"
#include "ext/WebNews.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

class TestWebNews : public QObject {
    Q_OBJECT
private slots:
    void creation() {
        TWEBNewsForm form;
        QCOMPARE(form.windowTitle(),
                 QStringLiteral("Информация о программе. Текущая версия : 3.06c"));
        QCOMPARE(form.size(), QSize(632, 25));
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        // The start index 1 goes with speed2_Slow; further down, index 4 pairs with
        // speed5_VeryFast and index 0 with speed1_VerySlow, so the index counts speed steps from
        // the slowest.
        QCOMPARE(form.SpeedIndex(), 1);
        TGsScroller* ticker = form.WebInfo();
        QVERIFY(ticker->Active());
        QCOMPARE(ticker->ScrollSpeed(), speed2_Slow);
        QCOMPARE(ticker->Direction(), sdRightLeft);
        QCOMPARE(ticker->Options(), TScrollerOptions(opDirectDraw | opDrawFocus));
        QCOMPARE(ticker->BorderStyle(), bsNone);
        // Eleven entries of three items: picture, captions, the entry.
        TScrollerCollection& items = ticker->Items();
        // 11 entries times 3 items gives 33, so items 3n, 3n+1 and 3n+2 belong to entry n.
        QCOMPARE(items.Count(), 33);
        for (int n = 0; n <= 10; ++n) {
            const TScrollerItem* picture = items.GetItem(3 * n);
            QVERIFY(!picture->UseTextImage());
            QCOMPARE(picture->Bitmap().size(), QSize(25, 25));
            const TScrollerItem* captions = items.GetItem(3 * n + 1);
            QCOMPARE(captions->Text1(), QStringLiteral("От"));
            QCOMPARE(captions->Text2(), QStringLiteral("Тема"));
            QCOMPARE(captions->Alignment(), taRightJustify);
            QCOMPARE(captions->FontColor(), QColor(0xFF, 0xFF, 0xFF));
            const TScrollerItem* entry = items.GetItem(3 * n + 2);
            // The sender text ends with the entry's own number in brackets, e.g. " (7)" for n = 7,
            // which ties each entry to GetNewsEntry(n).
            QVERIFY(entry->Text1().endsWith(QStringLiteral(" (%1)").arg(n)));
            QVERIFY(entry->Text1().contains(QLatin1Char('@')));
            QCOMPARE(entry->Text2(), GetNewsEntry(n));
            QCOMPARE(entry->FontColor(), QColor(0x00, 0xFF, 0x00));
            QCOMPARE(entry->Font().pointSize(), 7);
            QVERIFY(entry->UseTextImage() && entry->ImageWidth() > 0);
        }
        QCOMPARE(GetNewsEntry(1), QStringLiteral("Добалено : Ширина любой колонки изменяется "
                                                 "быстрыми клавишами - Ctrl+Right/Ctrl+Left"));
        QCOMPARE(GetNewsEntry(10),
                 QStringLiteral("Исправлено : Запоминаем максимизированность формы."));
        // Asking for an index past the last entry gives an empty string, not an error.
        QVERIFY(GetNewsEntry(11).isEmpty());
    }

    void menu() {
        TWEBNewsForm form;
        const QStringList texts = {"Показывать",         "", "Увеличить скорость",
                                   "Уменьшить скорость", "", "Сменить направление перемотки"};
        QStringList seen;
        for (QAction* a : form.PopupMenu1()->actions())
            seen << a->text();
        // The empty texts are the two separators, so the menu has three commands split into three
        // groups.
        QCOMPARE(seen, texts);
        QVERIFY(form.N1()->isChecked());
    }

    // Three speed-ups from the start reach the fastest and disable the
    // speed-up; a fourth changes nothing.
    void fasterToTheTop() {
        TWEBNewsForm form;
        for (int i = 0; i < 3; ++i)
            form.N3()->trigger();
        QCOMPARE(form.WebInfo()->ScrollSpeed(), speed5_VeryFast);
        QCOMPARE(form.SpeedIndex(), 4);
        QVERIFY(!form.N3()->isEnabled());
        QVERIFY(form.N4()->isEnabled());
        // Calling the slot directly skips the disabled action, and the index still stays at 4, so
        // the slot keeps its own bound.
        form.N3Click();
        QCOMPARE(form.SpeedIndex(), 4);
        QCOMPARE(form.WebInfo()->ScrollSpeed(), speed5_VeryFast);
    }

    void slowerToTheBottom() {
        TWEBNewsForm form;
        form.N4()->trigger();
        QCOMPARE(form.WebInfo()->ScrollSpeed(), speed1_VerySlow);
        // The slowest speed runs the scroller's timer at 110 ms.
        QCOMPARE(form.WebInfo()->Timer()->interval(), 110);
        QVERIFY(!form.N4()->isEnabled());
        QVERIFY(form.N3()->isEnabled());
        // A further slow-down at index 0 leaves it at 0.
        form.N4Click();
        QCOMPARE(form.SpeedIndex(), 0);
    }

    void directionFlips() {
        TWEBNewsForm form;
        form.N6()->trigger();
        QCOMPARE(form.WebInfo()->Direction(), sdLeftRight);
        form.N6()->trigger();
        QCOMPARE(form.WebInfo()->Direction(), sdRightLeft);
    }

    // "Показывать" hides the window and tells the main window, keeping its
    // own tick.
    void showItemHides() {
        TWEBNewsForm form;
        int told = 0;
        form.OnHideByMenu = [&] { ++told; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.WebInfo()->Timer()->isActive());
        form.N1()->trigger();
        QVERIFY(!form.isVisible());
        QCOMPARE(told, 1);
        // The tick stays set even though the window is gone; only the timer stops.
        QVERIFY(form.N1()->isChecked());
        QVERIFY(!form.WebInfo()->Timer()->isActive());
    }

    // The ticker moves with its timer and paints its pictures.
    void tickerMoves() {
        TWEBNewsForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int offset = form.WebInfo()->Ring().Offset;
        form.WebInfo()->TimerTick();
        form.WebInfo()->TimerTick();
        // Each tick shifts the ring offset one pixel, so two ticks move it by 2.
        QCOMPARE(form.WebInfo()->Ring().Offset, offset - 2);
        const QImage strip = form.WebInfo()->grab().toImage();
        int green = 0;
        // Counts pixels with strong green and little red, the colour of the entry text, to show
        // the strip painted its entries.
        for (int x = 0; x < strip.width(); ++x)
            for (int y = 0; y < strip.height(); ++y)
                green += strip.pixelColor(x, y).green() > 128 && strip.pixelColor(x, y).red() < 64;
        QVERIFY(green > 0);
    }

    void screenshot() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        TWEBNewsForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Forty ticks scroll the content into view before the grab.
        for (int i = 0; i < 40; ++i)
            form.WebInfo()->TimerTick();
        QTest::qWait(50);
        QVERIFY(form.grab().save(target));
    }
};

QTEST_MAIN(TestWebNews)
#include "tst_webnews.moc"
