// The generator of benchmark bases writes bases that open as a user's new
// base does: with the default settings, every film shown through mask 0.
#include "basefile_kit.h"

#include "base/Description.h"
#include "base/ZCodec.h"
#include "common/BaseGenerator.h"

#include <QImage>
#include <QTextDocument>

#include <QTemporaryDir>
#include <QtTest>

class TestBaseGenerator : public QObject {
    Q_OBJECT

private slots:
    void generatedBaseOpensWithTheDefaultSettings() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("gen.mvk"));
        WriteGeneratedBase(GenerateBase(40, 7), file);
        TRecordingHost host;
        TScriptedPrompts prompts;
        TFilmClass base(file, true, file, &host, &prompts);
        QVERIFY2(prompts.Messages.empty(), qPrintable(prompts.Texts().join(" | ")));
        QVERIFY(prompts.Errors.empty());
        QCOMPARE(int(base.Films.size()), 40);
        QCOMPARE(base.BackColor, TColorValue(0x808000));
        QCOMPARE(base.SearchMasks.Names.size(), qsizetype(28));
        QCOMPARE(base.SearchMasks.Names[0], QStringLiteral("- Все фильмы -"));
        QCOMPARE(base.Genres.size(), qsizetype(23));
        QVERIFY(base.ViewModes[2].Visible);
        QCOMPARE(base.ViewModes[2].PixelLen, 456);
        QCOMPARE(int(base.ViewState.FilterItems.size()), 28);
        QCOMPARE(base.ViewState.FilterIndex, 0);
    }

    // Descriptions are stored as the program stores them: containers that
    // load with their text and, in most films, a JPEG picture.
    void descriptionsAreContainers() {
        const TFilmList films = GenerateBase(20, 7);
        int pictures = 0;
        for (const auto& film : films) {
            const QByteArray unpacked = DecompressBlock(film->Description);
            QCOMPARE(int(DetectDescriptionKind(unpacked)), int(TDescriptionKind::Kld1));
            QTextDocument doc;
            QString error;
            QVERIFY2(LoadDescription(unpacked, doc, &error), qPrintable(error));
            QVERIFY(doc.toPlainText().startsWith(film->TranslatedTitles.Get(0)));
            for (const QString& name : DescriptionPictureNames(doc)) {
                QVERIFY(!QImage::fromData(DescriptionPictureBytes(doc, name), "JPEG").isNull());
                ++pictures;
            }
        }
        QVERIFY(pictures > 5 && pictures < 20);
    }
};

QTEST_GUILESS_MAIN(TestBaseGenerator)
#include "tst_basegenerator.moc"
