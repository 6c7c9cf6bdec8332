/*
 * Tests the scroller's pure core and then its widget. The core part covers the speed table, the
 * throw rules applied when a drag is released, link classification, the item's image size, and
 * `TScrollerRing`'s placement of items on a strip in both directions. The item widths are set by
 * `MakeRing` and the layouts are checked as "index@x" strings from `Drawn`. The widget tests show
 * a `TGsScroller`, drive it with simulated mouse events and read back what it asked the desktop to
 * open. `TUrlCatcher` handles each checked scheme for as long as it lives.
 */
#include "base/GsScrollerCore.h"
#include "ext/GsScroller.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {

// Opens nothing: records every address the desktop was asked to open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object's `Open` slot for each scheme, so `QDesktopServices::openUrl` on any
    // of them calls the slot instead of the system. Exec and file are caught too, so an attempt to
    // open them would show up in `Opened`.
    TUrlCatcher() {
        for (const char* scheme : Schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    // Removes the handlers so that a later test's desktop calls no longer reach an object that has
    // been destroyed.
    ~TUrlCatcher() override {
        for (const char* scheme : Schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // The string form of each URL received, in order of arrival.
    QStringList Opened;
public slots:
    void Open(const QUrl& url) { Opened << url.toString(); }

private:
    // The constructor and the destructor loop over this same list, so every handler that is set is
    // also unset.
    static constexpr const char* Schemes[] = {"http", "https", "mailto", "exec", "file"};
};

// A ring of bitmap items of the given widths.
void MakeRing(TScrollerCollection& items, std::initializer_list<int> widths) {
    items.Clear();
    for (int w : widths) {
        TScrollerItem* item = items.Add();
        if (w > 0) {
            // A positive width gives a 10-pixel-high red bitmap, so the item's image width is
            // exactly `w`.
            QImage image(w, 10, QImage::Format_RGB32);
            image.fill(Qt::red);
            item->SetBitmap(image);
        } else {
            item->SetUseTextImage(false); // an empty bitmap: no width
        }
    }
}

// Turns a pass into one comparable string in draw order, for example "0@0 1@30 2@70".
QString Drawn(const std::vector<TDrawnItem>& drawn) {
    QStringList out;
    for (const TDrawnItem& d : drawn)
        out << QStringLiteral("%1@%2").arg(d.Index).arg(d.X);
    return out.join(u' ');
}

} // namespace

class TestGsScroller : public QObject {
    Q_OBJECT
private slots:
    void speedTable() {
        // The speeds are indexed 0 to 4 by casting the loop counter. The slowest has interval 110
        // and step 1; the rest share interval 50 with steps 1 to 4.
        const int expected[5][2] = {{110, 1}, {50, 1}, {50, 2}, {50, 3}, {50, 4}};
        for (int s = 0; s < 5; ++s) {
            QCOMPARE(SpeedStep(TScrollSpeed(s)).Interval, expected[s][0]);
            QCOMPARE(SpeedStep(TScrollSpeed(s)).Step, expected[s][1]);
        }
    }

    // The distance of a throw along and against the current direction.
    void releaseThrow_data() {
        // Along the direction, a drag of up to 50 pixels is very slow and each further 50 raises
        // the speed by one, so 201 or more is very fast. Against it, the direction flips and the
        // speed stops at normal, even for 500.
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("newDirection");
        QTest::addColumn<int>("speed");
        // Right-to-left: a drag to the left (negative) goes along.
        const int along[][2] = {{50, speed1_VerySlow}, {51, speed2_Slow},     {100, speed2_Slow},
                                {101, speed3_Normal},  {150, speed3_Normal},  {151, speed4_Fast},
                                {200, speed4_Fast},    {201, speed5_VeryFast}};
        for (const auto& [d, speed] : along) {
            QTest::addRow("along right-to-left %d", d)
                << -d << int(sdRightLeft) << int(sdRightLeft) << speed;
            QTest::addRow("along left-to-right %d", d)
                << d << int(sdLeftRight) << int(sdLeftRight) << speed;
        }
        const int against[][2] = {{1, speed1_VerySlow}, {50, speed1_VerySlow},
                                  {51, speed2_Slow},    {100, speed2_Slow},
                                  {101, speed3_Normal}, {500, speed3_Normal}};
        for (const auto& [d, speed] : against) {
            QTest::addRow("against right-to-left %d", d)
                << d << int(sdRightLeft) << int(sdLeftRight) << speed;
            QTest::addRow("against left-to-right %d", d)
                << -d << int(sdLeftRight) << int(sdRightLeft) << speed;
        }
        // A zero distance keeps both the direction and the speed passed in.
        QTest::newRow("release at the press point")
            << 0 << int(sdLeftRight) << int(sdLeftRight) << int(speed4_Fast);
    }
    void releaseThrow() {
        QFETCH(int, distance);
        QFETCH(int, direction);
        QFETCH(int, newDirection);
        QFETCH(int, speed);
        // `speed4_Fast` is the current speed, which is what the zero-distance row expects back.
        const TThrow t = ReleaseThrow(distance, TScrollDirection(direction), speed4_Fast);
        QCOMPARE(int(t.Direction), newDirection);
        QCOMPARE(int(t.Speed), speed);
    }

    void classifyLink_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("kind");
        // The scheme match ignores case and surrounding blanks. A file link or a bare host gives
        // `None`.
        QTest::newRow("http") << "http://example.org/a" << int(TLinkKind::Web);
        QTest::newRow("capitals") << "HTTP://EXAMPLE.ORG" << int(TLinkKind::Web);
        QTest::newRow("mixed https") << "  HtTpS://example.org " << int(TLinkKind::Web);
        QTest::newRow("mail") << "MailTo:a@example.org" << int(TLinkKind::Mail);
        QTest::newRow("exec") << "EXEC:/bin/sh" << int(TLinkKind::Exec);
        QTest::newRow("file") << "file:///etc/passwd" << int(TLinkKind::None);
        QTest::newRow("no scheme") << "example.org" << int(TLinkKind::None);
        QTest::newRow("blank") << "   " << int(TLinkKind::None);
    }
    void classifyLink() {
        QFETCH(QString, link);
        QFETCH(int, kind);
        QCOMPARE(int(ClassifyLink(link)), kind);
    }

    void itemAttributes() {
        TScrollerCollection items;
        // The text picture takes its height from this callback, hence the 8×20 size below.
        items.ClientHeight = [] { return 20; };
        TScrollerItem* item = items.Add();
        QCOMPARE(item->Margin(), uint16_t(4));
        QVERIFY(item->UseTextImage());
        // Margin is capped at 8.
        item->SetMargin(20);
        // The default margin is 4, and 20 is capped to 8.
        QCOMPARE(item->Margin(), uint16_t(8));
        // No texts: Margin pixels of plain background, 1 when Margin is 0.
        item->SetBackground(QColor(0x10, 0x20, 0x30));
        QCOMPARE(item->ImageWidth(), 8);
        QCOMPARE(item->TextImage().size(), QSize(8, 20));
        QCOMPARE(item->TextImage().pixelColor(3, 10), QColor(0x10, 0x20, 0x30));
        item->SetMargin(0);
        // With no texts the width is the margin, or 1 when the margin is 0.
        QCOMPARE(item->ImageWidth(), 1);
        // One text: its width and both margins.
        item->SetMargin(5);
        item->SetText1(QStringLiteral("Новости"));
        const int w1 = QFontMetrics(item->Font()).horizontalAdvance(QStringLiteral("Новости"));
        // With margin 5 the width is the text advance plus 5 on each side.
        QCOMPARE(item->ImageWidth(), w1 + 10);
        // Two texts: the wider one.
        item->SetText2(QStringLiteral("Более длинная строка"));
        const int w2 =
            QFontMetrics(item->Font()).horizontalAdvance(QStringLiteral("Более длинная строка"));
        QCOMPARE(item->ImageWidth(), std::max(w1, w2) + 10);
        // An empty bitmap leaves the item on its text picture; a real one
        // switches it over.
        item->SetBitmap(QImage());
        QVERIFY(item->UseTextImage());
        QImage picture(25, 25, QImage::Format_RGB32);
        picture.fill(Qt::green);
        item->SetBitmap(picture);
        QVERIFY(!item->UseTextImage());
        QCOMPARE(item->ImageWidth(), 25);
        // Comparing addresses shows `GetImage` returns the bitmap object itself once the item uses
        // it.
        QCOMPARE(&item->GetImage(), &item->Bitmap());
        // A copy carries everything.
        TScrollerItem* copy = items.Add();
        item->Hyperlink = QStringLiteral("http://example.org");
        // `Assign` copies the link, the texts and the bitmap; the copy reports width 25 like its
        // source.
        copy->Assign(*item);
        QCOMPARE(copy->Hyperlink, item->Hyperlink);
        QCOMPARE(copy->Text2(), item->Text2());
        QCOMPARE(copy->ImageWidth(), 25);
        // A text as long as a book is still drawn, cut at the painter's limit.
        copy->SetUseTextImage(true);
        copy->SetText1(QString(100000, QLatin1Char('W')));
        // 32767 is the limit the width must stay within. The picture must still be non-null.
        QVERIFY(copy->ImageWidth() <= 32767);
        QVERIFY(!copy->TextImage().isNull());
    }

    void changesRepaintOnlyWhileStill() {
        TScrollerCollection items;
        bool active = false;
        int repaints = 0;
        int changes = 0;
        // `OwnerActive` and `Repaint` are the collection's callbacks. A change repaints only while
        // the owner reports inactive, while `OnChange` fires on each change.
        items.OwnerActive = [&] { return active; };
        items.Repaint = [&] { ++repaints; };
        TScrollerItem* item = items.Add();
        item->OnChange = [&](TScrollerItem*) { ++changes; };
        item->SetAlignment(taCenter);
        QVERIFY(repaints > 0);
        QVERIFY(changes > 0);
        active = true;
        repaints = 0;
        item->SetText1(QStringLiteral("x"));
        // Once active, a change makes no `Repaint` call.
        QCOMPARE(repaints, 0);
    }

    void rightToLeftPass() {
        TScrollerCollection items;
        MakeRing(items, {30, 40, 50});
        TScrollerRing ring(items);
        ring.Width = 100;
        // Before `Mend` the indexes are not set up for these items, so `Pass` draws nothing.
        QVERIFY(ring.Pass(true).empty()); // not mended yet: nothing drawn
        ring.Mend();
        QCOMPARE(ring.FirstIndex, 0);
        QCOMPARE(ring.LastIndex, 2);
        // Items are laid from Offset 0 left to right until one reaches the width. After the pass,
        // `EndX` is 70+50 = 120 and Offset has moved to -2.
        QCOMPARE(Drawn(ring.Pass(true)), QStringLiteral("0@0 1@30 2@70"));
        QCOMPARE(ring.LastIndex, 2);
        QCOMPARE(ring.EndX, 120);
        QCOMPARE(ring.Offset, -2);
        // The first item leaves on the left: the next one leads.
        ring.Offset = -31;
        // At Offset -31, item 0 spans -31..-1 and is wholly off the strip, so item 1 leads at
        // -31+30 = -1. Then 2 is at 39 and 0 at 89. A pass with false leaves Offset at -1.
        QCOMPARE(Drawn(ring.Pass(false)), QStringLiteral("1@-1 2@39 0@89"));
        QCOMPARE(ring.FirstIndex, 1);
        QCOMPARE(ring.Offset, -1);
        QCOMPARE(ring.LastIndex, 0);
    }

    void leftToRightPass() {
        TScrollerCollection items;
        MakeRing(items, {30, 40, 50});
        TScrollerRing ring(items);
        ring.Width = 100;
        ring.Direction = sdLeftRight;
        ring.Mend();
        // In this direction layout is anchored on `EndX`, the strip's right end, and runs
        // backwards from the last item.
        ring.EndX = 100;
        // From `EndX` 100: item 2 at 50, item 1 at 10, item 0 at -20. Offset records the leftmost
        // x, and `EndX` moves right by 2.
        QCOMPARE(Drawn(ring.Pass(true)), QStringLiteral("2@50 1@10 0@-20"));
        QCOMPARE(ring.FirstIndex, 0);
        QCOMPARE(ring.Offset, -20);
        QCOMPARE(ring.EndX, 102);
        // The last item leaves on the right: the one before it leads.
        ring.EndX = 151;
        // At `EndX` 151, item 2 would start at 101, past width 100, so it is dropped. Item 1 ends
        // at 101 and starts at 61, then 0 is at 31 and 2 at -19.
        QCOMPARE(Drawn(ring.Pass(false)), QStringLiteral("1@61 0@31 2@-19"));
        QCOMPARE(ring.LastIndex, 1);
    }

    // A ring narrower than the strip is drawn round and round.
    void narrowRingRepeats() {
        TScrollerCollection items;
        MakeRing(items, {30, 20});
        TScrollerRing ring(items);
        ring.Width = 100;
        ring.Mend();
        // The two items total 50 pixels, so the ring repeats. An item starting exactly at 100 is
        // not drawn.
        QCOMPARE(Drawn(ring.Pass(false)), QStringLiteral("0@0 1@30 0@50 1@80"));
        // Far off to the left it still draws the same strip, at once.
        ring.Offset = -1000000000;
        // The size bound shows that a pass covers only the visible strip, however far the offset
        // has run.
        QVERIFY(ring.Pass(true).size() <= 8);
    }

    // Zero-width rings and removed items end every loop.
    void degenerateRings() {
        TScrollerCollection items;
        TScrollerRing ring(items);
        ring.Mend();
        QVERIFY(ring.Pass(true).empty());
        // An empty collection has no item to hit, which gives -1.
        QCOMPARE(ring.ItemAtX(10), -1);
        MakeRing(items, {0, 0, 0});
        ring.Mend();
        for (const TScrollDirection d : {sdRightLeft, sdLeftRight}) {
            ring.Direction = d;
            QVERIFY(ring.Pass(true).empty());
        }
        // With all widths zero, the hit test falls back to `FirstIndex` and nothing is drawn or
        // dragged.
        QCOMPARE(ring.ItemAtX(50), ring.FirstIndex);
        QVERIFY(ring.DragTo(10).empty());
        // Indexes past a shortened ring are mended by the next paint.
        MakeRing(items, {30, 40, 50});
        ring.FirstIndex = 2;
        ring.LastIndex = 2;
        MakeRing(items, {30});
        // With indexes 2 left over on a one-item ring, `Pass` draws nothing until `Mend` resets
        // them to 0.
        QVERIFY(ring.Pass(false).empty());
        ring.Mend();
        QCOMPARE(ring.FirstIndex, 0);
        QCOMPARE(ring.LastIndex, 0);
        QVERIFY(!ring.Pass(false).empty());
    }

    void itemAtX_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("itemX");
        QTest::newRow("first") << 0 << 10 << 0 << 0;
        // An x equal to an item's right edge still hits that item, so 31 is the first x of item 1.
        QTest::newRow("right edge belongs to the item") << 0 << 30 << 0 << 0;
        QTest::newRow("second") << 0 << 31 << 1 << 30;
        // At Offset -10, item 2 starts at -10+30+40 = 60, so x 65 falls in it.
        QTest::newRow("third, shifted") << -10 << 65 << 2 << 60;
        // Past a whole round the search stops at the first item.
        QTest::newRow("past the ring") << 0 << 500 << 0 << 0;
    }
    void itemAtX() {
        QFETCH(int, offset);
        QFETCH(int, x);
        QFETCH(int, item);
        QFETCH(int, itemX);
        TScrollerCollection items;
        MakeRing(items, {30, 40, 50});
        TScrollerRing ring(items);
        ring.Mend();
        ring.Offset = offset;
        QCOMPARE(ring.ItemAtX(x), item);
        // A hit also records the item's left x and the grab distance x - itemX, which the drag
        // uses.
        QCOMPARE(ring.DragItemX, itemX);
        QCOMPARE(ring.DragOffset, x - itemX);
    }

    void dragTo() {
        TScrollerCollection items;
        MakeRing(items, {30, 40, 50});
        TScrollerRing ring(items);
        ring.Width = 100;
        ring.Mend();
        ring.ItemAtX(45); // item 1, grabbed 15 pixels from its edge
        // The argument puts item 1's left edge at 55, as the second drag at 30 also shows.
        // Predecessors are drawn first going left (0 at 25, 2 at -25), then item 1 and its
        // followers. Item 2 at -25 becomes first, and `EndX` is 95+50 = 145.
        QCOMPARE(Drawn(ring.DragTo(55)), QStringLiteral("0@25 2@-25 1@55 2@95"));
        QCOMPARE(ring.FirstIndex, 2);
        QCOMPARE(ring.Offset, -25);
        QCOMPARE(ring.LastIndex, 2);
        QCOMPARE(ring.EndX, 145);
        // The pass afterwards draws the strip where the drag left it.
        QCOMPARE(Drawn(ring.Pass(false)), QStringLiteral("2@-25 0@25 1@55 2@95"));
        // Item 0 ending exactly at the left edge becomes the first.
        QCOMPARE(Drawn(ring.DragTo(30)), QStringLiteral("0@0 1@30 2@70"));
        QCOMPARE(ring.FirstIndex, 0);
        QCOMPARE(ring.Offset, 0);
    }

    // The control: no items fill the strip, ticks stop while hidden, a
    // throw restarts it, a press and release at one point keeps its speed.
    void controlPaintsAndThrows() {
        TGsScroller scroller;
        scroller.SetColor(QColor(0, 0, 128));
        scroller.resize(200, 30);
        const QImage empty = scroller.grab().toImage();
        // `grab` paints without showing the widget; with no items the middle pixel is the set
        // color.
        QCOMPARE(empty.pixelColor(100, 15), QColor(0, 0, 128));
        scroller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroller));
        MakeRing(scroller.Items(), {60, 60, 60, 60});
        scroller.SetActive(true);
        // The timer runs only while the scroller is active and visible. Hiding stops it and
        // showing starts it again.
        QVERIFY(scroller.Timer()->isActive());
        scroller.hide();
        QVERIFY(!scroller.Timer()->isActive());
        scroller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroller));
        QVERIFY(scroller.Timer()->isActive());
        const QPoint origin = scroller.contentsRect().topLeft();
        QTest::mousePress(&scroller, Qt::LeftButton, {}, origin + QPoint(100, 10));
        // A press starts a drag and makes the scroller inactive until release.
        QVERIFY(scroller.Ring().Dragging);
        QVERIFY(!scroller.Active());
        QTest::mouseMove(&scroller, origin + QPoint(180, 10));
        QTest::mouseRelease(&scroller, Qt::LeftButton, {}, origin + QPoint(180, 10));
        // 80 pixels to the right against right-to-left: slow, reversed.
        QVERIFY(scroller.Active());
        QCOMPARE(scroller.Direction(), sdLeftRight);
        QCOMPARE(scroller.ScrollSpeed(), speed2_Slow);
        // A click at one point is a zero-distance throw, so the slow left-to-right motion and the
        // active state are kept.
        QTest::mouseClick(&scroller, Qt::LeftButton, {}, origin + QPoint(50, 10));
        QVERIFY(scroller.Active());
        QCOMPARE(scroller.Direction(), sdLeftRight);
        QCOMPARE(scroller.ScrollSpeed(), speed2_Slow);
    }

    void links_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        // The blanks are trimmed and the scheme and host come out in lower case, while the path
        // keeps its case.
        QTest::newRow("http in capitals") << " HTTP://Example.org/News "
                                          << "http://example.org/News";
        QTest::newRow("https") << "https://example.org/"
                               << "https://example.org/";
        QTest::newRow("mail") << "MAILTO:news@example.org"
                              << "mailto:news@example.org";
        // Exec and file links reach no handler, though the catcher would record them if they did.
        QTest::newRow("exec") << "exec:/bin/true"
                              << "";
        QTest::newRow("exec alone") << "exec:"
                                    << "";
        QTest::newRow("blanks") << "    "
                                << "";
        QTest::newRow("a file") << "file:///etc/hosts"
                                << "";
    }
    void links() {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        TUrlCatcher catcher;
        TGsScroller scroller;
        scroller.resize(200, 30);
        // One 200-pixel item fills the strip, so a click at the contents origin hits item 0.
        MakeRing(scroller.Items(), {200});
        scroller.Items().GetItem(0)->Hyperlink = link;
        // With `opExecuteHyperlinks` set, a click on an item opens its link.
        scroller.SetOptions(opExecuteHyperlinks);
        scroller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroller));
        QTest::mouseClick(&scroller, Qt::LeftButton, {}, scroller.contentsRect().topLeft());
        QCOMPARE(catcher.Opened.join(u' '), opened);
    }

    void hyperlinkHandlerMayVetoOrChange() {
        TUrlCatcher catcher;
        TGsScroller scroller;
        scroller.resize(200, 30);
        MakeRing(scroller.Items(), {200});
        scroller.Items().GetItem(0)->Hyperlink = QStringLiteral("http://example.org/a");
        scroller.SetOptions(opExecuteHyperlinks);
        QStringList seen;
        bool veto = true;
        // The handler gets the link and the execute flag by reference. Clearing the flag cancels
        // the open, and rewriting the link changes what is opened.
        scroller.OnHyperlinkClick = [&](TGsScroller*, QString& l, bool& execute) {
            seen << l;
            if (veto)
                execute = false;
            else
                l = QStringLiteral("https://example.org/b");
        };
        scroller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroller));
        const QPoint at = scroller.contentsRect().topLeft();
        QTest::mouseClick(&scroller, Qt::LeftButton, {}, at);
        QCOMPARE(catcher.Opened, QStringList());
        veto = false;
        QTest::mouseClick(&scroller, Qt::LeftButton, {}, at);
        QCOMPARE(catcher.Opened, QStringList{QStringLiteral("https://example.org/b")});
        // Two entries show the handler ran on both clicks, including the vetoed one.
        QCOMPARE(seen.size(), 2);
    }
};

// `QTEST_MAIN` creates a full application object, which the widget tests need to show and grab
// windows.
QTEST_MAIN(TestGsScroller)
#include "tst_gsscroller.moc"
