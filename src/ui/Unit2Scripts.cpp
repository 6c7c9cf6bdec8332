// The look-up page of the film edit dialog: lists the look-up scripts, runs
// one for the film being edited and takes over what the user ticked in the
// search-result window.
#include "ui/Unit2.h"
#include "ui/Unit2Layout.h"

#include "base/Description.h"
#include "base/FilmModel.h"
#include "base/Host.h"
#include "base/Win1251.h"
#include "ext/PickTree.h"
#include "ext/ScriptFolders.h"
#include "ext/SrcResults.h"
#include "ext/script/MyCompiler.h"
#include "ext/script/ScriptFile.h"
#include "ui/controls/LookUpComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

namespace {
using Unit2Layout::Place;

// A script file larger than this is refused before it is compiled.
constexpr qint64 kMaxScriptFile = 4 << 20;

QToolButton* AddToolButton(QWidget* parent, const char* name, const QString& text, int x) {
    auto* button = Place(new QToolButton(parent), name, x, 4, 150, 24);
    button->setText(text);
    button->setToolTip(text);
    return button;
}
} // namespace

// Builds the look-up page once; the script folders fetched here serve every later list refresh and
// run. Stop starts disabled and repeats its click while held. The edit button and menu item start
// disabled until BuildScriptList or SetRunning sees an EditScript handler.
void TEditFilmDlg::CreatePage2() {
    QWidget* p = TabSheet2;
    ScriptFolders = LookupScriptFolders();
    RunButton = AddToolButton(p, "RunButton", QStringLiteral("Выполнить скрипт"), 8);
    StopButton = AddToolButton(p, "StopButton", QStringLiteral("Остановить скрипт"), 162);
    StopButton->setEnabled(false);
    StopButton->setAutoRepeat(true);
    EditButton = AddToolButton(p, "EditButton", QStringLiteral("Редактировать скрипт"), 316);
    ScriptsListBox = Place(new QListWidget(p), "ScriptsListBox", 8, 32, 587, 316);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* run = PopupMenu1->addAction(QStringLiteral("Выполнить скрипт"));
    PopupMenu1->addSeparator();
    QAction* edit = PopupMenu1->addAction(QStringLiteral("Редактировать скрипт"));
    edit->setObjectName(QStringLiteral("EditScriptItem"));
    ScriptsListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu pops up only while the policy is custom; SetRunning turns it off for the length of
    // a run.
    connect(ScriptsListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (ScriptsListBox->contextMenuPolicy() == Qt::CustomContextMenu)
            PopupMenu1->popup(ScriptsListBox->viewport()->mapToGlobal(at));
    });

    StatusBar1 = Place(new QStatusBar(p), "StatusBar1", 0, 352, 603, 22);
    StatusBar1->setSizeGripEnabled(false);

    connect(RunButton, &QToolButton::clicked, this, &TEditFilmDlg::RunButtonClick);
    connect(run, &QAction::triggered, this, &TEditFilmDlg::RunButtonClick);
    connect(ScriptsListBox, &QListWidget::itemDoubleClicked, this, &TEditFilmDlg::RunButtonClick);
    connect(StopButton, &QToolButton::clicked, this, &TEditFilmDlg::StopButtonClick);
    connect(EditButton, &QToolButton::clicked, this, &TEditFilmDlg::EditButtonClick);
    connect(edit, &QAction::triggered, this, &TEditFilmDlg::EditButtonClick);
    EditButton->setEnabled(false);
    edit->setEnabled(false);
}

// Refills the list from every *.kvs file in the script folders, hidden and system files included.
// List rows and ScriptFiles stay parallel, so row i runs or edits ScriptFiles[i]. The refresh is
// skipped while a script runs, so rows are not renumbered under it.
void TEditFilmDlg::BuildScriptList() {
    if (Compiler)
        return;
    EditButton->setEnabled(bool(EditScript));
    PopupMenu1->findChild<QAction*>(QStringLiteral("EditScriptItem"))->setEnabled(bool(EditScript));
    ScriptFiles.clear();
    ScriptsListBox->clear();
    QFileInfoList files;
    for (const QString& folder : ScriptFolders)
        files += QDir(folder).entryInfoList(
            {QStringLiteral("*.kvs")}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    // Names sort as the user reads them; the same name in two folders keeps
    // the folders' order.
    const QCollator& collator = DisplayCollator();
    std::stable_sort(files.begin(), files.end(), [&](const QFileInfo& a, const QFileInfo& b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
    for (const QFileInfo& file : files) {
        // The shown name drops the four-character extension: "films.kvs" is listed as "films". A
        // name found in two folders appears twice.
        ScriptsListBox->addItem(file.fileName().chopped(4));
        ScriptFiles << file.filePath();
    }
}

// Locks the dialog for a run. OK, Cancel, the tab bar, the comment button and the list are
// disabled, so the dialog can neither close nor change page while events are pumped. The edit
// button needs both a stopped state and an EditScript handler.
void TEditFilmDlg::SetRunning(bool on) {
    for (QWidget* w :
         {static_cast<QWidget*>(OKBtn), static_cast<QWidget*>(CancelBtn),
          static_cast<QWidget*>(PageControl1->tabBar()), static_cast<QWidget*>(AddCommentButton),
          static_cast<QWidget*>(ScriptsListBox)})
        w->setEnabled(!on);
    ScriptsListBox->setContextMenuPolicy(on ? Qt::NoContextMenu : Qt::CustomContextMenu);
    const bool canEdit = !on && bool(EditScript);
    EditButton->setEnabled(canEdit);
    PopupMenu1->findChild<QAction*>(QStringLiteral("EditScriptItem"))->setEnabled(bool(EditScript));
    StopButton->setEnabled(on);
    RunButton->setEnabled(!on);
}

// Runs the selected script to its end within this call. It does nothing during another run or
// without a valid row. A file that cannot be opened or exceeds kMaxScriptFile (4 << 20 = 4,194,304
// bytes) is reported by name and never compiled.
void TEditFilmDlg::RunButtonClick() {
    const int row = ScriptsListBox->currentRow();
    if (Compiler || row < 0 || row >= ScriptFiles.size())
        return;
    QFile file(ScriptFiles[row]);
    const QString name = QFileInfo(file).fileName();
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxScriptFile) {
        Ask().MessageDlg(QStringLiteral("Не удалось прочитать скрипт ") + name, TMsgDlgType::Error,
                         mbOK);
        return;
    }
    // The engine works on Windows-1251 bytes, whatever the file was saved in.
    const QByteArray source = Win1251::Encode(ScriptFile::Decode(file.readAll()).Text);
    file.close();

    // A non-null Compiler marks a run in progress. BuildScriptList, RunButtonClick and
    // EditButtonClick return early, and StopButtonClick acts only then.
    Compiler = std::make_unique<TCompiler>(this);
    // However the run ends (a failure of the script machine included), the
    // dialog is out of the running state: the buttons answer and it closes.
    const auto ended = qScopeGuard([this] {
        Compiler.reset();
        SetRunning(false);
    });
    TCompiler& c = *Compiler;
    // ScriptCompile registers the host functions and ScriptIdle pumps events; that pumping is how
    // Stop clicks reach StopButtonClick during Execute. Status text is repainted at once instead
    // of waiting for the next event pass.
    c.OnCompile = [this] { ScriptCompile(); };
    c.OnIdle = [this] { ScriptIdle(); };
    c.ScriptFolders = ScriptFolders;
    c.OnStatus = [this](const QString& text) {
        StatusBar1->showMessage(text);
        StatusBar1->repaint();
    };
    // This is cleared for each run and then holds what DisplayResults returned, so an earlier
    // run's result window never triggers TakeOver.
    m_resultsShown = false;
    c.OnDisplayResults = [this] {
        m_resultsShown = SearchResultFormFor(this).DisplayResults();
        return m_resultsShown;
    };
    c.OnPicture = [this](const QImage& picture) { SearchResultFormFor(this).SetPicture(picture); };
    c.CodeExec.Script = source;

    // A compile failure puts its first error message in the window title. The running state was
    // never entered; the guard still drops Compiler.
    if (!c.CodeExec.Compile()) {
        const auto& messages = c.CodeExec.Messages();
        const auto error = std::find_if(messages.begin(), messages.end(), [](const auto& m) {
            return m.Kind == kscript::MessageKind::Error;
        });
        if (error != messages.end())
            setWindowTitle(error->ToString());
    } else {
        SetRunning(true);
        // The search text is the original-title edit or, when that is empty, the first entry of
        // OriginalListBox. It is stored under fieldOriginalTitle before Execute starts.
        QString search = OriginalEdit->text();
        if (search.isEmpty() && OriginalListBox->count() > 0)
            search = OriginalListBox->item(0)->text();
        FieldValues[fieldOriginalTitle] = search;

        // A failed run shows the last error as "Text/Param". Fields are taken over only after a
        // finished, unstopped run that showed a result window.
        const bool ok = c.CodeExec.Execute();
        if (!ok) {
            const kscript::ScriptError& e = c.CodeExec.LastError();
            Ask().MessageDlg(e.Text + QLatin1Char('/') + e.Param, TMsgDlgType::Error, mbOK);
        } else if (!c.CodeExec.Stopped() && m_resultsShown) {
            TakeOver();
        }
    }
}

// Only asks the engine to stop. The run ends later, inside RunButtonClick, when the guard resets
// Compiler and calls SetRunning(false). Until then RunButtonClick still refuses a new run,
// although Run is enabled here.
void TEditFilmDlg::StopButtonClick() {
    if (!Compiler)
        return;
    Compiler->Stop();
    EditButton->setEnabled(false);
    RunButton->setEnabled(true);
}

// Passes the selected script's path to the EditScript handler. It is refused during a run, without
// a handler or without a valid row.
void TEditFilmDlg::EditButtonClick() {
    const int row = ScriptsListBox->currentRow();
    if (Compiler || !EditScript || row < 0 || row >= ScriptFiles.size())
        return;
    EditScript(ScriptFiles[row]);
}

void TEditFilmDlg::ScriptCompile() {
    kscript::TScriptEngine& e = Compiler->CodeExec;
    // Writeln, readln, ShowWEBPage and SetWEBPos work in the script editor;
    // here they are there so that its scripts run unchanged.
    e.AddFunction("procedure Writeln(s: string)", [](kscript::TScriptCall&) {});
    e.AddFunction("procedure readln(var s: string)", [](kscript::TScriptCall&) {});
    AddPickTreeRoutines(e, this, CurrentGroup);
    // Arguments 0, 1 and 2 are caption, prompt and default, decoded from Windows-1251. Cancelling
    // returns the default, so Input('T', 'Name', 'abc') cancelled yields 'abc'.
    e.AddFunction("function Input(ACaption, APrompt, ADefault: String): string",
                  [this](kscript::TScriptCall& call) {
                      const QString fallback = Win1251::Decode(call.Str(2));
                      bool ok = false;
                      const QString text = QInputDialog::getText(this, Win1251::Decode(call.Str(0)),
                                                                 Win1251::Decode(call.Str(1)),
                                                                 QLineEdit::Normal, fallback, &ok);
                      call.ReturnStr(Win1251::Encode(ok ? text : fallback));
                  });
    e.AddFunction("procedure ShowWEBPage(List: TStringList)", [](kscript::TScriptCall&) {});
    e.AddFunction("procedure SetWEBPos(X, Y: Integer)", [](kscript::TScriptCall&) {});
}

// Processes every pending event, input and paint included, on the thread running the script.
// SetRunning has already disabled whatever could close the dialog meanwhile.
void TEditFilmDlg::ScriptIdle() {
    QApplication::processEvents(QEventLoop::AllEvents);
}

// Copies each value ticked in the search-result window into its edit field, reading each box's
// value from EditText by its own tag. Country and genre are combo boxes, so their edit text is
// set. The picture passes on only if ticked, non-null and an InsertDescriptionPicture handler
// exists.
void TEditFilmDlg::TakeOver() {
    if (!SearchResultForm)
        return;
    const TSearchResultForm& r = *SearchResultForm;
    const auto take = [&](const QCheckBox* box, int tag, auto&& put) {
        if (box->isChecked())
            put(r.EditText(tag));
    };
    take(r.OriginalCheck, 1, [this](const QString& t) { OriginalEdit->setText(t); });
    take(r.SecondCheck, 2, [this](const QString& t) { SecondEdit->setText(t); });
    take(r.ActersCheck, 3, [this](const QString& t) { ActersEdit->setText(t); });
    take(r.CompanyCheck, 4, [this](const QString& t) { CompanyEdit->setText(t); });
    take(r.CountryCheck, 5, [this](const QString& t) { CountryEdit->setEditText(t); });
    take(r.GenreCheck, 6, [this](const QString& t) { GenreEdit->setEditText(t); });
    take(r.YearCheck, 9, [this](const QString& t) { YearEdit->setText(t); });
    take(r.ManagerCheck, 10, [this](const QString& t) { ManagerEdit->setText(t); });
    if (r.PictureCheck->isChecked() && !r.Picture().isNull() && InsertDescriptionPicture)
        InsertDescriptionPicture(r.Picture());
}

// Adds the picture to the cursor's document as a resource and inserts a reference at the cursor.
// Nothing is inserted without a document or when AddDescriptionImage gives no name.
void InsertPictureAtCaret(QTextCursor cursor, const QImage& picture) {
    if (!cursor.document())
        return;
    const QString name = AddDescriptionImage(*cursor.document(), picture);
    if (!name.isEmpty())
        cursor.insertImage(name);
}
