#pragma once
// The temporary panel: a dockable tool window with a tree of planning lists,
// collections and film entries, kept in memory while the program runs.
#include "base/TempPanelModel.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTreeView;

class TTempPanelForm : public QWidget {
    Q_OBJECT
public:
    explicit TTempPanelForm(QWidget* parent = nullptr);

    TTempPanelModel& Model() { return m_model; }
    const std::vector<std::unique_ptr<TPlanningList>>& PlanningLists() const {
        return m_model.PlanningLists();
    }
    QTreeView* vst() const { return m_vst; }
    QLabel* TypeLabel() const { return m_typeLabel; }
    QLabel* DateLabel() const { return m_dateLabel; }
    QLabel* OwnDetailsLabel() const { return m_ownDetailsLabel; }
    // mxFlatButton1 to mxFlatButton4.
    QPushButton* Button(int n) const { return m_buttons[n - 1]; }
    int Tag() const { return property("Tag").toInt(); }

    // The focused node, null for none.
    TTempPanelNode* FocusedNode() const;
    void FocusNode(TTempPanelNode* node);
    // Nodes selected.
    int SelectedCount() const;

    // "Создать коллекцию".
    void mxFlatButton1Click();
    // "Удалить".
    void mxFlatButton2Click();
    // "Создать задание": a new planning list.
    void mxFlatButton3Click();
    // The film entry button.
    void mxFlatButton4Click();
    // The collection new film entries go to; null when none results.
    TTempPanelNode* CurrentCollection();

    void FormActivate();
    void FormDeactivate();

    // An input box: false when cancelled.
    std::function<bool(const QString& caption, const QString& prompt, QString& value)> InputQuery;
    // A question with Yes and No: true for Yes.
    std::function<bool(const QString& text, const QString& caption)> AskYesNo;
    // Whether captions are drawn with a gradient (no base open, or the
    // active base's switch on).
    std::function<bool()> UseGradient;
    // The docking area is repainted on activation.
    std::function<void()> OnRepaintHost;

signals:
    void VisibilityChanged(bool visible);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Asks for a collection's name; empty when cancelled or left empty.
    QString AskCollectionName();
    // A collection under parent (a film entry's parent stands in for it),
    // focused and selected alone, the tree sorted.
    TTempPanelNode* NewCollection(TTempPanelNode* parent, const QString& name);
    // The focused node, or the last planning list (made when none).
    TTempPanelNode* FocusedOrLastPlanning();
    void SelectOnly(TTempPanelNode* node);
    void FocusChanged();
    void KeepSelectionAmongSiblings();
    void ShowFilmType();

    TTempPanelModel m_model;
    QTreeView* m_vst;
    QLabel* m_typeLabel;
    QLabel* m_dateLabel;
    QLabel* m_ownDetailsLabel;
    QPushButton* m_buttons[4];
};
