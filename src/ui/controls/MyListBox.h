#pragma once
// A list box whose horizontal scroll range follows its widest item, so long
// lines (file names, log lines) can be scrolled into view.
#include <QListWidget>

class TNewListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TNewListBox(QWidget* parent = nullptr);
    ~TNewListBox() override;

    // Pixels measured for the widest item so far: the text with "x"
    // appended, plus 36.
    int Extent() const { return m_extent; }
    int ItemWidth(const QString& text) const;
    void RecalcExtent();

    // Tab stops every TabWidth quarter-widths of "0" (0 = no tab expansion).
    int TabWidth() const { return m_tabWidth; }
    void SetTabWidth(int tabWidth);

protected:
    void updateGeometries() override;
    void changeEvent(QEvent* event) override;

private:
    void SetExtent(int extent);
    void RowsInserted(int first, int last);
    void RowsAboutToBeRemoved(int first, int last);
    void RowsRemoved();

    int m_extent = 0;
    int m_tabWidth = 0;
    bool m_recalcAfterRemove = false;
};
