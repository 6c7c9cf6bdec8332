#pragma once
// The window of one open base: the filter box at the top, the film tree in
// the middle and the quick-search panel at the bottom. It outlives its base
// object: when the base is freed the window lets go of it and stays hidden.
#include <QFrame>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class TFilmClass;
class TFilmTree;
class TFilmView;

class TMyForm : public QWidget {
    Q_OBJECT
public:
    // MainForm is the main window (not owned; may be null); base windows
    // snap to it and to each other.
    TMyForm(TFilmClass& base, QWidget* mainForm = nullptr);
    ~TMyForm() override;

    // The base, null once it was freed.
    TFilmClass* Base() const;
    TFilmView* Tree() const { return m_tree; }
    QComboBox* FilterCombo() const { return m_filterCombo; }
    QFrame* SearchPanel() const { return m_searchPanel; }
    QLineEdit* SearchEdit() const { return m_searchEdit; }

    // The window of a base, null when it has none.
    static TMyForm* FormOf(const TFilmClass* base);

    // Activation Tags the docking manager reads: 2 active with gradient
    // captions, 4 active plain, 1 inactive with gradient, 3 inactive plain.
    int Tag() const { return m_tag; }
    // The settings dialog recomputes it when the base's caption style changes.
    void SetTag(int tag);

    // Shows the window and runs its activation.
    void ShowBase();
    // Fills the filter box from the base's filter items and selects its item.
    void FillFilterCombo();
    // The window's part of the settings block: CaptureView fills the base's
    // ViewState (filter item, top, focused and selected films by film id,
    // focused and sort column as column kinds); ApplyColumns sets the columns
    // from ViewModes and the sort from ViewState (for a new base: the title
    // column focused and sorted ascending); ApplyPosition selects, scrolls
    // and focuses as ViewState says.
    void CaptureView();
    void ApplyColumns(bool defaults);
    void ApplyPosition();
    // Docking ended: the tree takes the focus.
    void FormEndDock();

    void FormActivate();
    void FormDeactivate();

    // The quick search: opening with the first character, and the handling
    // of keys typed into the search edit.
    void OpenQuickSearch(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FilterChanged(int index);
    bool SearchEditKeyDown(QKeyEvent* event);
    bool SearchEditKeyPress(const QString& text);
    void SearchBackspace();
    // The search text with its selected characters removed, and where they were.
    QString EditTextWithoutSelection(int& cursor) const;
    static int FindFromMatch(const TFilmTree& tree, const QString& text);
    void SelectMatch(int row);
    void CloseSearch(bool edit);
    // Snaps Window (this form or the top-level frame it floats in) against
    // the main window and the other bases' windows, in screen coordinates.
    void Snap(QWidget* window);
    // Watches the top-level window the form lies in for its moves.
    void WatchTopLevel();

    QPointer<QWidget> m_mainForm;
    QPointer<QWidget> m_topLevel; // the frame it floats in, when not its own window
    TFilmView* m_tree;
    QFrame* m_topPanel;
    QLabel* m_topLabel;
    QComboBox* m_filterCombo;
    QFrame* m_searchPanel;
    QLineEdit* m_searchEdit;
    int m_tag = 0;
    bool m_snapping = false;
    bool m_filling = false;
    bool m_closing = false;
};
