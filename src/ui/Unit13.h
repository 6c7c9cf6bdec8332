#pragma once
// The description editor: the rich-text document of the film being edited,
// its formatting toolbars (movable to any side of the window) and the
// picture panel whose files are dropped into the text. The film edit dialog
// shows it modally; there is no OK button, everything typed stays in the
// document, which the dialog reads back.
#include <QDialog>
#include <QTextEdit>
#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QFontComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMainWindow;
class QMimeData;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;
class TPrompts;
class TForm13;

// The document control: pictures only from the description itself, and the
// picture panel's files dropped at the caret.
class TRichViewEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichViewEdit(TForm13& form);
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool PanelDrag(QDragMoveEvent* event);
    TForm13& m_form;
};

class TForm13 : public QDialog {
    Q_OBJECT
public:
    explicit TForm13(QWidget* parent = nullptr);
    ~TForm13() override;

    // Questions and messages; null gives message boxes over the editor.
    TPrompts* Prompts = nullptr;
    // The colour dialog (tests replace it): the chosen colour, invalid when
    // cancelled.
    std::function<QColor(const QColor& initial)> ChooseColour;

    // The picture panel's folder and the picture file chosen in it.
    void SetPictureFolder(const QString& folder);
    QString PictureFolder() const { return m_folder; }
    // Inserts the picture file at the caret; false, with a message and the
    // document unchanged, when it cannot be read.
    bool InsertPictureFile(const QString& fileName);
    // Inserts a picture in memory (pasted, taken over from a look-up) at the
    // caret; it becomes one of the description's own pictures.
    void InsertPicture(const QImage& picture);
    // What the document does with a drag: refuse it, insert the picture
    // file of the picture panel, or leave it to the text control.
    enum class TDropKind { Refused, PanelPicture, Text };
    TDropKind DropKind(const QMimeData* data, const QObject* source) const;
    // The drag data of a picture file of the panel.
    static QMimeData* PictureDragData(const QString& fileName);

    // ---- Handlers, named as the form names them.
    void FormActivate();
    void rveStyleConversion(int code);
    void rveParaStyleConversion(int code);
    void btnItalicClick(QToolButton* button);
    void btnLeftClick();
    void btnIdentIncClick();
    void btnIdentDecClick();
    void cmbFontClick();
    void cmbFontSizeClick();
    void btnIncSizeClick();
    void btnDecSizeClick();
    void btnFontColorClick();
    void btnBackColorClick();
    void btnUndoClick();
    void btnRedoClick();
    void btnFindClick();
    void btnReplaceClick();
    void btnPicturesClick();
    void rveCurTextStyleChanged();
    void rveCurParaStyleChanged();
    void rveCaretMove();
    void rveChange();
    void rveSelect(bool available);
    void ClipboardChange();
    void DirectoryListBox1Click(QListWidgetItem* item);
    void FileListBox1Click();
    void FilterComboBox1Change();
    void DriveComboBox1Change();

    // ---- Components, named as the form names them.
    TRichViewEdit* rve = nullptr;
    QStatusBar* sb = nullptr;
    QLabel* sbPanel[3] = {};
    QMainWindow* MainArea = nullptr;
    QToolBar* Toolbar971 = nullptr;
    QToolBar* Toolbar972 = nullptr;
    QToolBar* Toolbar973 = nullptr;
    QToolBar* Toolbar974 = nullptr;
    QToolBar* Toolbar975 = nullptr;
    QToolBar* Toolbar976 = nullptr;
    QToolBar* Toolbar977 = nullptr;
    QToolBar* Toolbar978 = nullptr;
    QToolBar* Toolbar979 = nullptr;
    QToolBar* Toolbar9710 = nullptr;
    QToolButton* btnFind = nullptr;
    QToolButton* btnReplace = nullptr;
    QToolButton* btnCut = nullptr;
    QToolButton* btnCopy = nullptr;
    QToolButton* btnPaste = nullptr;
    QToolButton* btnRedo = nullptr;
    QToolButton* btnUndo = nullptr;
    QToolButton* btnPictures = nullptr;
    QFontComboBox* cmbFont = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QToolButton* btnBold = nullptr;
    QToolButton* btnUnderline = nullptr;
    QToolButton* btnItalic = nullptr;
    QToolButton* btnStrikeout = nullptr;
    QToolButton* btnLeft = nullptr;
    QToolButton* btnCenter = nullptr;
    QToolButton* btnRight = nullptr;
    QToolButton* btnJustify = nullptr;
    QToolButton* btnIdentDec = nullptr;
    QToolButton* btnIdentInc = nullptr;
    QToolButton* btnFontColor = nullptr;
    QToolButton* btnBackColor = nullptr;
    QToolButton* btnIncSize = nullptr;
    QToolButton* btnDecSize = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel1 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QListWidget* DirectoryListBox1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* Image1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TRichViewEdit;
    void CreateToolbars();
    QToolBar* AddToolbar(const char* name, const QString& caption);
    QToolButton* AddButton(QToolBar* bar, const char* name, const QString& hint,
                           const QString& glyph, bool toggle = false);
    void CreatePicturePanel();
    void ConnectDocument();
    void UpdateUndoRedo();
    void FocusDocument();
    void ApplyFontSize(int size);
    TPrompts& Ask();
    // Reads a picture file of the panel; a message and false when it cannot.
    bool ReadPictureFile(const QString& fileName, QByteArray& bytes, QImage& image);
    void FillDirectoryList();
    void FillFileList();
    void RestorePlacement();
    void SavePlacement();

    QButtonGroup* m_alignGroup = nullptr;
    // Set while the controls follow the caret's style.
    uint8_t m_updating = 0;
    int m_pendingSize = 10;
    QString m_pendingFont;
    QString m_folder;
    std::unique_ptr<TPrompts> m_ownPrompts;
};
