#pragma once
// The search-result window: what a look-up script found for a film, with a
// box per value that the film edit dialog takes over when it is ticked.
// Scripts fill it through DisplayResults (the texts) and InsertPicture (the
// picture). It lives until the program ends, so its texts and picture stay
// from one run to the next until a script replaces them.
#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TCompiler;

class TSearchResultForm : public QDialog {
    Q_OBJECT
public:
    explicit TSearchResultForm(QWidget* parent = nullptr);
    ~TSearchResultForm() override;

    // DisplayResults: fills the ten texts from the field values and shows
    // the window modally; True when it closed with OK.
    bool DisplayResults();
    // InsertPicture: the picture shown (scaled into its box) and taken over.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

    // The field boxes in Tag order (1..10) and their edits; the edit of box
    // N is Edit(N).
    QCheckBox* FieldCheck(int tag) const;
    QWidget* Edit(int tag) const;
    // The text of an edit (the full description's lines included).
    QString EditText(int tag) const;

    QCheckBox* OriginalCheck = nullptr;
    QCheckBox* SecondCheck = nullptr;
    QCheckBox* ActersCheck = nullptr;
    QCheckBox* CompanyCheck = nullptr;
    QCheckBox* CountryCheck = nullptr;
    QCheckBox* GenreCheck = nullptr;
    QCheckBox* SmallDescCheck = nullptr;
    QCheckBox* FullDescCheck = nullptr;
    QCheckBox* YearCheck = nullptr;
    QCheckBox* ManagerCheck = nullptr;
    QCheckBox* PictureCheck = nullptr;
    QLineEdit* OriginalEdit = nullptr;
    QLineEdit* SecondEdit = nullptr;
    QLineEdit* ActersEdit = nullptr;
    QLineEdit* CompanyEdit = nullptr;
    QLineEdit* CountryEdit = nullptr;
    QLineEdit* GenreEdit = nullptr;
    QLineEdit* SmallDescEdit = nullptr;
    QTextEdit* FullDescEdit = nullptr;
    QLineEdit* YearEdit = nullptr;
    QLineEdit* ManagerEdit = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* mxFlatButton1 = nullptr; // OK
    QPushButton* mxFlatButton2 = nullptr; // Отмена

    // The picture box's size.
    static constexpr int kImageWidth = 209;
    static constexpr int kImageHeight = 289;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CancelClick();
    void FieldCheckClick(QCheckBox* box);

    QCheckBox* m_checks[10] = {};
    QWidget* m_edits[10] = {};
    QImage m_picture;
};

// The one search-result window of the program; made on first use with Owner
// as its parent.
extern TSearchResultForm* SearchResultForm;
TSearchResultForm& SearchResultFormFor(QWidget* owner);

// Points the compiler's DisplayResults and InsertPicture at the search-result
// window (made with Owner when there is none yet).
void BindSearchResults(TCompiler& compiler, QWidget* owner);
