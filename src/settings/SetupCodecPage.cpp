/*
 * Builds the codec-descriptions settings page, which edits the CodecInfos and CodecPictures of the
 * base handed to LoadCodecs. An audio list and a video list show the entries, split by their Audio
 * flag, and each item keeps its index into CodecInfos, so every change to CodecInfos is followed
 * by RefreshCodecs. Selecting an entry shows it in the editor group below. Create and Edit lock
 * the lists and unlock the editors until Apply writes the entry back or Cancel abandons it. Files
 * are opened, saved and imported through the choosers, and StoreCodecFileName writes the opened
 * file's name back to the base.
 */
#include "settings/SetupCodecPage.h"

#include "base/Config.h"
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/MyUtils.h"
#include "base/PlatformUtils.h"
#include "base/SetupCodecs.h"
#include "settings/ShowCodecPic.h"
#include "settings/Unit17.h"
#include "ui/controls/MyListBox.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

// The Tag property numbers the controls: 1–6 for the list buttons, 10 and 11 for the lists, 0 for
// everything else.
QPushButton* Button(const char* name, const QString& text, int tag = 0) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("Tag", tag);
    return button;
}

QLineEdit* Edit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Stores the chosen file's folder, with a trailing slash, under the given value so the next dialog
// starts there.
void RememberFolder(const char* value, const QString& file) {
    try {
        SaveDialogDir(QString::fromLatin1(value), QFileInfo(file).absolutePath() + "/");
    } catch (const ERegistryException&) {
        // The folder is only a convenience for the next time.
    }
}

} // namespace

TSetupCodecPage::TSetupCodecPage(const TSetupChoosers& choosers, QWidget* parent)
    : QWidget(parent), m_choosers(choosers) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeListsPanel(), 1);
    layout->addWidget(MakeEntryGroup());
    // The preview image matches the 48×48 picture label; ShowPreview(-1) draws the empty state,
    // and the editors start read-only.
    m_preview = QImage(48, 48, QImage::Format_RGB888);
    ShowPreview(-1);
    EnableDisableCodecInfo(false);
}

QWidget* TSetupCodecPage::MakeListsPanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* files = new QHBoxLayout;
    QPushButton* open = Button("CodecOpenButton", QStringLiteral("Открыть файл"));
    QPushButton* save = Button("CodecSaveButton", QStringLiteral("Сохранить файл"));
    QPushButton* importAudio = Button("imAudioButton", QStringLiteral("Импорт аудио кодеков"));
    QPushButton* importVideo = Button("imVideoButton", QStringLiteral("Импорт видео кодеков"));
    for (QPushButton* b : {open, save, importAudio, importVideo})
        files->addWidget(b);
    files->addStretch();
    layout->addLayout(files);
    connect(open, &QPushButton::clicked, this, &TSetupCodecPage::CodecOpenFile);
    connect(save, &QPushButton::clicked, this, &TSetupCodecPage::CodecSaveFile);
    connect(importAudio, &QPushButton::clicked, this, [this] { CodecImport(true); });
    connect(importVideo, &QPushButton::clicked, this, [this] { CodecImport(false); });

    auto* lists = new QHBoxLayout;
    // Row 0 is the audio side and row 1 the video side; which keeps this meaning across the page
    // (m_lists, m_showNames, the radios).
    const struct {
        const char* List;
        const char* Label;
        int ListTag;
        const char* Buttons[3];
        const char* Radios[2];
    } sides[2] = {
        {"ACodecListBox",
         "Аудио-кодеки :",
         10,
         {"ACodecCreateButton", "ACodecEditButton", "ACodecDeleteButton"},
         {"ACNameRadioButton", "ACIDRadioButton"}},
        {"VCodecListBox",
         "Видео-кодеки :",
         11,
         {"VCodecCreateButton", "VCodecEditButton", "VCodecDeleteButton"},
         {"VCNameRadioButton", "VCIDRadioButton"}},
    };
    const QString captions[3] = {QStringLiteral("Создать"), QStringLiteral("Изменить"),
                                 QStringLiteral("Удалить")};
    for (int which = 0; which < 2; ++which) {
        const auto& s = sides[which];
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromUtf8(s.Label)));
        auto* list = new TNewListBox;
        list->setObjectName(QString::fromLatin1(s.List));
        list->setProperty("Tag", s.ListTag);
        // Sorting puts rows out of CodecInfos order, which is why each item carries its index in
        // UserRole.
        list->setSortingEnabled(true);
        // The event filter treats focusing a list as a selection (see eventFilter).
        list->installEventFilter(this);
        m_lists[size_t(which)] = list;
        auto* row = new QHBoxLayout;
        row->addWidget(list, 1);
        auto* buttons = new QVBoxLayout;
        for (int b = 0; b < 3; ++b) {
            // Tag = which*3 + b + 1: audio buttons get 1–3, video buttons 4–6; e.g. the video
            // Delete button gets 1*3+2+1 = 6.
            QPushButton* button = Button(s.Buttons[b], captions[b], which * 3 + b + 1);
            m_listButtons[size_t(which)][size_t(b)] = button;
            buttons->addWidget(button);
        }
        connect(m_listButtons[size_t(which)][0], &QPushButton::clicked, this,
                [this, which] { CodecCreateButtonClick(which); });
        connect(m_listButtons[size_t(which)][1], &QPushButton::clicked, this,
                [this, which] { CodecEditButtonClick(which); });
        connect(m_listButtons[size_t(which)][2], &QPushButton::clicked, this,
                [this, which] { CodecDeleteButtonClick(which); });
        auto* show = new QGroupBox(QStringLiteral(" Показывать : "));
        auto* showLayout = new QVBoxLayout(show);
        auto* names = new QRadioButton(QStringLiteral("Наименование"));
        names->setObjectName(QString::fromLatin1(s.Radios[0]));
        names->setChecked(true);
        auto* ids = new QRadioButton(QStringLiteral("ID кодека"));
        ids->setObjectName(QString::fromLatin1(s.Radios[1]));
        showLayout->addWidget(names);
        showLayout->addWidget(ids);
        m_nameRadios[size_t(which)] = names;
        m_idRadios[size_t(which)] = ids;
        // Only the names radio is connected: toggled fires on both check and uncheck, so
        // m_showNames follows either choice.
        connect(names, &QRadioButton::toggled, this, [this, which](bool on) {
            m_showNames[size_t(which)] = on;
            RefreshCodecs();
        });
        buttons->addWidget(show);
        buttons->addStretch();
        row->addLayout(buttons);
        column->addLayout(row, 1);
        lists->addLayout(column, 1);
        // A click and a keyboard row change both show the selected entry.
        connect(list, &QListWidget::itemClicked, this, [this, which] { CodecListBoxClick(which); });
        connect(list, &QListWidget::currentRowChanged, this,
                [this, which] { CodecListBoxClick(which); });
    }
    layout->addLayout(lists, 1);
    return panel;
}

QWidget* TSetupCodecPage::MakeEntryGroup() {
    auto* group = new QGroupBox(QStringLiteral(" Видео-кодек : "));
    auto* grid = new QGridLayout(group);
    m_name = Edit("CodecNameEdit");
    m_tag = Edit("CodecTagIDEdit");
    m_iana = Edit("CodecIANAEdit");
    m_comment = new QPlainTextEdit;
    m_comment->setObjectName(QStringLiteral("CodecContactMemo"));
    m_comment->setMaximumHeight(60);
    m_idText = Edit("CodecIDTextEdit");
    // The text form holds four characters; the hex form holds up to eight hex digits, enforced by
    // the validator.
    m_idText->setMaxLength(4);
    m_id = Edit("CodecIDEdit");
    m_id->setMaxLength(8);
    m_id->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,8}")), m_id));
    m_url = Edit("CodecURLEdit");
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* field) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(field, row, 1, 1, 3);
        ++row;
    };
    addRow(QStringLiteral("Наименование кодека : "), m_name);
    addRow(QStringLiteral("wFormatTag ID : "), m_tag);
    addRow(QStringLiteral("Codec ID in the IANA Namespace : "), m_iana);
    addRow(QStringLiteral("Комментарии : "), m_comment);
    grid->addWidget(new QLabel(QStringLiteral("Кодек: ")), row, 0);
    auto* ids = new QHBoxLayout;
    m_idText->setMaximumWidth(60);
    m_id->setMaximumWidth(90);
    ids->addWidget(m_idText);
    ids->addWidget(new QLabel(QStringLiteral("Кодек-ID : ")));
    ids->addWidget(m_id);
    ids->addStretch();
    grid->addLayout(ids, row++, 1, 1, 3);
    addRow(QStringLiteral("URL : "), m_url);

    auto* type = new QGroupBox(QStringLiteral("Тип кодека : "));
    auto* typeLayout = new QVBoxLayout(type);
    m_videoRadio = new QRadioButton(QStringLiteral("Видео-кодек"));
    m_videoRadio->setObjectName(QStringLiteral("VideoRadioButton"));
    m_videoRadio->setChecked(true);
    m_audioRadio = new QRadioButton(QStringLiteral("Аудио-кодек"));
    m_audioRadio->setObjectName(QStringLiteral("AudioRadioButton"));
    typeLayout->addWidget(m_videoRadio);
    typeLayout->addWidget(m_audioRadio);
    m_applyButton = Button("CodecApplyButton", QStringLiteral("Применить"));
    m_cancelButton = Button("CodecCancelButton", QStringLiteral("Отмена"));
    auto* side = new QVBoxLayout;
    side->addWidget(type);
    side->addWidget(m_applyButton);
    side->addWidget(m_cancelButton);
    auto* pictureBox = new QVBoxLayout;
    pictureBox->addWidget(new QLabel(QStringLiteral("Картинка")));
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("CPicImage"));
    m_picture->setFixedSize(48, 48);
    m_picture->installEventFilter(this);
    pictureBox->addWidget(m_picture);
    QPushButton* select = Button("CSelectPicButton", QStringLiteral("Выбрать"));
    QPushButton* clear = Button("ClearButton", QStringLiteral("Стереть"));
    pictureBox->addWidget(select);
    pictureBox->addWidget(clear);
    side->addLayout(pictureBox);
    side->addStretch();
    // The side column spans every row added so far, in column 4 beside the fields.
    grid->addLayout(side, 0, 4, row, 1);
    grid->setColumnStretch(1, 1);

    connect(m_applyButton, &QPushButton::clicked, this, &TSetupCodecPage::CodecApplyButtonClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &TSetupCodecPage::CodecCancelButtonClick);
    connect(select, &QPushButton::clicked, this, &TSetupCodecPage::CPicImageDblClick);
    connect(clear, &QPushButton::clicked, this, &TSetupCodecPage::ClearButtonClick);
    // The two id edits follow each other.
    connect(m_id, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Lower-case hex is rewritten in upper case, and the cursor stays where it was.
        if (text != text.toUpper()) {
            const int cursor = m_id->cursorPosition();
            m_id->setText(text.toUpper());
            m_id->setCursorPosition(cursor);
        }
        // textEdited fires only on user typing; the blocker also stops setText on the other edit
        // from firing anything back.
        const QSignalBlocker block(m_idText);
        m_idText->setText(CodecIdEditToChars(m_id->text()));
    });
    connect(m_idText, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QSignalBlocker block(m_id);
        m_id->setText(CodecCharsToIdHex(text));
    });
    return group;
}

void TSetupCodecPage::LoadCodecs(TFilmClass& base, bool sameShowing) {
    // The opened file name survives only a reload of the same base, so StoreCodecFileName never
    // writes a file chosen for another base.
    if (!sameShowing || m_base != &base)
        m_openedFile.clear();
    m_base = &base;
    m_editIndex = -1;
    m_pictureIndex = -1;
    EnableDisableCodecInfo(false);
    EnableDisableCodecList(true);
    RefreshCodecs();
    // The audio list starts coloured as the active one.
    ColorLists(0);
}

void TSetupCodecPage::StoreCodecFileName(TFilmClass& base) {
    // Writes only when the base is the one loaded and a file was opened for it.
    if (&base == m_base && !m_openedFile.isEmpty())
        base.CodecFileName = StoredCodecFileName(m_openedFile, base.BaseDir);
}

void TSetupCodecPage::EnableDisableCodecList(bool on) {
    // Lists and their buttons are locked during editing, so the selection, and with it
    // m_editIndex, cannot change mid-edit.
    for (int which = 0; which < 2; ++which) {
        m_lists[size_t(which)]->setEnabled(on);
        for (QPushButton* b : m_listButtons[size_t(which)])
            b->setEnabled(on);
    }
}

void TSetupCodecPage::EnableDisableCodecInfo(bool on) {
    // Editors switch by read-only rather than disabling, so the shown text stays readable.
    for (QLineEdit* e : {m_name, m_tag, m_iana, m_id, m_url})
        e->setReadOnly(!on);
    m_comment->setReadOnly(!on);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_videoRadio, m_audioRadio, m_applyButton, m_cancelButton})
        w->setEnabled(on);
}

void TSetupCodecPage::RefreshCodecs() {
    for (int which = 0; which < 2; ++which) {
        TNewListBox* list = m_lists[size_t(which)];
        // The blocker stops clear() and addItem from firing currentRowChanged into
        // CodecListBoxClick during the rebuild.
        const QSignalBlocker block(list);
        const int current = list->currentRow();
        list->clear();
        if (m_base) {
            const TCodecInfoList& infos = m_base->CodecInfos;
            for (size_t i = 0; i < infos.size(); ++i) {
                // Entries with a nonzero Audio go to list 0; all others go to list 1.
                if ((infos[i].Audio != 0) != (which == 0))
                    continue;
                auto* item =
                    new QListWidgetItem(CodecListText(infos[i], m_showNames[size_t(which)]));
                // A row's place in the sorted list says nothing about CodecInfos; this stored
                // index is what SelectedEntry reads back.
                item->setData(Qt::UserRole, int(i));
                list->addItem(item);
            }
        }
        // The old row number is reselected, which after a change may be a different entry.
        if (current >= 0 && current < list->count())
            list->setCurrentRow(current);
    }
}

const TCodecInfoStruc* TSetupCodecPage::SelectedEntry(int which, int* index) const {
    const QListWidgetItem* item = m_lists[size_t(which)]->currentItem();
    if (!m_base || !item)
        return nullptr;
    // An index past the end of CodecInfos yields null instead of a pointer.
    const int i = item->data(Qt::UserRole).toInt();
    if (i < 0 || i >= int(m_base->CodecInfos.size()))
        return nullptr;
    if (index)
        *index = i;
    // The pointer is into CodecInfos and stays valid only until that vector changes.
    return &m_base->CodecInfos[size_t(i)];
}

void TSetupCodecPage::ColorLists(int active) {
    for (int which = 0; which < 2; ++which) {
        QPalette palette = m_lists[size_t(which)]->palette();
        // The active list gets the normal base colour and the other the button colour, so the list
        // whose entry is shown stands out.
        palette.setColor(QPalette::Base, QWidget::palette().color(
                                             which == active ? QPalette::Base : QPalette::Button));
        m_lists[size_t(which)]->setPalette(palette);
    }
}

void TSetupCodecPage::CodecListBoxClick(int which) {
    ColorLists(which);
    int index = -1;
    const TCodecInfoStruc* entry = SelectedEntry(which, &index);
    if (!entry) {
        ClearEntry();
        // With nothing selected, a later Apply appends a new entry instead of overwriting one.
        m_editIndex = -1;
        m_pictureIndex = -1;
        m_listButtons[0][1]->setEnabled(false);
        return;
    }
    ShowEntry(*entry);
    // m_editIndex is set on plain selection too; Apply uses it to overwrite this entry.
    m_editIndex = index;
    m_pictureIndex = entry->PictureIndex;
    m_listButtons[0][1]->setEnabled(true);
    ShowPreview(entry->PictureIndex);
}

void TSetupCodecPage::ShowEntry(const TCodecInfoStruc& entry) {
    m_name->setText(entry.Name);
    m_tag->setText(entry.FormatTag);
    m_iana->setText(entry.IANAName);
    // Stored comments use CR LF line breaks; the editor shows LF, and Apply converts back.
    m_comment->setPlainText(
        QString(entry.Comment).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Set without their change handlers.
    m_idText->setText(FourCCToStr(entry.Id, QLatin1Char('_')));
    m_id->setText(CodecIdHex(entry.Id));
    m_url->setText(entry.WebAddress);
    (entry.Audio ? m_audioRadio : m_videoRadio)->setChecked(true);
}

void TSetupCodecPage::ClearEntry() {
    for (QLineEdit* e : {m_name, m_tag, m_iana, m_idText, m_id, m_url})
        e->clear();
    m_comment->clear();
    ShowPreview(-1);
}

void TSetupCodecPage::ShowPreview(int pictureIndex) {
    const TCodecPicture* picture = nullptr;
    // An index that names no picture shows none.
    if (m_base && pictureIndex >= 0 && pictureIndex < int(m_base->CodecPictures.size()))
        picture = &m_base->CodecPictures[size_t(pictureIndex)];
    // CodecPreview gets the picture, or null for none, together with the page's button colour.
    m_preview = CodecPreview(picture, palette().color(QPalette::Button));
    m_picture->setPixmap(QPixmap::fromImage(m_preview));
}

void TSetupCodecPage::CodecCreateButtonClick(int which) {
    EnableDisableCodecInfo(true);
    EnableDisableCodecList(false);
    m_editIndex = -1;
    m_pictureIndex = -1;
    ClearEntry();
    ColorLists(which);
    (which == 0 ? m_audioRadio : m_videoRadio)->setChecked(true);
    m_name->setFocus();
}

void TSetupCodecPage::CodecEditButtonClick(int which) {
    int index = -1;
    const TCodecInfoStruc* entry = SelectedEntry(which, &index);
    if (!entry)
        return;
    EnableDisableCodecInfo(true);
    EnableDisableCodecList(false);
    ShowEntry(*entry);
    m_editIndex = index;
    m_pictureIndex = entry->PictureIndex;
    ShowPreview(m_pictureIndex);
}

void TSetupCodecPage::CodecApplyButtonClick() {
    if (!m_base)
        return;
    EnableDisableCodecList(true);
    EnableDisableCodecInfo(false);
    TCodecInfoStruc entry;
    entry.Name = m_name->text();
    entry.FormatTag = m_tag->text();
    entry.IANAName = m_iana->text();
    entry.Comment = m_comment->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    entry.WebAddress = m_url->text();
    // An empty or unparsable id is stored as 0.
    entry.Id = ParseCodecIdHex(m_id->text()).value_or(0);
    entry.Audio = m_videoRadio->isChecked() ? 0 : 1;
    entry.PictureIndex = m_pictureIndex;
    TCodecInfoList& infos = m_base->CodecInfos;
    // Replaces the entry m_editIndex names when it is in range, otherwise appends; e.g. after
    // Create m_editIndex is -1, so the entry is added at the end.
    if (m_editIndex >= 0 && m_editIndex < int(infos.size()))
        infos[size_t(m_editIndex)] = entry;
    else
        infos.push_back(entry);
    // Both lists are rebuilt so the entry appears under its type and in its sorted place.
    RefreshCodecs();
}

void TSetupCodecPage::CodecCancelButtonClick() {
    // The fields keep their edited text until the next selection; CodecInfos is left untouched.
    EnableDisableCodecList(true);
    EnableDisableCodecInfo(false);
}

void TSetupCodecPage::CodecDeleteButtonClick(int which) {
    int index = -1;
    if (!SelectedEntry(which, &index))
        return;
    // Erasing shifts every later index down by one; RefreshCodecs rebuilds the stored indices, and
    // the click re-reads the selection.
    m_base->CodecInfos.erase(m_base->CodecInfos.begin() + index);
    m_editIndex = -1;
    RefreshCodecs();
    CodecListBoxClick(which);
}

void TSetupCodecPage::CPicImageDblClick() {
    // Exec is required to show the picker modally.
    if (!m_base || !m_choosers.Exec)
        return;
    TCShowPicForm picker(m_choosers, this);
    // The picker works directly on the base's picture and info vectors.
    picker.Pictures = &m_base->CodecPictures;
    picker.Infos = &m_base->CodecInfos;
    picker.Prompts = &m_base->Prompts();
    // Keeps m_pictureIndex on the same picture as the picker deletes: at 5, deleting picture 2
    // makes it 4, deleting 5 makes it -1, and deleting 7 leaves it at 5.
    picker.OnPictureDeleted = [this](int index) {
        if (m_pictureIndex == index)
            m_pictureIndex = -1;
        else if (m_pictureIndex > index)
            --m_pictureIndex;
    };
    picker.FormActivate();
    if (m_choosers.Exec(picker) == QDialog::Accepted && picker.Selected >= 0)
        m_pictureIndex = picker.Selected;
    // Redrawn even after a cancel, because deletions in the picker may have moved or removed the
    // picture.
    ShowPreview(m_pictureIndex);
}

void TSetupCodecPage::ClearButtonClick() {
    m_pictureIndex = -1;
    ShowPreview(-1);
}

void TSetupCodecPage::Message(const QString& text) {
    // Without a base there is no prompt to report through, so the message is dropped.
    if (m_base)
        m_base->Prompts().MessageDlg(text, TMsgDlgType::Error, mbOK);
}

void TSetupCodecPage::CodecOpenFile() {
    if (!m_base || !m_choosers.OpenFile)
        return;
    const QString file =
        m_choosers.OpenFile(QStringLiteral("Открыть файл описаний кодеков"),
                            LoadDialogDir(QString::fromLatin1(kvdCodecInfo)),
                            QStringLiteral("Файлы описаний кодеков|*.lmp|Все файлы|*.*"));
    if (file.isEmpty())
        return;
    RememberFolder(kvdCodecInfo, file);
    // The file is read through its stored form, resolved against BaseDir the same way a stored
    // name is.
    const QString stored = StoredCodecFileName(file, m_base->BaseDir);
    try {
        if (!LoadCodecFile(CodecFilePath(stored, m_base->BaseDir), m_base->CodecInfos,
                           m_base->CodecPictures)) {
            Message(QStringLiteral("Не найден файл описаний кодеков ") + file);
            return;
        }
    } catch (const EStreamError& e) {
        // The loader changes nothing when the file is damaged.
        Message(QStringLiteral("Не удалось прочитать файл описаний кодеков ") + file +
                QStringLiteral(":\r") + e.Message());
        return;
    }
    // Remembered for StoreCodecFileName; the edit and picture indices are reset because the
    // entries and pictures were reloaded.
    m_openedFile = file;
    m_editIndex = -1;
    m_pictureIndex = -1;
    RefreshCodecs();
}

void TSetupCodecPage::CodecSaveFile() {
    if (!m_base || !m_choosers.SaveFile)
        return;
    QString file =
        m_choosers.SaveFile(QStringLiteral("Сохранить файл описаний кодеков"),
                            LoadDialogDir(QString::fromLatin1(kvdCodecInfo)),
                            QStringLiteral("Файлы описания кодеков|*.lmp|Все файлы|*.*"));
    if (file.isEmpty())
        return;
    // A name without an extension gets .lmp: codecs becomes codecs.lmp, while codecs.txt stays as
    // it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".lmp");
    RememberFolder(kvdCodecInfo, file);
    try {
        // Any Exception from writing is reported, and nothing on the page changes.
        SaveCodecFile(file, m_base->CodecInfos, m_base->CodecPictures);
    } catch (const Exception& e) {
        Message(QStringLiteral("Не удалось записать файл описаний кодеков ") + file +
                QStringLiteral(":\r") + e.Message());
    }
}

void TSetupCodecPage::CodecImport(bool audio) {
    if (!m_base || !m_choosers.OpenFile)
        return;
    const QString file = m_choosers.OpenFile(
        audio ? QStringLiteral("Импорт аудио кодеков") : QStringLiteral("Импорт видео кодеков"),
        LoadDialogDir(QString::fromLatin1(kvdCodecImport)), QStringLiteral("Все файлы|*.*"));
    if (file.isEmpty())
        return;
    RememberFolder(kvdCodecImport, file);
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        Message(QStringLiteral("Не удалось открыть файл ") + file + QStringLiteral(": ") +
                input.errorString());
        return;
    }
    try {
        // A size check first: the list is read into memory as a whole.
        const QByteArray data =
            input.size() > MaxCodecListBytes ? input.read(MaxCodecListBytes + 1) : input.readAll();
        TCodecInfoList entries = ParseCodecList(data, audio, file);
        // Entries are appended only after the whole file has parsed, so a parse failure leaves
        // CodecInfos as it was.
        for (TCodecInfoStruc& e : entries)
            m_base->CodecInfos.push_back(std::move(e));
    } catch (const Exception& e) {
        Message(e.Message());
        return;
    }
    RefreshCodecs();
}

bool TSetupCodecPage::eventFilter(QObject* watched, QEvent* event) {
    // A click released on the picture opens the picker, and the event is consumed.
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        CPicImageDblClick();
        return true;
    }
    // Focusing a list shows its selected entry just as a click would, and the event is still
    // passed on.
    if (event->type() == QEvent::FocusIn)
        for (int which = 0; which < 2; ++which)
            if (watched == m_lists[size_t(which)])
                CodecListBoxClick(which);
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------ the dialog's part

void TSetupForm::LoadCodecs() {
    // m_reloading tells the page whether the same base is being shown again, which decides whether
    // the opened file name is kept.
    m_codecPage->LoadCodecs(*m_base, m_reloading);
}

void TSetupForm::StoreCodecFileName() {
    m_codecPage->StoreCodecFileName(*m_base);
}
