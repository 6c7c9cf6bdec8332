#include "ui/Unit1.h"

#include "base/Config.h"
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmTexts.h"
#include "base/FilmTree.h"
#include "base/GenresWork.h"
#include "base/OldBases.h"
#include "base/PlatformUtils.h"
#include "base/Settings305d.h"
#include "base/WindowPlace.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "base/gui/ShowCnv.h"
#include "ui/AppGuard.h"
#include "ui/BaseCommands.h"
#include "ui/BaseWindowFocus.h"
#include "ui/ColumnLights.h"
#include "ui/ExtWindowCommands.h"
#include "ui/FilmCommands.h"
#include "ui/HotKeys.h"
#include "ui/LanguageCommand.h"
#include "ui/ModalActivation.h"
#include "ui/PluginCommands.h"
#include "ui/Registry.h"
#include "ui/SidePanes.h"
#include "ui/StatusParts.h"
#include "ui/TransferCommands.h"
#include "ui/Unit3.h"
#include "ui/controls/AlphaButton.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/DockPanel.h"
#include "ui/controls/MyPBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QRect>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

TFilmClass* ActiveBase = nullptr;

QString ProgramDir;
TForm1* Form1 = nullptr;

TForm1::TForm1(TWindowPrompts* prompts, QWidget* parent)
    : QMainWindow(parent), m_ownPrompts(this), m_prompts(prompts ? prompts : &m_ownPrompts),
      m_filmCommands(std::make_unique<TFilmCommands>(*this)),
      m_modalActivation(std::make_unique<TModalActivation>()) {
    Form1 = this;
    InitMainWindowResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kinolent"));
    setWindowIcon(QIcon(QStringLiteral(":/ui/MAINICON")));
    CtrlHeld = [] { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; };
    TrayAvailable = QSystemTrayIcon::isSystemTrayAvailable();

    // The docking area makes the docking manager, owned by this window.
    m_dockArea = new TDockPanel(this);
    setCentralWidget(m_dockArea);
    TDockHandler* docking = DockHandler(this);
    docking->SetDecoration(true);
    docking->SetTabStyle(0);
    docking->RegisterOtherHost(m_dockArea);
    // After a base window was docked or undocked its tree takes the focus.
    connect(docking, &TDockHandler::EndDock, this, [](QWidget* window) {
        if (auto* form = qobject_cast<TMyForm*>(window))
            form->FormEndDock();
    });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusChanged(now); });

    CreateActions();
    // The menu's keys act in a floating base window as they do here.
    docking->SetOwnerActions(m_commands.values());
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    CreateTray();
    m_columnLights = new TColumnLights(*this);
    m_panes = new TSidePanes(*this);
    new TExtWindowCommands(*this); // owned by this window
    m_transferCommands = new TTransferCommands(*this);
    new TPluginCommands(*this); // owned by this window
    StatisticDialog();
    InstallLanguageTool(*this);

    m_openBasesTimer = new QTimer(this);
    m_openBasesTimer->setObjectName(QStringLiteral("OpenBasesTimer"));
    m_openBasesTimer->setInterval(1000);
    connect(m_openBasesTimer, &QTimer::timeout, this, &TForm1::OpenBasesTimerTimer);
    // Nothing acts on the update-check values: the timer stays off.
    m_updateTimer = new QTimer(this);
    m_updateTimer->setObjectName(QStringLiteral("UpdateTimer"));
    m_updateTimer->setInterval(3600000);

    {
        const auto registry = OpenUserRegistry();
        InitUpdateValues(*registry);
    }
    ProgramDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    resize(688, 368);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    RestorePlacement();
    m_firstActivation = true;
    DisableBaseCommands();
    BaseModifiedChanged(false);
    // Until a base brings its own, the menu has the keys a new base gets.
    ApplyShortcuts(DefaultHotKeys());
    // The binary settings block of 3.05d bases is read by its own reader.
    SetSettings305dReader(ReadSettings305d);
    if (auto* app = dynamic_cast<TGuardedApplication*>(QCoreApplication::instance()))
        app->AfterFailure = [this] { RefreshAfterFailure(); };
}

TForm1::~TForm1() {
    if (auto* app = dynamic_cast<TGuardedApplication*>(QCoreApplication::instance()))
        app->AfterFailure = nullptr;
    // Focus moves while the widgets go; nothing of this window may hear it.
    disconnect(qApp, nullptr, this, nullptr);
    // Bases still open (the window was destroyed without closing) end
    // without questions; their window widgets go with the docking area.
    m_openBases.clear();
    for (auto& [base, entry] : m_owned)
        entry.Window = nullptr;
    m_owned.clear();
    ActiveBase = nullptr;
    if (Form1 == this)
        Form1 = nullptr;
}

// ---------------------------------------------------------------- commands

QAction* TForm1::AddCommand(const QString& name, const QString& text, bool built,
                            const QString& icon) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!icon.isEmpty())
        action->setIcon(QIcon(QStringLiteral(":/ui/") + icon));
    m_commands.insert(name, action);
    if (built)
        m_built.insert(name);
    else
        action->setEnabled(false);
    return action;
}

QAction* TForm1::Command(const QString& name) const {
    return m_commands.value(name);
}

void TForm1::CreateActions() {
    using THandler = void (TForm1::*)();
    // Every button and menu item: objectName, text (a button's hint), picture
    // and handler. Commands without a handler belong to later steps and stay
    // disabled until they arrive.
    const struct {
        const char* Name;
        const char* Text;
        const char* Icon;
        THandler Handler;
        bool Button;
    } commands[] = {
        {"OpenBaseButton", "Открыть базу", "OPEN", &TForm1::OpenBaseMenuClick, true},
        {"SaveBaseButton", "Записать базу фильмов", "SAVE", &TForm1::SpeedButton2Click, true},
        {"CreateFilmButton", "Создать новую запись", "NEWFILM", &TForm1::SpeedButton3Click, true},
        {"EditFilmButton", "Редактировать информацию о фильме", "EDITFILM",
         &TForm1::SpeedButton4Click, true},
        {"DeleteFilmButton", "Удалить выделенные фильмы", "DELFILM", &TForm1::DeleteFilmButtonClick,
         true},
        {"CopyFilmButton", "Скопировать фильм", "COPYFILM", &TForm1::CopyFilmButtonClick, true},
        {"FindButton1", "Поиск текста в базе (без учета регистра)", "FINDTEXT",
         &TForm1::SpeedButton10Click, true},
        {"FindButton2", "Поиск по базе", "FIND", &TForm1::BaseFindMenuItemClick, true},
        {"ExportButton", "Экспортировать выделенные описания", "EXPORT", nullptr, true},
        {"ImportButton", "Импортировать данные из файла", "IMPORT", nullptr, true},
        {"DiskSwapButton", "Режим передачи фильмов", "DISKSWAP", &TForm1::DiskSwapMenuItemClick,
         true},
        {"SendFilmButton", "Передать фильм", "SENDFILM", &TForm1::SendFilmButton1Click, true},
        {"DisableSwapButton", "Выключить режим передачи фильмов", "ENDSWAP",
         &TForm1::DisableSwapButtonClick, true},
        {"SetupButton", "Настройки базы", "SETUP", &TForm1::SetupMenuItemClick, true},
        {"ManageFriendButton", "Редактирование отданных фильмов и списка друзей", "FRIENDS",
         &TForm1::ManageFriendButtonClick, true},
        {"CompareButton", "Сравнение коллекций фильмов", "COMPARE", &TForm1::CompareButtonClick,
         true},

        {"CreateBaseMenuItem", "Создать", "", &TForm1::CreateBaseMenuItemClick, false},
        {"OpenBaseMenu", "Открыть...", "OPEN", &TForm1::OpenBaseMenuClick, false},
        {"OpenBaseMenu1", "Открыть без настроек...", "", &TForm1::OpenBaseMenu1Click, false},
        {"SaveMenuItem", "Сохранить", "SAVE", &TForm1::SpeedButton2Click, false},
        {"SaveAsBaseMenuItem", "Сохранить как...", "", &TForm1::SaveAsBaseMenuItemClick, false},
        {"SaveIniMenuItem", "Сохранить настройки в INI файл...", "", &TForm1::SaveIniMenuItemClick,
         false},
        {"CloseBaseMenu", "Закрыть базу", "", &TForm1::CloseBaseMenuClick, false},
        {"ExitMenuItem", "Выход", "", &TForm1::ExitMenuItemClick, false},
        {"CreateMenuItem", "Создать описание нового фильма", "NEWFILM", &TForm1::SpeedButton3Click,
         false},
        {"EditFilmMenuItem", "Редактировать описание фильма", "EDITFILM",
         &TForm1::SpeedButton4Click, false},
        {"CopyFilmMenuItem", "Копировать описание фильма", "COPYFILM", &TForm1::CopyFilmButtonClick,
         false},
        {"DeleteMenuItem", "Удалить описание фильма", "DELFILM", &TForm1::DeleteFilmButtonClick,
         false},
        {"BaseFindTextMenuItem", "Поиск текста в базе (без учета регистра)...", "FINDTEXT",
         &TForm1::SpeedButton10Click, false},
        {"BaseFindMenuItem", "Поиск в базе...", "FIND", &TForm1::BaseFindMenuItemClick, false},
        {"LinksMenuItem", "Информация о других фильмах на диске с этим фильмом", "", nullptr,
         false},
        {"FragmentMenuItem", "Информация о фрагментации базы", "", &TForm1::FragmentMenuItemClick,
         false},
        {"DiskNumbersMenuItem", "Информация о номерах дисков в базе", "",
         &TForm1::DiskNumbersMenuItemClick, false},
        {"ScriptEditorMenuItem", "Редактор скриптов", "", &TForm1::ScriptEditorMenuItemClick,
         false},
        {"ExportMenuItem", "Экспортировать данные", "EXPORT", nullptr, false},
        {"ImportMenuItem", "Импортировать данные", "IMPORT", nullptr, false},
        {"DiskSwapMenuItem", "Режим передачи фильмов...", "DISKSWAP",
         &TForm1::TransferMenuItemClick, false},
        {"CopyFilmsMenuItem", "Передать фильмы", "", &TForm1::CopyFilmButtonClick, false},
        {"TimeCalcMenuItem", "Калькулятор времени...", "", &TForm1::TimeCalcMenuItemClick, false},
        {"CompareMenuItem", "Сравнение коллекций фильмов...", "COMPARE",
         &TForm1::CompareButtonClick, false},
        {"ShowDeletedMenuItem", "Показывать удаленные элементы базы", "",
         &TForm1::ShowDeletedMenuItemClick, false},
        {"RestoreFilmMenuItem", "Восстановить описание", "", &TForm1::RestoreFilmMenuClick, false},
        {"ReindexBaseMenuItem", "Переиндексировать базу", "", &TForm1::ReindexBaseMenuClick, false},
        {"SetupMenuItem", "Настройки программы...", "SETUP", &TForm1::SetupMenuItemClick, false},
        {"ShowViewedMenuItem", "Выделять просмотренные фильмы", "", nullptr, false},
        {"ShowNewMenuItem", "Выделять новые фильмы", "", nullptr, false},
        {"ShorcutMenuItem", "Создать ярлык на рабочем столе", "", &TForm1::ShorcutMenuItemClick,
         false},
        {"CreateAssocMenu", "Создать ассоциацию для расширения .MVK", "",
         &TForm1::CreateAssocMenuClick, false},
        {"LanguageMenuItem", "Выбор языка", "", nullptr, false},
        {"UpdatesMenuItem", "Проверка обновлений программы", "", nullptr, false},
        {"PluginsMenuItem", "Настройки плугинов", "", nullptr, false},
        {"ContentsMenuItem", "Показать окно описания фильмов", "", nullptr, false},
        {"SendFilmsMenuItem", "Показать окно отданных фильмов", "", &TForm1::SendFilmsMenuItemClick,
         false},
        {"DetailsMenuItem", "Показать окно детальной информации о фильме", "", nullptr, false},
        {"RecycledMenuItem", "Показать значок корзины", "", nullptr, false},
        {"OpenTrashMenuItem", "Показать окно корзины", "", nullptr, false},
        {"mnuTempPanel", "Открыть \"Временная панель\"", "", nullptr, false},
        {"JobsMenuItem", "Окно отложенных заданий", "", nullptr, false},
        {"WebNews", "Новости о программе...", "", nullptr, false},
        {"AboutMenuItem", "&О программе...", "", &TForm1::AboutMenuItemClick, false},
    };
    for (const auto& c : commands) {
        QAction* action = AddCommand(QString::fromLatin1(c.Name), QString::fromUtf8(c.Text),
                                     c.Handler != nullptr, QString::fromLatin1(c.Icon));
        if (c.Button)
            action->setToolTip(action->text());
        if (c.Handler)
            connect(action, &QAction::triggered, this, c.Handler);
    }
    for (const char* name :
         {"ShowDeletedMenuItem", "ShowViewedMenuItem", "ShowNewMenuItem", "LinksMenuItem",
          "ContentsMenuItem", "SendFilmsMenuItem", "DetailsMenuItem", "RecycledMenuItem",
          "OpenTrashMenuItem", "mnuTempPanel", "WebNews", "UpdatesMenuItem"})
        Command(QString::fromLatin1(name))->setCheckable(true);
    // The base information window opens on the page its item names.
    Command(QStringLiteral("FragmentMenuItem"))->setData(2);
    Command(QStringLiteral("DiskNumbersMenuItem"))->setData(1);

    // Help items without a handler: they do nothing, by design. Their keys
    // are fixed; a hot key of the base takes such a key from them.
    const struct {
        const char* Name;
        const char* Text;
        QKeyCombination Key;
    } help[] = {
        {"HelpMenuItem", "&Справка по Kinolent", QKeyCombination(Qt::Key_F1)},
        {"WhatsThisMenuItem", "&Что это такое?", Qt::CTRL | Qt::Key_F1},
    };
    for (const auto& h : help) {
        QAction* action = AddCommand(QString::fromLatin1(h.Name), QString::fromUtf8(h.Text), true);
        action->setProperty(FixedShortcutProperty, QKeySequence(h.Key));
        action->setShortcut(QKeySequence(h.Key));
    }
    AddCommand(QStringLiteral("NewsMenuItem"), QStringLiteral("&Новости"), true);
    AddCommand(QStringLiteral("DownloadMenuItem"), QStringLiteral("&Скачать новую версию"), true);
    AddCommand(QStringLiteral("HomePageMenuItem"), QStringLiteral("&Домашняя страница"), true);
}

void TForm1::CreateMenus() {
    auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (!*name)
                menu->addSeparator();
            else
                menu->addAction(Command(QString::fromLatin1(name)));
        }
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    add(file,
        {"CreateBaseMenuItem", "OpenBaseMenu", "OpenBaseMenu1", "SaveMenuItem",
         "SaveAsBaseMenuItem", "", "SaveIniMenuItem", "", "CloseBaseMenu", "", "ExitMenuItem"});
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Редактирование"));
    add(edit, {"CreateMenuItem", "EditFilmMenuItem", "CopyFilmMenuItem", "DeleteMenuItem", "",
               "BaseFindTextMenuItem", "BaseFindMenuItem"});
    QMenu* statistic = menuBar()->addMenu(QStringLiteral("&Статистика"));
    add(statistic, {"LinksMenuItem", "", "FragmentMenuItem", "DiskNumbersMenuItem"});
    statistic->menuAction()->setObjectName(QStringLiteral("StatisticMenu"));
    m_commands.insert(QStringLiteral("StatisticMenu"), statistic->menuAction());
    // A submenu is built with its window: it follows the base commands.
    m_built.insert(QStringLiteral("StatisticMenu"));
    QMenu* service = menuBar()->addMenu(QStringLiteral("С&ервис"));
    add(service,
        {"ScriptEditorMenuItem", "", "ExportMenuItem", "ImportMenuItem", "", "DiskSwapMenuItem",
         "CopyFilmsMenuItem", "", "TimeCalcMenuItem", "CompareMenuItem", ""});
    QMenu* expert = service->addMenu(QStringLiteral("Экспертные функции"));
    add(expert, {"ShowDeletedMenuItem", "RestoreFilmMenuItem", "", "ReindexBaseMenuItem"});
    expert->menuAction()->setObjectName(QStringLiteral("ExpertMenu"));
    m_commands.insert(QStringLiteral("ExpertMenu"), expert->menuAction());
    m_built.insert(QStringLiteral("ExpertMenu"));
    QMenu* settings = menuBar()->addMenu(QStringLiteral("&Настройки"));
    add(settings,
        {"SetupMenuItem", "", "ShowViewedMenuItem", "ShowNewMenuItem", "", "ShorcutMenuItem",
         "CreateAssocMenu", "", "LanguageMenuItem", "UpdatesMenuItem", "PluginsMenuItem"});
    QMenu* windows = menuBar()->addMenu(QStringLiteral("&Окна"));
    add(windows,
        {"ContentsMenuItem", "SendFilmsMenuItem", "DetailsMenuItem", "", "RecycledMenuItem",
         "OpenTrashMenuItem", "", "mnuTempPanel", "JobsMenuItem", "", "WebNews"});
    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    add(help, {"HelpMenuItem", "WhatsThisMenuItem", ""});
    QMenu* internet = help->addMenu(QStringLiteral("&Kinolent в Internet"));
    add(internet, {"NewsMenuItem", "DownloadMenuItem", "HomePageMenuItem"});
    add(help, {"", "AboutMenuItem"});
}

void TForm1::CreateToolBars() {
    const struct {
        const char* Name;
        std::initializer_list<const char*> Buttons;
    } bars[] = {
        {"ToolBar1", {"OpenBaseButton", "SaveBaseButton"}},
        {"ToolBar2",
         {"CreateFilmButton", "EditFilmButton", "DeleteFilmButton", "CopyFilmButton", "",
          "FindButton1", "FindButton2", "", "ExportButton", "ImportButton"}},
        {"ToolBar3",
         {"DiskSwapButton", "SendFilmButton", "DisableSwapButton", "", "CompareButton", "",
          "SetupButton", "ManageFriendButton"}},
    };
    for (const auto& bar : bars) {
        QToolBar* toolbar = addToolBar(QString::fromLatin1(bar.Name));
        toolbar->setObjectName(QString::fromLatin1(bar.Name));
        for (const char* name : bar.Buttons) {
            if (!*name)
                toolbar->addSeparator();
            else
                toolbar->addWidget(AlphaButtonFor(Command(QString::fromLatin1(name)), toolbar));
        }
    }
}

void TForm1::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    m_layoutIndicator = new TLayoutIndicator(bar);
    m_layoutIndicator->setObjectName(QStringLiteral("LayoutIndicator"));
    bar->addWidget(m_layoutIndicator);
    const int widths[3] = {120, 180, 320};
    for (int i = 0; i < 3; ++i) {
        m_statusLabels[i] = new QLabel(bar);
        m_statusLabels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        m_statusLabels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_statusLabels[i]->setFixedWidth(widths[i]);
        m_statusLabels[i]->setTextFormat(Qt::PlainText);
        bar->addWidget(m_statusLabels[i]);
    }
    // The progress bar and the busy animation lie over panels 1 and 2,
    // outside the bar's layout.
    m_pbar = new TNProgressBar(bar);
    m_pbar->setObjectName(QStringLiteral("PBar"));
    m_pbar->SetShowFrame(false);
    m_pbar->setTextVisible(false);
    m_pbar->setRange(0, 0);
    m_pbar->setValue(0);
    m_pbar->setGeometry(143, 3, 175, std::max(bar->sizeHint().height() - 4, 10));
    m_pbar->hide();
    m_animated = new TBusyAnimation(bar);
    m_animated->setObjectName(QStringLiteral("Animated"));
    m_animated->move(143, 3);
    m_animated->hide();
}

void TForm1::CreateTray() {
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(m_popupMenu1->addAction(QStringLiteral("Восстановить")), &QAction::triggered, this,
            &TForm1::RxTrayIcon1DblClick);
    m_popupMenu1->addSeparator();
    connect(m_popupMenu1->addAction(QStringLiteral("Выход")), &QAction::triggered, this,
            &TForm1::ExitMenuItemClick);
    m_trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/ui/MAINICON")), this);
    m_trayIcon->setObjectName(QStringLiteral("RxTrayIcon1"));
    m_trayIcon->setToolTip(QStringLiteral("Kinolent"));
    m_trayIcon->setContextMenu(m_popupMenu1);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick)
                    RxTrayIcon1DblClick();
            });
}

void TForm1::RestorePlacement() {
    RestoreWindowPlacement(PlacementGroup(), *this, *this);
}

void TForm1::SavePlacement() {
    SaveWindowPlacement(PlacementGroup(), *this, *this);
}

// ----------------------------------------------------------- command states

void TForm1::ApplyCommandStates(const std::map<QString, bool>& states) {
    for (const auto& [name, enabled] : states) {
        if (QAction* action = Command(name))
            action->setEnabled(enabled && m_built.contains(name));
    }
}

void TForm1::DisableBaseCommands() {
    TCommandStates states = BaseCommandStates({});
    // The save button follows BaseModifiedChanged alone.
    states.erase(QStringLiteral("SaveBaseButton"));
    ApplyCommandStates(states);
}

void TForm1::EnableBaseCommands(TFilmClass* base) {
    TBaseCommandInput input;
    input.HasBase = base != nullptr;
    input.Modified = base && base->GetModified();
    input.OpenCount = int(m_openBases.size());
    TCommandStates states = BaseCommandStates(input);
    // The transfer-mode controls and the save button are set by activation
    // and by the modified event.
    for (const QString& name : TransferCommandNames())
        states.erase(name);
    states.erase(QStringLiteral("SaveBaseButton"));
    ApplyCommandStates(states);
}

void TForm1::BaseModifiedChanged(bool value) {
    // The event carries no base; the state shown is the active base's, so a
    // change of another base does not move the buttons.
    (void)value;
    const bool modified = ActiveBase && ActiveBase->GetModified();
    // No hash is made for the two: inserting into Qt's hash may not throw,
    // and running out of memory there would end the program.
    for (const QString& name : {QStringLiteral("SaveBaseButton"), QStringLiteral("SaveMenuItem")})
        if (QAction* action = Command(name))
            action->setEnabled(modified && m_built.contains(name));
}

void TForm1::BaseHighlightChanged(int kind, bool checked) {
    if (kind == 1)
        Command(QStringLiteral("ShowViewedMenuItem"))->setChecked(checked);
    else if (kind == 2)
        Command(QStringLiteral("ShowNewMenuItem"))->setChecked(checked);
}

// --------------------------------------------------------------- the host

void TForm1::SetStatusText(int panel, const QString& text) {
    if (panel < 1 || panel > 3)
        return;
    m_statusTexts[panel - 1] = text;
    QLabel* label = m_statusLabels[panel - 1];
    label->setText(text);
    // Long work of the core runs without the event loop: show it now.
    if (label->isVisible())
        label->repaint();
}

void TForm1::SetProgressVisible(bool visible) {
    m_pbar->setVisible(visible);
    if (visible)
        m_pbar->raise();
}

void TForm1::SetProgressMax(int max) {
    m_pbar->setMaximum(std::max(max, 0));
}

void TForm1::SetProgressPosition(int position) {
    m_pbar->Follow(position);
}

void TForm1::SetBusy(bool busy) {
    m_animated->SetActive(busy);
    m_animated->setVisible(busy);
    if (busy)
        m_animated->raise();
    // With the busy animation at 143 the progress bar stands beside it.
    m_pbar->setGeometry(busy ? 158 : 143, m_pbar->y(), busy ? 160 : 175, m_pbar->height());
}

void TForm1::ResetProgress() {
    SetProgressVisible(false);
    SetBusy(false);
    m_pbar->setRange(0, 0);
    m_pbar->setValue(0);
}

void TForm1::AddLookupText(TLookupList list, const QString& text) {
    if (text.isEmpty())
        return;
    m_lookup[int(list)].Add(text);
}

void TForm1::FreeBase(TFilmClass* base) {
    auto it = m_owned.find(base);
    if (it == m_owned.end())
        return;
    if (!it->second.WindowClosing) {
        // Freed without its window's close (another copy of a file being
        // saved): no question, but the base still ends as a closed one.
        RemoveFromOpenBases(base);
        if (ActiveBase == base) {
            ActiveBase = nullptr;
            if (!m_openBases.empty())
                ShowBase(m_openBases.back());
        }
        if (m_openBases.empty())
            DisableBaseCommands();
        try {
            base->CloseBase();
        } catch (const Exception& e) {
            ShowError(FileErrorText(e));
        }
    }
    EndBase(base);
}

void TForm1::FocusBase(TFilmClass* base) {
    ShowBase(base);
}

void TForm1::BaseCaptionChanged(TFilmClass* base) {
    if (TMyForm* window = BaseWindow(base))
        window->setWindowTitle(base->Caption);
    // A save under a new name renames the base the user is in at once.
    if (base == ActiveBase)
        setWindowTitle(QStringLiteral("Kinolent - ") + base->Caption);
}

TShowCnvForm* TForm1::ShowCnvForm() {
    if (!m_showCnv)
        m_showCnv = new TShowCnvForm(this);
    return m_showCnv;
}

TOldBaseConverter* TForm1::OldBaseConverter() {
    m_oldBaseReader = std::make_unique<TOldBaseReader>(ShowCnvForm());
    return m_oldBaseReader.get();
}

void TForm1::ShowBaseWindow(TFilmClass* base) {
    // The reader asks for the window while the base is built; the window
    // comes right after, when the main window takes the base.
    if (TMyForm* window = BaseWindow(base))
        window->show();
}

void TForm1::ApplyFilterBox(TFilmClass& base) {
    TMyForm* window = BaseWindow(&base);
    if (window)
        window->FillFilterCombo();
    try {
        base.FilterComboChange();
    } catch (const Exception&) {
        // The base went back to the item whose films the tree shows.
        if (window)
            window->FillFilterCombo();
        throw;
    }
}

void TForm1::ApplyTreeColumns(TFilmClass& base, bool defaults) {
    if (TMyForm* window = BaseWindow(&base)) {
        window->ApplyColumns(defaults);
        return;
    }
    TPendingView& pending = m_pendingViews[&base];
    pending.Columns = true;
    pending.Defaults = defaults;
}

void TForm1::ApplyTreePosition(TFilmClass& base) {
    if (TMyForm* window = BaseWindow(&base))
        window->ApplyPosition();
    else
        m_pendingViews[&base].Position = true;
}

void TForm1::CaptureBaseView(TFilmClass& base) {
    if (TMyForm* window = BaseWindow(&base))
        window->CaptureView();
}

void TForm1::BeginTreeUpdate(TFilmClass& base) {
    if (TMyForm* window = BaseWindow(&base))
        window->Tree()->BeginUpdate();
}

void TForm1::EndTreeUpdate(TFilmClass& base) {
    if (TMyForm* window = BaseWindow(&base))
        window->Tree()->EndUpdate();
}

std::optional<TWindowPlace> TForm1::GetWindowPlacement(TSettingsWindow window, TFilmClass* base) {
    TWindowPlace place;
    QWidget* widget = nullptr;
    if (window == swMain)
        widget = this;
    else if (window == swBase)
        widget = BaseWindow(base);
    else
        widget = m_panes->WindowFor(window);
    if (!widget) // no such window: the stored placement stays
        return std::nullopt;
    place.Visible = widget->isVisible() ? 1 : 0;
    if (widget != this && m_dockArea->IsDocked(widget)) {
        place.Docked = 1;
        const TDockNode* node = m_dockArea->Tree().Find(widget);
        const bool sideBySide = node && node->parent && node->parent->sideBySide;
        place.DockOrientation = sideBySide ? 2 : 1;
    }
    const QRect bounds = widget == this ? geometry() : widget->geometry();
    place.Left = bounds.left();
    place.Top = bounds.top();
    place.Width = bounds.width();
    place.Height = bounds.height();
    return place;
}

void TForm1::SetWindowPlacement(TSettingsWindow window, TFilmClass* base,
                                const TWindowPlace& place) {
    (void)base;
    // An absent record is all zeros: a window of no size is no placement.
    if ((window != swMain && !m_panes->WindowFor(window)) || place.Width <= 0 || place.Height <= 0)
        return;
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    const TWindowPlace kept = KeepOnScreen(place, screens);
    if (window == swMain)
        setGeometry(kept.Left, kept.Top, kept.Width, kept.Height);
    else
        m_panes->PlaceWindow(window, QRect(kept.Left, kept.Top, kept.Width, kept.Height));
}

void TForm1::ShowSettingsWindow(TSettingsWindow window, TFilmClass* base) {
    (void)base;
    // A base window is shown when the main window takes the base.
    if (window == swMain && !m_closing)
        show();
    else if (window != swBase)
        m_panes->ShowWindow(window);
}

void TForm1::DockSettingsWindow(TSettingsWindow window, TFilmClass* base) {
    // Base windows are docked when they are made.
    (void)base;
    if (window != swMain && window != swBase)
        m_panes->DockWindow(window);
}

void TForm1::SetWindowMenuChecked(TSettingsWindow window, bool checked) {
    const char* item = nullptr;
    switch (window) {
    case swComment:
        item = "ContentsMenuItem";
        break;
    case swTrash:
        item = "OpenTrashMenuItem";
        break;
    case swRecycled:
        item = "RecycledMenuItem";
        break;
    case swDetails:
        item = "DetailsMenuItem";
        break;
    case swSendFilms:
        item = "SendFilmsMenuItem";
        break;
    default:
        return;
    }
    Command(QString::fromLatin1(item))->setChecked(checked);
}

void TForm1::ApplyShortcuts(const THotKeys& hotKeys) {
    // Two equal shortcuts would fire neither item: the first one keeps it.
    // (A vector, not Qt's set: inserting into that may not throw, and
    // running out of memory there would end the program.)
    std::vector<uint16_t> given;
    given.reserve(hotKeys.size());
    for (int i = 0; i < int(hotKeys.size()); ++i)
        if (const char* item = HotKeyMenuItem(i)) {
            const uint16_t word = hotKeys[size_t(i)];
            const bool first =
                word != 0 && std::find(given.begin(), given.end(), word) == given.end();
            given.push_back(word);
            Command(QString::fromLatin1(item))
                ->setShortcut(first ? HotKeyToKeySequence(word) : QKeySequence());
        }
    FreeFixedShortcuts();
}

void TForm1::WriteDockLayout(TStream& stream) {
    m_dockArea->WriteLayout(stream);
}

void TForm1::ResetDockBounds() {
    m_dockArea->ResetBounds();
}

void TForm1::ShowError(const QString& text) {
    m_prompts->MessageDlg(text, TMsgDlgType::Error, mbOK);
}

// --------------------------------------------------------------- the bases

int TForm1::IndexOfActiveBase() const {
    const auto it = std::find(m_openBases.begin(), m_openBases.end(), ActiveBase);
    return ActiveBase && it != m_openBases.end() ? int(it - m_openBases.begin()) : -1;
}

TMyForm* TForm1::BaseWindow(TFilmClass* base) const {
    const auto it = m_owned.find(base);
    return it == m_owned.end() ? nullptr : it->second.Window;
}

std::unique_ptr<TFilmClass> TForm1::CreateBase(const QString& fileName, bool readSettings,
                                               const QString& caption) {
    // Bases are made one at a time; nothing pending belongs to a base that failed.
    m_pendingViews.clear();
    try {
        return std::make_unique<TFilmClass>(fileName, readSettings, caption, this, m_prompts);
    } catch (const Exception& e) {
        ResetProgress();
        SetStatusPanel1(QString());
        ShowError(FileErrorText(e));
    } catch (const std::bad_alloc&) {
        ResetProgress();
        SetStatusPanel1(QString());
        ShowError(QStringLiteral("Недостаточно памяти для чтения базы ") + fileName);
    }
    return nullptr;
}

void TForm1::SetBaseEvents(TFilmClass* base) {
    base->OnActivate = [this](TFilmClass* b) { BaseActivated(b); };
    base->OnCloseQuery = [this](TFilmClass* b) { return BaseClosing(b); };
    base->OnStaysOpen = [this](TFilmClass* b) { BaseStaysOpen(b); };
    base->OnModified = [this](bool value) { BaseModifiedChanged(value); };
    base->OnHighlight = [this](int kind, bool checked) { BaseHighlightChanged(kind, checked); };
    base->OnRepaintHost = [this] { m_dockArea->update(); };
    base->OnEditFilm = [this](TFilmClass* b, const QString& c) { EditFilm(b, c); };
    base->OnNewFilm = [this](TFilmClass* b, const QString& c) { NewFilm(b, c); };
    base->OnShowFilm = [this](TFilmType* film, const QString& fileName) {
        m_panes->CommentForm()->GenRate(film, fileName);
    };
    base->OnRecycleBinChanged = [this] { m_panes->RecycleBinChanged(); };
}

TFilmClass* TForm1::AddBase(std::unique_ptr<TFilmClass> base) {
    TFilmClass* raw = base.get();
    SetBaseEvents(raw);
    // Owned before anything lists it: a failure on the way ends the base as
    // a close does, so that no list keeps a base that is gone.
    TOpenBase& entry = m_owned.emplace(raw, TOpenBase{std::move(base)}).first->second;
    auto endOnFailure = qScopeGuard([&] {
        try {
            EndBase(raw);
        } catch (...) {
            // The first failure is the one told.
        }
    });
    m_openBases.push_back(raw);

    auto* window = new TMyForm(*raw, this);
    entry.Window = window;
    window->hide();
    // A column dragged in the header moves the lights with it.
    window->Tree()->OnColumnsChanged = [this, raw] {
        if (raw == ActiveBase)
            LoadColumnLeds(raw);
    };
    window->installEventFilter(this);
    // A new base window becomes a tab beside the last base's window, so
    // bases do not squeeze each other; the first one fills the area, or
    // takes its place beside the panes a restored placement docked first.
    TMyForm* last =
        m_openBases.size() >= 2 ? BaseWindow(m_openBases[m_openBases.size() - 2]) : nullptr;
    TDockZone zone = last ? TDockZone::Tab : TDockZone::Right;
    QWidget* target = last ? last : m_panes->FirstBaseNeighbour(zone);
    m_dockArea->DockWindow(window, target, zone);
    endOnFailure.dismiss();

    if (const auto it = m_pendingViews.find(raw); it != m_pendingViews.end()) {
        const TPendingView pending = it->second;
        m_pendingViews.erase(it);
        if (pending.Columns)
            window->ApplyColumns(pending.Defaults);
        if (pending.Position)
            window->ApplyPosition();
    }
    return raw;
}

void TForm1::ActivateBaseWindow(TFilmClass* base) {
    for (auto& [b, entry] : m_owned)
        if (entry.Window && b != base)
            entry.Window->FormDeactivate();
    if (TMyForm* window = BaseWindow(base))
        window->FormActivate();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A docked base window is no window of its own: it hears of every
    // activation of the main window. Which base is active follows the focus.
    if (event->type() == QEvent::ActivationChange) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && !widget->isWindow())
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FocusChanged(QWidget* now) {
    if (TMyForm* form = BaseWindowOfFocus(now)) {
        TFilmClass* base = form->Base();
        if (base && base != ActiveBase && m_owned.count(base))
            ActivateBaseWindow(base);
    }
}

void TForm1::BaseActivated(TFilmClass* base) {
    ActiveBase = base;
    RefreshLedsAndMarks();
    LoadColumnLeds(base);
    m_panes->BaseActivated(base);
    if (TMyForm* window = BaseWindow(base))
        window->setWindowTitle(base->Caption);
    setWindowTitle(QStringLiteral("Kinolent - ") + base->Caption);
    Command(QStringLiteral("ShowViewedMenuItem"))->setChecked(base->View != 0);
    Command(QStringLiteral("ShowNewMenuItem"))->setChecked(base->New != 0);
    Command(QStringLiteral("ShowDeletedMenuItem"))->setChecked(base->ShowDeleted != 0);
    EnableBaseCommands(base);
    BaseModifiedChanged(base->GetModified());
    // The active base's hot keys are the menu's, so Ctrl+O, Ctrl+S and the
    // others work for whichever base the user is in.
    ApplyShortcuts(base->HotKeys);
    ApplyTransferControls(base);
    // Panel 2 and the side panes show the active base, also an empty one.
    if (base->Tree->FocusedFilm())
        base->UpdateSelectionStatus();
    else
        SetStatusPanel2(base->Tree->SelectionStatusText());
    FillBoxPicker(base->Boxes);
    RefreshLentPanel(true);
}

// The commands, caption and panes as the open bases now are: a command cut
// short by a failure may have stopped before it showed them.
void TForm1::RefreshAfterFailure() {
    if (m_openBases.empty()) {
        DisableBaseCommands();
        return;
    }
    if (std::find(m_openBases.begin(), m_openBases.end(), ActiveBase) != m_openBases.end()) {
        BaseActivated(ActiveBase);
        return;
    }
    // The active base went and no other was shown in its place: the last
    // open one is, as after a close.
    TFilmClass* base = m_openBases.back();
    ShowBase(base);
    if (ActiveBase != base)
        BaseActivated(base); // a base without its window yet
}

// ---------------------------------------------------------- start and end

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

void TForm1::FormActivate() {
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    m_openBasesTimer->start();
    SetStatusPanel1(QStringLiteral("Инициализация"));
}

void TForm1::OpenBasesTimerTimer() {
    m_openBasesTimer->stop();
    // Start-up is over, whatever opens: the status line leaves "Инициализация".
    SetStatusPanel1(QString());
    if (CtrlHeld && CtrlHeld())
        return;
    // A base that does not open is reported and the others still open; a
    // file named again (on the command line and in the list) opens once.
    for (const QString& fileName : m_startFiles)
        OpenBaseOnce(fileName);
    std::vector<TReopenEntry> remembered;
    {
        const auto registry = OpenUserRegistry();
        remembered = ReadAutoOpenList(*registry);
    }
    std::vector<int> failed;
    for (const TReopenEntry& entry : remembered)
        if (!OpenBaseOnce(entry.FileName))
            failed.push_back(entry.Index);
    if (!failed.empty()) {
        const auto registry = OpenUserRegistry();
        for (int index : failed)
            DropAutoOpenEntry(*registry, index);
    }
}

void TForm1::ExitMenuItemClick() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (DeferCloseWhileComparing()) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_closing)
        return;
    m_closing = true;
    {
        QStringList fileNames;
        for (TFilmClass* base : m_openBases)
            fileNames << base->FileName;
        const auto registry = OpenUserRegistry();
        WriteAutoOpenList(*registry, fileNames);
    }
    // Each base once, in opening order; one whose save was cancelled, or
    // that could not end, stays open and so does the program.
    const std::vector<TFilmClass*> bases = m_openBases;
    for (TFilmClass* base : bases)
        if (m_owned.count(base))
            CloseBaseWindow(base);
    if (!m_openBases.empty()) {
        m_closing = false;
        event->ignore();
        return;
    }
    SavePlacement();
    m_trayIcon->hide();
    m_closing = false;
    emit Closed();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible())
        AppMinimize();
}

void TForm1::AppMinimize() {
    if (!TrayAvailable)
        return;
    // Hidden, the window has no taskbar button; the tray icon brings it back.
    QTimer::singleShot(0, this, &QWidget::hide);
    // Floating windows go to the tray with it.
    m_trayHidden.clear();
    for (QWidget* floating : DockHandler(this)->FloatingWindows())
        if (QWidget* top = floating->window(); top != this && top->isVisible()) {
            top->hide();
            m_trayHidden.append(top);
        }
    m_trayIcon->show();
}

void TForm1::RxTrayIcon1DblClick() {
    showNormal();
    for (const QPointer<QWidget>& top : std::as_const(m_trayHidden))
        if (top)
            top->show();
    m_trayHidden.clear();
    activateWindow();
    m_trayIcon->hide();
}
