// The media page of the film edit dialog: media type and number of disks,
// each disk's number and volume, the files of a disk with their streams,
// files added from a file dialog or a scan of a folder, and the two small
// calculators of the time and size fields.
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmEditing.h"
#include "base/FilmTexts.h"
#include "base/Host.h"
#include "base/MyUtils.h"
#include "base/PlatformUtils.h"
#include "settings/Statistic.h"
#include "ui/Unit2.h"
#include "ui/Unit2Layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>

namespace {

using Unit2Layout::AddLabel;
using Unit2Layout::Place;

// The calculators keep their operation from one showing to the next.
TFieldCalc TimeCalc;
// The two calculators live at namespace scope, so every dialog instance shares them. CalcKeyPress
// picks one by field, and ResetCalculators clears only their accumulators.
TFieldCalc SizeCalc;

// Extensions are written in upper case only; VideoFilter adds the lower-case pattern for each one,
// so this list needs no second spelling.
const char* const VideoExtensions[] = {"ASF", "AVI", "DAT", "DIVX", "ENC",  "M1V",
                                       "M2V", "MOV", "MP3", "MPE",  "MPEG", "MPG",
                                       "QT",  "VOB", "WAV", "WM",   "WMA",  "WMV"};

// "Multimedia Files" in both cases: file names on this system are case
// sensitive, and films come from disks written on systems that are not.
QString VideoFilter() {
    // Each extension gives two patterns, e.g. "AVI" gives "*.AVI *.avi", so the 18 entries become
    // 36 patterns in one filter.
    QStringList patterns;
    for (const char* ext : VideoExtensions) {
        const QString e = QString::fromLatin1(ext);
        patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toLower();
    }
    // The ";;" separator makes QFileDialog offer two filters: the multimedia patterns first, then
    // every file.
    return QStringLiteral("Multimedia Files (") + patterns.join(QLatin1Char(' ')) +
           QStringLiteral(");;All files (*)");
}

// Always eight upper-case hex digits, zero padded, e.g. 0x1F gives "0000001F"; the codec fields
// and the disk serial share this form.
QString Hex8(uint32_t value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// Only the shown text changes: backslashes become slashes (e.g. "CD1\film.avi" shows as
// "CD1/film.avi"); the stored name in the disk's file list stays as it was.
QString ShownFileName(const QString& stored) {
    QString name = stored;
    return name.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Appends a slash only when the folder lacks one, so "/media/cd" and "/media/cd/" are remembered
// alike.
QString WithSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// SaveDialogDir can throw Exception; it is swallowed here so a failed save never interrupts adding
// or scanning files.
void RememberFolder(const char* name, const QString& folder) {
    try {
        SaveDialogDir(QString::fromLatin1(name), WithSlash(folder));
    } catch (const Exception&) {
        // Remembering a folder is a convenience only.
    }
}

// All stream and volume fields are built this way: 21 pixels high and not editable by the user;
// the dialog code fills them.
QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name, int x, int y, int w) {
    auto* edit = Place(new QLineEdit(parent), name, x, y, w, 21);
    edit->setReadOnly(true);
    return edit;
}

// Signals are blocked so removing and adding tabs never calls ATabSetChange or VTabSetChange with
// a passing index. Callers select tab 0 and call the handler themselves. A count of 0 leaves an
// empty bar.
void FillStreamTabs(QTabBar* tabs, int count) {
    const QSignalBlocker block(tabs);
    while (tabs->count() > 0)
        tabs->removeTab(0);
    for (int i = 1; i <= count; ++i)
        tabs->addTab(QStringLiteral("Поток ") + QString::number(i));
}

} // namespace

// These default pickers are used unless something else is assigned. Both return an empty result
// when the user cancels, which the add and scan handlers take as "do nothing".
void TEditFilmDlg::SetDefaultPickers() {
    ChooseFiles = [this](const QString& folder) {
        QFileDialog dialog(this, QString(), folder, VideoFilter());
        dialog.setObjectName(QStringLiteral("OpenDialog1"));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setDefaultSuffix(QStringLiteral("avi"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };
    ChooseFolder = [this](const QString& folder) {
        return QFileDialog::getExistingDirectory(
            this, QStringLiteral("Выберите диск или каталог для сканирования"), folder);
    };
}

// Only the accumulators go back to zero; whatever operation each calculator holds is kept for the
// next showing.
void TEditFilmDlg::ResetCalculators() {
    TimeCalc.Accumulator = 0;
    SizeCalc.Accumulator = 0;
}

// TabSheet3 must already exist. Every control is placed at fixed coordinates, and all media-page
// signal connections are made at the end.
void TEditFilmDlg::CreatePage3() {
    QWidget* p = TabSheet3;

    auto* media = Place(new QGroupBox(QStringLiteral(" Носители "), p), "GroupBox1", 8, 4, 310, 50);
    AddLabel(media, QStringLiteral("Тип : "), 8, 24);
    MediaTypeComboBox = Place(new QComboBox(media), "MediaTypeComboBox", 44, 20, 80, 21);
    MediaTypeComboBox->addItems(MediaTypeNames());
    AddLabel(media, QStringLiteral("Количество дисков : "), 134, 24);
    DisksSpinEdit = Place(new QSpinBox(media), "DisksSpinEdit", 250, 20, 52, 21);
    DisksSpinEdit->setRange(1, 100);
    // Typing "12" must not pass through one disk, which would drop the
    // files of the others.
    DisksSpinEdit->setKeyboardTracking(false);

    TabSet1 = Place(new QTabBar(p), "TabSet1", 8, 58, 310, 22);
    TabSet1->setExpanding(false);
    TabSet1->setUsesScrollButtons(true);
    TabSet1->setDrawBase(false);
    AddLabel(p, QStringLiteral("Файлы"), 8, 82);
    FilesListBox = Place(new QListWidget(p), "FilesListBox", 8, 98, 196, 112);
    AddFilesButton = Place(new QPushButton(QStringLiteral("Добавить файл(ы)"), p), "AddFilesButton",
                           208, 98, 110, 24);
    RemoveFileButton = Place(new QPushButton(QStringLiteral("Удалить файл"), p), "RemoveFileButton",
                             208, 125, 110, 24);
    ScanDiskButton = Place(new QPushButton(QStringLiteral("Сканировать диск"), p), "ScanDiskButton",
                           208, 152, 110, 24);
    ErrorButton =
        Place(new QPushButton(QStringLiteral("Испорченный"), p), "ErrorButton", 208, 186, 110, 24);
    ErrorButton->setCheckable(true);
    SizeLabel = Place(new QLabel(QStringLiteral("Разм.файла"), p), "SizeLabel", 8, 218, 64, 16);
    SizeEdit = Place(new QLineEdit(p), "SizeEdit", 76, 215, 128, 21);
    Label17 = Place(new QLabel(p), "Label17", 8, 240, 310, 34);
    Label17->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* disk = Place(new QGroupBox(QStringLiteral(" Информация о диске "), p), "GroupBox2", 8,
                       272, 310, 102);
    Label22 = Place(new QLabel(QStringLiteral("Номер диска"), disk), "Label22", 8, 18, 90, 16);
    Label22->setCursor(Qt::PointingHandCursor);
    Label22->setToolTip(QStringLiteral("Показать список свободных дисков"));
    Label22->setMouseTracking(true);
    DiskNumSpinEdit = Place(new QSpinBox(disk), "DiskNumSpinEdit", 8, 34, 90, 21);
    // Keyboard tracking is off, so valueChanged fires only when the number is committed.
    // SetDiskNumber is then called once, not for each digit typed.
    DiskNumSpinEdit->setRange(-1, 65535);
    DiskNumSpinEdit->setKeyboardTracking(false);
    AddLabel(disk, QStringLiteral("Метка диска"), 106, 18);
    DiskLabelEdit = ReadOnlyEdit(disk, "DiskLabelEdit", 106, 34, 196);
    AddLabel(disk, QStringLiteral("Серийный номер"), 8, 58);
    SNEdit = ReadOnlyEdit(disk, "SNEdit", 8, 74, 120);
    AddLabel(disk, QStringLiteral("Файловая система"), 136, 58);
    FSEdit = ReadOnlyEdit(disk, "FSEdit", 136, 74, 166);

    auto* lent = Place(new QGroupBox(QStringLiteral("Отдано"), p), "GroupBox3", 326, 4, 270, 66);
    FriendComboBox = Place(new QComboBox(lent), "FriendComboBox", 8, 18, 214, 21);
    mxFlatButton1 =
        Place(new QPushButton(QStringLiteral(">>>"), lent), "mxFlatButton1", 226, 18, 36, 21);
    mxFlatButton1->setToolTip(QStringLiteral("Редактирование списка друзей"));
    // After the friends manager closes, the picker is refilled so that added or removed friends
    // show at once. With ManageFriends unset, the click does nothing.
    connect(mxFlatButton1, &QPushButton::clicked, this, [this] {
        if (!ManageFriends)
            return;
        ManageFriends();
        FillFriendPicker();
    });
    AddLabel(lent, QStringLiteral("Когда :"), 8, 44);
    Label27 = Place(new QLabel(lent), "Label27", 56, 44, 200, 16);

    AudioGroup = Place(new QGroupBox(QStringLiteral("Звук"), p), "AudioGroup", 326, 74, 270, 126);
    ATabSet = Place(new QTabBar(AudioGroup), "ATabSet", 6, 16, 258, 22);
    ATabSet->setExpanding(false);
    ATabSet->setDrawBase(false);
    AddLabel(AudioGroup, QStringLiteral("Каналов"), 8, 42);
    ChannelsSpinEdit = Place(new QSpinBox(AudioGroup), "ChannelsSpinEdit", 8, 56, 56, 21);
    // Read-only with no arrows: it only displays a stream's channel count.
    ChannelsSpinEdit->setReadOnly(true);
    ChannelsSpinEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ChannelsSpinEdit->setRange(0, 255);
    AddLabel(AudioGroup, QStringLiteral("Hz/BPS"), 70, 42);
    HzBPSEdit = ReadOnlyEdit(AudioGroup, "HzBPSEdit", 70, 56, 84);
    AddLabel(AudioGroup, QStringLiteral("Кодек ID"), 160, 42);
    ACodecEdit = ReadOnlyEdit(AudioGroup, "ACodecEdit", 160, 56, 66);
    AddLabel(AudioGroup, QStringLiteral("Время"), 8, 80);
    ATimeEdit = ReadOnlyEdit(AudioGroup, "ATimeEdit", 8, 96, 64);
    AddLabel(AudioGroup, QStringLiteral("Кодек"), 78, 80);
    ACNameEdit = ReadOnlyEdit(AudioGroup, "ACNameEdit", 78, 96, 158);
    EditCodecButton1 = Place(new QPushButton(QStringLiteral("..."), AudioGroup), "EditCodecButton1",
                             238, 96, 24, 21);

    VideoGroup = Place(new QGroupBox(QStringLiteral("Видео"), p), "VideoGroup", 326, 204, 270, 168);
    VTabSet = Place(new QTabBar(VideoGroup), "VTabSet", 6, 16, 258, 22);
    VTabSet->setExpanding(false);
    VTabSet->setDrawBase(false);
    AddLabel(VideoGroup, QStringLiteral("Разр."), 8, 42);
    ScreenEdit = ReadOnlyEdit(VideoGroup, "ScreenEdit", 8, 56, 120);
    AddLabel(VideoGroup, QStringLiteral("Время"), 134, 42);
    TimeEdit = ReadOnlyEdit(VideoGroup, "TimeEdit", 134, 56, 128);
    TimeEdit->setToolTip(QStringLiteral("Работает как калькулятор времени"));
    AddLabel(VideoGroup, QStringLiteral("Кодек ID"), 8, 80);
    CodecEdit = ReadOnlyEdit(VideoGroup, "CodecEdit", 8, 96, 120);
    AddLabel(VideoGroup, QStringLiteral("F/Rate"), 134, 80);
    FrameRateEdit = Place(new QDoubleSpinBox(VideoGroup), "FrameRateEdit", 134, 96, 128, 21);
    FrameRateEdit->setDecimals(5);
    FrameRateEdit->setRange(0, 100);
    FrameRateEdit->setReadOnly(true);
    FrameRateEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    AddLabel(VideoGroup, QStringLiteral("Кодек"), 8, 120);
    VCNameEdit = ReadOnlyEdit(VideoGroup, "VCNameEdit", 8, 136, 226);
    EditCodecsButton2 = Place(new QPushButton(QStringLiteral("..."), VideoGroup),
                              "EditCodecsButton2", 238, 136, 24, 21);
    // Both codec buttons share one handler, which looks up both the audio and the video codec
    // names again.
    connect(EditCodecButton1, &QPushButton::clicked, this, &TEditFilmDlg::EditCodecButton1Click);
    connect(EditCodecsButton2, &QPushButton::clicked, this, &TEditFilmDlg::EditCodecButton1Click);

    // activated fires only on a choice made by the user, so setting the index from code while
    // loading does not count as an edit. The friend picker below is connected the same way.
    connect(MediaTypeComboBox, &QComboBox::activated, this, &TEditFilmDlg::MediaTypeComboBoxChange);
    connect(DisksSpinEdit, &QSpinBox::valueChanged, this, &TEditFilmDlg::DisksSpinEdit1Change);
    connect(TabSet1, &QTabBar::currentChanged, this, &TEditFilmDlg::TabSet1Change);
    connect(DiskNumSpinEdit, &QSpinBox::valueChanged, this, &TEditFilmDlg::DiskNumSpinEditChange);
    connect(ErrorButton, &QPushButton::toggled, this, &TEditFilmDlg::ErrorButtonClick);
    // While the list is refilled from code, m_refreshingFiles suppresses this, so a row set by the
    // dialog is not stored as the user's remembered row.
    connect(FilesListBox, &QListWidget::currentRowChanged, this, [this] {
        if (!m_refreshingFiles)
            FilesListBoxClick(true);
    });
    connect(ATabSet, &QTabBar::currentChanged, this, &TEditFilmDlg::ATabSetChange);
    connect(VTabSet, &QTabBar::currentChanged, this, &TEditFilmDlg::VTabSetChange);
    connect(AddFilesButton, &QPushButton::clicked, this, &TEditFilmDlg::AddFilesButtonClick);
    connect(RemoveFileButton, &QPushButton::clicked, this, &TEditFilmDlg::RemoveFileButtonClick);
    connect(ScanDiskButton, &QPushButton::clicked, this, &TEditFilmDlg::ScanDiskButtonClick);
    connect(FriendComboBox, &QComboBox::activated, this, &TEditFilmDlg::FriendComboBoxChange);
}

// -------------------------------------------------------------- disk tabs

TDiskInfo* TEditFilmDlg::ShownDisk() const {
    // Returns null when there is no film, the tab bar has no current tab, or CurrentDisk falls
    // outside Film->Disks. Every media handler relies on this check before touching a disk.
    if (!Film || TabSet1->currentIndex() < 0 || CurrentDisk < 0 ||
        CurrentDisk >= int(Film->Disks.size()))
        return nullptr;
    return Film->Disks[size_t(CurrentDisk)].get();
}

TVideoFile* TEditFilmDlg::SelectedFile() const {
    TDiskInfo* disk = ShownDisk();
    const int row = FilesListBox->currentRow();
    if (!disk || row < 0 || row >= int(disk->Files.size()))
        return nullptr;
    return disk->Files[size_t(row)].get();
}

// The tab count comes from the spin box, not from Film->Disks. Each tab's data starts at -1,
// meaning no remembered file row, which FilesListBoxClick later turns into row 0. Signals are
// blocked so the rebuild does not run TabSet1Change.
void TEditFilmDlg::BuildDiskTabs() {
    const QSignalBlocker block(TabSet1);
    while (TabSet1->count() > 0)
        TabSet1->removeTab(0);
    const int count = DisksSpinEdit->value();
    for (int i = 1; i <= count; ++i) {
        const int tab = TabSet1->addTab(QStringLiteral("Диск ") + QString::number(i));
        TabSet1->setTabData(tab, -1);
    }
}

// Does nothing on an empty bar; otherwise the index is passed on to QTabBar unchanged.
void TEditFilmDlg::SelectTab(QTabBar* tabSet, int index) {
    if (tabSet->count() > 0 && index <= tabSet->count())
        tabSet->setCurrentIndex(index);
}

// CurrentDisk follows the tab index, so tab i shows Film->Disks[i]. The file list is refilled with
// signals and m_refreshingFiles blocked. The disk fields are loaded under m_loadingDisk so that
// DiskNumSpinEditChange and ErrorButtonClick do not write them back. FilesListBoxClick(false) then
// restores the tab's remembered row.
void TEditFilmDlg::TabSet1Change(int newTab) {
    if (!Film)
        return;
    CurrentDisk = newTab;
    {
        const QSignalBlocker block(FilesListBox);
        const QScopedValueRollback refreshing(m_refreshingFiles, true);
        FilesListBox->clear();
        if (const TDiskInfo* disk = ShownDisk())
            for (const auto& file : disk->Files)
                FilesListBox->addItem(ShownFileName(file->Name));
    }
    if (const TDiskInfo* disk = ShownDisk()) {
        const QScopedValueRollback loading(m_loadingDisk, true);
        DiskNumSpinEdit->setValue(disk->Number);
        ErrorButton->setChecked(disk->Damaged != 0);
        DiskLabelEdit->setText(disk->VolumeLabel);
        FSEdit->setText(disk->FileSystem);
        SNEdit->setText(Hex8(uint32_t(disk->Serial)));
    }
    FilesListBoxClick(false);
}

// Order matters: the change is recorded, the shown tab is remembered, the tabs are rebuilt, and
// only then is the film resized to the new count by SetDiskCount. The spin box's own signals stay
// blocked meanwhile.
void TEditFilmDlg::DisksSpinEdit1Change() {
    if (m_loading || !Film)
        return;
    const QSignalBlocker block(DisksSpinEdit);
    Change(TEditChange::DiskCount);
    const int remembered = TabSet1->currentIndex();
    BuildDiskTabs();
    const int count = DisksSpinEdit->value();
    SetDiskCount(*Film, count, Base);
    // A remembered tab past the new end falls back to the last tab. For example, going from 3
    // disks to 2 while tab 2 is shown selects tab 1.
    int tab = remembered >= 0 && remembered < TabSet1->count() ? remembered : TabSet1->count() - 1;
    // After the rebuild, tab 0 is current, so any remembered tab above 0 moves to the last tab.
    // For example, going from 2 to 4 disks while tab 1 is shown ends on tab 3, the newest disk.
    if (TabSet1->currentIndex() < tab)
        tab = TabSet1->count() - 1;
    {
        const QSignalBlocker tabs(TabSet1);
        SelectTab(TabSet1, tab);
    }
    // The tab was selected with signals blocked, so the disk is loaded here exactly once.
    TabSet1Change(TabSet1->currentIndex());
}

// Ignored while the dialog or a disk is being loaded. With no current tab, only the change kind is
// recorded and nothing is stored. Otherwise the number goes through SetDiskNumber along with the
// base's disk-number index, or null when there is no base.
void TEditFilmDlg::DiskNumSpinEditChange() {
    if (m_loadingDisk || m_loading || !Film)
        return;
    if (TabSet1->currentIndex() < 0) {
        Change(TEditChange::DiskNumberNoTab);
        return;
    }
    Change(TEditChange::DiskNumber);
    SetDiskNumber(*Film, CurrentDisk, DiskNumSpinEdit->value(), Base ? &Base->DiskIndex : nullptr);
}

// toggled also fires when TabSet1Change sets the check state, so m_loadingDisk keeps loading from
// marking the film changed. The flag is stored as 1 or 0.
void TEditFilmDlg::ErrorButtonClick() {
    if (m_loadingDisk)
        return;
    if (TDiskInfo* disk = ShownDisk())
        disk->Damaged = ErrorButton->isChecked() ? 1 : 0;
    Change(TEditChange::DamagedMark);
}

// ------------------------------------------------------------- file panel

void TEditFilmDlg::FilesListBoxClick(bool bySender) {
    TDiskInfo* disk = ShownDisk();
    if (bySender) {
        if (TabSet1->currentIndex() >= 0)
            TabSet1->setTabData(TabSet1->currentIndex(), FilesListBox->currentRow());
    } else {
        const QScopedValueRollback refreshing(m_refreshingFiles, true);
        if (FilesListBox->count() == 0) {
            FilesListBox->setCurrentRow(-1);
        } else {
            const int tab = TabSet1->currentIndex();
            const int remembered = tab >= 0 ? TabSet1->tabData(tab).toInt() : -1;
            int row = remembered;
            // A remembered row that is missing or out of range becomes row 0 and is stored. For
            // example, row 5 on a disk now holding 3 files shows file 0.
            if (remembered < 0 || remembered >= FilesListBox->count()) {
                row = 0;
                if (tab >= 0)
                    TabSet1->setTabData(tab, 0);
            }
            FilesListBox->setCurrentRow(row);
        }
    }
    // With no disk or no selected file, every stream field is reset, including the size, and both
    // stream groups are hidden.
    const TVideoFile* file = disk ? SelectedFile() : nullptr;
    if (!file) {
        ResetStreamFields(true, true);
        ShowAudioControls(false);
        ShowVideoControls(false);
        return;
    }
    // Streams are linked lists. Their lengths set the tab counts, and a group with no streams is
    // hidden.
    const int audio = AudioStreamCount(file->FirstAudio.get());
    const int video = VideoStreamCount(file->FirstVideo.get());
    FillStreamTabs(ATabSet, audio);
    FillStreamTabs(VTabSet, video);
    ShowAudioControls(audio > 0);
    ShowVideoControls(video > 0);
    SizeEdit->setText(QString::number(file->Size));
    {
        const QSignalBlocker a(ATabSet);
        const QSignalBlocker v(VTabSet);
        // Tab 0 is selected with signals blocked, and both handlers are then called directly, so
        // each stream panel is filled exactly once.
        SelectTab(ATabSet, 0);
        SelectTab(VTabSet, 0);
    }
    ATabSetChange(0);
    VTabSetChange(0);
}

// Sets the remembered row to the disk's last file, e.g. 4 files give row 3. With no files the tab
// data is left alone and FilesListBoxClick clears the selection.
void TEditFilmDlg::SelectLastFile() {
    const TDiskInfo* disk = ShownDisk();
    const int count = disk ? int(disk->Files.size()) : 0;
    const int tab = TabSet1->currentIndex();
    if (tab >= 0 && count >= 2)
        TabSet1->setTabData(tab, count - 1);
    else if (tab >= 0 && count == 1)
        TabSet1->setTabData(tab, 0);
    FilesListBoxClick(false);
}

void TEditFilmDlg::ShowAudioControls(bool visible) {
    AudioGroup->setVisible(visible);
    // isHidden reflects the explicit setVisible state even before the dialog is shown, where
    // isVisible would still be false. The size field shows when either stream group is shown.
    SizeEdit->setVisible(!AudioGroup->isHidden() || !VideoGroup->isHidden());
}

void TEditFilmDlg::ShowVideoControls(bool visible) {
    VideoGroup->setVisible(visible);
    SizeLabel->setVisible(visible);
    SizeEdit->setVisible(!AudioGroup->isHidden() || !VideoGroup->isHidden());
}

// The size is reset only when both groups are reset, which happens when no file is selected;
// resetting one kind of stream keeps the file size.
void TEditFilmDlg::ResetStreamFields(bool audio, bool video) {
    if (audio) {
        ChannelsSpinEdit->setValue(0);
        HzBPSEdit->setText(QStringLiteral("0/0"));
        ATimeEdit->setText(QStringLiteral("0:0:0"));
        ACodecEdit->clear();
        ACNameEdit->clear();
        ACNameEdit->setToolTip(QString());
    }
    if (video) {
        ScreenEdit->setText(QStringLiteral("0x0x0"));
        TimeEdit->setText(QStringLiteral("0:0:0"));
        CodecEdit->clear();
        CodecEdit->setToolTip(QString());
        VCNameEdit->clear();
        VCNameEdit->setToolTip(QString());
        FrameRateEdit->setValue(0);
    }
    if (audio && video)
        SizeEdit->setText(QStringLiteral("0"));
}

// Looks the code up in the base's codec table, with kind 1 for audio and 0 for video. A found
// entry's web addresses are split at ";" into tooltip lines. With no base or no entry, the name
// reads "Unknown codec ID".
void TEditFilmDlg::LookUpCodecName(QLineEdit* nameEdit, int32_t code, bool audio) {
    const TCodecInfoStruc* entry =
        Base ? FindCodecInfo(Base->CodecInfos, code, audio ? 1 : 0) : nullptr;
    if (entry) {
        nameEdit->setText(entry->Name);
        nameEdit->setToolTip(SplitToLines(entry->WebAddress, QStringLiteral(";")));
    } else {
        nameEdit->setToolTip(QString());
        nameEdit->setText(QStringLiteral("Unknown codec ID"));
    }
}

// This also runs with EditCodecs unset. The names are looked up again from the codes shown in the
// fields: the audio field is parsed back from its hex form, with 0 when it does not parse, and the
// video field's text is converted with StrToFourCC.
void TEditFilmDlg::EditCodecButton1Click() {
    if (EditCodecs)
        EditCodecs();
    bool ok = false;
    const uint audio = ACodecEdit->text().trimmed().toUInt(&ok, 16);
    LookUpCodecName(ACNameEdit, ok ? int32_t(audio) : 0, true);
    const int32_t video = StrToFourCC(CodecEdit->text());
    CodecEdit->setToolTip(QStringLiteral("Код кодека : ") + Hex8(uint32_t(video)));
    LookUpCodecName(VCNameEdit, video, false);
}

// Walks newTab links from the first audio stream. If the list ends first, the fields keep what
// they showed before.
void TEditFilmDlg::ATabSetChange(int newTab) {
    const TVideoFile* file = SelectedFile();
    if (!file) {
        ResetStreamFields(true, false);
        return;
    }
    const TAudioStream* stream = file->FirstAudio.get();
    for (int i = 0; stream && i < newTab; ++i)
        stream = stream->Next.get();
    if (stream)
        ShowAudioStream(stream);
}

// Same walk over the video stream list as for audio.
void TEditFilmDlg::VTabSetChange(int newTab) {
    const TVideoFile* file = SelectedFile();
    if (!file) {
        ResetStreamFields(false, true);
        return;
    }
    const TVideoStream* stream = file->FirstVideo.get();
    for (int i = 0; stream && i < newTab; ++i)
        stream = stream->Next.get();
    if (stream)
        ShowVideoStream(stream);
}

void TEditFilmDlg::ShowAudioStream(const TAudioStream* stream) {
    ChannelsSpinEdit->setValue(stream->Channels);
    // Shown as sample rate, a slash, then bit rate, e.g. 44100 and 192 give "44100/192".
    HzBPSEdit->setText(QString::number(stream->SampleRate) + QLatin1Char('/') +
                       QString::number(stream->BitRate));
    ATimeEdit->setText(SecondsToTimeStr(stream->Duration));
    // FormatTag is shown as eight hex digits, the same form EditCodecButton1Click parses back with
    // base 16.
    ACodecEdit->setText(Hex8(uint32_t(stream->FormatTag)));
    LookUpCodecName(ACNameEdit, stream->FormatTag, true);
}

void TEditFilmDlg::ShowVideoStream(const TVideoStream* stream) {
    // The resolution text gets an "x" and the bit count appended, so the field has three parts, as
    // in its reset text "0x0x0".
    ScreenEdit->setText(ResolutionToStr(stream->Resolution) + QLatin1Char('x') +
                        QString::number(stream->BitCount));
    TimeEdit->setText(SecondsToTimeStr(stream->Duration));
    FrameRateEdit->setValue(stream->FrameRate);
    CodecEdit->setText(stream->Codec);
    const int32_t code = StrToFourCC(stream->Codec);
    CodecEdit->setToolTip(QStringLiteral("Код кодека : ") + Hex8(uint32_t(code)));
    LookUpCodecName(VCNameEdit, code, false);
}

// ------------------------------------------------------------ adding files

bool TEditFilmDlg::AddFile(const QString& path) {
    TDiskInfo* disk = ShownDisk();
    if (!disk || !AddFileToDisk(*disk, path))
        return false;
    TabSet1Change(CurrentDisk);
    SelectLastFile();
    return true;
}

void TEditFilmDlg::AddFilesButtonClick() {
    if (!Film || !ShownDisk())
        return;
    // The folder remembered from the last add is used first; when none is stored, the base's
    // folder is used.
    QString folder = LoadDialogDir(QString::fromLatin1(kvdAddVideoFiles));
    if (folder.isEmpty() && Base)
        folder = Base->BaseDir;
    const QStringList files = ChooseFiles ? ChooseFiles(folder) : QStringList();
    if (files.isEmpty())
        return;
    // The folder of the first chosen file is remembered for the next add.
    RememberFolder(kvdAddVideoFiles, QFileInfo(files.front()).absolutePath());
    QStringList skipped;
    {
        // However the adding ends, the files added so far are a change of
        // the film.
        const auto added = qScopeGuard([this] { Change(TEditChange::FilesChanged); });
        for (const QString& file : files)
            if (!AddFile(file))
                skipped << QFileInfo(file).fileName();
    }
    // Ends on the disk's last file, even when every file was refused.
    SelectLastFile();
    // Refused files are listed by name only, one per line, after all the others have been added.
    if (!skipped.isEmpty())
        Ask().MessageDlg(QStringLiteral("Эти файлы не удалось прочитать, они не добавлены:\r") +
                             skipped.join(QLatin1Char('\r')),
                         TMsgDlgType::Warning, mbOK);
}

void TEditFilmDlg::RemoveFileButtonClick() {
    TDiskInfo* disk = ShownDisk();
    const int row = FilesListBox->currentRow();
    if (!disk || row < 0 || row >= int(disk->Files.size()))
        return;
    // The film entry and the list item at the same row are removed together, which keeps list rows
    // equal to indexes into disk->Files.
    disk->Files.erase(disk->Files.begin() + row);
    {
        const QScopedValueRollback refreshing(m_refreshingFiles, true);
        delete FilesListBox->takeItem(row);
    }
    Change(TEditChange::FilesChanged);
    SelectLastFile();
}

// While scanning, OK, Cancel and the pages are disabled. A range of 0 to 0 shows a busy bar until
// a file count is known. The stop flag is cleared both on entering and on leaving.
void TEditFilmDlg::SetScanning(bool on) {
    m_scanning = on;
    m_stopScan = false;
    OKBtn->setEnabled(!on);
    CancelBtn->setEnabled(!on);
    PageControl1->setEnabled(!on);
    ScanProgress->setVisible(on);
    StopScanButton->setVisible(on);
    ScanProgress->setRange(0, 0);
    ScanProgress->setValue(0);
}

// Needs a base, a shown disk and no scan already running. The starting folder is the remembered
// scan folder, or the base's folder.
void TEditFilmDlg::ScanDiskButtonClick() {
    if (!Film || !Base || m_scanning || !ShownDisk())
        return;
    QString start = LoadDialogDir(QString::fromLatin1(kvdScanDisk));
    if (start.isEmpty())
        start = Base->BaseDir;
    const QString folder = ChooseFolder ? ChooseFolder(start) : QString();
    if (folder.isEmpty())
        return;
    RememberFolder(kvdScanDisk, folder);

    SetScanning(true);
    // However the scan ends, the files found so far count as a change and the
    // dialog leaves the scanning state: its buttons answer and it closes.
    const auto ended = qScopeGuard([this] {
        Change(TEditChange::FilesChanged);
        SetScanning(false);
    });
    int calls = 0;
    // Events are processed on every 64th call, e.g. calls 64 and 128, so the Stop button can set
    // m_stopScan. Returning false ends the folder walk.
    const auto keepGoing = [this, &calls] {
        if ((++calls & 63) == 0)
            QCoreApplication::processEvents();
        return !m_stopScan;
    };
    // The subtitle search runs only when the base enables it. A walk that was stopped and found
    // nothing leaves the subtitle box as it was.
    if (Base->UseSubExt) {
        const QStringList subtitles = FindFilesByExt(folder, SubtitleMasks, keepGoing);
        // A walk stopped early tells only when it found something.
        if (!m_stopScan || !subtitles.isEmpty())
            SubtCheckBox->setChecked(!subtitles.isEmpty());
    }
    if (Base->UseScanExt && !m_stopScan) {
        const QStringList files = FindFilesByExt(folder, ScanMasks, keepGoing);
        // Once the file count is known, the bar switches from busy to a real range, and each file
        // is checked against the stop flag before it is added.
        ScanProgress->setRange(0, int(files.size()));
        for (int i = 0; i < files.size() && !m_stopScan; ++i) {
            ScanProgress->setValue(i);
            QCoreApplication::processEvents();
            if (!m_stopScan)
                AddFile(files[i]); // a file that cannot be read is left out
        }
    }
}

// ------------------------------------------------------------ disk number

void TEditFilmDlg::Label22MouseMove() {
    // With an empty disk index, the label keeps its fixed tooltip. Otherwise the highest used
    // number is taken from the index's last entry, and the free number comes from FreeDiskNumber.
    if (!Base || Base->DiskIndex.empty())
        return;
    Label22->setToolTip(QStringLiteral("Максимально использованный номер диска = ") +
                        QString::number(Base->DiskIndex.back()->Number) + QStringLiteral("\r\n") +
                        QStringLiteral("Первый свободный номер для использования = ") +
                        QString::number(FreeDiskNumber(&Base->DiskIndex)));
}

// The hint is refreshed first, then shown at once just below the label, without waiting for the
// mouse. Its "\r\n" breaks become "\n" for QToolTip. Nothing is shown while the dialog is hidden.
void TEditFilmDlg::DiskNumSpinEditEnter() {
    Label22MouseMove();
    if (!isVisible())
        return;
    QString hint = Label22->toolTip();
    hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QToolTip::showText(Label22->mapToGlobal(QPoint(1, Label22->height() + 1)), hint, Label22);
}

// Does nothing when the statistics form has not been created; otherwise it runs modally and
// returns when that form closes.
void TEditFilmDlg::DiskNumSpinEditDblClick() {
    if (!StatisticForm)
        return;
    StatisticForm->Mode = 1;
    StatisticForm->exec();
}

// ------------------------------------------------------------- calculators

bool TEditFilmDlg::CalcKeyPress(TCalcField field, QLineEdit* edit, QKeyEvent* event) {
    QChar key;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = QChar(CalcKeyEnter);
        break;
    case Qt::Key_Escape:
        key = QChar(CalcKeyEscape);
        break;
    case Qt::Key_Backspace:
        key = QChar(CalcKeyBackspace);
        break;
    default:
        if (event->text().isEmpty())
            return false; // moving the caret, not typing
        key = event->text().front();
    }
    TFieldCalc& calc = field == TCalcField::Time ? TimeCalc : SizeCalc;
    QString text = edit->text();
    // CalcFieldKey works on a copy of the text. The field is set only when the text differs, so an
    // unchanged field keeps its caret.
    const TCalcKeyResult result = CalcFieldKey(field, calc, text, key);
    if (text != edit->text())
        edit->setText(text);
    // The calculator can ask to press OK or to close the dialog; either one consumes the key.
    if (result.ClickOK) {
        OKBtnClick();
        return true;
    }
    if (result.Close) {
        CloseDialog();
        return true;
    }
    if (!result.Pass)
        return true;
    // When the calculator substitutes a different character, a new key press carrying it is sent
    // to the edit, and the original key is swallowed. A key passed unchanged returns false so the
    // edit types it itself.
    if (result.Key != key) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_Colon, Qt::NoModifier, QString(result.Key));
        QCoreApplication::sendEvent(edit, &typed);
        return true;
    }
    return false;
}
