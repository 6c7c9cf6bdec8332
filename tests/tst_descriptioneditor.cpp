// The description editor driven offscreen: the status panels and command
// states, formatting that follows the caret, sizes and indents, the picture
// panel and its drops, keys, toolbars and placement.
#include "basefile_kit.h"

#include "base/Description.h"
#include "base/DescriptionStyles.h"
#include "base/PlatformUtils.h"
#include "ui/Unit13.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Each test gets a new TForm13 from init() and destroys it in cleanup(), so no test sees another's
// text, formats or panel state. Settings written when a form is destroyed do persist between
// tests, which is why placementIsKept puts the toolbars back.
class TestDescriptionEditor : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Collects every message the form shows instead of opening a dialog. init() clears it so that
    // unreadablePictures can expect exactly one message per row.
    TScriptedPrompts m_prompts;
    // Owned here so that cleanup() and placementIsKept can destroy the form at a chosen moment;
    // destroying it is what makes it write its toolbar placement.
    std::unique_ptr<TForm13> m_form;

    TForm13& Form() { return *m_form; }
    // The document behind the rich edit. Every check on text, formats and pictures reads it
    // directly, not through the form's buttons.
    QTextDocument& Doc() { return *m_form->rve->document(); }

    // Typed keys (Cyrillic too, which the test library's key clicks lack).
    void Type(const QString& text) {
        for (QChar ch : text) {
            // The key code is unknown, so the editor inserts only the event's text. No release
            // event is sent, and none is needed for typing.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(Form().rve, &press);
        }
    }

    // The anchor goes to from and the caret to to. Equal values leave a bare caret with no
    // selection, which is how the tests move the caret.
    void Select(int from, int to) {
        QTextCursor c = Form().rve->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        Form().rve->setTextCursor(c);
    }

    // Returns the full path inside the temporary folder. The image is a solid colour at quality
    // 80, so only its size matters to the tests.
    QString WriteJpeg(const QString& name, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = m_dir.filePath(name);
        image.save(path, "JPEG", 80);
        return path;
    }

private slots:
    // Builds the picture folder once for all tests: two readable pictures, one metafile, one text
    // file and an empty subfolder.
    void initTestCase() {
        // Makes standard paths resolve to test locations for the whole run.
        QStandardPaths::setTestModeEnabled(true);
        // poster.jpg is 40x30. pictureFolderLists checks the preview against that size, and
        // droppingPictures compares the stored bytes with this file.
        WriteJpeg(QStringLiteral("poster.jpg"), QSize(40, 30));
        QImage still(24, 18, QImage::Format_RGB32);
        still.fill(Qt::darkBlue);
        QVERIFY(still.save(m_dir.filePath(QStringLiteral("still.png")), "PNG"));
        QFile wmf(m_dir.filePath(QStringLiteral("logo.wmf")));
        QVERIFY(wmf.open(QIODevice::WriteOnly));
        // Fourteen bytes are written so the file is not empty; the unreadablePictures row for it
        // expects an unsupported-format message.
        wmf.write(QByteArray("\xD7\xCD\xC6\x9A metafile", 14));
        wmf.close();
        // Opening for writing creates an empty file. It must stay out of the picture list and fail
        // to load as a picture.
        QFile text(m_dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The empty subfolder gives the folder list an entry to click, and gives a file list with
        // no rows.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    }

    void init() {
        m_prompts.Messages.clear();
        m_form = std::make_unique<TForm13>();
        Form().Prompts = &m_prompts;
        // Resets the fresh form's document, so every test starts from the same state.
        ResetDescriptionDocument(Doc());
        Form().show();
        // Key clicks and visibility checks rely on a window that is actually shown, so the test
        // waits until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
    }
    // Destroying the form here also ends any drag or dialog state before the next init().
    void cleanup() { m_form.reset(); }

    // Checks the tooltip of every button and that all ten toolbars start docked at the top while
    // allowing any area. It also checks the font boxes' defaults and that the picture panel
    // toggles with its button.
    void components() {
        const QList<std::pair<const char*, QString>> hints = {
            {"btnFind", "Искать текст"},
            {"btnReplace", "Зменить текст"},
            {"btnCut", "Вырезать в буфер"},
            {"btnCopy", "Копировать в буфер"},
            {"btnPaste", "Вставить из буфера"},
            {"btnRedo", "Повторить"},
            {"btnUndo", "Отменить"},
            {"btnPictures", "Панель выбора картинок"},
            {"btnBold", "Полужирный"},
            {"btnUnderline", "Подчеркнутый"},
            {"btnItalic", "Курсив"},
            {"btnStrikeout", "Перечеркнутый"},
            {"btnLeft", "По левому краю"},
            {"btnCenter", "По центру"},
            {"btnRight", "По правому краю"},
            {"btnJustify", "По ширине"},
            {"btnIdentDec", "Уменьшить отступ"},
            {"btnIdentInc", "Увеличить отступ"},
            {"btnFontColor", "Цвет шрифта"},
            {"btnBackColor", "Выделение цветом"},
            {"btnIncSize", "Увелиить размер шрифта"},
            {"btnDecSize", "Уменьшить размер шрифта"},
        };
        for (const auto& [name, hint] : hints) {
            auto* button = Form().findChild<QToolButton*>(QString::fromLatin1(name));
            // Passing the name makes a failure report which button is missing.
            QVERIFY2(button, name);
            QCOMPARE(button->toolTip(), hint);
        }
        const QStringList bars = {"Toolbar971", "Toolbar972", "Toolbar973", "Toolbar974",
                                  "Toolbar975", "Toolbar976", "Toolbar977", "Toolbar978",
                                  "Toolbar979", "Toolbar9710"};
        for (const QString& name : bars) {
            auto* bar = Form().findChild<QToolBar*>(name);
            QVERIFY2(bar, qPrintable(name));
            QCOMPARE(bar->allowedAreas(), Qt::AllToolBarAreas);
            QCOMPARE(Form().MainArea->toolBarArea(bar), Qt::TopToolBarArea);
        }
        QCOMPARE(Form().Toolbar971->windowTitle(), QStringLiteral("Стандартная"));
        QCOMPARE(Form().Toolbar976->windowTitle(), QStringLiteral("Форматирование"));
        QCOMPARE(Form().cmbFont->toolTip(), QStringLiteral("Шрифт"));
        QCOMPARE(Form().cmbFont->currentText(), QStringLiteral("Arial"));
        // Sixteen preset sizes, the last of which, at index 15, is 72.
        QCOMPARE(Form().cmbFontSize->count(), 16);
        QCOMPARE(Form().cmbFontSize->itemText(15), QStringLiteral("72"));
        QVERIFY(Form().windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(Form().Panel1->isVisible());
        QVERIFY(Form().btnPictures->isChecked());
        // Starts with the panel shown and the button checked; one click must hide the panel and
        // uncheck the button together.
        Form().btnPictures->click();
        QVERIFY(!Form().Panel1->isVisible());
        QVERIFY(!Form().btnPictures->isChecked());
    }

    // Typing makes status panel 1 say "Изменено" and enables undo; undoing
    // everything empties the panel again.
    void modifiedPanelFollowsUndo() {
        QCOMPARE(Form().sbPanel[1]->text(), QString());
        QVERIFY(!Form().btnUndo->isEnabled());
        Type(QStringLiteral("Фильм"));
        QCOMPARE(Form().sbPanel[1]->text(), QStringLiteral("Изменено"));
        QVERIFY(Form().btnUndo->isEnabled());
        QVERIFY(!Form().btnRedo->isEnabled());
        // The panel reads column, then paragraph. Five typed letters in the first paragraph give
        // "5: 0".
        QCOMPARE(Form().sbPanel[0]->text(), QStringLiteral("5: 0"));
        // Typed characters can merge into fewer undo steps, so the loop undoes until nothing is
        // left rather than a fixed count.
        while (Doc().isUndoAvailable())
            Form().btnUndo->click();
        QCOMPARE(Form().sbPanel[1]->text(), QString());
        QVERIFY(Form().btnRedo->isEnabled());
        QVERIFY(!Form().btnUndo->isEnabled());
        QVERIFY(Doc().isEmpty());
    }

    void caretPanelCountsWithinTheParagraph() {
        Type(QStringLiteral("abc"));
        QTest::keyClick(Form().rve, Qt::Key_Return);
        Type(QStringLiteral("de"));
        // After "abc", Return and "de", the caret is at column 2 of paragraph 1, giving "2: 1".
        QCOMPARE(Form().sbPanel[0]->text(), QStringLiteral("2: 1"));
        QCOMPARE(Form().sbPanel[0]->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }

    void cutCopyPasteStates() {
        // Emptying the clipboard keeps text from another test out of the paste below.
        QApplication::clipboard()->clear();
        QVERIFY(!Form().btnCut->isEnabled());
        Type(QStringLiteral("текст"));
        Select(0, 3);
        QVERIFY(Form().btnCut->isEnabled() && Form().btnCopy->isEnabled());
        Form().btnCopy->click();
        QVERIFY(Form().btnPaste->isEnabled());
        // A caret with no selection, at the end of the five letters, disables copy; the paste then
        // appends the three copied letters.
        Select(5, 5);
        QVERIFY(!Form().btnCopy->isEnabled());
        Form().btnPaste->click();
        QCOMPARE(Doc().toPlainText(), QStringLiteral("тексттек"));
    }

    // The attribute button follows the caret's style, not its own last state.
    void boldFollowsTheCaret() {
        Type(QStringLiteral("one two"));
        Select(0, 3);
        Form().btnBold->click();
        QCOMPARE(Doc().toPlainText(), QStringLiteral("one two"));
        // A bare caret inside the bold word must report bold.
        Select(1, 1);
        QVERIFY(Form().btnBold->isChecked());
        Select(4, 7);
        QVERIFY(!Form().btnBold->isChecked());
        // The button is forced out of step with the text. The next selection must re-sync it, and
        // the click must then remove bold rather than add it.
        Form().btnBold->setChecked(false); // a stale state changes nothing
        Select(0, 3);
        Form().btnBold->click();
        QVERIFY(!Form().btnBold->isChecked());
        QTextCursor c(&Doc());
        // A cursor's char format is that of the character before it, so position 2 reads the
        // second letter.
        c.setPosition(2);
        QVERIFY(c.charFormat().fontWeight() < QFont::Bold);
    }

    void attributesAndColours() {
        Type(QStringLiteral("abcdef"));
        Select(0, 6);
        Form().btnItalic->click();
        Form().btnUnderline->click();
        Form().btnStrikeout->click();
        // ChooseColour stands in for the colour dialog. It returns the chosen colour, and an
        // invalid colour means cancel.
        Form().ChooseColour = [](const QColor&) { return QColor(Qt::red); };
        Form().btnFontColor->click();
        Form().ChooseColour = [](const QColor& initial) {
            return initial == QColor(Qt::white) ? QColor(Qt::yellow) : QColor();
        };
        Form().btnBackColor->click();
        QTextCursor c(&Doc());
        // Position 3 reads the third letter, which lies inside the formatted selection.
        c.setPosition(3);
        const QTextCharFormat f = c.charFormat();
        QVERIFY(f.fontItalic() && f.fontUnderline() && f.fontStrikeOut());
        QCOMPARE(f.foreground().color(), QColor(Qt::red));
        QCOMPARE(f.background().color(), QColor(Qt::yellow));
        // A cancelled colour dialog changes nothing.
        Form().ChooseColour = [](const QColor&) { return QColor(); };
        Form().btnFontColor->click();
        c.setPosition(3);
        QCOMPARE(c.charFormat().foreground().color(), QColor(Qt::red));
    }

    void fontAndSizeBoxes() {
        Type(QStringLiteral("abcdef"));
        Select(0, 3);
        Form().cmbFontSize->setCurrentText(QStringLiteral("12"));
        // The box's text is applied only when its click handler runs, so the test calls it
        // directly after setting the text.
        Form().cmbFontSizeClick();
        Select(1, 1);
        QCOMPARE(Form().cmbFontSize->currentText(), QStringLiteral("12"));
        Select(4, 4);
        // The fourth letter was never sized, so the box falls back to 10.
        QCOMPARE(Form().cmbFontSize->currentText(), QStringLiteral("10"));
        Select(3, 6);
        Form().cmbFont->setCurrentText(QStringLiteral("Courier New"));
        Form().cmbFontClick();
        QTextCursor c(&Doc());
        // Position 5 reads the fifth letter, inside the range 3..6 that got Courier New.
        c.setPosition(5);
        QCOMPARE(c.charFormat().fontFamilies().toStringList(), QStringList{"Courier New"});
        // A size that is no number gives 10; sizes stay within 1..999.
        Select(0, 6);
        Form().cmbFontSize->setCurrentText(QStringLiteral("x"));
        Form().cmbFontSizeClick();
        c.setPosition(2);
        QCOMPARE(c.charFormat().fontPointSize(), 10.0);
        Form().cmbFontSize->setCurrentText(QStringLiteral("5000"));
        Form().cmbFontSizeClick();
        c.setPosition(2);
        QCOMPARE(c.charFormat().fontPointSize(), 999.0);
    }

    // Each button steps the size by one. Rows at 1 and 999 check that the step stops at those
    // limits.
    void sizeButtons_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bigger");
        QTest::addColumn<int>("result");
        QTest::newRow("smaller 12") << 12 << false << 11;
        QTest::newRow("bigger 12") << 12 << true << 13;
        QTest::newRow("smaller 1 stays 1") << 1 << false << 1;
        QTest::newRow("bigger 999 stays 999") << 999 << true << 999;
    }
    void sizeButtons() {
        QFETCH(int, size);
        QFETCH(bool, bigger);
        QFETCH(int, result);
        Type(QStringLiteral("abc"));
        Select(0, 3);
        QTextCharFormat f;
        f.setFontPointSize(size);
        // Sets the starting size directly on the selection, leaving the size box untouched, so
        // only the button's step is measured.
        Form().rve->mergeCurrentCharFormat(f);
        (bigger ? Form().btnIncSize : Form().btnDecSize)->click();
        QTextCursor c(&Doc());
        c.setPosition(2);
        QCOMPARE(c.charFormat().fontPointSize(), qreal(result));
    }

    // A size some text already has reuses its format.
    void sameStyleAddsNoFormat() {
        Type(QStringLiteral("aaa bbb"));
        Select(0, 3);
        Form().cmbFontSize->setCurrentText(QStringLiteral("14"));
        Form().cmbFontSizeClick();
        // The format count taken after the first size change; applying 14 to the second word must
        // not raise it.
        const auto formats = Doc().allFormats().size();
        Select(4, 7);
        Form().cmbFontSize->setCurrentText(QStringLiteral("14"));
        Form().cmbFontSizeClick();
        QCOMPARE(Doc().allFormats().size(), formats);
    }

    // Each click moves the margin by 20. Ten clicks reach 200 and the eleventh leaves it there;
    // from 180, nine clicks reach 0 and the last two keep it at 0.
    void indentStopsAt200() {
        Type(QStringLiteral("абзац"));
        for (int i = 0; i < 11; ++i)
            Form().btnIdentInc->click();
        QCOMPARE(Doc().begin().blockFormat().leftMargin(), 200.0);
        Form().btnIdentDec->click();
        QCOMPARE(Doc().begin().blockFormat().leftMargin(), 180.0);
        for (int i = 0; i < 11; ++i)
            Form().btnIdentDec->click();
        QCOMPARE(Doc().begin().blockFormat().leftMargin(), 0.0);
    }

    void alignmentButtons() {
        Type(QStringLiteral("one"));
        QTest::keyClick(Form().rve, Qt::Key_Return);
        Type(QStringLiteral("two"));
        // "one" fills positions 0..3 and the second paragraph starts at 4, so the range 0..5
        // touches both.
        Select(0, 5); // both paragraphs
        Form().btnCenter->click();
        QCOMPARE(Doc().findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
        QCOMPARE(Doc().findBlockByNumber(1).blockFormat().alignment(), Qt::AlignHCenter);
        // Position 6 lies inside "two", so justify applies to the second paragraph only.
        Select(6, 6);
        Form().btnJustify->click();
        QCOMPARE(Doc().findBlockByNumber(1).blockFormat().alignment(), Qt::AlignJustify);
        // Moving the caret must re-check the button that matches each paragraph's alignment.
        Select(1, 1);
        QVERIFY(Form().btnCenter->isChecked());
        Select(6, 6);
        QVERIFY(Form().btnJustify->isChecked());
    }

    void pictureFolderLists() {
        // Only picture files are listed, so notes.txt and the folder are left out.
        Form().SetPictureFolder(m_dir.path());
        QStringList files;
        for (int i = 0; i < Form().FileListBox1->count(); ++i)
            files << Form().FileListBox1->item(i)->text();
        QCOMPARE(files, (QStringList{"logo.wmf", "poster.jpg", "still.png"}));
        // Folder items keep their absolute path under the user role, and the current item is the
        // folder just set.
        QCOMPARE(Form().DirectoryListBox1->currentItem()->data(Qt::UserRole).toString(),
                 QDir(m_dir.path()).absolutePath());
        const QList<QListWidgetItem*> sub =
            Form().DirectoryListBox1->findItems(QStringLiteral("sub"), Qt::MatchEndsWith);
        QCOMPARE(sub.size(), 1);
        // Index 1 is the JPEG filter, which leaves only poster.jpg.
        Form().FilterComboBox1->setCurrentIndex(1); // JPEG
        Form().FilterComboBox1Change();
        QCOMPARE(Form().FileListBox1->count(), 1);
        Form().DirectoryListBox1Click(sub[0]);
        QCOMPARE(Form().PictureFolder(), m_dir.filePath(QStringLiteral("sub")));
        QCOMPARE(Form().FileListBox1->count(), 0);

        // Choosing a file shows it in the preview.
        Form().SetPictureFolder(m_dir.path());
        Form().FileListBox1->setCurrentRow(0);
        QCOMPARE(Form().Image1->pixmap().size(), QSize(40, 30));
    }

    // A PNG file is listed, previewed and put into the text; the description
    // keeps it as JPEG like any picture.
    void pngPictures() {
        Form().SetPictureFolder(m_dir.path());
        // Index 0 is the filter that lists all the picture types, including PNG.
        Form().FilterComboBox1->setCurrentIndex(0);
        const QList<QListWidgetItem*> found =
            Form().FileListBox1->findItems(QStringLiteral("still.png"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
        QListWidget* list = Form().FileListBox1;
        // A real mouse click at the item's centre selects it the way a user would, which fills the
        // preview.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found[0]).center());
        QCOMPARE(Form().Image1->pixmap().size(), QSize(24, 18));
        // File items keep their full path under the user role, and that path is what gets
        // inserted.
        QVERIFY(Form().InsertPictureFile(found[0]->data(Qt::UserRole).toString()));
        const QStringList names = DescriptionPictureNames(Doc());
        QCOMPARE(names.size(), 1);
        const QByteArray stored = DescriptionPictureBytes(Doc(), names[0]);
        // The stored bytes must be JPEG data even though the source file is PNG.
        QVERIFY(stored.startsWith("\xFF\xD8"));
        QCOMPARE(QImage::fromData(stored).size(), QSize(24, 18));
        Form().hide();
    }

    // A dropped picture goes in at the caret, the clipboard untouched; only
    // the picture panel's file list may start such a drag.
    void droppingPictures() {
        // Text is put on the clipboard so the test can prove that inserting a picture does not use
        // it.
        QApplication::clipboard()->setText(QStringLiteral("в буфере"));
        Type(QStringLiteral("ab"));
        Select(1, 1);
        std::unique_ptr<QMimeData> data(
            TForm13::PictureDragData(m_dir.filePath(QStringLiteral("poster.jpg"))));
        // A picture drag is accepted only from the panel's file list. The same data from the
        // folder list, or from no source, is refused.
        QCOMPARE(Form().DropKind(data.get(), Form().FileListBox1),
                 TForm13::TDropKind::PanelPicture);
        QCOMPARE(Form().DropKind(data.get(), Form().DirectoryListBox1),
                 TForm13::TDropKind::Refused);
        QCOMPARE(Form().DropKind(data.get(), nullptr), TForm13::TDropKind::Refused);
        QMimeData text;
        text.setText(QStringLiteral("x"));
        QCOMPARE(Form().DropKind(&text, Form().cmbFont), TForm13::TDropKind::Refused);
        // Plain text is accepted from no source and from the editor itself, but not from another
        // widget such as the font box.
        QCOMPARE(Form().DropKind(&text, nullptr), TForm13::TDropKind::Text);
        QCOMPARE(Form().DropKind(&text, Form().rve->viewport()), TForm13::TDropKind::Text);

        QVERIFY(Form().InsertPictureFile(m_dir.filePath(QStringLiteral("poster.jpg"))));
        // The caret was at 1, so the picture's placeholder character lands at index 1, between "a"
        // and "b".
        QCOMPARE(Doc().toPlainText().indexOf(QChar::ObjectReplacementCharacter), 1);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("в буфере"));
        const QStringList names = DescriptionPictureNames(Doc());
        QCOMPARE(names.size(), 1);
        QFile jpeg(m_dir.filePath(QStringLiteral("poster.jpg")));
        QVERIFY(jpeg.open(QIODevice::ReadOnly));
        // A JPEG file is stored byte for byte as it was on disk.
        QCOMPARE(DescriptionPictureBytes(Doc(), names[0]), jpeg.readAll());
    }

    void unreadablePictures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("metafile") << "logo.wmf"
                                  << "Формат картинки \"logo.wmf\" не поддерживается";
        QTest::newRow("no picture") << "notes.txt"
                                    << "Не удалось загрузить картинку";
        QTest::newRow("missing") << "gone.jpg"
                                 << "Не удалось загрузить картинку";
    }
    void unreadablePictures() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        Type(QStringLiteral("ab"));
        // The whole HTML is kept so the test can show that a failed insert changes nothing at all.
        const QString before = Doc().toHtml();
        QVERIFY(!Form().InsertPictureFile(m_dir.filePath(file)));
        QCOMPARE(Doc().toHtml(), before);
        QCOMPARE(int(m_prompts.Messages.size()), 1);
        // startsWith allows extra text after the expected message, such as the file name.
        QVERIFY2(m_prompts.Messages[0].Text.startsWith(message),
                 qPrintable(m_prompts.Messages[0].Text));
    }

    void pastedImageBecomesOwnPicture() {
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // An image on the clipboard is enough to enable paste.
        QApplication::clipboard()->setImage(image);
        QVERIFY(Form().btnPaste->isEnabled());
        Form().btnPaste->click();
        const QStringList names = DescriptionPictureNames(Doc());
        QCOMPARE(names.size(), 1);
        // The pasted image becomes a picture kept in the description as JPEG data.
        QVERIFY(DescriptionPictureBytes(Doc(), names[0]).startsWith("\xFF\xD8\xFF"));
    }

    // Pasted HTML that names outside pictures shows empty frames.
    void pastedHtmlLoadsNothing() {
        const QString file = WriteJpeg(QStringLiteral("outside.jpg"), QSize(7, 5));
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<p>x<img src=\"%1\"/></p>").arg(file));
        QApplication::clipboard()->setMimeData(data);
        Form().btnPaste->click();
        (void)Doc().size();
        QVERIFY(DescriptionPictureNames(Doc()).contains(file));
        // The picture's name is kept, but its resource must not be the outside file's 7x5 image.
        QCOMPARE(Doc().resource(QTextDocument::ImageResource, QUrl(file)).value<QImage>().size() ==
                     QSize(7, 5),
                 false);
    }

    // Escape must close the form from each of these widgets, whichever one has focus.
    void keys_data() {
        QTest::addColumn<QString>("widget");
        QTest::newRow("document") << "rve";
        QTest::newRow("folder list") << "DirectoryListBox1";
        QTest::newRow("file list") << "FileListBox1";
        QTest::newRow("drive box") << "DriveComboBox1";
        QTest::newRow("filter box") << "FilterComboBox1";
        QTest::newRow("font box") << "cmbFont";
        QTest::newRow("size box") << "cmbFontSize";
    }
    void keys() {
        QFETCH(QString, widget);
        auto* w = Form().findChild<QWidget*>(widget);
        QVERIFY(w);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!Form().isVisible());
    }

    void selectAll() {
        Type(QStringLiteral("abc"));
        QTest::keyClick(Form().rve, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Form().rve->textCursor().selectedText(), QStringLiteral("abc"));
    }

    void placementIsKept() {
        Form().MainArea->addToolBar(Qt::LeftToolBarArea, Form().Toolbar976);
        Form().Toolbar979->hide();
        // Destroying the form writes its toolbar placement, which the registry check below relies
        // on.
        m_form.reset();
        {
            const auto registry = OpenUserRegistry();
            QVERIFY(registry->childGroups().size() > 0);
        }
        TForm13 again;
        // A new form must restore the moved toolbar and the hidden one.
        QCOMPARE(again.MainArea->toolBarArea(again.Toolbar976), Qt::LeftToolBarArea);
        QVERIFY(again.Toolbar979->isHidden());
        // Putting the toolbars back means this form saves the default placement when it is
        // destroyed, so later tests start from it.
        again.MainArea->addToolBar(Qt::TopToolBarArea, again.Toolbar976);
        again.Toolbar979->show();
    }

    // Screenshot (skipped unless KINO_SCREENSHOT names a file).
    void screenshot() {
        // Only runs when the variable names a file to save the picture to.
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        Form().SetPictureFolder(m_dir.path());
        Form().setWindowTitle(QStringLiteral("Солярис"));
        QTextCursor c(&Doc());
        QTextCharFormat title;
        title.setFontPointSize(16);
        title.setFontWeight(QFont::Bold);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        // The centred block format is set before the title, so the title paragraph is centred.
        c.setBlockFormat(centred);
        c.insertText(QStringLiteral("Солярис"), title);
        c.insertBlock(QTextBlockFormat());
        QImage poster(160, 110, QImage::Format_RGB32);
        poster.fill(QColor(0x20, 0x30, 0x60));
        {
            QPainter p(&poster);
            p.setPen(Qt::white);
            p.drawEllipse(QPoint(80, 55), 40, 40);
            p.drawText(poster.rect(), Qt::AlignCenter, QStringLiteral("Солярис"));
        }
        // The picture is added to the document's store first, and its name is then inserted as an
        // image.
        c.insertImage(AddDescriptionImage(Doc(), poster));
        c.insertBlock();
        QTextCharFormat plain;
        plain.setFontPointSize(10);
        c.insertText(QStringLiteral("Психолог Крис Кельвин прилетает на станцию над планетой "
                                    "Солярис, где творится что-то странное."),
                     plain);
        Form().FileListBox1->setCurrentRow(1);
        Form().resize(1100, 560);
        // Gives layout and painting time to finish before the window is grabbed.
        QTest::qWait(100);
        QVERIFY(Form().grab().save(target));
    }
};

// Creates the application and runs every private slot in order, calling init() and cleanup()
// around each test.
QTEST_MAIN(TestDescriptionEditor)
#include "tst_descriptioneditor.moc"
