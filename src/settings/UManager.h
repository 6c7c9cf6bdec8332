#pragma once
// The friends manager: the friends of the active base with their cards, and
// three pages on which films are lent and taken back, ordered and unordered,
// scheduled for recording and unscheduled. It edits the base's friend list
// and film records in place; made once per main window and shown modally.
#include "base/FriendsWork.h"

#include <QDialog>
#include <QUrl>
#include <array>
#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFilmClass;
class TFilmTitleModel;
class TWindowPrompts;

// "Введите инициалы": the name of a friend.
class TUserNameForm : public QDialog {
    Q_OBJECT
public:
    explicit TUserNameForm(QWidget* parent = nullptr);
    QLineEdit* UserNameEdit() const { return m_edit; }
    QPushButton* OKButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UserNameEditChange();
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

class TUManagerForm : public QDialog {
    Q_OBJECT
public:
    explicit TUManagerForm(QWidget* parent = nullptr);
    ~TUManagerForm() override;

    // The base whose friends and films are edited (not owned); set before
    // showing.
    void SetBase(TFilmClass* base) { m_base = base; }
    TFilmClass* Base() const { return m_base; }
    // File dialogs and questions (not owned).
    TWindowPrompts* Prompts = nullptr;
    // Asks for a name; true on OK with the name. The name prompt by default.
    std::function<bool(QString& name)> AskName;
    // Opens a mail or web address; the desktop's handler by default.
    std::function<void(const QUrl&)> OpenUrl;

    void FormActivate();
    void NewUserButtonClick();
    void DelUserButtonClick();
    void UserGridDblClick();
    void UpdateButtonClick();
    void SendFilmButtonClick(int tag);
    void DeleteFromListButtonClick(int tag);
    void RxSpeedButton1Click();
    void RxSpeedButton2Click();
    void N1Click();
    void N2Click();

    QListWidget* UserGrid() const { return m_users; }
    QTabWidget* PageControl1() const { return m_pages; }
    QComboBox* SexEdit() const { return m_sex; }
    QDateEdit* BirthEdit() const { return m_birth; }
    QLineEdit* CardEdit(int index) const { return m_card[size_t(index)]; }
    // The parts of film page Tag (1..3).
    QListView* FriendList(int tag) const { return Page(tag).FriendList; }
    QListView* CollectionList(int tag) const { return Page(tag).Collection; }
    TFilmTitleModel* FriendModel(int tag) const { return Page(tag).FriendModel; }
    TFilmTitleModel* CollectionModel(int tag) const { return Page(tag).CollectionModel; }
    QLineEdit* FindEdit(int tag) const { return Page(tag).Find; }
    QDateEdit* DateEdit(int tag) const { return Page(tag).Date; }
    QRadioButton* OriginalRadio(int tag) const { return Page(tag).Original; }
    // The friend whose card is shown, -1 none.
    int32_t ShownFriend() const { return m_shown; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TPage {
        TFriendLink Link = TFriendLink::Lent;
        QListView* FriendList = nullptr;
        TFilmTitleModel* FriendModel = nullptr;
        QDateEdit* Date = nullptr;
        QListView* Collection = nullptr;
        TFilmTitleModel* CollectionModel = nullptr;
        QLineEdit* Find = nullptr;
        QRadioButton* Second = nullptr;
        QRadioButton* Original = nullptr;
        QPushButton* Send = nullptr;
        int Position = -1; // the search position in the collection list
        int Marked = -1;   // the line the search marked last
        bool WasSelected = false;
    };
    const TPage& Page(int tag) const { return m_filmPages[size_t(tag - 1)]; }
    TPage& Page(int tag) { return m_filmPages[size_t(tag - 1)]; }

    QWidget* MakeCard();
    QWidget* MakeFilmPage(int tag, const QString& friendCaption, const QString& collectionCaption,
                          const QString& takeBack, const QString& send);
    TOneFriend* FriendById(int32_t id);
    TOneFriend* SelectedFriend();
    void EnableInfo(bool on);
    void ShowFriend();
    void StoreFriend(int32_t id);
    void FillUserGrid();
    void UserGridChange();
    void PageControl1Change();
    void FillPage(int tag);
    void FillCollection(int tag);
    void FriendFilmsListBoxClick(int tag);
    void SendDateChange(int tag);
    void Mark(int tag, int row);
    bool FindEditKeyPress(int tag, class QKeyEvent* event);
    void ApplySearch(int tag, const TSearchResult& result);
    bool ConfirmText(const QStringList& texts);

    TFilmClass* m_base = nullptr;
    int32_t m_shown = -1;
    bool m_filling = false;

    QListWidget* m_users = nullptr;
    QPushButton* m_newUser = nullptr;
    QPushButton* m_delUser = nullptr;
    QTabWidget* m_pages = nullptr;
    QGroupBox* m_cardGroup = nullptr;
    QDateEdit* m_birth = nullptr;
    QComboBox* m_sex = nullptr;
    std::array<QLineEdit*, 8> m_card{};
    std::array<TPage, 3> m_filmPages;
    TUserNameForm* m_nameForm = nullptr;
};

// The sex icons of the friend lists (0 male, 1 female).
QIcon SexIcon(int sex);
