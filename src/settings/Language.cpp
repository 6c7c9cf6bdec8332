/*
 * Presents the program's windows and their widgets and actions as a three-level tree of
 * TQtLangComponent (application, windows, controls), so the language code can list, read and write
 * their captions and hints. ProgramWindows and CollectControls decide which widgets are windows
 * and which are controls, and DesignClassName reports each under a design class name. Caption and
 * hint access treats tab pages, windows and file dialogs apart. TLangForm's Enum lists every
 * component with a check box and remembers its object and kind by row, so selecting a row loads
 * its texts into two edits whose changes are written straight back. Save writes the ticked rows to
 * a language file; Load applies one to a freshly built tree.
 */
#include "settings/Language.h"

#include "base/ConfigClass.h"
#include "base/Errors.h"
#include "base/Stream.h"
#include "ui/Prompts.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/DockPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString LanguageFilter = QStringLiteral("Language files|*.lng");

// Pages of a tab widget sit in its stack.
QTabWidget* TabWidgetOfPage(const QObject* object) {
    // QTabWidget keeps its pages in an inner QStackedWidget, so a page's parent is the stack and
    // its grandparent the tab widget. Non-widgets, and pages of a stack that is not inside a tab
    // widget, give null.
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget || !qobject_cast<QStackedWidget*>(widget->parentWidget()))
        return nullptr;
    return qobject_cast<QTabWidget*>(widget->parentWidget()->parentWidget());
}

// Windows that are part of another window's work, not windows of the program.
bool IsTransient(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
           type == Qt::Desktop || qobject_cast<const QMenu*>(widget) ||
           widget->inherits("TDockFrame") || widget->inherits("QInputDialog") ||
           widget->inherits("QMessageBox") || widget->inherits("QColorDialog") ||
           widget->inherits("QFileDialog") || widget->inherits("QFontDialog");
}

// Windows held by the docking area are windows of their own even docked.
QSet<const QWidget*> DockedWindows() {
    QSet<const QWidget*> windows;
    // Without a docking handler the set is empty and only isWindow() decides.
    if (TDockHandler* docking = TDockHandler::Instance()) {
        for (TDockPanel* panel : docking->DockPanels())
            for (QWidget* w : panel->DockedWindows())
                windows.insert(w);
        for (QWidget* w : docking->FloatingWindows())
            windows.insert(w);
    }
    return windows;
}

bool IsWindowOfProgram(const QWidget* widget, const QSet<const QWidget*>& docked) {
    // Docked windows count although they are not top-level, which isWindow() alone would miss.
    return docked.contains(widget) || (widget->isWindow() && !IsTransient(widget));
}

// Pre-order over the object tree: children in the order they were made.
void CollectWindows(QObject* object, const QSet<const QWidget*>& docked, QList<QWidget*>& out) {
    // Recursion goes into every child, windows included, so nested windows are found too; the
    // contains check keeps a window from being listed twice.
    for (QObject* child : object->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && IsWindowOfProgram(widget, docked) && !out.contains(widget))
            out << widget;
        CollectWindows(child, docked, out);
    }
}

// The named widgets and actions of a window, not those of windows inside it.
void CollectControls(QObject* object, const QSet<const QWidget*>& docked,
                     std::vector<QObject*>& out) {
    // A tab bar's scroll arrows are Qt's own parts, alike in every tab bar.
    if (qobject_cast<QTabBar*>(object))
        return;
    // A child window is skipped together with its whole subtree, so each control belongs to only
    // one window. A tab bar is itself listed by its parent's loop; only its children are skipped.
    // An object with an empty name passes the "qt_" test and is listed as well.
    for (QObject* child : object->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && IsWindowOfProgram(widget, docked))
            continue;
        const QString name = child->objectName();
        // Qt names the parts of its own widgets "qt_..."; a widget showing a
        // command's texts ("textsOf") is the command, listed on its own.
        if ((widget || qobject_cast<QAction*>(child)) && !name.startsWith(QLatin1String("qt_")) &&
            !child->property("textsOf").isValid())
            out.push_back(child);
        CollectControls(child, docked, out);
    }
}

// The design's classes of Qt's widgets, most derived first.
const struct {
    // A class is looked up by walking from the object's own class towards QObject, so a
    // QFontComboBox matches at its own level before the walk reaches QComboBox, and QWidget
    // catches any widget not matched earlier.
    const char* QtClass;
    const char* Design;
} DesignClasses[] = {
    {"QFontComboBox", "TFontComboBox"},
    {"QComboBox", "TmxFlatComboBox"},
    {"QLabel", "TLabel"},
    {"QPushButton", "TButton"},
    {"QCheckBox", "TmxFlatCheckBox"},
    {"QRadioButton", "TmxFlatRadioButton"},
    {"QToolButton", "TSpeedButton"},
    {"QGroupBox", "TGroupBox"},
    {"QAction", "TMenuItem"},
    {"QLineEdit", "TEdit"},
    {"QDoubleSpinBox", "TmxFlatFloatEdit"},
    {"QSpinBox", "TmxFlatSpinEdit"},
    {"QDateTimeEdit", "TmxFlatDateTimePicker"},
    {"QTabWidget", "TPageControl"},
    {"QTabBar", "TTabSet"},
    {"QListWidget", "TListBox"},
    {"QListView", "TListBox"},
    {"QTreeView", "TVirtualStringTree"},
    {"QTableView", "TStringGrid"},
    {"QTextEdit", "TMemo"},
    {"QPlainTextEdit", "TMemo"},
    {"QProgressBar", "TProgressBar"},
    {"QSplitter", "TSplitter"},
    {"QStatusBar", "TStatusBar"},
    {"QToolBar", "TToolBar"},
    {"QMenuBar", "TMainMenu"},
    {"QMenu", "TPopupMenu"},
    {"QScrollArea", "TScrollBox"},
    {"QColorDialog", "TColorDialog"},
    {"QFontDialog", "TFontDialog"},
    {"QFrame", "TPanel"},
    {"QWidget", "TPanel"},
};

bool IsProgramClass(const char* name) {
    // A 'T' followed by an ASCII capital: "TLangForm" passes, while "Tab" and "QLabel" fail. An
    // empty name stops at the first test.
    return name[0] == 'T' && name[1] >= 'A' && name[1] <= 'Z';
}

} // namespace

// The checks run in order: an explicit "designClass" property, file dialogs by their accept mode,
// tab pages, classes named by the program's own convention, then the table. The raw class name is
// left only when no class in the chain is in the table.
QString DesignClassName(const QObject* object) {
    const QVariant own = object->property("designClass");
    if (own.isValid())
        return own.toString();
    if (const auto* dialog = qobject_cast<const QFileDialog*>(object))
        return dialog->acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("TSaveDialog")
                                                               : QStringLiteral("TOpenDialog");
    if (TabWidgetOfPage(object))
        return QStringLiteral("TTabSheet");
    const QMetaObject* meta = object->metaObject();
    if (IsProgramClass(meta->className()))
        return QString::fromLatin1(meta->className());
    for (; meta; meta = meta->superClass())
        for (const auto& entry : DesignClasses)
            if (qstrcmp(meta->className(), entry.QtClass) == 0)
                return QString::fromLatin1(entry.Design);
    return QString::fromLatin1(object->metaObject()->className());
}

QList<QWidget*> ProgramWindows() {
    // Only parentless top-level widgets are roots; windows with a parent are reached through
    // CollectWindows.
    const QSet<const QWidget*> docked = DockedWindows();
    QList<QWidget*> windows;
    QList<QWidget*> tops;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (!top->parent())
            tops << top;
    // The main window first, as the first window the program makes.
    std::stable_sort(tops.begin(), tops.end(), [](QWidget* a, QWidget* b) {
        return qobject_cast<QMainWindow*>(a) && !qobject_cast<QMainWindow*>(b);
    });
    for (QWidget* top : tops) {
        if (IsWindowOfProgram(top, docked) && !windows.contains(top))
            windows << top;
        CollectWindows(top, docked, windows);
    }
    return windows;
}

// ---------------------------------------------------------- the components

std::unique_ptr<TQtLangComponent> TQtLangComponent::Application() {
    // The application node holds one node per program window, and each window holds one node per
    // control CollectControls finds in it.
    auto app = std::make_unique<TQtLangComponent>(qApp, TKind::Application);
    const QSet<const QWidget*> docked = DockedWindows();
    for (QWidget* window : ProgramWindows()) {
        auto form = std::make_unique<TQtLangComponent>(window, TKind::Form);
        std::vector<QObject*> controls;
        CollectControls(window, docked, controls);
        for (QObject* control : controls)
            form->m_children.push_back(std::make_unique<TQtLangComponent>(control, TKind::Control));
        app->m_children.push_back(std::move(form));
    }
    return app;
}

// The accessors below give empty texts or do nothing when m_object is null.
TQtLangComponent::TQtLangComponent(QObject* object, TKind kind) : m_object(object), m_kind(kind) {}

TLangComponent* TQtLangComponent::Component(int index) {
    // An index out of range gives null rather than failing.
    return index >= 0 && index < int(m_children.size()) ? m_children[size_t(index)].get() : nullptr;
}

QString TQtLangComponent::Name() const {
    // The application node has no name.
    return m_object && m_kind != TKind::Application ? m_object->objectName() : QString();
}

QString TQtLangComponent::ClassName() const {
    // A window is reported under its actual class, not the design mapping, so a plain QDialog
    // window shows as "QDialog" where DesignClassName would give "TPanel".
    if (!m_object)
        return {};
    if (m_kind == TKind::Form)
        return QString::fromLatin1(m_object->metaObject()->className());
    return DesignClassName(m_object);
}

QString TQtLangComponent::Caption() const {
    if (!m_object)
        return {};
    if (QTabWidget* tabs = TabWidgetOfPage(m_object))
        return tabs->tabText(tabs->indexOf(static_cast<QWidget*>(m_object.data())));
    auto* widget = qobject_cast<QWidget*>(m_object);
    if (m_kind == TKind::Form || qobject_cast<QFileDialog*>(m_object))
        return widget->windowTitle();
    // Tries "title" before "text", so a widget with a title property, such as a group box, reports
    // its title; an object with neither property gives an empty caption.
    for (const char* property : {"title", "text"})
        if (const QVariant v = m_object->property(property); v.isValid())
            return v.toString();
    return {};
}

QString TQtLangComponent::Hint() const {
    if (!m_object)
        return {};
    if (QTabWidget* tabs = TabWidgetOfPage(m_object))
        return tabs->tabToolTip(tabs->indexOf(static_cast<QWidget*>(m_object.data())));
    // An object without a "toolTip" property gives an invalid variant, which turns into an empty
    // string.
    return m_object->property("toolTip").toString();
}

void TQtLangComponent::SetCaption(const QString& text) {
    if (!m_object)
        return;
    if (QTabWidget* tabs = TabWidgetOfPage(m_object)) {
        tabs->setTabText(tabs->indexOf(static_cast<QWidget*>(m_object.data())), text);
        return;
    }
    // Mirrors Caption: tab text, window title, then the first of "title" and "text" that exists;
    // an object with neither is left unchanged.
    auto* widget = qobject_cast<QWidget*>(m_object);
    if (m_kind == TKind::Form || qobject_cast<QFileDialog*>(m_object)) {
        widget->setWindowTitle(text);
        return;
    }
    // A file's text is shown as it stands, never read as markup.
    if (auto* label = qobject_cast<QLabel*>(m_object))
        label->setTextFormat(Qt::PlainText);
    for (const char* property : {"title", "text"})
        if (m_object->property(property).isValid()) {
            m_object->setProperty(property, text);
            return;
        }
}

void TQtLangComponent::SetHint(const QString& text) {
    if (!m_object)
        return;
    if (QTabWidget* tabs = TabWidgetOfPage(m_object)) {
        tabs->setTabToolTip(tabs->indexOf(static_cast<QWidget*>(m_object.data())), text);
        return;
    }
    // Tool tips take rich text when it looks like markup: escaped, it shows.
    m_object->setProperty("toolTip", Qt::mightBeRichText(text) ? text.toHtmlEscaped() : text);
}

// ---------------------------------------------------------------- the form

TLangForm::TLangForm(QWidget* parent, TWindowPrompts* prompts)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_prompts(prompts) {
    setObjectName(QStringLiteral("LangForm"));
    setWindowTitle(QStringLiteral("Language choice "));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* label1 = new QLabel(QStringLiteral("Available languages : "), this);
    label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label1);
    auto* langBox = new QListWidget(this);
    langBox->setObjectName(QStringLiteral("LangBox"));
    // Sorting is switched on after the items are added, so the list shows them in alphabetical
    // order.
    langBox->addItems({QStringLiteral("English"), QStringLiteral("Russian")});
    langBox->setSortingEnabled(true);
    langBox->setMaximumHeight(48);
    layout->addWidget(langBox);

    auto* middle = new QHBoxLayout;
    layout->addLayout(middle, 1);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox"));
    middle->addWidget(m_list, 1);
    // Each change of the current row, by mouse or keyboard, loads that row's texts into the edits.
    connect(m_list, &QListWidget::currentRowChanged, this, &TLangForm::ListBoxClick);

    auto* side = new QVBoxLayout;
    middle->addLayout(side);
    // Each button's clicked signal is connected to its member handler through the pointer in this
    // table.
    const struct {
        const char* Name;
        const char* Text;
        void (TLangForm::*Handler)();
    } buttons[] = {{"Button1", "Enum", &TLangForm::Button1Click},
                   {"Button2", "Save", &TLangForm::Button2Click},
                   {"Button3", "Load", &TLangForm::Button3Click}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.Text), this);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.Handler);
        side->addWidget(button);
    }
    auto* label2 = new QLabel(QStringLiteral("Caption"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    auto* label3 = new QLabel(QStringLiteral("Hint"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    m_edit2 = new QLineEdit(this);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    auto* edit3 = new QLineEdit(this);
    edit3->setObjectName(QStringLiteral("Edit3"));
    for (QWidget* w : std::initializer_list<QWidget*>{label2, m_edit1, label3, m_edit2, edit3})
        side->addWidget(w);
    side->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setFlat(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(ok);
    side->addWidget(cancel);
    for (QLineEdit* edit : {m_edit1, m_edit2, edit3})
        edit->setMinimumWidth(240);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("Log"));
    m_log->setReadOnly(true);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    m_log->setFont(courier);
    m_log->setMaximumHeight(140);
    layout->addWidget(m_log);

    // The connection is made only after the edits are set up, so nothing during construction
    // writes texts back.
    ConnectEdits(true);
    resize(804, 532);
}

TLangForm::~TLangForm() = default;

// External prompts win; otherwise a TQtPrompts on this form is made on first use and kept for the
// form's lifetime.
TWindowPrompts& TLangForm::Prompts() {
    if (m_prompts)
        return *m_prompts;
    if (!m_ownPrompts)
        m_ownPrompts = std::make_unique<TQtPrompts>(this);
    return *m_ownPrompts;
}

// Both edits go to the same handler, which writes caption and hint together; ListBoxClick switches
// it off while it fills the edits.
void TLangForm::ConnectEdits(bool on) {
    for (QLineEdit* edit : {m_edit1, m_edit2}) {
        if (on)
            connect(edit, &QLineEdit::textChanged, this, &TLangForm::Edit1Change);
        else
            disconnect(edit, &QLineEdit::textChanged, this, &TLangForm::Edit1Change);
    }
}

void TLangForm::Button1Click() {
    // The optional CreateForms hook runs first so that windows not yet made are in the tree too.
    if (CreateForms)
        CreateForms();
    // The component tree lives only for this call, so each row stores the object and kind and
    // later rebuilds its component from them; m_lines rows stay aligned with m_list rows by index.
    // Each press appends rows after those already listed.
    const auto app = TQtLangComponent::Application();
    std::vector<TLangLine> lines;
    EnumComponents(*app, QString(), lines);
    for (const TLangLine& line : lines) {
        auto* item = new QListWidgetItem(line.Text, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        const auto* c = static_cast<const TQtLangComponent*>(line.Component);
        m_lines.push_back({c->Object(), c->Kind()});
        m_log->appendPlainText(line.Text);
    }
}

std::optional<TQtLangComponent> TLangForm::LineComponent(int row) const {
    // Gives nothing for a row out of range or one whose object is now null.
    if (row < 0 || row >= int(m_lines.size()) || !m_lines[size_t(row)].Object)
        return std::nullopt;
    return TQtLangComponent(m_lines[size_t(row)].Object, m_lines[size_t(row)].Kind);
}

QObject* TLangForm::LineObject(int row) const {
    return row >= 0 && row < int(m_lines.size()) ? m_lines[size_t(row)].Object.data() : nullptr;
}

void TLangForm::ListBoxClick() {
    ConnectEdits(false);
    // "!!" stays in an edit when the row has no component or its class takes no such text:
    // LangTextsOf gives None (both kept), caption only, or CaptionAndHint.
    m_edit1->setText(QStringLiteral("!!"));
    m_edit2->setText(QStringLiteral("!!"));
    if (const auto c = LineComponent(m_list->currentRow())) {
        const TLangTexts texts = LangTextsOf(c->ClassName());
        if (texts != TLangTexts::None)
            m_edit1->setText(c->Caption());
        if (texts == TLangTexts::CaptionAndHint)
            m_edit2->setText(c->Hint());
    }
    ConnectEdits(true);
}

void TLangForm::Edit1Change() {
    // Every keystroke in either edit sends both texts to the selected component through
    // SetLangTexts.
    if (auto c = LineComponent(m_list->currentRow()))
        SetLangTexts(*c, m_edit1->text(), m_edit2->text());
}

void TLangForm::Button2Click() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString fileName = Prompts().ChooseSaveFile(QStringLiteral("Save"),
                                                QDir(documents).filePath(QStringLiteral("lng.lng")),
                                                LanguageFilter);
    if (fileName.isEmpty())
        return;
    // A name without a suffix gets ".lng": "ru" becomes "ru.lng", while "ru.txt" is kept as it is.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".lng");
    SaveLanguageFile(fileName);
}

bool TLangForm::SaveLanguageFile(const QString& fileName) {
    // keep owns the components that ticked points into; reserving m_lines.size() slots, which
    // equals the row count, means push_back never reallocates, and reallocation would move the
    // optionals and leave earlier pointers in ticked dangling.
    std::vector<std::optional<TQtLangComponent>> keep;
    std::vector<TLangComponent*> ticked;
    keep.reserve(m_lines.size());
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->checkState() != Qt::Checked)
            continue;
        // A ticked row whose object is gone adds an empty optional, which is kept out of ticked.
        keep.push_back(LineComponent(row));
        if (keep.back())
            ticked.push_back(&*keep.back());
    }
    TConfig config;
    SaveLanguage(ticked, config);
    TMemoryStream stream;
    config.SaveToStream(stream, 0);
    // Written beside the old file and renamed over it: a failed save keeps it.
    QSaveFile file(fileName);
    // A short write counts as a failure just as a failed open or commit does, and the error names
    // the file.
    if (!file.open(QIODevice::WriteOnly) || file.write(stream.Data()) != stream.Data().size() ||
        !file.commit()) {
        Prompts().MessageDlg(QStringLiteral("Не удалось записать файл ") + fileName +
                                 QStringLiteral(": ") + file.errorString(),
                             TMsgDlgType::Error, mbOK);
        return false;
    }
    return true;
}

void TLangForm::Button3Click() {
    const QString fileName =
        Prompts().ChooseOpenFile(QStringLiteral("Open"), QString(), LanguageFilter);
    if (!fileName.isEmpty())
        LoadLanguageFile(fileName);
}

bool TLangForm::LoadLanguageFile(const QString& fileName) {
    QFile file(fileName);
    // The whole file is read into memory before it is parsed.
    if (!file.open(QIODevice::ReadOnly)) {
        Prompts().MessageDlg(QStringLiteral("Не удалось открыть файл ") + fileName +
                                 QStringLiteral(": ") + file.errorString(),
                             TMsgDlgType::Error, mbOK);
        return false;
    }
    TMemoryStream stream(file.readAll());
    file.close();
    TConfig config;
    try {
        // A malformed file makes LoadFromStream throw Exception, which is reported as "not a
        // language file" and ends the load.
        config.LoadFromStream(stream, 0);
    } catch (const Exception&) {
        Prompts().MessageDlg(QStringLiteral("Файл ") + fileName +
                                 QStringLiteral(" не является языковым файлом."),
                             TMsgDlgType::Error, mbOK);
        return false;
    }
    // Windows are made before the tree is built so the loaded texts reach them; the load then
    // reports success whatever LoadLanguage did.
    if (CreateForms)
        CreateForms();
    const auto app = TQtLangComponent::Application();
    LoadLanguage(config, *app);
    return true;
}
