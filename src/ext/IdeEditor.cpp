// The script editor's window: layout, menus and tool bar, files, keys and
// the stored settings. The debugger commands are in IdeEditorDebug.cpp.
#include "ext/IdeEditor.h"

#include "base/PlatformUtils.h"
#include "ext/EditorDialogs.h"
#include "ext/ScriptFolders.h"
#include "ext/SetupEditor.h"
#include "ui/Prompts.h"
#include "ui/Registry.h"

#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The single editor window. EditorFor sets it and the destructor clears it, so a destroyed editor
// is built again on the next request.
TEditor* Editor = nullptr;

namespace {

// 4 << 20 is 4,194,304 bytes; larger scripts are refused when opening.
constexpr qint64 kMaxScriptFile = 4 << 20;
const char kFilter[] = "Moravik Script Files|*.kvs|All files|*.*";

// Wraps a pane in a titled box with tight margins and no spacing, with an optional widget such as
// a status bar below it.
QGroupBox* Group(const QString& caption, const char* name, QWidget* inner,
                 QWidget* extra = nullptr) {
    auto* box = new QGroupBox(caption);
    box->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(inner);
    if (extra)
        layout->addWidget(extra);
    return box;
}

QSplitter* Splitter(Qt::Orientation o, const char* name) {
    auto* s = new QSplitter(o);
    s->setObjectName(QLatin1String(name));
    s->setChildrenCollapsible(false);
    return s;
}

// Output panes are read-only and do not wrap, but they keep mouse and keyboard selection so their
// text can be copied.
QPlainTextEdit* Pane(const char* name) {
    auto* pane = new QPlainTextEdit;
    pane->setObjectName(QLatin1String(name));
    pane->setFont(QFont(QStringLiteral("Courier New"), 10));
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setReadOnly(true);
    pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return pane;
}

} // namespace

TEditor::TEditor(TWindowPrompts* prompts, QWidget* parent) : QDialog(parent), m_prompts(prompts) {
    setObjectName(QStringLiteral("editor"));
    // Without prompts from the caller, the editor makes its own and owns them; m_prompts then
    // points into m_ownPrompts.
    if (!m_prompts) {
        m_ownPrompts = std::make_unique<TQtPrompts>(this);
        m_prompts = m_ownPrompts.get();
    }
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Редактор скриптов - Kinolent"));
    // The compiler is made before the debugger, which is given a reference to it.
    Compiler = std::make_unique<TCompiler>(this);
    Compiler->ScriptFolders = LookupScriptFolders();
    Debugger = std::make_unique<TScriptDebugger>(*Compiler);
    Styles = TEditorStyles::Defaults();
    // Returns an empty optional on Cancel, so callers can tell a cancel from an empty text.
    InputQuery = [this](const QString& caption, const QString& prompt,
                        const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        return ok ? std::optional<QString>(answer) : std::nullopt;
    };
    // Order matters here. The actions need the editor, tool bar and layout to exist, and the
    // settings restore the splitters and restyle the lexer created in CreateLayout.
    CreateLayout();
    CreateActions();
    CreateRoutines();
    BindDebugger();
    LoadSettings();
    resize(900, 680);
}

TEditor::~TEditor() {
    if (Editor == this)
        Editor = nullptr;
}

TEditor& EditorFor(QWidget* owner, TWindowPrompts* prompts) {
    // Only the first call creates the window; later calls return it unchanged and ignore their
    // owner and prompts.
    if (!Editor)
        Editor = new TEditor(prompts, owner); // owned by Owner
    return *Editor;
}

void TEditor::CreateLayout() {
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    Log = new QListWidget;
    Log->setObjectName(QStringLiteral("Log"));
    WatchListBox = new QListWidget;
    WatchListBox->setObjectName(QStringLiteral("WatchListBox"));
    // The editor window filters the keys of the watch list, the script and the web page; see
    // eventFilter.
    WatchListBox->installEventFilter(this);

    ed = new QsciScintilla;
    ed->setObjectName(QStringLiteral("ed"));
    ed->setUtf8(true);
    // The lexer is a child of the editor, so ApplyStyles can get it back from ed->lexer().
    auto* lexer = new TEditorLexer(ed);
    ed->setLexer(lexer);
    ed->setMarginType(0, QsciScintilla::NumberMargin);
    ed->setMarginLineNumbers(0, true);
    // Margin 0 is wide enough for six digits. Margin 1 accepts clicks and is used for breakpoints.
    ed->setMarginWidth(0, QStringLiteral("000000"));
    ed->setMarginSensitivity(1, true);
    ed->setMarginWidth(1, 14);
    ed->setIndentationsUseTabs(true);
    ed->setTabWidth(8);
    ed->setWrapMode(QsciScintilla::WrapNone);
    ed->installEventFilter(this);

    WebPage = Pane("WebPage");
    WebBar = new QStatusBar;
    WebBar->setObjectName(QStringLiteral("WebBar"));
    WebBar->setSizeGripEnabled(false);
    WebGroupBox =
        Group(QStringLiteral(" Принятая WEB-страница : "), "WebGroupBox", WebPage, WebBar);
    WebPage->installEventFilter(this);

    DebugOut = Pane("DebugOut");
    DebugGroupBox = Group(QStringLiteral("Debug Out : "), "_DebugGroupBox", DebugOut);

    Panel1 = Splitter(Qt::Horizontal, "Panel1");
    Panel1->addWidget(Group(QStringLiteral("System Messages : "), "_SystemGroupBox", Log));
    Panel1->addWidget(Group(QStringLiteral("Watch : "), "_WatchGroupBox", WatchListBox));
    Panel1->setSizes({560, 340});
    Panel2 = Splitter(Qt::Horizontal, "Panel2");
    Panel2->addWidget(ed);
    Panel2->addWidget(WebGroupBox);
    Panel2->setSizes({600, 300});
    Panel3 = Splitter(Qt::Vertical, "Panel3");
    Panel3->addWidget(Panel1);
    Panel3->addWidget(Panel2);
    Panel3->addWidget(DebugGroupBox);
    // Only the middle row, holding the script and the web page, grows when the window is resized.
    Panel3->setStretchFactor(1, 1);
    Panel3->setSizes({110, 420, 100});

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    CaretPanel = new QLabel(QStringLiteral("1:1"));
    CaretPanel->setMinimumWidth(80);
    InsertPanel = new QLabel(QStringLiteral("Insert"));
    InsertPanel->setMinimumWidth(80);
    StatusBar->addWidget(CaretPanel);
    StatusBar->addWidget(InsertPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Panel3, 1);
    layout->addWidget(StatusBar);

    connect(ed, &QsciScintilla::cursorPositionChanged, this, &TEditor::UpdateCaretPanel);
    connect(WebPage, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor c = WebPage->textCursor();
        WebBar->showMessage(
            QStringLiteral("%1:%2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
    });
}

void TEditor::CreateActions() {
    auto* bar = new QMenuBar(this);
    // The layout built in CreateLayout must already exist here. The menu bar is placed above the
    // tool bar.
    layout()->setMenuBar(bar);
    const auto add = [this](QMenu* menu, const char* name, const char* text,
                            std::function<void()> slot) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, std::move(slot));
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    add(file, "NewItem", "&New", [this] { NewClick(); });
    add(file, "OpenItem", "&Open", [this] { OpenClick(); });
    add(file, "SaveItem", "&Save", [this] { SaveClick(); });
    add(file, "SaveAsItem", "Save &as", [this] { SaveAsClick(); });
    file->addSeparator();
    add(file, "ExitItem", "&Exit", [this] { close(); });

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    // The standard edit commands go straight to the editor's own slots.
    const std::pair<const char*, void (QsciScintilla::*)()> edits[] = {
        {"Undo", &QsciScintilla::undo},   {"Redo", &QsciScintilla::redo},
        {"Cut", &QsciScintilla::cut},     {"Copy", &QsciScintilla::copy},
        {"Paste", &QsciScintilla::paste}, {"Delete", &QsciScintilla::removeSelectedText},
        {"Select All", nullptr}};
    for (const auto& [text, slot] : edits) {
        QAction* a = edit->addAction(QString::fromLatin1(text));
        if (slot)
            connect(a, &QAction::triggered, ed, slot);
        else
            connect(a, &QAction::triggered, ed, [this] { ed->selectAll(); });
    }
    edit->addSeparator();
    add(edit, "FindItem", "&Find...", [this] { FindClick(); });
    add(edit, "ReplaceItem", "&Replace...", [this] { ReplaceClick(); });

    QMenu* run = bar->addMenu(QStringLiteral("&Run"));
    struct Command {
        const char* name;
        const char* text;
        void (TEditor::*slot)();
        QToolButton** button;
        const char* buttonName;
    };
    // Each command gets a Run menu item. Those with a button field also get a tool-bar button,
    // which is stored in that field; the shortcuts below rely on this.
    const Command commands[] = {
        {"CompileItem", "Compile", &TEditor::CompileClick, &CompileButton, "CompileButton"},
        {"DecompileItem", "&Decompile", &TEditor::DecompileClick, nullptr, nullptr},
        {"StepOverItem", "&Step Over", &TEditor::StepOverClick, &StepButton, "StepButton"},
        {"StepIntoItem", "&Step Into", &TEditor::StepIntoClick, &TraceButton, "TraceButton"},
        {"PauseItem", "Pause", &TEditor::PauseClick, &PauseButton, "PauseButton"},
        {"ResetItem", "&Reset", &TEditor::ResetClick, nullptr, nullptr},
        {"RunItem", "&Run", &TEditor::RunClick, &RunButton, "RunButton"},
        {"EvaulateItem", "Evaulate", &TEditor::EvaulateClick, &EvaulateButton, "EvaulateButton"},
        {"AddWatchItem", "Add Watch", &TEditor::AddWatchClick, &WatchButton, "WatchButton"},
        {"BreakpointItem", "Add Breakpoint", &TEditor::BreakpointClick, &BpxButton, "BpxButton"},
    };
    for (const Command& c : commands) {
        QAction* a = add(run, c.name, c.text, [this, slot = c.slot] { (this->*slot)(); });
        if (!c.button)
            continue;
        auto* button = new QToolButton(ToolBar);
        button->setObjectName(QLatin1String(c.buttonName));
        // The button text is the menu text without its & marker, so "&Step Over" becomes "Step
        // Over".
        button->setText(a->text().remove(QLatin1Char('&')));
        button->setToolTip(button->text());
        connect(button, &QToolButton::clicked, this, c.slot);
        ToolBar->addWidget(button);
        *c.button = button;
    }
    QAction* setup = bar->addAction(QStringLiteral("Setup"));
    setup->setObjectName(QStringLiteral("SetupItem"));
    connect(setup, &QAction::triggered, this, &TEditor::SetupClick);
    // Shortcuts are set on the buttons, so each needs its button to exist; the loop above has
    // created all five.
    CompileButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    RunButton->setShortcut(QKeySequence(Qt::Key_F9));
    StepButton->setShortcut(QKeySequence(Qt::Key_F8));
    TraceButton->setShortcut(QKeySequence(Qt::Key_F7));
    BpxButton->setShortcut(QKeySequence(Qt::Key_F5));

    EdPopup = new QMenu(this);
    QAction* bpx = EdPopup->addAction(QStringLiteral("&Set/Clear Breakpoint"));
    connect(bpx, &QAction::triggered, this, &TEditor::BreakpointClick);
    ed->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ed, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { EdPopup->popup(ed->mapToGlobal(at)); });
    connect(ed, &QsciScintilla::marginClicked, this,
            [this](int margin, int line, Qt::KeyboardModifiers) {
                // A click in margin 1 first puts the caret at column 0 of the clicked line, then
                // runs the same breakpoint command as the popup.
                if (margin == 1) {
                    ed->setCursorPosition(line, 0);
                    BreakpointClick();
                }
            });
}

// Finds an action by object name, such as "RunItem". Returns null when no action has that name, as
// with the Edit menu's standard entries.
QAction* TEditor::Action(const QString& name) const {
    return findChild<QAction*>(name);
}

// ---------------------------------------------------------------- files

QString TEditor::ScriptsFolder() const {
    // The last folder is the writable one when the program's is read-only.
    const QStringList folders = LookupScriptFolders();
    const QString folder = folders.last();
    // The folder is created if missing, so the file dialogs can open there.
    QDir().mkpath(folder);
    return folder;
}

bool TEditor::SaveCheck() {
    if (!ed->isModified())
        return true;
    // Yes saves, and the caller goes on only if a file name resulted. No drops the changes.
    // Cancel, or closing the box, stops the caller's action.
    switch (m_prompts->MessageDlg(QStringLiteral("File has not been saved, save now?"),
                                  TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel)) {
    case TModalResult::Yes:
        return SaveClick() && !FileName.isEmpty();
    case TModalResult::No:
        return true;
    default:
        return false;
    }
}

void TEditor::NewClick() {
    if (!SaveCheck())
        return;
    ed->clear();
    ed->setModified(false);
    FileName.clear();
    // A new script is saved as Windows-1251 until a file that is read sets another encoding.
    FileEncoding = ScriptFile::TEncoding::Win1251;
}

void TEditor::OpenClick() {
    if (!SaveCheck())
        return;
    const QString path =
        m_prompts->ChooseOpenFile(QString(), ScriptsFolder(), QString::fromLatin1(kFilter));
    if (!path.isEmpty())
        LoadFile(path);
}

bool TEditor::LoadFile(const QString& path) {
    QFile file(path);
    // Files over 4 MiB are refused, and the message says which of the two checks failed.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxScriptFile) {
        m_prompts->MessageDlg(file.size() > kMaxScriptFile
                                  ? QStringLiteral("Script file is too large: ") + path
                                  : QStringLiteral("Cannot open file ") + path,
                              TMsgDlgType::Error, mbOK);
        return false;
    }
    // The file's encoding is detected on reading and kept, so saving writes the script back in the
    // same encoding.
    const ScriptFile::TText read = ScriptFile::Decode(file.readAll());
    ed->setText(read.Text);
    ed->setModified(false);
    FileName = path;
    FileEncoding = read.Encoding;
    return true;
}

bool TEditor::SaveClick() {
    if (FileName.isEmpty())
        return SaveAsClick();
    return WriteFile(FileName);
}

bool TEditor::SaveAsClick() {
    QString path =
        m_prompts->ChooseSaveFile(QString(), ScriptsFolder(), QString::fromLatin1(kFilter));
    if (path.isEmpty())
        return false;
    // Only a name without a suffix gets .kvs: "news" becomes "news.kvs", while "news.txt" stays as
    // it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".kvs");
    if (!WriteFile(path))
        return false;
    // The new name is kept only after a successful write.
    FileName = path;
    return true;
}

bool TEditor::WriteFile(const QString& path) {
    const QString text = ed->text();
    // When the text cannot be stored in the file's encoding, the user must agree to lose those
    // characters; No cancels the save.
    if (!ScriptFile::CanEncode(text, FileEncoding) &&
        m_prompts->MessageDlg(QStringLiteral("Some characters of the script cannot be stored and "
                                             "will be saved as \"?\". Save anyway?"),
                              TMsgDlgType::Warning, mbYes | mbNo) != TModalResult::Yes)
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(ScriptFile::Encode(text, FileEncoding)) < 0 || !file.commit()) {
        m_prompts->MessageDlg(QStringLiteral("Cannot save file ") + path, TMsgDlgType::Error, mbOK);
        return false;
    }
    // SaveCheck reads this flag to decide whether to ask about saving.
    ed->setModified(false);
    return true;
}

void TEditor::EditScriptFile(const QString& path) {
    // Refused while a script runs; otherwise any unsaved changes are offered for saving first.
    if (Debugger->Running() || !SaveCheck())
        return;
    // Shows the window modally until it closes.
    if (LoadFile(path))
        exec();
}

// ---------------------------------------------------------------- window

void TEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateCaretPanel();
    UpdateInsertPanel();
    // An empty editor offers a script to open at once.
    if (ed->length() == 0)
        QTimer::singleShot(0, this, &TEditor::OpenClick);
}

void TEditor::closeEvent(QCloseEvent* event) {
    if (Debugger->Running()) {
        // reject stops the run and marks the close as pending, and this close event is ignored.
        reject();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event); // through reject()
}

void TEditor::reject() {
    // The window never closes under a running script: it is stopped first
    // and the window closes when the run has ended.
    if (Debugger->Running()) {
        m_closePending = true;
        Debugger->Reset();
        return;
    }
    // Geometry, splitter sizes and styles are stored each time the window really closes.
    SaveSettings();
    QDialog::reject();
}

void TEditor::keyPressEvent(QKeyEvent* event) {
    // Esc belongs to the panes; the editor closes only by Exit or its close box.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TEditor::UpdateCaretPanel() {
    int line = 0, index = 0;
    ed->getCursorPosition(&line, &index);
    CaretPanel->setText(QStringLiteral("%1:%2").arg(line + 1).arg(index + 1));
}

void TEditor::UpdateInsertPanel() {
    InsertPanel->setText(ed->overwriteMode() ? QStringLiteral("Overwrite")
                                             : QStringLiteral("Insert"));
}

bool TEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == ed)
            return EdKey(key);
        if (watched == WatchListBox)
            return WatchKey(key);
        if (watched == WebPage && key->matches(QKeySequence::Find)) {
            // The page's own search: the next occurrence after its caret.
            if (const auto what = Ask(QStringLiteral("Find"), QStringLiteral("Find what:"), {});
                what && !what->isEmpty())
                WebPage->find(*what);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride && watched == ed) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Ctrl+Tab arrive as a key press, so EdKey can move focus to
        // the web page.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TEditor::EdKey(QKeyEvent* key) {
    // Only Shift, Ctrl and Alt count, so keypad or other modifier flags do not spoil a match.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    // Ctrl+Q starts a two-key sequence, and Ctrl+A after it opens Replace. Any other key clears
    // the prefix and is then handled normally.
    if (CtrlQPrefix) {
        CtrlQPrefix = false;
        if (ctrl && key->key() == Qt::Key_A) {
            ReplaceClick();
            return true;
        }
    }
    if (ctrl && key->key() == Qt::Key_Q) {
        CtrlQPrefix = true;
        return true;
    }
    if (ctrl && key->key() == Qt::Key_Tab) {
        WebPage->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (ctrl && key->key() == Qt::Key_F) {
        FindClick();
        return true;
    }
    // Insert with no modifiers switches overwrite mode and updates the status panel.
    if (mods == Qt::NoModifier && key->key() == Qt::Key_Insert) {
        ed->setOverwriteMode(!ed->overwriteMode());
        UpdateInsertPanel();
        return true;
    }
    // Returning false lets QScintilla handle the key.
    return false;
}

void TEditor::FindClick() {
    // The dialog is created once and reused, so it keeps its text and options. It is modeless and
    // is raised if it is already open.
    if (!m_find)
        m_find = new TFindDialog(*ed, false, this);
    m_find->show();
    m_find->raise();
}

void TEditor::ReplaceClick() {
    if (!m_replace)
        m_replace = new TFindDialog(*ed, true, this);
    m_replace->show();
    m_replace->raise();
}

TSetupEditForm& TEditor::SetupEditForm() {
    if (!m_setupEdit)
        m_setupEdit = new TSetupEditForm(this);
    return *m_setupEdit;
}

void TEditor::SetupClick() {
    // The styles are applied again only when the setup form returns true.
    if (SetupEditForm().Execute(Styles))
        ApplyStyles();
}

void TEditor::ApplyStyles() {
    // Relies on the lexer set in CreateLayout being a TEditorLexer.
    if (auto* lexer = static_cast<TEditorLexer*>(ed->lexer()))
        lexer->Apply(Styles, QFont(QStringLiteral("Courier New"), 10));
}

// ---------------------------------------------------------------- settings

void TEditor::LoadSettings() {
    const auto registry = OpenUserRegistry();
    // Everything is stored in the group PlacementGroup gives for "Position2".
    registry->beginGroup(PlacementGroup(QStringLiteral("Position2")));
    const QByteArray geometry = registry->value(QStringLiteral("Geometry")).toByteArray();
    // Nothing is restored when no geometry has been stored yet.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    for (QSplitter* s : {Panel1, Panel2, Panel3})
        s->restoreState(registry->value(s->objectName()).toByteArray());
    Styles.Read(*registry);
    registry->endGroup();
    // Styles read from the settings take effect only once they are applied to the lexer.
    ApplyStyles();
}

void TEditor::SaveSettings() const {
    const auto registry = OpenUserRegistry();
    registry->beginGroup(PlacementGroup(QStringLiteral("Position2")));
    registry->setValue(QStringLiteral("Geometry"), saveGeometry());
    for (QSplitter* s : {Panel1, Panel2, Panel3})
        registry->setValue(s->objectName(), s->saveState());
    Styles.Write(*registry);
    registry->endGroup();
}
