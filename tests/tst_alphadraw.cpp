/*
 * Tests the alpha drawing helpers and the alpha button. AlphaDraw blends a 32-bit source into a
 * 24-bit BGR888 destination, clipped against both images. Each pixel it draws is checked against
 * Blend, a reference copy of the expected arithmetic. MakeDisabledDIB must turn a picture grey and
 * keep its alpha. The button tests replay scripted mouse actions through Act, then read State(),
 * Down(), the clicked signal and the rendered Buffer(), including where the glyph lands.
 */
#include "ui/controls/AlphaBitmaps.h"
#include "ui/controls/AlphaButton.h"

#include <QtTest>

namespace {

// A source whose every pixel tells where it came from.
QImage MarkedSource(int w, int h, int alpha = 255) {
    // Red grows by 20 per column and green by 20 per row, so a wrong source corner shows up as a
    // wrong colour. An 8 x 8 source tops out at 10 + 7 * 20 = 150.
    QImage src(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src.setPixel(x, y, qRgba(10 + x * 20, 10 + y * 20, 77, alpha));
    return src;
}

// A black destination makes every expected drawn pixel just Blend(source, 0, alpha).
QImage BlackBuffer(int w, int h) {
    QImage dst(w, h, QImage::Format_BGR888);
    dst.fill(Qt::black);
    return dst;
}

// Divides by 256 through the shift, not by 255. So white over black at full alpha gives 255 * 255
// >> 8 = 254. A negative difference shifts arithmetically and rounds down: 0 over 255 gives 255 +
// (-65025 >> 8) = 255 - 255 = 0.
int Blend(int s, int d, int a) {
    return d + (((s - d) * a) >> 8);
}

} // namespace

class TestAlphaDraw : public QObject {
    Q_OBJECT
private slots:
    void rejectsWrongDepths_data() {
        QTest::addColumn<int>("dstFormat");
        QTest::addColumn<int>("srcFormat");
        // Each row pairs one of the formats below with a partner of the wrong depth.
        QTest::newRow("24-bit source") << int(QImage::Format_BGR888) << int(QImage::Format_BGR888);
        QTest::newRow("32-bit destination")
            << int(QImage::Format_ARGB32) << int(QImage::Format_ARGB32);
        QTest::newRow("8-bit source")
            << int(QImage::Format_BGR888) << int(QImage::Format_Grayscale8);
    }
    void rejectsWrongDepths() {
        QFETCH(int, dstFormat);
        QFETCH(int, srcFormat);
        QImage dst(4, 4, QImage::Format(dstFormat));
        dst.fill(Qt::blue);
        const QImage before = dst;
        QImage src(4, 4, QImage::Format(srcFormat));
        src.fill(Qt::white);
        QVERIFY(!AlphaDraw(dst, 0, 0, 4, 4, src, 0, 0));
        // The copy taken before the call shares data with dst until dst is written. It therefore
        // still holds the blue picture and proves nothing was drawn.
        QCOMPARE(dst, before);
    }

    // Destination 10 x 10, source 8 x 8: which destination rectangle is
    // drawn and from which source corner.
    void clipping_data() {
        QTest::addColumn<QRect>("call"); // DstX, DstY, Width, Height
        QTest::addColumn<QPoint>("srcXY");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QRect>("drawn");
        QTest::addColumn<QPoint>("from");
        QTest::newRow("inside") << QRect(1, 1, 4, 4) << QPoint(0, 0) << true << QRect(1, 1, 4, 4)
                                << QPoint(0, 0);
        // Destination columns -3 to -1 are cut away. Drawing starts three source columns in, and
        // the width shrinks from 8 to 5.
        QTest::newRow("dst x -3 starts at the fourth source column")
            << QRect(-3, 0, 8, 8) << QPoint(0, 0) << true << QRect(0, 0, 5, 8) << QPoint(3, 0);
        QTest::newRow("src x -2 moves the destination")
            << QRect(0, 0, 8, 8) << QPoint(-2, 0) << true << QRect(2, 0, 6, 8) << QPoint(0, 0);
        // Here the source shift applies first: x -2 makes the width 6 and moves the destination to
        // -3. The destination cut of 3 then leaves width 3, starting at source column 3.
        QTest::newRow("both negative")
            << QRect(-5, 0, 8, 8) << QPoint(-2, 0) << true << QRect(0, 0, 3, 8) << QPoint(3, 0);
        QTest::newRow("src y -1, dst y -4")
            << QRect(0, -4, 8, 8) << QPoint(0, -1) << true << QRect(0, 0, 8, 4) << QPoint(0, 3);
        QTest::newRow("cut at the destination's right")
            << QRect(8, 0, 8, 8) << QPoint(0, 0) << true << QRect(8, 0, 2, 8) << QPoint(0, 0);
        // Only 2 x 2 of the 8 x 8 source remains from (6, 6), so the 20 x 20 request shrinks to
        // that.
        QTest::newRow("cut at the source's corner")
            << QRect(0, 0, 20, 20) << QPoint(6, 6) << true << QRect(0, 0, 2, 2) << QPoint(6, 6);
        QTest::newRow("dst x at the width")
            << QRect(10, 0, 8, 8) << QPoint(0, 0) << false << QRect() << QPoint();
        QTest::newRow("src x at the width")
            << QRect(0, 0, 8, 8) << QPoint(8, 0) << false << QRect() << QPoint();
        // At the bottom edge the call reports success with nothing drawn. At the right edge the
        // row above reports failure instead.
        QTest::newRow("dst y at the height draws no row but succeeds")
            << QRect(0, 10, 8, 8) << QPoint(0, 0) << true << QRect() << QPoint();
        QTest::newRow("dst y below the height")
            << QRect(0, 11, 8, 8) << QPoint(0, 0) << false << QRect() << QPoint();
        QTest::newRow("clipped away above")
            << QRect(0, -8, 8, 8) << QPoint(0, 0) << false << QRect() << QPoint();
        QTest::newRow("zero width")
            << QRect(0, 0, 0, 8) << QPoint(0, 0) << false << QRect() << QPoint();
    }
    void clipping() {
        QFETCH(QRect, call);
        QFETCH(QPoint, srcXY);
        QFETCH(bool, result);
        QFETCH(QRect, drawn);
        QFETCH(QPoint, from);
        QImage dst = BlackBuffer(10, 10);
        const QImage src = MarkedSource(8, 8);
        QCOMPARE(AlphaDraw(dst, call.x(), call.y(), call.width(), call.height(), src, srcXY.x(),
                           srcXY.y()),
                 result);
        // An empty QRect contains no point, so rows expecting failure demand an untouched black
        // buffer.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                QRgb expected = qRgb(0, 0, 0);
                if (drawn.contains(x, y)) {
                    // Maps back to the source by the offset between drawn and from. In the "dst x
                    // -3" row, destination pixel (0, y) reads source (3, y).
                    const QRgb s = src.pixel(x - drawn.x() + from.x(), y - drawn.y() + from.y());
                    // The source is opaque, so each channel c becomes c * 255 >> 8, for example 70
                    // becomes 69.
                    expected = qRgb(Blend(qRed(s), 0, 255), Blend(qGreen(s), 0, 255),
                                    Blend(qBlue(s), 0, 255));
                }
                if (dst.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

    void blend_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("dest");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("expected");
        // 100 + ((200 - 100) * 128 >> 8) = 100 + 50 = 150.
        QTest::newRow("half of the way") << 200 << 100 << 128 << 150;
        QTest::newRow("alpha 0 keeps the destination") << 255 << 3 << 0 << 3;
        QTest::newRow("white over black falls one short") << 255 << 0 << 255 << 254;
        QTest::newRow("black over white reaches black") << 0 << 255 << 255 << 0;
        // 200 + (-190 >> 8) = 200 - 1.
        QTest::newRow("small darkening rounds down") << 10 << 200 << 1 << 199;
        QTest::newRow("equal colours stay") << 90 << 90 << 200 << 90;
    }
    void blend() {
        QFETCH(int, source);
        QFETCH(int, dest);
        QFETCH(int, alpha);
        QFETCH(int, expected);
        QImage dst(1, 1, QImage::Format_BGR888);
        // Green and blue carry halves and thirds of the row's values. Each channel is thus blended
        // on its own and checked against the reference.
        dst.fill(QColor(dest, dest / 2, dest / 3));
        QImage src(1, 1, QImage::Format_ARGB32);
        src.setPixel(0, 0, qRgba(source, source / 2, source / 3, alpha));
        QVERIFY(AlphaDraw(dst, 0, 0, 1, 1, src, 0, 0));
        QCOMPARE(qRed(dst.pixel(0, 0)), expected);
        QCOMPARE(qGreen(dst.pixel(0, 0)), Blend(source / 2, dest / 2, alpha));
        QCOMPARE(qBlue(dst.pixel(0, 0)), Blend(source / 3, dest / 3, alpha));
    }

    // An empty image and a 24-bit image give no result. The expected greys all fit (r + g + b) /
    // 12 + 128: white 765 / 12 = 63 gives 191, black gives 128, and 72 / 12 = 6 gives 134.
    void disabledPicture() {
        QVERIFY(!MakeDisabledDIB(QImage()));
        QVERIFY(!MakeDisabledDIB(BlackBuffer(2, 2)));
        QImage src(3, 1, QImage::Format_ARGB32);
        src.setPixel(0, 0, qRgba(255, 255, 255, 40));
        src.setPixel(1, 0, qRgba(0, 0, 0, 200));
        src.setPixel(2, 0, qRgba(12, 24, 36, 255));
        const auto grey = MakeDisabledDIB(src);
        QVERIFY(grey);
        QCOMPARE(grey->format(), QImage::Format_ARGB32);
        QCOMPARE(grey->pixel(0, 0), qRgba(191, 191, 191, 40));
        QCOMPARE(grey->pixel(1, 0), qRgba(128, 128, 128, 200));
        QCOMPARE(grey->pixel(2, 0), qRgba(134, 134, 134, 255));
    }

    // Actions: m move inside, o move outside, p press inside, r release
    // inside, R release outside, l leave.
    void buttonState_data() {
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<int>("state");
        // State numbers as the rows name them: 0 no frame, 1 raised, 2 sunken, and 3 for down with
        // the mouse over.
        QTest::newRow("flat, idle: no frame") << true << false << "" << 0;
        QTest::newRow("flat, mouse over: raised") << true << false << "m" << 1;
        QTest::newRow("flat, pressed: sunken") << true << false << "mp" << 2;
        QTest::newRow("flat, released: raised") << true << false << "mpr" << 1;
        // A flat button pressed and then dragged out shows no frame while the button is still
        // held.
        QTest::newRow("flat, pressed and dragged out") << true << false << "mpo" << 0;
        QTest::newRow("flat, mouse left") << true << false << "ml" << 0;
        QTest::newRow("flat, down") << true << true << "" << 2;
        QTest::newRow("flat, down, mouse over") << true << true << "m" << 3;
        QTest::newRow("raised") << false << false << "m" << 1;
        QTest::newRow("raised, pressed") << false << false << "mp" << 2;
        // A non-flat button that is down stays sunken after the mouse leaves.
        QTest::newRow("raised, down") << false << true << "l" << 2;
    }
    void buttonState() {
        QFETCH(bool, flat);
        QFETCH(bool, down);
        QFETCH(QString, actions);
        QFETCH(int, state);
        TAlphaButton button;
        button.resize(34, 32);
        button.SetFlat(flat);
        button.SetDown(down);
        button.show();
        // Real mouse events reach the button only once it is shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // A press left open would follow the next rows as a held button.
        const auto release = qScopeGuard([&] {
            // "mp" has one press and no release, so a release is sent at (1, 1). "mpr" is balanced
            // and gets none.
            if (actions.count('p') > actions.count('r') + actions.count('R'))
                QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(1, 1));
        });
        Act(button, actions);
        QCOMPARE(button.State(), state);
    }

    void autoSwitch_data() {
        QTest::addColumn<bool>("autoSwitch");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("clicks");
        QTest::newRow("one click toggles") << true << "mpr" << true << 1;
        QTest::newRow("two clicks toggle back") << true << "mprpr" << false << 2;
        // Releasing outside emits no click, so the auto switch does not toggle.
        QTest::newRow("release outside keeps it") << true << "mpoR" << false << 0;
        // The click still fires, but Down stays false without the auto switch.
        QTest::newRow("without auto switch") << false << "mpr" << false << 1;
    }
    void autoSwitch() {
        QFETCH(bool, autoSwitch);
        QFETCH(QString, actions);
        QFETCH(bool, down);
        QFETCH(int, clicks);
        TAlphaButton button;
        button.SetAutoSwitch(autoSwitch);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy spy(&button, &TAlphaButton::clicked);
        Act(button, actions);
        QCOMPARE(button.Down(), down);
        QCOMPARE(spy.count(), clicks);
    }

    void glyphIsCentredAndGreyWhenDisabled() {
        TAlphaButton button;
        button.resize(34, 32);
        QImage glyph(16, 16, QImage::Format_ARGB32);
        glyph.fill(qRgba(255, 0, 0, 255));
        button.SetGlyph(glyph);
        const QColor face = button.palette().color(QPalette::Button);

        button.RenderBuffer();
        const QImage& enabled = button.Buffer();
        QCOMPARE(enabled.size(), QSize(34, 32));
        // dx = (34 - 16 - 4) / 2 = 7, dy = (32 - 16 - 4) / 2 = 6.
        QCOMPARE(qRed(enabled.pixel(9, 8)), Blend(255, face.red(), 255));
        QCOMPARE(qRed(enabled.pixel(24, 23)), Blend(255, face.red(), 255));
        // The pixels just left of and just right of the glyph keep the face colour.
        QCOMPARE(enabled.pixelColor(8, 8), face);
        QCOMPARE(enabled.pixelColor(25, 23), face);

        button.setEnabled(false);
        button.RenderBuffer();
        const QImage& disabled = button.Buffer();
        // The glyph is pure red (255, 0, 0), so the greying gives 255 / 12 + 128 = 149 in every
        // channel. It is checked at both corners and the middle.
        const int grey = 255 / 12 + 128;
        for (const QPoint& p : {QPoint(9, 8), QPoint(24, 23), QPoint(16, 15)}) {
            QCOMPARE(qRed(disabled.pixel(p)), Blend(grey, face.red(), 255));
            QCOMPARE(qGreen(disabled.pixel(p)), Blend(grey, face.green(), 255));
        }
    }

    void pressedGlyphMovesRightAndUp() {
        TAlphaButton button;
        button.resize(23, 22);
        QImage glyph(16, 16, QImage::Format_ARGB32);
        glyph.fill(qRgba(0, 0, 255, 255));
        button.SetGlyph(glyph);
        button.SetDown(true); // flat and down: state 2
        // RenderBuffer draws without the button being shown, so no window is needed here.
        button.RenderBuffer();
        // dx = 1, dy = 1; pressed: column 2 + 1 + 1 = 4, row 2 + 1 - 1 = 2.
        const QColor face = button.palette().color(QPalette::Button);
        QCOMPARE(qBlue(button.Buffer().pixel(4, 2)), Blend(255, face.blue(), 255));
        // Column 3 keeps the face colour, which shows the glyph moved one pixel right.
        QCOMPARE(button.Buffer().pixelColor(3, 2), face);
    }

private:
    static void Act(TAlphaButton& button, const QString& actions) {
        // The platform drops a move to where the pointer already is, so every
        // run uses a fresh spot.
        static int shift = 0;
        // Cycles through 1 to 7 and then 0, so eight consecutive calls use different points.
        shift = (shift + 1) % 8;
        // The outside point lies 10 or more pixels past the right edge, whatever the button's
        // width.
        const QPoint inside(5 + shift, 5), outside(button.width() + 10 + shift, 5);
        // Letters other than the six listed are skipped, since the switch has no default.
        for (QChar a : actions) {
            switch (a.unicode()) {
            case 'm':
                QTest::mouseMove(&button, inside);
                break;
            case 'o':
                QTest::mouseMove(&button, outside);
                break;
            case 'p':
                QTest::mousePress(&button, Qt::LeftButton, {}, inside);
                break;
            case 'r':
                QTest::mouseRelease(&button, Qt::LeftButton, {}, inside);
                break;
            case 'R':
                QTest::mouseRelease(&button, Qt::LeftButton, {}, outside);
                break;
            case 'l': {
                // Sent straight to the button, since leaving needs no pointer movement.
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(&button, &leave);
                break;
            }
            }
        }
    }
};

// Builds the application object that the widget tests need and runs every slot of TestAlphaDraw.
QTEST_MAIN(TestAlphaDraw)
#include "tst_alphadraw.moc"
