#pragma once
// The interface-language tool: lists every named component of the
// program's windows, shows and edits the caption and hint of the selected
// one live, saves the ticked ones to a language file and applies a
// language file to the running windows.
//
// The windows are found when "Enum" or "Load" runs: every window alive
// (dialogs, tool windows, the main window) and every window the docking
// area holds, in creation order. A window made with the main window, or
// made by AppForms() before the listing, is covered without anything more.
#include "base/LangFile.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TWindowPrompts;

// A component of the running program: an application root holding the
// windows, a window holding its named widgets and actions, or one of those.
class TQtLangComponent : public TLangComponent {
public:
    enum class TKind { Application, Form, Control };
    // The application: every window alive.
    static std::unique_ptr<TQtLangComponent> Application();
    TQtLangComponent(QObject* object, TKind kind);

    QObject* Object() const { return m_object; }
    TKind Kind() const { return m_kind; }
    QString Name() const override;
    QString ClassName() const override;
    QString Caption() const override;
    QString Hint() const override;
    void SetCaption(const QString& text) override;
    void SetHint(const QString& text) override;
    int ComponentCount() const override { return int(m_children.size()); }
    TLangComponent* Component(int index) override;
    bool IsWindow() const override { return m_kind == TKind::Form; }

private:
    QPointer<QObject> m_object;
    TKind m_kind;
    // Filled for the application (its windows) and its windows (controls).
    std::vector<std::unique_ptr<TQtLangComponent>> m_children;
};

// The windows of the program in creation order (the main window first).
QList<QWidget*> ProgramWindows();
// The design class of a widget or action: its own class for the program's
// classes, the design's counterpart for Qt's, or its "designClass" property.
QString DesignClassName(const QObject* object);

class TLangForm : public QDialog {
    Q_OBJECT
public:
    // Prompts (not owned) ask for files and report errors; null gives
    // message boxes and file dialogs.
    explicit TLangForm(QWidget* parent = nullptr, TWindowPrompts* prompts = nullptr);
    ~TLangForm() override;

    // Made before "Enum" lists the windows, so windows made on first use
    // are listed too (the main window sets it).
    std::function<void()> CreateForms;

    void Button1Click(); // "Enum"
    void Button2Click(); // "Save"
    void Button3Click(); // "Load"
    void ListBoxClick();
    void Edit1Change();
    // The file of "Save", written whole or not at all; false after telling why.
    bool SaveLanguageFile(const QString& fileName);
    // The file of "Load"; false after telling why.
    bool LoadLanguageFile(const QString& fileName);

    QListWidget* ListBox() const { return m_list; }
    QLineEdit* Edit1() const { return m_edit1; }
    QLineEdit* Edit2() const { return m_edit2; }
    QPlainTextEdit* Log() const { return m_log; }
    // The component of a line (null when it is gone).
    QObject* LineObject(int row) const;

private:
    struct TLine {
        QPointer<QObject> Object;
        TQtLangComponent::TKind Kind;
    };
    TWindowPrompts& Prompts();
    void ConnectEdits(bool on);
    std::optional<TQtLangComponent> LineComponent(int row) const;

    TWindowPrompts* m_prompts;
    std::unique_ptr<TWindowPrompts> m_ownPrompts;
    QListWidget* m_list = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QLineEdit* m_edit2 = nullptr;
    QPlainTextEdit* m_log = nullptr;
    std::vector<TLine> m_lines; // one per line of the list
};
