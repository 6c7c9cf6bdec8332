// The film edit dialog driven offscreen: loading and writing back a film, the
// change flags of every kind of edit, titles, keys, the Cancel question, the
// friend picker, disks, files, streams, scans and the calculators; then the
// edit and new-film commands of the main window end to end.
#include "basefile_kit.h"

#include "base/DateTime.h"
#include "base/Description.h"
#include "base/DescriptionSession.h"
#include "base/FilmEditing.h"
#include "base/PlatformUtils.h"
#include "base/ZCodec.h"
#include "modal_kit.h"
#include "settings/Unit17.h"
#include "ui/Unit1.h"
#include "ui/Unit13.h"
#include "ui/Unit2.h"
#include "ui/controls/LookUpComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {

// Builds a plain-text document and returns the bytes SaveDescription writes for it.
// descriptionEditor_data uses these bytes as the description format the program can show and edit.
QByteArray SaveDescriptionOf(const QString& text) {
    QTextDocument doc;
    doc.setPlainText(text);
    return SaveDescription(doc);
}

// KINO_TEST_DATA is joined to "/media" at compile time. Every media fixture (two_audio.avi,
// notmedia.dat, audio_only.mp3 and the rest) is looked up under this folder.
const QString MediaDir = QStringLiteral(KINO_TEST_DATA "/media");

// Adapts TScriptedPrompts to the main window's prompt interface. Messages and read-error choices
// go to Inner, whose Answers the tests script and whose Messages they inspect. Both file choosers
// return an empty string, so a save or open prompt never yields a path.
class TWindowScript : public TWindowPrompts {
public:
    // The main-window tests clear Inner.Answers before saving and read Inner.Messages after an
    // edit to count the questions asked.
    TScriptedPrompts Inner;
    TModalResult MessageDlg(const QString& text, TMsgDlgType type,
                            TMsgDlgButtons buttons) override {
        return Inner.MessageDlg(text, type, buttons);
    }
    TReadErrorChoice ReadError(const TReadErrorReport& report) override {
        return Inner.ReadError(report);
    }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
};

// User actions of the change-flag table.
enum TAction {
    // Each value selects one branch of the switch in changeFlags. The data table stores the value
    // as int because QFETCH reads the column as int.
    aYear,
    aCompany,
    aGenreText,
    aBox,
    aTranslation,
    aQuality,
    aRating,
    aActors,
    aActorFilter,
    aEnterTitle,
    aEnterEmptyTitle,
    aDeleteTitle,
    aMoveTitle,
    aNewSwitch,
    aSubtitles,
    aFriend,
    aMediaType,
    aDamaged,
    aDiskCount,
    aDiskNumber,
    aAddFile,
    aRemoveFile,
};

} // namespace

// init gives every slot a fresh base and a fresh dialog, so no state carries over between tests.
// cleanup resets the dialog first, then the film, then the base, because the dialog holds raw Film
// and Base pointers into the other two.
class TestEditFilmDlg : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The dialog's Prompts points here. A test fills Answers before the action that asks, then
    // checks Messages for the questions that were shown.
    TScriptedPrompts m_prompts;
    // The base that Open hands to the dialog as Base. It supplies boxes, translations, qualities,
    // masks, friends, codecs and the disk index.
    std::unique_ptr<TFilmClass> m_base;
    std::unique_ptr<TEditFilmDlg> m_dlg;
    // Owns the film being edited. The dialog sees it only through its raw Film pointer, so edits
    // made before OK (entered titles, lent friend, disks) show up here at once.
    std::unique_ptr<TFilmType> m_film;

    TEditFilmDlg& Dlg() { return *m_dlg; }

    // A film of two titles, details, one disk numbered 1 with one file.
    std::unique_ptr<TFilmType> SampleFilm() {
        // The sample also relies on MakeFilm for fields it does not set. loadAndWriteBack expects,
        // among others, year 1999, rating 80 and a second title "Солярис" that come from there.
        auto film = MakeFilm(QStringLiteral("Солярис"), 1, 1);
        film->OriginalTitles.Add(QStringLiteral("Solaris (1972)"));
        film->Details.Put(dlActors, QStringLiteral("Банионис / Banionis"));
        film->Details.Put(dlCompany, QStringLiteral("Мосфильм"));
        // Box 1 is the second entry of the box picker ("Коробка 2"), and Translation 2 is
        // "Закадровый" among the three translations set in init.
        film->Box = 1;
        film->Translation = 2;
        film->Quality = 1;
        film->MediaType = 3;
        // LentTo holds a friend Id rather than an index: 7 is Вася in init, which loadAndWriteBack
        // expects the friend picker to show.
        film->LentTo = 7;
        film->Marked = 0;
        return film;
    }

    // Film and Base must be set before FormActivate, which loads every control from them. Setting
    // the result to Rejected first means a later Accepted check reflects only what the test did.
    // Several tests call Open twice on the same dialog.
    void Open(std::unique_ptr<TFilmType> film) {
        m_film = std::move(film);
        Dlg().Film = m_film.get();
        Dlg().Base = m_base.get();
        Dlg().setResult(QDialog::Rejected);
        Dlg().FormActivate();
    }

private slots:
    // Test mode keeps the dialog folders saved through LoadDialogDir away from the user's real
    // settings. The fixed clock makes Clock::Now comparable in the lend-date and modification-date
    // checks.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Clock::SetFixedNow(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    }
    // Restores the real clock once all slots have run.
    void cleanupTestCase() { Clock::SetFixedNow(std::nullopt); }

    // The answer and message queues are cleared first so that a previous slot's leftovers cannot
    // answer or count here.
    void init() {
        m_prompts.Messages.clear();
        m_prompts.Answers.clear();
        m_base = std::make_unique<TFilmClass>(QString(), false, QStringLiteral("База"));
        m_base->Boxes = QStringList{"Коробка 1", "Коробка 2"};
        m_base->Translations = QStringList{"Нет", "Дубляж", "Закадровый"};
        m_base->Qualities = QStringList{"Плохое", "Хорошее"};
        // The comma-and-blank list is split into the masks {"*.avi", "*.mkv"}, as loadAndWriteBack
        // checks through ScanMasks.
        m_base->ScanExt = QStringLiteral("*.avi, *.mkv");
        m_base->SubExt = QStringLiteral("*.srt");
        m_base->UseScanExt = 1;
        m_base->UseSubExt = 1;
        TOneFriend a;
        a.Name = QStringLiteral("Петя");
        a.Id = 3;
        TOneFriend b;
        b.Name = QStringLiteral("Вася");
        b.Id = 7;
        // Order matters: the friend picker puts "В коллекции" at index 0 and the friends after it,
        // so index 1 is Петя with Id 3. friendPicker checks exactly that.
        m_base->Friends = {a, b};
        TCodecInfoStruc mp3;
        mp3.Name = QStringLiteral("MPEG Layer-3");
        // The semicolon-separated addresses come back as "a.example\r\nb.example" in the audio
        // codec name's tooltip in filesAndStreams.
        mp3.WebAddress = QStringLiteral("a.example;b.example");
        // Id 0x55 is the codec filesAndStreams finds in audio_only.mp3; its code is shown as eight
        // hex digits, "00000055".
        mp3.Id = 0x55;
        mp3.Audio = 1;
        m_base->CodecInfos = {mp3};
        // The pickers are filled here, before any Open, because FormActivate only selects among
        // entries that already exist. GenreCombo is the box picker, not a genre list.
        m_dlg = std::make_unique<TEditFilmDlg>();
        Dlg().Prompts = &m_prompts;
        Dlg().FillBoxPicker(m_base->Boxes);
        Dlg().FillTranslationQuality(m_base->Translations, m_base->Qualities);
        // Two genre entries, so GenreEdit counts 2 after loading; hintsAndLookUps adds a third by
        // typing a new genre.
        Dlg().GenreLookupList = QStringList{"Драма", "Комедия"};
    }
    void cleanup() {
        m_dlg.reset();
        m_film.reset();
        m_base.reset();
    }

    // Opens the sample, checks that each control received its field, then presses OK with no
    // edits. The film must come back unchanged and no change flag may be set.
    void loadAndWriteBack() {
        Open(SampleFilm());
        QCOMPARE(Dlg().windowTitle(), QStringLiteral("Редактирование: Солярис / Original Солярис"));
        QCOMPARE(Dlg().OriginalListBox->count(), 2);
        QCOMPARE(Dlg().SecondEdit->text(), QStringLiteral("Солярис"));
        // Box 1 selects index 1 of the box picker; GenreCombo is that picker.
        QCOMPARE(Dlg().GenreCombo->currentIndex(), 1);
        QCOMPARE(Dlg().PerevCombo->currentText(), QStringLiteral("Закадровый"));
        QCOMPARE(Dlg().YearEdit->text(), QStringLiteral("1999"));
        QCOMPARE(Dlg().RatingSpinEdit->value(), 80);
        QCOMPARE(Dlg().MediaTypeComboBox->currentText(), QStringLiteral("CD700"));
        QCOMPARE(Dlg().DisksSpinEdit->value(), 1);
        QCOMPARE(Dlg().NewCheckBox->text(), QStringLiteral("* Новый"));
        QCOMPARE(Dlg().SelectCheckBox->text(), QStringLiteral("Отмеченный"));
        QCOMPARE(Dlg().GenreEdit->count(), 2);
        QCOMPARE(Dlg().FriendComboBox->currentText(), QStringLiteral("Вася"));
        QCOMPARE(Dlg().Label27->text(), DateTimeToStr(38002));
        QCOMPARE(Dlg().Label17->text(), QStringLiteral("Дата создания  : ") +
                                            DateTimeToStr(38000.5) + "\n" +
                                            "Дата изменения : " + DateTimeToStr(38001.25));
        // Loading splits the base's ScanExt on ", ", giving the two masks the scan button later
        // uses.
        QCOMPARE(Dlg().ScanMasks, (QStringList{"*.avi", "*.mkv"}));
        // Loading alone counts as no change, so a Cancel right after opening asks nothing.
        QCOMPARE(Dlg().InfoChanged, uint8_t(0));
        QCOMPARE(Dlg().RecordModified, uint8_t(0));
        QCOMPARE(Dlg().PageControl1->currentIndex(), 0);
        QVERIFY(Dlg().PageControl1->isTabEnabled(2));

        // Describe takes a text snapshot of the film to compare after OK writes the controls back.
        const QString before = Describe(*m_film);
        const QByteArray description = m_film->Description;
        // OKBtnClick returns true once every field has been validated and written, and it accepts
        // the dialog.
        QVERIFY(Dlg().OKBtnClick());
        QCOMPARE(Dlg().result(), int(QDialog::Accepted));
        QCOMPARE(Dlg().RecordModified, uint8_t(0));
        // Everything but the modification date comes back as it was.
        m_film->Modified = 38001.25;
        QCOMPARE(Describe(*m_film), before);
        // The packed description bytes stay identical too, because an untouched description is not
        // stored again.
        QCOMPARE(m_film->Description, description);
    }

    void captionOfANewFilm() {
        // NewFilm lends to nobody, so the friend picker stays on its first entry, "В коллекции".
        Open(NewFilm());
        QCOMPARE(Dlg().windowTitle(), QStringLiteral("Создание нового фильма"));
        QCOMPARE(Dlg().FriendComboBox->currentText(), QStringLiteral("В коллекции"));
    }

    // Both lists and edits empty: " !!!_NO_NAME_!!! " for both; a title typed
    // into an edit counts only while its list is empty.
    void titlesOnOK() {
        Open(NewFilm());
        QVERIFY(Dlg().OKBtnClick());
        QCOMPARE(m_film->OriginalTitles.ToStringList(), QStringList{" !!!_NO_NAME_!!! "});
        QCOMPARE(m_film->TranslatedTitles.ToStringList(), QStringList{" !!!_NO_NAME_!!! "});
        // Filling in the placeholder titles counts as a record change, even though nothing was
        // typed.
        QCOMPARE(Dlg().RecordModified, uint8_t(1));

        Open(SampleFilm());
        // This text is ignored because the original list still holds two titles; the count after
        // OK stays 2.
        Dlg().OriginalEdit->setText(QStringLiteral("Забытое"));
        // With the list emptied, SecondEdit's text becomes the only translated title.
        Dlg().SecondListBox->clear();
        Dlg().SecondEdit->setText(QStringLiteral("Введенное"));
        QVERIFY(Dlg().OKBtnClick());
        QCOMPARE(m_film->OriginalTitles.Count(), 2);
        QCOMPARE(m_film->TranslatedTitles.ToStringList(), QStringList{"Введенное"});
    }

    // Return in SecondEdit enters the title: it is appended as row 2, the edit is cleared, and the
    // film's TranslatedTitles changes before OK.
    void titleButtons() {
        Open(SampleFilm());
        QListWidget* list = Dlg().SecondListBox;
        Dlg().SecondEdit->setText(QStringLiteral("Третье"));
        QTest::keyClick(Dlg().SecondEdit, Qt::Key_Return); // "Ввести"
        QCOMPARE(list->count(), 3);
        QVERIFY(Dlg().SecondEdit->text().isEmpty());
        QCOMPARE(m_film->TranslatedTitles.Get(2), QStringLiteral("Третье"));
        // The up and down buttons move the selected title and keep the current row on it; they do
        // nothing at either end of the list.
        list->setCurrentRow(2);
        Dlg().UpButton2Click();
        QCOMPARE(list->item(1)->text(), QStringLiteral("Третье"));
        QCOMPARE(list->currentRow(), 1);
        Dlg().UpButton2Click();
        Dlg().UpButton2Click(); // at the top: nothing
        QCOMPARE(list->currentRow(), 0);
        // Trace with A and B as the two loaded titles: [A,B,Third] becomes [A,Third,B], then
        // [Third,A,B]; the two Downs lead back to [A,B,Third]. Deleting row 0 leaves [B,Third],
        // which is {"Солярис (второе)", "Третье"}.
        Dlg().DownButton2Click();
        Dlg().DownButton2Click();
        Dlg().DownButton2Click(); // at the bottom: nothing
        QCOMPARE(list->currentRow(), 2);
        // The double click copies the selected title into the edit; the row is both selected and
        // made current first.
        list->item(0)->setSelected(true);
        list->setCurrentRow(0);
        Dlg().SecondListBoxDblClick();
        QCOMPARE(Dlg().SecondEdit->text(), list->item(0)->text());
        Dlg().DelButton2Click();
        QCOMPARE(list->count(), 2);
        list->clearSelection();
        // With no selection and no current row, delete must leave the list as it is.
        list->setCurrentRow(-1);
        Dlg().DelButton2Click(); // no selection: nothing
        QCOMPARE(list->count(), 2);
        QVERIFY(Dlg().OKBtnClick());
        QCOMPARE(m_film->TranslatedTitles.ToStringList(),
                 (QStringList{"Солярис (второе)", "Третье"}));
    }

    // info is InfoChanged, which makes Cancel ask; record is RecordModified, which marks the film
    // as changed. Friend and media type set only info; title deletes and moves and file adds and
    // removes set only record; the check boxes and the damaged button set neither.
    void changeFlags_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("info");
        QTest::addColumn<bool>("record");
        QTest::newRow("year") << int(aYear) << true << true;
        QTest::newRow("company") << int(aCompany) << true << true;
        QTest::newRow("genre text") << int(aGenreText) << true << true;
        QTest::newRow("box") << int(aBox) << true << true;
        QTest::newRow("translation") << int(aTranslation) << true << true;
        QTest::newRow("quality") << int(aQuality) << true << true;
        QTest::newRow("rating alone") << int(aRating) << true << true;
        QTest::newRow("actors") << int(aActors) << true << true;
        QTest::newRow("actor filter") << int(aActorFilter) << true << true;
        QTest::newRow("title entered") << int(aEnterTitle) << true << true;
        QTest::newRow("empty title not entered") << int(aEnterEmptyTitle) << false << false;
        QTest::newRow("title deleted") << int(aDeleteTitle) << false << true;
        QTest::newRow("title moved") << int(aMoveTitle) << false << true;
        QTest::newRow("new switch") << int(aNewSwitch) << false << false;
        QTest::newRow("subtitles switch") << int(aSubtitles) << false << false;
        QTest::newRow("friend") << int(aFriend) << true << false;
        QTest::newRow("media type") << int(aMediaType) << true << false;
        QTest::newRow("damaged") << int(aDamaged) << false << false;
        QTest::newRow("disk count") << int(aDiskCount) << true << true;
        QTest::newRow("disk number") << int(aDiskNumber) << true << true;
        QTest::newRow("file added") << int(aAddFile) << false << true;
        QTest::newRow("file removed") << int(aRemoveFile) << false << true;
    }
    // Each row starts from a freshly opened sample film and performs one action. It then checks
    // both flags and whether Cancel asks.
    void changeFlags() {
        QFETCH(int, action);
        QFETCH(bool, info);
        QFETCH(bool, record);
        Open(SampleFilm());
        TEditFilmDlg& d = Dlg();
        switch (TAction(action)) {
        case aYear:
            // One Backspace at the end of "1999" leaves "199".
            QTest::keyClick(d.YearEdit, Qt::Key_Backspace);
            break;
        case aCompany:
            d.CompanyEdit->setText(QStringLiteral("Ленфильм"));
            break;
        case aGenreText:
            d.GenreEdit->setEditText(QStringLiteral("Фантастика"));
            break;
        case aBox:
            // GenreCombo is the box picker; index 0 moves the film from box 1 to box 0.
            d.GenreCombo->setCurrentIndex(0);
            break;
        case aTranslation:
            d.PerevCombo->setCurrentIndex(0);
            break;
        case aQuality:
            d.QualityCombo->setCurrentIndex(0);
            break;
        case aRating:
            d.RatingSpinEdit->setValue(81);
            break;
        case aActors:
            d.ActersEdit->setText(QStringLiteral("Другие"));
            break;
        case aActorFilter:
            // Index 1 of the actor filter rewrites ActersEdit (see actorFilter), so it counts as
            // an actor change.
            d.FilterCombo->setCurrentIndex(1);
            break;
        case aEnterTitle:
            d.OriginalEdit->setText(QStringLiteral("Ещё"));
            // Button3Click enters the original title typed in OriginalEdit into the list.
            d.Button3Click();
            break;
        case aEnterEmptyTitle:
            d.OriginalEdit->clear();
            // Entering an empty original title adds nothing, so neither flag may be set.
            d.Button3Click();
            break;
        case aDeleteTitle:
            d.OriginalListBox->setCurrentRow(0);
            d.DelButton1Click();
            break;
        case aMoveTitle:
            d.OriginalListBox->setCurrentRow(1);
            d.UpButton1Click();
            break;
        case aNewSwitch:
            d.NewCheckBox->click();
            d.SelectCheckBox->click();
            d.ViewCheckBox->click();
            break;
        case aSubtitles:
            d.SubtCheckBox->click();
            break;
        case aFriend:
            // The friend handler is called directly with picker index 1, which lends the film to
            // Петя.
            d.FriendComboBoxChange(1);
            break;
        case aMediaType:
            d.MediaTypeComboBoxChange(0);
            break;
        case aDamaged:
            d.ErrorButton->click();
            break;
        case aDiskCount:
            d.DisksSpinEdit->setValue(2);
            break;
        case aDiskNumber:
            d.DiskNumSpinEdit->setValue(9);
            break;
        case aAddFile:
            // ChooseFiles is replaced so that no file dialog opens; the chosen file goes through
            // the same add path as a user's choice.
            d.ChooseFiles = [](const QString&) { return QStringList{MediaDir + "/mpeg4_mp3.avi"}; };
            d.AddFilesButtonClick();
            break;
        case aRemoveFile:
            // Removes the single file the sample's only disk carries.
            d.RemoveFileButtonClick();
            break;
        }
        QCOMPARE(bool(d.InfoChanged), info);
        QCOMPARE(bool(d.RecordModified), record);
        // Cancel asks exactly when something was changed that it should.
        m_prompts.Answers = {TModalResult::Yes};
        d.CancelBtnClick();
        // Only InfoChanged leads to the question; RecordModified alone closes without it.
        QCOMPARE(int(m_prompts.Messages.size()), info ? 1 : 0);
        if (info)
            QCOMPARE(m_prompts.Messages[0].Text,
                     QStringLiteral("Изменена информация. Вы действительно хотите выйти?"));
    }

    // Answering No keeps the dialog open with the edit still in place. Answering Yes closes it as
    // Rejected.
    void cancelNoKeepsTheDialog() {
        Open(SampleFilm());
        // The dialog is shown so that isVisible can tell whether Cancel closed it.
        Dlg().show();
        Dlg().CompanyEdit->setText(QStringLiteral("x"));
        m_prompts.Answers = {TModalResult::No};
        Dlg().CancelBtnClick();
        QVERIFY(Dlg().isVisible());
        QCOMPARE(Dlg().CompanyEdit->text(), QStringLiteral("x"));
        m_prompts.Answers = {TModalResult::Yes};
        Dlg().CancelBtnClick();
        QVERIFY(!Dlg().isVisible());
        QCOMPARE(Dlg().result(), int(QDialog::Rejected));
    }

    // Esc in the original title or the year closes at once, even after
    // changes; in the second title it asks.
    void escape_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("asks");
        QTest::newRow("original title") << "OriginalEdit" << false;
        QTest::newRow("year") << "YearEdit" << false;
        QTest::newRow("second title") << "SecondEdit" << true;
        QTest::newRow("company") << "CompanyEdit" << true;
    }
    // CompanyEdit is changed first so that InfoChanged is set. A field that asks then records
    // exactly one message, and the Yes answer lets it close.
    void escape() {
        QFETCH(QString, field);
        QFETCH(bool, asks);
        Open(SampleFilm());
        Dlg().show();
        Dlg().CompanyEdit->setText(QStringLiteral("changed"));
        m_prompts.Answers = {TModalResult::Yes};
        // findChild looks the field up by object name, so each data row must match a widget's
        // objectName.
        QTest::keyClick(Dlg().findChild<QLineEdit*>(field), Qt::Key_Escape);
        QVERIFY(!Dlg().isVisible());
        QCOMPARE(int(m_prompts.Messages.size()), asks ? 1 : 0);
    }

    // Return in an ordinary line edit acts as the OK button and accepts the dialog.
    void enterClicksOK() {
        Open(SampleFilm());
        Dlg().show();
        QTest::keyClick(Dlg().CompanyEdit, Qt::Key_Return);
        QVERIFY(!Dlg().isVisible());
        QCOMPARE(Dlg().result(), int(QDialog::Accepted));
    }

    // Typed keys are filtered: the letters and "!" are refused and the fifth digit does not fit.
    // So "2a0x0!45" gives the digits 2,0,0,4 and then drops the 5, leaving "2004".
    void yearField() {
        Open(SampleFilm());
        Dlg().YearEdit->clear();
        QTest::keyClicks(Dlg().YearEdit, QStringLiteral("2a0x0!45"));
        QCOMPARE(Dlg().YearEdit->text(), QStringLiteral("2004"));
        Dlg().YearEdit->clear();
        // An empty year field is written as year 0.
        QVERIFY(Dlg().OKBtnClick());
        QCOMPARE(m_film->Year, int16_t(0));

        Open(SampleFilm());
        // setText bypasses the key filter, so "19x" reaches OK.
        Dlg().YearEdit->setText(QStringLiteral("19x"));
        Dlg().CompanyEdit->setText(QStringLiteral("не записано"));
        // OK reports the bad year in one message and writes nothing: the company and the year keep
        // their loaded values and the result stays Rejected.
        QVERIFY(!Dlg().OKBtnClick());
        QCOMPARE(int(m_prompts.Messages.size()), 1);
        QCOMPARE(m_film->Year, int16_t(1999));
        QCOMPARE(m_film->Details.Get(dlCompany), QStringLiteral("Мосфильм"));
        QCOMPARE(Dlg().result(), int(QDialog::Rejected));
    }

    // The year field as a user edits it: select all, delete, type over the
    // 0 of a film without a year; letters stay out.
    void yearKeys_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("keys"); // ^A select all, <Del>, <Home>, else typed
        QTest::addColumn<QString>("shown");
        // A year of 0 is shown as "0", and typing replaces that 0 instead of adding to it.
        QTest::newRow("typed over no year") << 0 << "1999"
                                            << "1999";
        QTest::newRow("typed in front of no year") << 0 << "<Home>1999"
                                                   << "1999";
        QTest::newRow("select all, delete") << 1972 << "^A<Del>"
                                            << "";
        QTest::newRow("select all, typed") << 1972 << "^A2001"
                                           << "2001";
        QTest::newRow("delete at the start") << 1972 << "<Home><Del>8"
                                             << "8972";
        QTest::newRow("letters and blanks refused") << 0 << "x -"
                                                    << "0";
        // The 1 replaces the shown 0; the 0 typed after it is an ordinary digit and stays, giving
        // "10".
        QTest::newRow("a 0 after a digit stays") << 0 << "10"
                                                 << "10";
    }
    // Drives the year field with real key events on a shown, active window. It then accepts with
    // Return and checks that the stored year equals the shown text as a number.
    void yearKeys() {
        QFETCH(int, year);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        auto film = SampleFilm();
        film->Year = int16_t(year);
        Open(std::move(film));
        Dlg().show();
        // The window must be active for the mouse click to give the line edit keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(&Dlg()));
        QLineEdit* edit = Dlg().YearEdit;
        // Clicking near the right edge puts the caret after the last digit, as the next two checks
        // require.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->cursorPosition(), edit->text().size());
        // Splits the key string into "^A", "<Del>", "<Home>" or any single character, tried in
        // that order.
        static const QRegularExpression tokens(QStringLiteral("\\^A|<Del>|<Home>|."));
        for (const QRegularExpressionMatch& m : tokens.globalMatch(keys)) {
            const QString token = m.captured();
            if (token == QLatin1String("^A"))
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            else if (token == QLatin1String("<Del>"))
                QTest::keyClick(edit, Qt::Key_Delete);
            else if (token == QLatin1String("<Home>"))
                QTest::keyClick(edit, Qt::Key_Home);
            else
                QTest::keyClicks(edit, token);
        }
        QCOMPARE(edit->text(), shown);
        QTest::keyClick(Dlg().CompanyEdit, Qt::Key_Return);
        QCOMPARE(Dlg().result(), int(QDialog::Accepted));
        // An empty shown text gives toInt() 0, matching the rule that an empty year is stored as
        // 0.
        QCOMPARE(int(m_film->Year), shown.toInt());
    }

    // Two-line texts break where they should: the dates of the media page and
    // the hints of long fields; the captions of the first page overlap
    // nothing.
    void labelsShowTheirTexts() {
        Open(SampleFilm());
        Dlg().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Dlg()));
        // The dates label is on the media page, so that page must be current for the label to be
        // visible.
        Dlg().PageControl1->setCurrentIndex(1);
        const QLabel* dates = Dlg().Label17;
        QVERIFY(dates->isVisible());
        // The label must be wide enough for its longest line, and tall enough for at least two
        // text lines.
        QVERIFY2(dates->sizeHint().width() <= dates->width(),
                 qPrintable(QString::number(dates->sizeHint().width())));
        QVERIFY(dates->sizeHint().height() <= dates->height());
        QVERIFY(dates->sizeHint().height() >= 2 * dates->fontMetrics().height());

        Dlg().PageControl1->setCurrentIndex(0);
        QLineEdit* company = Dlg().CompanyEdit;
        company->setText(QString(170, QLatin1Char('w')));
        QTest::mouseMove(company, QPoint(10, 5));
        // A ToolTip help event is sent directly, so the hint shows at once instead of after the
        // hover delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(10, 5), company->mapToGlobal(QPoint(10, 5)));
        QApplication::sendEvent(company, &help);
        QVERIFY(QToolTip::isVisible());
        const QString tip = QToolTip::text();
        // The 170-character company text must come back as a hint of three lines.
        QCOMPARE(tip.split(QLatin1Char('\n')).size(), 3);
        // QTipLabel is the class name of the top-level widget Qt uses for a tooltip. Its size hint
        // shows whether all three lines fit.
        QWidget* tipLabel = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tipLabel = w;
        QVERIFY(tipLabel);
        QVERIFY(tipLabel->sizeHint().height() >= 3 * tipLabel->fontMetrics().height());
        QToolTip::hideText();

        const QList<QLabel*> labels = Dlg().TabSheet1->findChildren<QLabel*>();
        // Comparing only pairs with a < b tests each pair of labels once and skips a label against
        // itself. The message names both texts and the touching edges.
        for (const QLabel* a : labels)
            for (const QLabel* b : labels)
                if (a < b)
                    QVERIFY2(!a->geometry().intersects(b->geometry()),
                             qPrintable(a->text() + " / " + b->text() + " " +
                                        QString::number(a->geometry().right()) + " " +
                                        QString::number(b->geometry().left())));
    }

    // The codec descriptions opened from the media page and closed with OK
    // refill the box picker: the film stays in its box.
    void codecSettingsKeepTheBox() {
        // Builds a real main window and base, with seven boxes and a film in box 5. It opens the
        // film's edit dialog and runs the codec setup from its media page, which refills the box
        // picker.
        m_dlg.reset(); // the main window makes its own
        TWindowScript prompts;
        TForm1 form(&prompts);
        form.CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        QVERIFY(base);
        base->Boxes = QStringList{"0", "1", "2", "3", "4", "5", "6"};
        form.FillBoxPicker(base->Boxes);
        auto film = MakeFilm(QStringLiteral("Фильм"));
        film->Box = 5;
        TFilmType* stored = AddFilm(*base, std::move(film));
        base->AddFilmNode(stored);
        base->Tree->FocusRow(0, true);
        int boxBefore = -1, boxAfter = -1;
        bool codecShown = false;
        // The callback drives the edit dialog while form.EditFilm waits for it. The nested
        // WhenModal does the same for the codec setup window opened by the button.
        WhenModal<TEditFilmDlg>([&](TEditFilmDlg* dlg) {
            boxBefore = dlg->GenreCombo->currentIndex();
            dlg->PageControl1->setCurrentIndex(1);
            WhenModal<TSetupForm>([&](TSetupForm* setup) {
                codecShown = true;
                setup->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
            });
            QTest::mouseClick(dlg->EditCodecsButton2, Qt::LeftButton);
            // The box index is read after the setup window returned through OK and the picker was
            // refilled.
            boxAfter = dlg->GenreCombo->currentIndex();
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
        });
        form.EditFilm(base, base->Caption);
        QVERIFY(codecShown);
        QCOMPARE(boxBefore, 5);
        QCOMPARE(boxAfter, 5);
        QCOMPARE(base->Tree->FocusedFilm()->Box, 5);
        // Pending events are handled before the window closes.
        QCoreApplication::processEvents();
        form.close();
    }

    void textsWindows1251CannotHold() {
        Open(SampleFilm());
        Dlg().CommentEdit->setText(QStringLiteral("映画"));
        m_prompts.Answers = {TModalResult::No};
        QVERIFY(!Dlg().OKBtnClick());
        QVERIFY(m_prompts.Messages[0].Text.contains(QStringLiteral("Комментарий")));
        QVERIFY(m_film->Details.Get(dlComment).isEmpty());
        m_prompts.Answers = {TModalResult::Yes};
        QVERIFY(Dlg().OKBtnClick());
        QCOMPARE(m_film->Details.Get(dlComment), QStringLiteral("??"));
    }

    // For "Банионис / Банionis"-style text, filter 2 keeps the part before the slash ("Банионис ")
    // and filter 1 the part after it (" Banionis").
    void actorFilter() {
        Open(SampleFilm());
        Dlg().FilterCombo->setCurrentIndex(2);
        QCOMPARE(Dlg().ActersEdit->text(), QStringLiteral("Банионис "));
        // The filter stays chosen, but a film is never filtered as it loads.
        Open(SampleFilm());
        QCOMPARE(Dlg().ActersEdit->text(), QStringLiteral("Банионис / Banionis"));
        QCOMPARE(Dlg().FilterCombo->currentIndex(), 2);
        Dlg().FilterCombo->setCurrentIndex(1);
        QCOMPARE(Dlg().ActersEdit->text(), QStringLiteral(" Banionis"));
        Dlg().FilterCombo->setCurrentIndex(0);
    }

    // A 100-character actors text gets a hint broken after 80 characters: 80 x's, a line break,
    // then 20 x's.
    void hintsAndLookUps() {
        Open(SampleFilm());
        Dlg().ActersEdit->setText(QString(100, QLatin1Char('x')));
        Dlg().ActersEditMouseMove(Dlg().ActersEdit);
        QCOMPARE(Dlg().ActersEdit->toolTip(), QString(80, 'x') + '\n' + QString(20, 'x'));
        Dlg().GenreEdit->setEditText(QStringLiteral("Новый жанр"));
        // A genre typed into the look-up combo is added to its list, so the count goes from 2 to
        // 3.
        Dlg().UpdateLookUpCombo(Dlg().GenreEdit);
        QCOMPARE(Dlg().GenreEdit->count(), 3);
        QVERIFY(Dlg().LangEdit->AlwaysComplete());
        QCOMPARE(Dlg().LangEdit->ShortCut(), 0x8028);
    }

    // The picker lists "В коллекции" plus the two friends. Picking 1 lends the film to Id 3 at the
    // fixed clock time and shows that date. Picking 0 takes the film back and empties the date
    // label.
    void friendPicker() {
        Open(SampleFilm());
        QCOMPARE(Dlg().FriendComboBox->count(), 3);
        QCOMPARE(Dlg().FriendComboBox->itemText(0), QStringLiteral("В коллекции"));
        Dlg().FriendComboBoxChange(1);
        QCOMPARE(m_film->LentTo, 3);
        QCOMPARE(m_film->LentDate, Clock::Now());
        QCOMPARE(Dlg().Label27->text(), DateTimeToStr(Clock::Now()));
        Dlg().FriendComboBoxChange(0);
        QCOMPARE(m_film->LentTo, 0);
        QVERIFY(Dlg().Label27->text().isEmpty());
        QVERIFY(Dlg().mxFlatButton1->isEnabled()); // the friends manager is there
    }

    void disksWithAutomaticNumbers_data() {
        QTest::addColumn<bool>("autoNum");
        QTest::newRow("automatic") << true;
        QTest::newRow("by hand") << false;
    }
    // With automatic numbers (AutoNum 255), the two new disks get distinct numbers of 0 or more,
    // neither equal to the existing 1, and the base's disk index grows to three entries. By hand
    // (AutoNum 0), new disks are numbered -1.
    void disksWithAutomaticNumbers() {
        QFETCH(bool, autoNum);
        m_base->AutoNum = autoNum ? 255 : 0;
        Open(SampleFilm()); // disk 1
        Dlg().DisksSpinEdit->setValue(3);
        QCOMPARE(Dlg().TabSet1->count(), 3);
        QCOMPARE(Dlg().TabSet1->tabText(2), QStringLiteral("Диск 3"));
        QCOMPARE(m_film->LastDiskIndex(), 2);
        const int second = m_film->Disks[1]->Number;
        const int third = m_film->Disks[2]->Number;
        if (autoNum) {
            QVERIFY(second >= 0 && third >= 0 && second != third && second != 1 && third != 1);
            QCOMPARE(int(m_base->DiskIndex.size()), 3);
        } else {
            QCOMPARE(second, -1);
            QCOMPARE(third, -1);
        }
        Dlg().TabSet1->setCurrentIndex(0);
        // Renumbering the current disk changes the film's disk and the last entry of the base's
        // disk index.
        Dlg().DiskNumSpinEdit->setValue(40);
        QCOMPARE(m_film->Disks[0]->Number, 40);
        QCOMPARE(m_base->DiskIndex.back()->Number, 40);
        // Lowering the count to 1 drops the extra disks, their index entries and their tabs.
        Dlg().DisksSpinEdit->setValue(1);
        QCOMPARE(m_film->LastDiskIndex(), 0);
        QCOMPARE(int(m_base->DiskIndex.size()), 1);
        QCOMPARE(Dlg().TabSet1->count(), 1);
        // Letters are not typed into the count.
        QTest::keyClicks(Dlg().DisksSpinEdit, QStringLiteral("x"));
        QCOMPARE(Dlg().DisksSpinEdit->value(), 1);
    }

    // Three files are chosen. notmedia.dat is refused with one message naming it, and the other
    // two are added to disk 0. The folder is remembered with a trailing slash.
    void filesAndStreams() {
        Open(NewFilm());
        Dlg().ChooseFiles = [](const QString&) {
            return QStringList{MediaDir + "/two_audio.avi", MediaDir + "/notmedia.dat",
                               MediaDir + "/audio_only.mp3"};
        };
        Dlg().AddFilesButtonClick();
        QCOMPARE(m_film->Disks[0]->Files.size(), size_t(2));
        QCOMPARE(int(m_prompts.Messages.size()), 1);
        QVERIFY(m_prompts.Messages[0].Text.contains(QStringLiteral("notmedia.dat")));
        QCOMPARE(LoadDialogDir(QString::fromLatin1(kvdAddVideoFiles)), MediaDir + "/");
        QCOMPARE(Dlg().FilesListBox->count(), 2);
        QVERIFY(Dlg().FilesListBox->item(0)->text().endsWith("/media/two_audio.avi"));
        // The last file is selected: audio only, so the video group and the
        // size label hide and the size field stays.
        QCOMPARE(Dlg().FilesListBox->currentRow(), 1);
        QVERIFY(!Dlg().AudioGroup->isHidden());
        QVERIFY(Dlg().VideoGroup->isHidden());
        QVERIFY(Dlg().SizeLabel->isHidden());
        QVERIFY(!Dlg().SizeEdit->isHidden());
        QCOMPARE(Dlg().ACNameEdit->text(), QStringLiteral("MPEG Layer-3"));
        QCOMPARE(Dlg().ACNameEdit->toolTip(), QStringLiteral("a.example\r\nb.example"));
        QCOMPARE(Dlg().ACodecEdit->text(), QStringLiteral("00000055"));

        Dlg().FilesListBox->setCurrentRow(0);
        // The disk tab's data holds the disk index, here 0 for the first disk.
        QCOMPARE(Dlg().TabSet1->tabData(0).toInt(), 0);
        // two_audio.avi has two audio streams, so the stream tabs count 2 and the second reads
        // "Поток 2".
        QCOMPARE(Dlg().ATabSet->count(), 2);
        QCOMPARE(Dlg().ATabSet->tabText(1), QStringLiteral("Поток 2"));
        QVERIFY(!Dlg().VideoGroup->isHidden());
        QCOMPARE(Dlg().SizeEdit->text(),
                 QString::number(QFileInfo(MediaDir + "/two_audio.avi").size()));
        QCOMPARE(Dlg().VCNameEdit->text(), QStringLiteral("Unknown codec ID"));
        QVERIFY(Dlg().CodecEdit->toolTip().startsWith(QStringLiteral("Код кодека : ")));
        Dlg().ATabSet->setCurrentIndex(1);
        // Switching to the second stream tab fills the audio frequency field from that stream.
        QVERIFY(!Dlg().HzBPSEdit->text().isEmpty());

        // Two removals empty the disk. The audio group and size field hide, and the screen and
        // size fields are reset to "0x0x0" and "0".
        Dlg().RemoveFileButtonClick();
        Dlg().RemoveFileButtonClick();
        QVERIFY(m_film->Disks[0]->Files.empty());
        QVERIFY(Dlg().AudioGroup->isHidden());
        QVERIFY(Dlg().SizeEdit->isHidden());
        QCOMPARE(Dlg().ScreenEdit->text(), QStringLiteral("0x0x0"));
        QCOMPARE(Dlg().SizeEdit->text(), QStringLiteral("0"));
    }

    // A scan in a tree with a link loop: the subtitle search checks
    // "Субтитры", the video masks add their files; the dialog is locked
    // meanwhile and free again after.
    void scan() {
        // Builds cd/b.AVI, cd/sub/a.mkv, an unreadable cd/sub/c.avi, and a link cd/sub/loop that
        // points back to cd, so the scan must not follow it forever.
        QTemporaryDir tree;
        QDir().mkpath(tree.path() + "/cd/sub");
        QVERIFY(QFile::copy(MediaDir + "/two_audio.avi", tree.path() + "/cd/b.AVI"));
        QVERIFY(QFile::copy(MediaDir + "/h264_aac_srt.mkv", tree.path() + "/cd/sub/a.mkv"));
        QVERIFY(QFile::copy(MediaDir + "/notmedia.dat", tree.path() + "/cd/sub/c.avi"));
        QVERIFY(QFile::link(tree.path() + "/cd", tree.path() + "/cd/sub/loop"));
        Open(NewFilm());
        QVERIFY(!Dlg().SubtCheckBox->isChecked());
        bool lockedDuringScan = false;
        // The folder chooser also queues a zero-delay timer. The timer can fire only while the
        // scan lets the event loop run, so it samples whether OK is locked during the scan.
        Dlg().ChooseFolder = [&](const QString&) {
            QTimer::singleShot(0, &Dlg(), [&] { lockedDuringScan = !Dlg().OKBtn->isEnabled(); });
            return tree.path() + "/cd";
        };
        // The upper-case .SRT extension still matches the "*.srt" mask, which makes the scan tick
        // the subtitle box.
        QVERIFY(QFile::copy(MediaDir + "/subtitles.srt", tree.path() + "/cd/sub/s.SRT"));
        Dlg().ScanDiskButtonClick();
        QVERIFY(Dlg().SubtCheckBox->isChecked());
        QVERIFY(lockedDuringScan);
        QVERIFY(Dlg().OKBtn->isEnabled() && Dlg().PageControl1->isEnabled());
        QVERIFY(!Dlg().Scanning());
        // A scan that adds files marks the record modified.
        QCOMPARE(Dlg().RecordModified, uint8_t(1));
        QCOMPARE(LoadDialogDir(QString::fromLatin1(kvdScanDisk)), tree.path() + "/cd/");
        const auto& files = m_film->Disks[0]->Files;
        QCOMPARE(files.size(), size_t(2)); // the unreadable c.avi is left out
        // Stored names use backslashes; b.AVI in cd comes before a.mkv in cd/sub.
        QVERIFY(files[0]->Name.ToString().endsWith(QStringLiteral("\\cd\\b.AVI")));
        QVERIFY(files[1]->Name.ToString().endsWith(QStringLiteral("\\cd\\sub\\a.mkv")));

        // No subtitle file found: "Субтитры" is unchecked.
        QFile::remove(tree.path() + "/cd/sub/s.SRT");
        // A second scan of the same tree, now without a subtitle file, clears the subtitle box
        // again.
        Dlg().ScanDiskButtonClick();
        QVERIFY(!Dlg().SubtCheckBox->isChecked());
    }

    // The size field works as a calculator. "5+3=" gives 8; "+2x=" ignores the x and gives 10; C
    // clears; Return still accepts the dialog.
    void sizeCalculatorKeys() {
        Open(SampleFilm());
        Dlg().show();
        Dlg().PageControl1->setCurrentIndex(1);
        QLineEdit* size = Dlg().SizeEdit;
        size->clear();
        QTest::keyClicks(size, QStringLiteral("5+3="));
        QCOMPARE(size->text(), QStringLiteral("8"));
        QTest::keyClicks(size, QStringLiteral("+2x="));
        QCOMPARE(size->text(), QStringLiteral("10"));
        QTest::keyClick(size, Qt::Key_C);
        QCOMPARE(size->text(), QString());
        QTest::keyClicks(size, QStringLiteral("7"));
        QTest::keyClick(size, Qt::Key_Return); // OK
        QVERIFY(!Dlg().isVisible());
        QCOMPARE(Dlg().result(), int(QDialog::Accepted));
    }

    void timeFieldIsACalculatorOfTheShownDuration() {
        Open(SampleFilm());
        Dlg().show();
        Dlg().PageControl1->setCurrentIndex(1);
        QLineEdit* time = Dlg().TimeEdit;
        QCOMPARE(time->text(), QStringLiteral("1:30:00"));
        // "+" then "=" adds the shown duration to itself: 1:30:00 becomes 3:00:00.
        QTest::keyClicks(time, QStringLiteral("+="));
        QCOMPARE(time->text(), QStringLiteral("3:00:00"));
        // Escape in the time field closes at once, and no question is recorded even after the
        // change.
        QTest::keyClick(time, Qt::Key_Escape); // closes without the question
        QVERIFY(!Dlg().isVisible());
        QVERIFY(m_prompts.Messages.empty());
    }

    void diskNumberHint() {
        Open(SampleFilm());
        const QString before = Dlg().Label22->toolTip();
        // With an empty disk index, the hover handler leaves the tooltip as it was.
        Dlg().Label22MouseMove(); // empty index: unchanged
        QCOMPARE(Dlg().Label22->toolTip(), before);
        // With the film's disk 1 in the index, the hint reports the highest used number as 1 and
        // the first free number as 0.
        AddFilmToDiskIndex(&m_base->DiskIndex, m_film.get(), true);
        Dlg().Label22MouseMove();
        QCOMPARE(Dlg().Label22->toolTip(),
                 QStringLiteral("Максимально использованный номер диска = 1\r\n"
                                "Первый свободный номер для использования = 0"));
    }

    // ---------------------------------------------------- the main window

    void editAndNewFromTheMainWindow() {
        // Drives the real main window through new, cancel, in-place edit, superseding edit and
        // media-only edit, checking the base after each.
        TWindowScript prompts;
        TForm1 form(&prompts);
        form.CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        QVERIFY(base);
        QVERIFY(form.Command("CreateMenuItem")->isEnabled());
        QVERIFY(form.Command("EditFilmButton")->isEnabled());
        QVERIFY(base->OnEditFilm && base->OnNewFilm);
        // The shared dialog's box picker is filled from the base, so it holds as many entries as
        // there are boxes.
        QCOMPARE(EditFilmDlg->GenreCombo->count(), base->Boxes.size());

        // New film, Cancel: nothing added, the base stays unmodified.
        QTimer::singleShot(0, [] { EditFilmDlg->CancelBtnClick(); });
        form.Command("CreateFilmButton")->trigger();
        QVERIFY(base->Films.empty());
        QVERIFY(!base->GetModified());

        // New film, OK.
        QTimer::singleShot(0, [] {
            QCOMPARE(EditFilmDlg->windowTitle(), QStringLiteral("Создание нового фильма"));
            EditFilmDlg->SecondEdit->setText(QStringLiteral("Сталкер"));
            // Button4Click enters SecondEdit's text as a translated title before OK.
            EditFilmDlg->Button4Click();
            EditFilmDlg->OKBtnClick();
        });
        form.SpeedButton3Click();
        QCOMPARE(base->Films.size(), size_t(1));
        TFilmType* film = base->Films[0].get();
        QCOMPARE(film->TranslatedTitles.Get(0), QStringLiteral("Сталкер"));
        // A new film is stored with FilmId 0, and the tree focuses it.
        QCOMPARE(film->FilmId, 0);
        QVERIFY(base->GetModified());
        QCOMPARE(base->Tree->FocusedFilm(), film);

        // Edit through the base's event (Enter in the tree): a never-written
        // film keeps its id.
        QTimer::singleShot(0, [] {
            EditFilmDlg->SecondListBox->clear();
            EditFilmDlg->SecondEdit->setText(QStringLiteral("Солярис"));
            EditFilmDlg->OKBtnClick();
        });
        // Calling the base's edit event works like Enter in the tree. Because the film was never
        // written, it is changed in place: one film, id still 0.
        base->OnEditFilm(base, base->Caption);
        QCOMPARE(base->Films.size(), size_t(1));
        QCOMPARE(film->TranslatedTitles.Get(0), QStringLiteral("Солярис"));
        QCOMPARE(film->FilmId, 0);

        // Saved, then edited again: a new version supersedes it.
        prompts.Inner.Answers.clear();
        const QString file = m_dir.filePath(QStringLiteral("road.mvk"));
        QVERIFY(base->SaveBase(file));
        base->FileName = file;
        QTimer::singleShot(0, [] {
            EditFilmDlg->RatingSpinEdit->setValue(55);
            EditFilmDlg->OKBtnClick();
        });
        form.Command("EditFilmMenuItem")->trigger();
        // After a save, an edit appends a new version. The old one becomes superseded and counts
        // as deleted, and the tree focus moves to the new one.
        QCOMPARE(base->Films.size(), size_t(2));
        QCOMPARE(film->Status, uint8_t(FilmStatusSuperseded));
        QCOMPARE(base->DeletedCount, 1);
        QCOMPARE(base->Films[1]->Rating, uint8_t(55));
        QCOMPARE(base->Tree->FocusedFilm(), base->Films[1].get());

        // The same film's media type only: a light change.
        QTimer::singleShot(0, [] {
            // The index is set and its handler called. A media-type-only change edits the latest
            // version in place, so the film count stays 2.
            EditFilmDlg->MediaTypeComboBox->setCurrentIndex(5);
            EditFilmDlg->MediaTypeComboBoxChange(5);
            EditFilmDlg->OKBtnClick();
        });
        form.SpeedButton4Click();
        QCOMPARE(base->Films.size(), size_t(2));
        QCOMPARE(base->Films[1]->MediaType, 5);
        form.close();
    }

    // The description: loaded into the editor when the dialog opens, the
    // editor opened by its button, stored after OK only when it changed.
    void descriptionEditor_data() {
        // unpacked holds the raw description bytes before PackDescription, and type says whether a
        // letter is typed into the editor. answer is the reply to the question about a format the
        // program cannot show. stored is what StoreDescription must return after OK.
        QTest::addColumn<QByteArray>("unpacked");
        QTest::addColumn<bool>("type");
        QTest::addColumn<int>("answer"); // to the replace question, -1 none
        QTest::addColumn<bool>("stored");
        const QByteArray ours = SaveDescriptionOf(QStringLiteral("Старое описание"));
        // Bytes in a format the program does not show, so opening the editor asks whether to
        // replace them.
        const QByteArray foreign("-8\x01RVF other program");
        QTest::newRow("opened, unchanged") << ours << false << -1 << false;
        QTest::newRow("edited") << ours << true << -1 << true;
        QTest::newRow("rtf edited") << QByteArray("{\\rtf1 old}") << true << -1 << true;
        QTest::newRow("foreign, not replaced") << foreign << true << int(TModalResult::No) << false;
        QTest::newRow("foreign, replaced") << foreign << true << int(TModalResult::Yes) << true;
    }
    // Opens a film with the given description, opens the description editor, optionally types "Н",
    // and closes the editor with Escape. It then checks the question, the flags and what
    // StoreDescription keeps after OK.
    void descriptionEditor() {
        QFETCH(QByteArray, unpacked);
        QFETCH(bool, type);
        QFETCH(int, answer);
        QFETCH(bool, stored);
        auto film = SampleFilm();
        // The description is packed and its size recorded, as a film loaded from a base would
        // carry them.
        film->Description = PackDescription(unpacked);
        film->DescriptionSize = int32_t(film->Description.size());
        const QByteArray before = film->Description;
        Open(std::move(film));
        QTextDocument& doc = *Dlg().Form13->rve->document();
        QVERIFY(Dlg().AddCommentButton->isEnabled());
        if (answer >= 0)
            m_prompts.Answers.push_back(TModalResult(answer));
        bool shown = false;
        QString caption;
        // The timer runs once the editor is open. It records whether the editor was shown and its
        // caption, then types and closes.
        QTimer::singleShot(0, [&] {
            TForm13* editor = Dlg().Form13;
            shown = editor->isVisible();
            caption = editor->windowTitle();
            if (type) {
                // A key event with the text "Н" is sent directly, so a Cyrillic letter arrives
                // whatever the keyboard layout.
                QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                              QStringLiteral("Н"));
                QApplication::sendEvent(editor->rve, &key);
            }
            // Esc closes the editor; what was typed stays in the document.
            QTest::keyClick(editor->rve, Qt::Key_Escape);
        });
        Dlg().AddCommentButtonClick();
        // Answering No to the replace question keeps the editor from opening.
        const bool refused = answer == int(TModalResult::No);
        QCOMPARE(shown, !refused);
        QCoreApplication::processEvents();
        if (answer >= 0) {
            QCOMPARE(int(m_prompts.Messages.size()), 1);
            QVERIFY(m_prompts.Messages[0].Text.startsWith(
                QStringLiteral("Описание сохранено в формате, который программа не показывает")));
        }
        // Opening the editor sets RecordModified even when nothing is typed; InfoChanged is set
        // only after typing.
        if (!refused) {
            QCOMPARE(caption, QStringLiteral("Солярис"));
            QCOMPARE(Dlg().RecordModified, uint8_t(1));
            QCOMPARE(Dlg().InfoChanged, uint8_t(type ? 1 : 0));
        }
        QVERIFY(Dlg().OKBtnClick());
        // StoreDescription reports whether the description was stored. When it was not, the film
        // keeps its original packed bytes.
        QCOMPARE(Dlg().StoreDescription(*m_film), stored);
        if (!stored) {
            QCOMPARE(m_film->Description, before);
            return;
        }
        // A stored description decompresses to data that starts with the "KLD1" marker checked
        // here and contains the typed letter.
        const QByteArray now = DecompressBlock(m_film->Description);
        QVERIFY(now.startsWith("KLD1"));
        QVERIFY(DescriptionPlainText(now).contains(QStringLiteral("Н")));
        QCOMPARE(doc.isModified(), true);
    }

    // A picture taken over from a look-up goes into the description at the
    // caret and is stored with it.
    void lookUpPictureGoesIntoTheDescription() {
        // A picture inserted from a look-up enters the description document as one picture. After
        // OK and StoreDescription, reloading the decompressed bytes finds it again.
        Open(SampleFilm());
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::red);
        Dlg().InsertDescriptionPicture(picture);
        QTextDocument& doc = *Dlg().Form13->rve->document();
        QCOMPARE(DescriptionPictureNames(doc).size(), 1);
        QVERIFY(Dlg().OKBtnClick());
        QVERIFY(Dlg().StoreDescription(*m_film));
        QTextDocument back;
        QVERIFY(LoadDescription(DecompressBlock(m_film->Description), back, nullptr));
        QCOMPARE(DescriptionPictureNames(back).size(), 1);
    }

    // A description that cannot be read stops the edit before the dialog.
    void unreadableDescription() {
        // The film claims a description and record inside a base file that does not exist.
        // EditFilm must report it in one message starting "Описание фильма" and never show the
        // dialog.
        TWindowScript prompts;
        TForm1 form(&prompts);
        form.CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        auto film = MakeFilm(QStringLiteral("Фильм"));
        film->DescriptionSize = 100;
        film->DescriptionOffset = 50;
        film->RecordOffset = 12;
        film->RecordEnd = 400;
        TFilmType* stored = AddFilm(*base, std::move(film));
        base->FileName = m_dir.filePath(QStringLiteral("missing.mvk"));
        base->AddFilmNode(stored);
        base->Tree->FocusRow(0, true);
        bool opened = false;
        // If the dialog did open, the timer closes it so the test cannot hang; opened then fails
        // the check.
        QTimer::singleShot(0, [&] {
            opened = EditFilmDlg && EditFilmDlg->isVisible();
            if (opened)
                EditFilmDlg->CloseDialog();
        });
        form.EditFilm(base, base->Caption);
        QVERIFY(!opened);
        QCOMPARE(int(prompts.Inner.Messages.size()), 1);
        QVERIFY(prompts.Inner.Messages[0].Text.startsWith(QStringLiteral("Описание фильма")));
        QCOMPARE(base->Films.size(), size_t(1));
        QCoreApplication::processEvents();
        form.close();
    }

    // Screenshots (skipped unless KINO_SCREENSHOT names a file).
    void screenshot_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("film") << 0;
        QTest::newRow("media") << 1;
    }
    void screenshot() {
        QFETCH(int, page);
        QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        if (page == 1)
            target.replace(QStringLiteral(".png"), QStringLiteral("_media.png"));
        auto film = SampleFilm();
        film->Details.Put(dlDirector, QStringLiteral("Андрей Тарковский"));
        film->Details.Put(dlWriter, QStringLiteral("Фридрих Горенштейн"));
        film->Details.Put(dlBook, QStringLiteral("Станислав Лем"));
        film->Details.Put(dlMPAA, QStringLiteral("PG"));
        film->Details.Put(dlWebAddress, QStringLiteral("http://example.org"));
        film->Year = 1972;
        Dlg().GenreLookupList = QStringList{"Драма", "Фантастика"};
        m_film = std::move(film);
        Dlg().Film = m_film.get();
        Dlg().Base = m_base.get();
        Dlg().setWindowTitle(QStringLiteral("Фильмы дома / Изменение информации о фильме. "));
        Dlg().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Dlg()));
        if (page == 1) {
            Dlg().ChooseFiles = [](const QString&) {
                return QStringList{MediaDir + "/two_audio.avi"};
            };
            // The media page gets one file added first, so it shows stream details.
            Dlg().AddFilesButtonClick();
            Dlg().PageControl1->setCurrentIndex(1);
        }
        // The short wait lets the window finish painting before it is grabbed.
        QTest::qWait(50);
        QVERIFY(Dlg().grab().save(target));
    }
};

// Creates the application and runs the private slots in order, calling init and cleanup around
// each one. The moc include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestEditFilmDlg)
#include "tst_editfilmdlg.moc"
