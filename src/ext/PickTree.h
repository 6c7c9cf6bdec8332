#pragma once
// The title picker: a look-up script that finds several candidate films
// lists them here (grouped under captions) and lets the user choose one; the
// script then fetches the chosen address. Filled and shown only through the
// four script routines MovieTreeClear, MovieTreeCaption, MovieTreeAdd and
// MovieTreeExec, which the film edit dialog and the script editor register
// alike (AddPickTreeRoutines); each of them keeps its own current group.
#include <QDialog>
#include <QPersistentModelIndex>

class QPushButton;
class QStandardItemModel;
class QTreeView;
namespace kscript {
class TScriptEngine;
}

class TPickTreeForm : public QDialog {
    Q_OBJECT
public:
    explicit TPickTreeForm(QWidget* parent = nullptr);
    ~TPickTreeForm() override;

    // MovieTreeClear: removes every node; the caller forgets its group.
    void Clear();
    // MovieTreeAdd: an empty Address adds a top-level group that becomes
    // Group; otherwise a node under Group (at the top level without one).
    void Add(const QString& caption, const QString& address, QPersistentModelIndex& group);
    // MovieTreeExec: shows the window modally; True and Address := the
    // selected node's address when it closes with OK.
    bool Exec(QString& address);
    // The bytes of text the tree holds (counted against a script's data).
    qint64 DataBytes() const { return m_bytes; }

    QTreeView* PickTree = nullptr;
    QStandardItemModel* Model = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* mxFlatButton2 = nullptr; // Отмена

    // The selected node's address; empty without a selection.
    QString SelectedAddress() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PickTreeClick();
    void PickTreeDblClick();

    qint64 m_bytes = 0;
};

// The one title picker of the program; made on first use with Owner as its
// parent.
extern TPickTreeForm* PickTreeForm;
TPickTreeForm& PickTreeFormFor(QWidget* owner);

// Registers the four picker routines into a compilation (call from
// OnCompile). CurrentGroup is the caller's own group node; it must outlive
// the run.
void AddPickTreeRoutines(kscript::TScriptEngine& engine, QWidget* owner,
                         QPersistentModelIndex& currentGroup);
