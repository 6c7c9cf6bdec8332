// The description editor's picture panel: mounted volumes, the folders and
// the picture files of a folder, a preview, and files dragged from the list
// into the text.
#include "ui/Unit13.h"

#include "base/Description.h"
#include "base/Host.h"

#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QStorageInfo>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What the panel's file list hands to the document while dragging.
const QString kPictureFileFormat = QStringLiteral("application/x-kinolent-picture-file");

// This mask is used when the filter box has no mask selected. It matches the first filter entry.
const QString kAllPictures = QStringLiteral("*.jpg;*.jpeg;*.png;*.bmp;*.ico;*.emf;*.wmf;*.gif");

// The filter box: its texts and masks.
const std::pair<const char*, const char*> kFilters[] = {
    {"Все картинки", "*.jpg;*.jpeg;*.png;*.bmp;*.ico;*.emf;*.wmf;*.gif"},
    {"Рисунки JPEG", "*.jpg;*.jpeg"},
    {"Точечные рисунки", "*.bmp"},
    {"Значки", "*.ico"},
    {"Расширенные метафайлы", "*.emf"},
    {"Метафайлы", "*.wmf"},
};

// The suffix is compared in lower case, so "Map.WMF" counts as a metafile.
bool IsMetafile(const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    return ext == QLatin1String("wmf") || ext == QLatin1String("emf");
}

// The file list: it starts the drags the document accepts.
class TFileListBox : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Only the first dragged item is used, and its full path is taken from the item's data. An
    // empty list gives an empty path.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        return TForm13::PictureDragData(
            items.isEmpty() ? QString() : items.first()->data(Qt::UserRole).toString());
    }
    // The list offers only the panel's own format, which DropKind recognises.
    QStringList mimeTypes() const override { return {kPictureFileFormat}; }
};

} // namespace

void TForm13::CreatePicturePanel() {
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* hint = new QLabel(QStringLiteral("Перенесите файл с картинкой в текст"), Panel1);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    DriveComboBox1 = new QComboBox(Panel1);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    // Volumes that are not valid or not ready are skipped. The label adds the display name in
    // brackets when it differs from the root path, and the item keeps the root path for
    // DriveComboBox1Change.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString label = volume.displayName() == volume.rootPath()
                                  ? volume.rootPath()
                                  : volume.rootPath() + QStringLiteral(" [") +
                                        volume.displayName() + QStringLiteral("]");
        DriveComboBox1->addItem(label, volume.rootPath());
    }
    layout->addWidget(DriveComboBox1);

    DirectoryListBox1 = new QListWidget(Panel1);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    layout->addWidget(DirectoryListBox1, 2);

    FileListBox1 = new TFileListBox(Panel1);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setDragEnabled(true);
    // The file list only starts drags and never accepts drops.
    FileListBox1->setDragDropMode(QAbstractItemView::DragOnly);
    layout->addWidget(FileListBox1, 2);

    FilterComboBox1 = new QComboBox(Panel1);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    // Each entry shows its text with the mask in brackets and keeps the bare mask as its data,
    // which FillFileList reads.
    for (const auto& [text, mask] : kFilters)
        FilterComboBox1->addItem(QString::fromUtf8(text) + QStringLiteral(" (") +
                                     QString::fromLatin1(mask) + QLatin1Char(')'),
                                 QString::fromLatin1(mask));
    layout->addWidget(FilterComboBox1);

    ScrollBox1 = new QScrollArea(Panel1);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignCenter);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidget(Image1);
    // The preview keeps the picture's own size, and the scroll area scrolls it when the picture is
    // larger.
    ScrollBox1->setWidgetResizable(false);
    layout->addWidget(ScrollBox1, 3);

    connect(DriveComboBox1, &QComboBox::activated, this, &TForm13::DriveComboBox1Change);
    connect(DirectoryListBox1, &QListWidget::itemClicked, this, &TForm13::DirectoryListBox1Click);
    // The preview follows the current item, so moving through the list with the keyboard also
    // previews each file.
    connect(FileListBox1, &QListWidget::currentItemChanged, this, &TForm13::FileListBox1Click);
    connect(FilterComboBox1, &QComboBox::activated, this, &TForm13::FilterComboBox1Change);
    // Filtering these widgets lets Escape close the dialog from the picture panel as well.
    for (QWidget* w :
         {static_cast<QWidget*>(DriveComboBox1), static_cast<QWidget*>(DirectoryListBox1),
          static_cast<QWidget*>(FileListBox1), static_cast<QWidget*>(FilterComboBox1)})
        w->installEventFilter(this);
}

void TForm13::btnPicturesClick() {
    Panel1->setVisible(!Panel1->isVisible());
    // The button is set from the panel's state after the toggle, so the two cannot disagree.
    btnPictures->setChecked(Panel1->isVisible());
}

void TForm13::SetPictureFolder(const QString& folder) {
    // An empty path or a folder that does not exist falls back to the home folder. The absolute
    // path is stored, and both lists are refilled from it.
    const QDir dir(folder.isEmpty() ? QDir::homePath() : folder);
    m_folder = dir.exists() ? dir.absolutePath() : QDir::homePath();
    FillDirectoryList();
    FillFileList();
}

// The folder list shows the way down to the folder, then its sub-folders.
void TForm13::FillDirectoryList() {
    // The list starts with the chain from the root down to the folder, each level indented by two
    // spaces. For /home/u/pics this gives "/", "  home", "    u", "      pics". The subfolders
    // follow, indented one step deeper.
    DirectoryListBox1->clear();
    QStringList parts;
    for (QDir up(m_folder);;) {
        parts.prepend(up.absolutePath());
        // cdUp fails at the root, which ends the climb. The root is shown as its whole path.
        if (!up.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& path : parts) {
        const QString name = depth == 0 ? path : QFileInfo(path).fileName();
        auto* item =
            new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, DirectoryListBox1);
        item->setData(Qt::UserRole, path);
        ++depth;
    }
    // The current row is set while only the chain is in the list, so it marks the folder itself.
    DirectoryListBox1->setCurrentRow(DirectoryListBox1->count() - 1);
    const QDir dir(m_folder);
    for (const QString& sub :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item =
            new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, DirectoryListBox1);
        item->setData(Qt::UserRole, dir.filePath(sub));
    }
}

void TForm13::FillFileList() {
    FileListBox1->clear();
    // The filter's mask is split at each ';' into name patterns. Hidden files are listed, files
    // that cannot be read are not, and names are sorted ignoring case.
    const QString mask = FilterComboBox1->currentData().toString();
    const QStringList patterns = (mask.isEmpty() ? kAllPictures : mask).split(QLatin1Char(';'));
    const QDir dir(m_folder);
    for (const QFileInfo& info :
         dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::Readable,
                           QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(info.fileName(), FileListBox1);
        item->setData(Qt::UserRole, info.absoluteFilePath());
    }
}

// Each item keeps its full path as data, so a click on a chain entry climbs up and a click on a
// subfolder goes down.
void TForm13::DirectoryListBox1Click(QListWidgetItem* item) {
    if (item)
        SetPictureFolder(item->data(Qt::UserRole).toString());
}

void TForm13::DriveComboBox1Change() {
    SetPictureFolder(DriveComboBox1->currentData().toString());
}

void TForm13::FilterComboBox1Change() {
    FillFileList();
}

bool TForm13::ReadPictureFile(const QString& fileName, QByteArray& bytes, QImage& image) {
    // Metafiles are turned away with a message before the file is read.
    if (IsMetafile(fileName)) {
        Ask().MessageDlg(QStringLiteral("Формат картинки \"%1\" не поддерживается")
                             .arg(QFileInfo(fileName).fileName()),
                         TMsgDlgType::Error, mbOK);
        return false;
    }
    QFile file(fileName);
    // A file that cannot be opened leaves bytes empty. Then fromData gives a null image, and the
    // load-failure message follows.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    image = QImage::fromData(bytes);
    if (image.isNull()) {
        Ask().MessageDlg(QStringLiteral("Не удалось загрузить картинку \"%1\"").arg(fileName),
                         TMsgDlgType::Error, mbOK);
        return false;
    }
    return true;
}

void TForm13::FileListBox1Click() {
    QListWidgetItem* item = FileListBox1->currentItem();
    // Nothing is previewed when the list has no current item, for instance right after it is
    // refilled.
    if (!item)
        return;
    QByteArray bytes;
    QImage image;
    // If the file cannot be read, a message is shown and the previous preview stays on screen.
    if (!ReadPictureFile(item->data(Qt::UserRole).toString(), bytes, image))
        return;
    Image1->setPixmap(QPixmap::fromImage(image));
    Image1->resize(image.size());
}

bool TForm13::InsertPictureFile(const QString& fileName) {
    QByteArray bytes;
    QImage image;
    // The description stores the file's original bytes, not the decoded image. An empty name from
    // AddDescriptionPicture makes this method return false.
    if (!ReadPictureFile(fileName, bytes, image))
        return false;
    const QString name = AddDescriptionPicture(*rve->document(), bytes);
    if (name.isEmpty())
        return false;
    rve->textCursor().insertImage(name);
    return true;
}

// ---------------------------------------------------------------- dropping

TForm13::TDropKind TForm13::DropKind(const QMimeData* data, const QObject* source) const {
    // Data in the panel's format is accepted only when it comes from the panel's own file list.
    if (data->hasFormat(kPictureFileFormat))
        return source == FileListBox1 ? TDropKind::PanelPicture : TDropKind::Refused;
    // A drag from another control of the program is refused; the
    // document's own drags and those from other programs are the text
    // control's.
    if (source && source != rve && source != rve->viewport())
        return TDropKind::Refused;
    return TDropKind::Text;
}

// True when the drag is the document's to refuse or accept; false leaves it
// to the text control.
bool TRichViewEdit::PanelDrag(QDragMoveEvent* event) {
    // Returns true when the drag has been accepted or refused here. Returns false when the text
    // control should handle it.
    switch (m_form.DropKind(event->mimeData(), event->source())) {
    case TForm13::TDropKind::Refused:
        event->ignore();
        return true;
    case TForm13::TDropKind::PanelPicture:
        event->acceptProposedAction();
        return true;
    case TForm13::TDropKind::Text:
        break;
    }
    return false;
}

void TRichViewEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!PanelDrag(event))
        QTextEdit::dragEnterEvent(event);
}

void TRichViewEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (!PanelDrag(event))
        QTextEdit::dragMoveEvent(event);
}

void TRichViewEdit::dropEvent(QDropEvent* event) {
    // The drop is checked again, because dropEvent is a separate event from the drag checks. For a
    // panel picture, the dragged data holds the file's path as UTF-8.
    switch (m_form.DropKind(event->mimeData(), event->source())) {
    case TForm13::TDropKind::Refused:
        event->ignore();
        break;
    case TForm13::TDropKind::PanelPicture:
        // The picture goes in at the caret; the clipboard is left alone.
        event->acceptProposedAction();
        m_form.InsertPictureFile(QString::fromUtf8(event->mimeData()->data(kPictureFileFormat)));
        break;
    case TForm13::TDropKind::Text:
        QTextEdit::dropEvent(event);
        break;
    }
}

QMimeData* TForm13::PictureDragData(const QString& fileName) {
    // The caller takes the new object. A drag started from the list hands it to QDrag, which owns
    // it.
    auto* data = new QMimeData;
    data->setData(kPictureFileFormat, fileName.toUtf8());
    return data;
}
