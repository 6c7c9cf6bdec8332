#pragma once
// The codec page of the settings dialog ("Кодеки"): the base's audio and
// video codec descriptions with their pictures, codec information files and
// imports of plain-text codec lists. Entries, pictures and loaded files
// change the base at once; only the codec file name waits for OK.
#include "base/CodecInfo.h"
#include "settings/SetupChoosers.h"

#include <QImage>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TFilmClass;
class TNewListBox;

class TSetupCodecPage : public QWidget {
    Q_OBJECT
public:
    explicit TSetupCodecPage(const TSetupChoosers& choosers, QWidget* parent = nullptr);

    // Activation: the edit state is reset and the lists filled. A codec file
    // opened earlier in the same showing (SameShowing, for the same base) is
    // still the one OK stores.
    void LoadCodecs(TFilmClass& base, bool sameShowing = false);
    // OK: the base takes the codec file opened through the page during this
    // showing, if any.
    void StoreCodecFileName(TFilmClass& base);

    void RefreshCodecs();
    void EnableDisableCodecList(bool on);
    void EnableDisableCodecInfo(bool on);
    // Which list: 0 audio, 1 video.
    void CodecListBoxClick(int which);
    void CodecCreateButtonClick(int which);
    void CodecEditButtonClick(int which);
    void CodecDeleteButtonClick(int which);
    void CodecApplyButtonClick();
    void CodecCancelButtonClick();
    void CPicImageDblClick();
    void ClearButtonClick();
    void CodecOpenFile();
    void CodecSaveFile();
    void CodecImport(bool audio);

    TNewListBox* CodecListBox(int which) const { return m_lists[size_t(which)]; }
    QRadioButton* NameRadioButton(int which) const { return m_nameRadios[size_t(which)]; }
    QLineEdit* CodecNameEdit() const { return m_name; }
    QLineEdit* CodecTagIDEdit() const { return m_tag; }
    QLineEdit* CodecIANAEdit() const { return m_iana; }
    QPlainTextEdit* CodecContactMemo() const { return m_comment; }
    QLineEdit* CodecIDTextEdit() const { return m_idText; }
    QLineEdit* CodecIDEdit() const { return m_id; }
    QLineEdit* CodecURLEdit() const { return m_url; }
    QRadioButton* VideoRadioButton() const { return m_videoRadio; }
    QRadioButton* AudioRadioButton() const { return m_audioRadio; }
    QLabel* CPicImage() const { return m_picture; }
    int EditIndex() const { return m_editIndex; }
    int PictureIndex() const { return m_pictureIndex; }
    const QImage& Preview() const { return m_preview; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeListsPanel();
    QWidget* MakeEntryGroup();
    const TCodecInfoStruc* SelectedEntry(int which, int* index = nullptr) const;
    void ShowEntry(const TCodecInfoStruc& entry);
    void ClearEntry();
    void ShowPreview(int pictureIndex);
    void ColorLists(int active);
    void Message(const QString& text);

    const TSetupChoosers& m_choosers;
    TFilmClass* m_base = nullptr;
    int m_editIndex = -1;
    int m_pictureIndex = -1;
    QImage m_preview;
    QString m_openedFile; // opened through the page during this showing
    std::array<bool, 2> m_showNames{true, true};

    std::array<TNewListBox*, 2> m_lists{};
    std::array<std::array<QPushButton*, 3>, 2> m_listButtons{}; // create, edit, delete
    std::array<QRadioButton*, 2> m_nameRadios{};
    std::array<QRadioButton*, 2> m_idRadios{};
    QLineEdit* m_name = nullptr;
    QLineEdit* m_tag = nullptr;
    QLineEdit* m_iana = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QLineEdit* m_idText = nullptr;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_url = nullptr;
    QRadioButton* m_videoRadio = nullptr;
    QRadioButton* m_audioRadio = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_picture = nullptr;
};
