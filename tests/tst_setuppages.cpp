// The column, colours and codec pages of the settings dialog with their
// small dialogs: what each page loads, what OK stores and what Cancel
// leaves, with the file, colour and font choosers answered by the test.
#include "settings_kit.h"

#include "base/CFGWorks.h"
#include "base/FilmTree.h"
#include "base/MyUtils.h"
#include "base/SetupCodecs.h"
#include "base/ViewModesCfg.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "settings/ColorForm.h"
#include "settings/SetupCodecPage.h"
#include "settings/SetupColorsPage.h"
#include "settings/SetupViewPage.h"
#include "settings/ShowCodecPic.h"
#include "settings/Unit17.h"
#include "ui/Prompts.h"
#include "ui/Unit2.h"
#include "ui/controls/MyListBox.h"

#include <QBuffer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

// Encodes a solid image of the given size and format as BMP bytes in memory, for files the
// choosers return.
QByteArray BmpBytes(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(QColor(200, 100, 50, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Returns the path only after a full write; on a failed open or a short write it returns an empty
// string, which the choosers treat as a cancel.
QString WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return name;
}

// Sends a bare key press, with no modifiers and no release, straight to the widget and returns
// after it is handled.
void Press(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

} // namespace

// The INI buttons' file dialogs, answered in order.
class TOpenFilePrompts : public TWindowPrompts {
public:
    // Queue of file answers; both file choosers take from its front and return an empty string
    // once it is used up.
    QStringList Files;
    // Every message is answered with OK, and every read error stops reading.
    TModalResult MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons) override {
        return TModalResult::OK;
    }
    TReadErrorChoice ReadError(const TReadErrorReport&) override { return TReadErrorChoice::Stop; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override {
        return Files.isEmpty() ? QString() : Files.takeFirst();
    }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override {
        return Files.isEmpty() ? QString() : Files.takeFirst();
    }
};

class TestSetupPages : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Host and prompts handed to each new base. The prompts collect Messages, which the tests
    // count.
    TSettingsHost m_host;
    TSettingsPrompts m_prompts;
    // The answers of the choosers, in order.
    QStringList m_files;
    std::deque<QColor> m_colors;
    std::deque<std::optional<QFont>> m_fonts;
    // Runs inside a modal dialog and returns its result.
    std::function<int(QDialog&)> m_exec;
    // The filter argument of every file chooser call, in call order, so a test can check the last
    // filter offered.
    QStringList m_filters;

    // A base with default settings whose file and BaseDir lie in the temporary folder. BaseDir
    // ends in "/", and codecFileName relies on that folder when it expects a bare file name.
    std::unique_ptr<TFilmClass> NewBase() {
        auto base = std::make_unique<TFilmClass>(QString(), false, QString(), &m_host, &m_prompts);
        SetDefaultSettings(*base);
        base->FileName = m_dir.filePath("films.mvk");
        base->BaseDir = m_dir.path() + "/";
        return base;
    }

    // Points the form's choosers at the test's queues. Both file choosers share m_files. An empty
    // colour queue gives an invalid colour and an empty font queue gives nullopt, as a cancelled
    // chooser would. Modal dialogs run m_exec or count as rejected when none is set.
    void Answer(TSetupForm& form) {
        TSetupChoosers& c = form.Choosers();
        const auto file = [this](const QString&, const QString&, const QString& filter) {
            m_filters << filter;
            return m_files.isEmpty() ? QString() : m_files.takeFirst();
        };
        c.OpenFile = file;
        c.SaveFile = file;
        c.Color = [this](const QColor&) {
            if (m_colors.empty())
                return QColor();
            const QColor color = m_colors.front();
            m_colors.pop_front();
            return color;
        };
        c.Font = [this](const QFont&) -> std::optional<QFont> {
            if (m_fonts.empty())
                return std::nullopt;
            const std::optional<QFont> font = m_fonts.front();
            m_fonts.pop_front();
            return font;
        };
        c.Exec = [this](QDialog& dialog) {
            return m_exec ? m_exec(dialog) : int(QDialog::Rejected);
        };
    }

    // Gives the form its base and runs the activation the dialog does when shown. Tests call it
    // again to start a new showing.
    static void Open(TSetupForm& form, TFilmClass& base) {
        form.SetBase(&base);
        form.FormActivate();
    }

private slots:
    // Test mode and the INI path keep any settings the dialog writes inside the temporary folder.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("cfg"));
    }

    // Clears every answer queue and the dialog hook, so each test starts with choosers that
    // cancel.
    void init() {
        m_host = TSettingsHost();
        m_prompts = TSettingsPrompts();
        m_files.clear();
        m_colors.clear();
        m_fonts.clear();
        m_exec = nullptr;
        m_filters.clear();
    }

    // ---- "Вывод информации"

    void columnGrid() {
        auto base = NewBase();
        base->ViewModes[5].CharLen = 5; // the genre column
        TSetupForm form;
        Answer(form);
        Open(form, *base);
        QTableWidget* grid = form.ViewPage()->ViewStringGrid();
        // Thirteen column rows and six setting columns, with the headers below in that order.
        QCOMPARE(grid->rowCount(), 13);
        QCOMPARE(grid->columnCount(), 6);
        const QStringList headers{"Символов",          "Точек", "Строка перед полем",
                                  "Строка после поля", "Видно", "Цвет"};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(grid->horizontalHeaderItem(c)->text(), headers[c]);
        QCOMPARE(grid->verticalHeaderItem(0)->text(), QStringLiteral("Дата создания"));
        // Row 2 is visible by default, and the colour cell shows the text "Текст" rather than a
        // colour.
        QCOMPARE(grid->item(2, TSetupViewPage::vcVisible)->text(), QStringLiteral("ДА"));
        QCOMPARE(grid->item(0, TSetupViewPage::vcColor)->text(), QStringLiteral("Текст"));

        // The preview: the genre cut to five characters, hidden columns
        // left out, in both rows.
        QTableWidget* marked = form.ViewPage()->SelSampleGrid();
        grid->setCurrentCell(5, TSetupViewPage::vcVisible);
        // Space on the visible cell toggles the genre row, which starts hidden (Visible stays 0
        // until OK), to "ДА".
        Press(grid, Qt::Key_Space, " ");
        QCOMPARE(grid->item(5, TSetupViewPage::vcVisible)->text(), QStringLiteral("ДА"));
        QCOMPARE(marked->item(0, 5)->text(), QStringLiteral("Фанта"));
        QVERIFY(!marked->isColumnHidden(5));
        // Row 0 is not visible, so its column is hidden in both the marked and the unmarked
        // sample.
        QVERIFY(marked->isColumnHidden(0));
        QVERIFY(form.ViewPage()->NoSelSampleGrid()->isColumnHidden(0));
        // An empty width shows and stores 100.
        grid->item(5, TSetupViewPage::vcPixelLen)->setText(QString());
        QCOMPARE(marked->columnWidth(5), 100);
        // Esc without an open editor is the dialog's Cancel.
        form.show();
        // Esc closes the dialog without touching the base. The grid keeps its state, which the
        // later OK then stores.
        Press(grid, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(base->ViewModes[5].Visible, uint8_t(0));
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->ViewModes[5].Visible, uint8_t(1));
        // The emptied width is stored as 100, and CharLen keeps the 5 set before opening.
        QCOMPARE(base->ViewModes[5].PixelLen, 100);
        QCOMPARE(base->ViewModes[5].CharLen, uint16_t(5));
    }

    void genreMovedFirstReachesTree() {
        auto base = NewBase();
        TMyForm window(*base);
        TSetupForm form;
        Answer(form);
        Open(form, *base);
        QTableWidget* grid = form.ViewPage()->ViewStringGrid();
        QCOMPARE(grid->verticalHeaderItem(5)->text(), QStringLiteral("Жанр"));
        // Moving the header section changes only the visual order. Logical row 5 is still the
        // genre row, which Rows() now reports first.
        grid->verticalHeader()->moveSection(5, 0);
        QCOMPARE(form.ViewPage()->Rows()[0].Name, QStringLiteral("Жанр"));
        grid->item(5, TSetupViewPage::vcVisible)->setText("ДА");
        QVERIFY(form.OKButtonClick());
        // On OK the visual order becomes the stored order and reaches the main window's tree
        // header, with the genre column shown first.
        QCOMPARE(int(base->ViewModes[0].ID), int(ckGenre));
        QCOMPARE(window.Tree()->header()->visualIndex(ckGenre), 0);
        QVERIFY(!window.Tree()->header()->isSectionHidden(ckGenre));
    }

    void createViewResetsGridNotBase() {
        auto base = NewBase();
        const TViewModes before = base->ViewModes;
        TSetupForm form;
        Answer(form);
        Open(form, *base);
        // The button fills the grid with the default columns (first row "Актеры", width 100) but
        // leaves the base alone until OK.
        form.findChild<QPushButton*>("CreateViewButton")->click();
        QTableWidget* grid = form.ViewPage()->ViewStringGrid();
        QCOMPARE(grid->verticalHeaderItem(0)->text(), QStringLiteral("Актеры"));
        QCOMPARE(grid->item(0, TSetupViewPage::vcPixelLen)->text(), QStringLiteral("100"));
        QVERIFY(base->ViewModes == before);
        QVERIFY(form.OKButtonClick());
        TViewModes defaults = before;
        DefaultViewModes(defaults);
        QVERIFY(base->ViewModes == defaults);
    }

    void columnColorsKeptAfterCancel() {
        auto base = NewBase();
        TSetupForm form;
        Answer(form);
        Open(form, *base);
        QString caption;
        m_colors = {QColor(1, 2, 3)};
        QColor sampleBack;
        // The column dialog picks the marked background, which takes QColor(1,2,3) from the queue.
        // It records the caption and the sample colour, then returns Rejected; the colour still
        // reaches the grid cell.
        m_exec = [&caption, &sampleBack](QDialog& dialog) -> int {
            caption = dialog.windowTitle();
            auto& colors = static_cast<TColorsForm&>(dialog);
            colors.ColorButtonClick(0, 0); // marked background
            sampleBack = colors.Sample(0)->palette().color(QPalette::Window);
            return QDialog::Rejected;
        };
        QTableWidget* grid = form.ViewPage()->ViewStringGrid();
        emit grid->cellDoubleClicked(2, TSetupViewPage::vcColor);
        QCOMPARE(caption, QStringLiteral("Настройки колонки - \"Второе название\""));
        QCOMPARE(sampleBack, QColor(1, 2, 3));
        QCOMPARE(grid->item(2, TSetupViewPage::vcColor)->background().color(), QColor(1, 2, 3));
        QVERIFY(form.OKButtonClick());
        // Stored as 0x030201, with red in the low byte and blue in the high byte.
        QCOMPARE(base->ViewModes[2].SelBack, 0x030201);
        // A font chosen on the unmarked side keeps bold and italic only.
        QFont font("Serif");
        font.setPointSize(12);
        font.setItalic(true);
        font.setUnderline(true);
        m_fonts = {font};
        m_exec = [](QDialog& dialog) -> int {
            static_cast<TColorsForm&>(dialog).FontButtonClick(1);
            return int(QDialog::Accepted);
        };
        grid->setCurrentCell(2, TSetupViewPage::vcColor);
        // Return on the colour cell opens the same column dialog as a double click.
        Press(grid, Qt::Key_Return);
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->ViewModes[2].NoSelFSize, 12);
        // Italic alone gives style 2, and the underline is dropped; with detailColors' bold giving
        // 1, these are separate style bits.
        QCOMPARE(base->ViewModes[2].NoSelFStyle, uint8_t(2));
        QCOMPARE(base->ViewModes[2].NoSelFName, QStringLiteral("Serif"));
    }

    // ---- "Цвета"

    void backgroundPicture() {
        auto base = NewBase();
        const QString bmp = WriteFile(m_dir.filePath("wall.BMP"), BmpBytes(4, 3));
        // A text file with a .bmp name, to be refused for its content.
        const QString text = WriteFile(m_dir.filePath("text.bmp"), "not a picture");
        TSetupForm form;
        Answer(form);
        Open(form, *base);
        TSetupColorsPage* page = form.ColorsPage();
        // A file that is no bitmap: a message, nothing changes.
        m_files = {text};
        page->Image1DblClick();
        QCOMPARE(m_prompts.Messages.size(), size_t(1));
        QVERIFY(!page->Background().Touched);
        QCOMPARE(m_filters.last(), QStringLiteral("Bitmap files|*.BMP;*.bmp"));
        // Loaded, then the dialog closed without OK: the base has none, and
        // the next showing starts without it.
        m_files = {bmp};
        // The load button gives the same picture as a double click on the image, here a 4×3
        // bitmap.
        form.findChild<QPushButton*>("mxFlatButton1")->click();
        QCOMPARE(page->Image1()->pixmap().size(), QSize(4, 3));
        form.reject();
        QVERIFY(!base->Texture);
        // A new showing starts from the base, which has no texture, so the picture loaded and
        // cancelled earlier is gone.
        Open(form, *base);
        QVERIFY(page->Background().Picture.isNull());
        m_files = {bmp};
        page->Image1DblClick();
        QVERIFY(form.OKButtonClick());
        QVERIFY(base->Texture);
        QCOMPARE(base->Texture->Width, 4);
        // A plain OK leaves the stored picture as it is, 24 bits included.
        base->Texture->Bpp = 24;
        Open(form, *base);
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->Texture->Bpp, 24);
        // "Очистить" and OK remove it.
        Open(form, *base);
        // The clear button empties the working picture, and OK then removes the texture.
        form.findChild<QPushButton*>("mxFlatButton2")->click();
        QVERIFY(form.OKButtonClick());
        QVERIFY(!base->Texture);
    }

    void detailColors() {
        auto base = NewBase();
        TMyForm window(*base);
        TSetupForm form;
        Answer(form);
        int heightsApplied = 0;
        // Counts the stored-colours callback, which must run once per OK.
        form.OnDetailColorsStored = [&heightsApplied](TFilmClass&) { ++heightsApplied; };
        Open(form, *base);
        TSetupColorsPage* page = form.ColorsPage();
        QTableWidget* sample = page->SampleComm();
        const int32_t before = base->CommColors[2].F_Height;
        QCOMPARE(sample->verticalHeaderItem(5)->text(), QStringLiteral("Свойства фильма"));
        QCOMPARE(sample->item(6, 0)->text(), QStringLiteral("[10] [12]"));
        // A row is the absolute font height plus 2 pixels tall.
        QCOMPARE(sample->rowHeight(2), std::abs(base->CommColors[2].F_Height) + 2);
        sample->setCurrentCell(2, 0);
        QCOMPARE(page->CommFName()->text(), base->CommColors[2].F_Name);
        QFont font("Serif");
        font.setPointSize(12);
        font.setBold(true);
        m_fonts = {font};
        page->CommFontButtonClick();
        // A 12-point bold font stores height -16, so the row becomes 16 + 2 = 18.
        QCOMPARE(sample->rowHeight(2), 18);
        m_colors = {QColor(0, 0, 255), QColor(255, 0, 0)};
        // The detail colour takes blue and the background takes red, in queue order. Stored values
        // put red in the low byte: blue is 0xFF0000 and red is 0x0000FF.
        page->CommColorButtonClick(false);
        page->ColorButton6Click();
        QCOMPARE(base->CommColors[2].F_Height, before); // untouched before OK
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->CommColors[2].F_Height, -16);
        QCOMPARE(base->CommColors[2].F_Size, 12);
        QCOMPARE(base->CommColors[2].F_Style, uint8_t(1));
        QCOMPARE(base->CommColors[2].F_Color, 0xFF0000);
        QCOMPARE(base->BackColor, 0x0000FF);
        QCOMPARE(window.Tree()->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(heightsApplied, 1);
        // The working copy is made afresh at every showing.
        base->EditCommColors[0].F_Color = 7;
        Open(form, *base);
        QCOMPARE(base->EditCommColors[0].F_Color, base->CommColors[0].F_Color);
    }

    // ---- "Кодеки"

    void codecEntries() {
        auto base = NewBase();
        // One codec picture, so picture index 0 exists to be chosen.
        base->CodecPictures.resize(1);
        TSetupForm form;
        Answer(form);
        Open(form, *base);
        TSetupCodecPage* page = form.CodecPage();
        // A new audio entry, its id typed in lower case.
        form.findChild<QPushButton*>("ACodecCreateButton")->click();
        QVERIFY(page->AudioRadioButton()->isChecked());
        // The list is disabled while an entry is being edited, until Apply.
        QVERIFY(!page->CodecListBox(0)->isEnabled());
        page->CodecNameEdit()->setText("MPEG Layer-3");
        QTest::keyClicks(page->CodecIDEdit(), "1d");
        QCOMPARE(page->CodecIDEdit()->text(), QStringLiteral("1D"));
        // The four-character view of the id follows the typed hex.
        QCOMPARE(page->CodecIDTextEdit()->text(), QStringLiteral("____"));
        page->CodecContactMemo()->setPlainText("a\nb");
        // No dialog hook yet, so the picker counts as rejected and the picture stays unset.
        form.findChild<QPushButton*>("CSelectPicButton")->click(); // picker cancelled
        m_exec = [](QDialog& dialog) -> int {
            auto& picker = static_cast<TCShowPicForm&>(dialog);
            picker.OKButtonClick();
            return dialog.result();
        };
        form.findChild<QPushButton*>("CSelectPicButton")->click();
        QCOMPARE(page->PictureIndex(), 0);
        form.findChild<QPushButton*>("CodecApplyButton")->click();
        QCOMPARE(base->CodecInfos.size(), size_t(1));
        const TCodecInfoStruc& audio = base->CodecInfos[0];
        QCOMPARE(audio.Id, 0x1D);
        QCOMPARE(int(audio.Audio), 1);
        // A plain newline in the memo is stored as CR LF.
        QCOMPARE(audio.Comment, QStringLiteral("a\r\nb"));
        QCOMPARE(audio.PictureIndex, 0);
        QCOMPARE(page->CodecListBox(0)->item(0)->text(), QStringLiteral("MPEG Layer-3"));
        // Switching the list to ids shows the entry's id as eight hex digits.
        page->NameRadioButton(0)
            ->parentWidget()
            ->findChild<QRadioButton*>("ACIDRadioButton")
            ->setChecked(true);
        QCOMPARE(page->CodecListBox(0)->item(0)->text(), QStringLiteral("0000001D"));

        // A video entry from its four characters.
        form.findChild<QPushButton*>("VCodecCreateButton")->click();
        QVERIFY(page->VideoRadioButton()->isChecked());
        page->CodecNameEdit()->setText("XviD");
        QTest::keyClicks(page->CodecIDTextEdit(), "XVID");
        // The characters fill the id from the low byte up: 'X' (0x58) is the low byte and 'D'
        // (0x44) the high one.
        QCOMPARE(page->CodecIDEdit()->text(), QStringLiteral("44495658"));
        form.findChild<QPushButton*>("CodecApplyButton")->click();
        QCOMPARE(base->CodecInfos[1].Id, 0x44495658);

        // Changing the audio entry without touching its picture keeps it.
        page->CodecListBox(0)->setCurrentRow(0);
        form.findChild<QPushButton*>("ACodecEditButton")->click();
        page->CodecNameEdit()->setText("MP3");
        form.findChild<QPushButton*>("CodecApplyButton")->click();
        QCOMPARE(base->CodecInfos.size(), size_t(2));
        QCOMPARE(base->CodecInfos[0].Name, QStringLiteral("MP3"));
        QCOMPARE(base->CodecInfos[0].PictureIndex, 0);
        // Deleting asks nothing, and Cancel does not bring it back.
        page->CodecListBox(1)->setCurrentRow(0);
        // Deleting removes the entry from the base at once, so the reject below cannot undo it.
        form.findChild<QPushButton*>("VCodecDeleteButton")->click();
        form.reject();
        QCOMPARE(base->CodecInfos.size(), size_t(1));
        QVERIFY(m_prompts.Messages.empty());
    }

    // Three pictures; entry 0 uses picture 1, and the audio entry 1 uses picture 2. Deleting
    // picture 1 in the picker and adding a new one last must renumber the entries, even though the
    // picker is cancelled.
    void pictureDeleteInPicker() {
        auto base = NewBase();
        base->CodecPictures.resize(3);
        base->CodecInfos.resize(2);
        base->CodecInfos[0].PictureIndex = 1;
        base->CodecInfos[1].PictureIndex = 2;
        base->CodecInfos[1].Audio = 1;
        const QString bmp =
            WriteFile(m_dir.filePath("pic.bmp"), BmpBytes(48, 48, QImage::Format_ARGB32));
        TSetupForm form;
        Answer(form);
        Open(form, *base);
        TSetupCodecPage* page = form.CodecPage();
        // The audio list holds only entry 1, so row 0 is the entry with picture 2.
        page->CodecListBox(0)->setCurrentRow(0); // the audio entry, picture 2
        QCOMPARE(page->PictureIndex(), 2);
        m_files = {bmp};
        QStringList seen;
        m_exec = [&seen](QDialog& dialog) -> int {
            auto& picker = static_cast<TCShowPicForm&>(dialog);
            seen << picker.windowTitle() << QString::number(picker.CPixDrawGrid()->columnCount());
            picker.CPixDrawGrid()->setCurrentCell(0, 1);
            picker.CDelPicButtonClick();
            seen << QString::number(picker.CPixDrawGrid()->columnCount());
            picker.CAddPicButtonClick();
            seen << QString::number(picker.CPixDrawGrid()->columnCount());
            picker.CancelButtonClick();
            return dialog.result();
        };
        page->CPicImageDblClick();
        QCOMPARE(seen, (QStringList{"Выбор картинки для кодека", "3", "2", "3"}));
        QCOMPARE(base->CodecPictures.size(), size_t(3));
        QVERIFY(!base->CodecPictures[2].IsEmpty());
        // The deleted picture's user gets -1, and picture 2 moves down to index 1.
        QCOMPARE(base->CodecInfos[0].PictureIndex, -1);
        QCOMPARE(base->CodecInfos[1].PictureIndex, 1);
        QCOMPARE(page->PictureIndex(), 1); // the edited entry's picture moved too
    }

    void codecImport() {
        auto base = NewBase();
        const QString list =
            WriteFile(m_dir.filePath("video.txt"),
                      "DivX\r\nDX50\r\nvideo/dx50\r\n\r\nfirst\r\n---\r\nXviD\r\nXVID\r\n\r\n\r\n");
        // Bytes containing a zero, which the import refuses with one message and no entries.
        const QString binary = WriteFile(m_dir.filePath("bin.dat"), QByteArray("a\0b", 3));
        TSetupForm form;
        Answer(form);
        Open(form, *base);
        m_files = {list, binary};
        form.findChild<QPushButton*>("imVideoButton")->click();
        QCOMPARE(base->CodecInfos.size(), size_t(2));
        QCOMPARE(form.CodecPage()->CodecListBox(1)->count(), 2);
        QCOMPARE(m_filters.last(), QStringLiteral("Все файлы|*.*"));
        form.findChild<QPushButton*>("imAudioButton")->click();
        QCOMPARE(base->CodecInfos.size(), size_t(2));
        QCOMPARE(m_prompts.Messages.size(), size_t(1));
    }

    void codecFileName() {
        auto first = NewBase();
        auto second = NewBase();
        second->CodecFileName = "own.lmp";
        TCodecInfoList infos(1);
        infos[0].Name = "AC3";
        // A one-entry codec file inside the base's folder, for the open button below.
        SaveCodecFile(m_dir.filePath("codec.lmp"), infos, {});
        TSetupForm form;
        Answer(form);
        // Saving appends the extension.
        Open(form, *first);
        m_files = {m_dir.filePath("saved")};
        form.findChild<QPushButton*>("CodecSaveButton")->click();
        // The save chooser's answer has no extension, so ".lmp" is added.
        QVERIFY(QFileInfo::exists(m_dir.filePath("saved.lmp")));
        QCOMPARE(m_filters.last(), QStringLiteral("Файлы описания кодеков|*.lmp|Все файлы|*.*"));
        // Opening a file of the base's folder stores its bare name on OK.
        m_files = {m_dir.filePath("codec.lmp")};
        form.findChild<QPushButton*>("CodecOpenButton")->click();
        QCOMPARE(first->CodecInfos.size(), size_t(1));
        QVERIFY(form.OKButtonClick());
        QCOMPARE(first->CodecFileName, QStringLiteral("codec.lmp"));
        // Another base's showing keeps its own name.
        Open(form, *second);
        QVERIFY(form.OKButtonClick());
        QCOMPARE(second->CodecFileName, QStringLiteral("own.lmp"));
        // Settings read from an INI file later in the same showing keep the
        // codec file opened before them.
        SaveAllSettings(m_dir.filePath("all.ini"), *second);
        TOpenFilePrompts ini;
        ini.Files = {m_dir.filePath("all.ini")};
        form.FilePrompts = &ini;
        Open(form, *second);
        m_files = {m_dir.filePath("codec.lmp")};
        form.findChild<QPushButton*>("CodecOpenButton")->click();
        form.findChild<QPushButton*>("LoadAllButton")->click();
        // The load used the INI answer, yet the codec file opened earlier in this showing is still
        // the one stored on OK.
        QVERIFY(ini.Files.isEmpty());
        QVERIFY(form.OKButtonClick());
        QCOMPARE(second->CodecFileName, QStringLiteral("codec.lmp"));
        second->CodecFileName = "own.lmp";
        Open(form, *second);
        // A damaged file keeps the entries and says why.
        WriteFile(m_dir.filePath("bad.lmp"), QByteArray("Lmpt\xff\xff\xff\x7f", 8));
        m_files = {m_dir.filePath("bad.lmp")};
        form.findChild<QPushButton*>("CodecOpenButton")->click();
        QCOMPARE(m_prompts.Messages.size(), size_t(1));
        QVERIFY(form.OKButtonClick());
        // The failed open leaves the file name as it was.
        QCOMPARE(second->CodecFileName, QStringLiteral("own.lmp"));
    }

    void codecOnlyOpening() {
        auto base = NewBase();
        TSetupForm form;
        Answer(form);
        Open(form, *base);
        auto* saveAll = form.findChild<QPushButton*>("SaveAllButton");
        const bool iniEnabled = saveAll->isEnabled();
        // Codec-only mode disables the INI buttons and tabs 0 to 8 and shows tab 9. Turning it off
        // enables all ten tabs and gives SaveAll back its earlier state.
        form.SetCodecOnly(true);
        QVERIFY(!saveAll->isEnabled());
        QCOMPARE(form.PageControl1()->currentIndex(), 9);
        for (int tag = 0; tag < 9; ++tag)
            QVERIFY(!form.PageControl1()->isTabEnabled(tag));
        QVERIFY(form.PageControl1()->isTabEnabled(9));
        form.SetCodecOnly(false);
        for (int tag = 0; tag < 10; ++tag)
            QVERIFY(form.PageControl1()->isTabEnabled(tag));
        QCOMPARE(saveAll->isEnabled(), iniEnabled);

        // The edit dialog's codec buttons open it and look the names up again.
        TEditFilmDlg dlg;
        dlg.Base = base.get();
        QVERIFY(dlg.EditCodecButton1->isEnabled());
        QVERIFY(dlg.EditCodecsButton2->isEnabled());
        int opened = 0;
        // The callback stands in for the codec dialog and adds an audio entry with id 0xFF.
        dlg.EditCodecs = [&] {
            ++opened;
            TCodecInfoStruc entry;
            entry.Name = "AAC";
            entry.Id = 0xFF;
            entry.Audio = 1;
            base->CodecInfos.push_back(entry);
        };
        dlg.ACodecEdit->setText("000000FF");
        dlg.EditCodecsButton2->click();
        QCOMPARE(opened, 1);
        // After the callback the name is looked up again from the id text "000000FF", so the new
        // entry's name appears.
        QCOMPARE(dlg.ACNameEdit->text(), QStringLiteral("AAC"));
    }

    // Runs only when KINO_SCREENSHOT names a target file. It saves grabs of several pages and
    // dialogs beside it, each with its own suffix.
    void screenshot() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        auto base = NewBase();
        base->FileName = QStringLiteral("/home/user/Фильмы дома.mvk");
        base->ViewModes[5].Visible = 1;
        base->ViewModes[5].CharLen = 12;
        base->ViewModes[3].Visible = 1;
        base->ViewModes[3].SelBack = 0x2060A0;
        QImage wall(120, 90, QImage::Format_RGB32);
        for (int y = 0; y < wall.height(); ++y)
            for (int x = 0; x < wall.width(); ++x)
                wall.setPixel(x, y, qRgb(180 + (x * 3 + y) % 60, 200, 170 + (y * 2) % 80));
        base->Texture = TextureOfImage(wall);
        QImage icon(48, 48, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        {
            QPainter p(&icon);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(40, 120, 200));
            p.drawEllipse(4, 4, 40, 40);
        }
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        icon.save(&buffer, "BMP");
        for (int i = 0; i < 3; ++i)
            base->CodecPictures.push_back(TCodecPicture::FromBmp(bmp));
        const char* const names[] = {"MPEG Layer-3", "Dolby AC3", "PCM"};
        const int32_t ids[] = {0x55, 0x2000, 0x1};
        for (int i = 0; i < 3; ++i) {
            TCodecInfoStruc e;
            e.Name = names[i];
            e.Id = ids[i];
            e.Audio = 1;
            // Only the first audio entry has a picture; the others use -1.
            e.PictureIndex = i == 0 ? 0 : -1;
            base->CodecInfos.push_back(e);
        }
        for (const char* code : {"DIVX", "XVID", "DX50", "MP42"}) {
            TCodecInfoStruc e;
            e.Name = QString::fromLatin1(code) + " codec";
            e.Id = StrToFourCC(code);
            e.PictureIndex = 1;
            base->CodecInfos.push_back(e);
        }
        TSetupForm form;
        Answer(form);
        Open(form, *base);
        form.show();
        const QFileInfo info(target);
        // Handles pending events, then saves the grab beside the target. A target "s.png" with
        // "-6" gives "s-6.png" in the same folder.
        const auto shot = [&](QWidget& w, const QString& suffix) {
            QApplication::processEvents();
            const QString file =
                info.path() + "/" + info.completeBaseName() + suffix + "." + info.suffix();
            QVERIFY(w.grab().save(file));
        };
        form.PageControl1()->setCurrentIndex(1);
        form.ViewPage()->ViewStringGrid()->setCurrentCell(5, 0);
        shot(form, "-1");
        form.PageControl1()->setCurrentIndex(6);
        shot(form, "-6");
        form.ColorsPage()->PageControl2()->setCurrentIndex(1);
        form.ColorsPage()->SampleComm()->setCurrentCell(2, 0);
        shot(form, "-6b");
        form.PageControl1()->setCurrentIndex(9);
        form.CodecPage()->CodecListBox(0)->setCurrentRow(1);
        shot(form, "-9");
        // The column-colour dialog and the picker are built on their own with the form's choosers,
        // so they can be grabbed without a modal run.
        TColumnColors colors = ColumnColorsOf(base->ViewModes[2]);
        TColorsForm colorsForm(form.Choosers());
        colorsForm.setWindowTitle("Настройки колонки - \"Второе название\"");
        colorsForm.ColumnColors = &colors;
        colorsForm.FormActivate();
        colorsForm.show();
        shot(colorsForm, "-colors");
        TCShowPicForm picker(form.Choosers());
        picker.Pictures = &base->CodecPictures;
        picker.FormActivate();
        picker.show();
        shot(picker, "-picker");
    }
};

QTEST_MAIN(TestSetupPages)
#include "tst_setuppages.moc"
