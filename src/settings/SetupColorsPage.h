#pragma once
// The colours page of the settings dialog ("Цвета"): the background picture
// and colour of the film list, and the fonts and colours of the seven
// elements of the details pane.
#include "base/SetupColors.h"
#include "settings/SetupChoosers.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class TFilmClass;

class TSetupColorsPage : public QWidget {
    Q_OBJECT
public:
    explicit TSetupColorsPage(const TSetupChoosers& choosers, QWidget* parent = nullptr);

    // Activation: the working picture starts from the base's, the detail
    // colours are copied into the base's working copy.
    void LoadColors(TFilmClass& base);
    // OK: picture (when "Загрузить" or "Очистить" was used), background
    // colour and detail colours go into the base.
    void StoreColors(TFilmClass& base);
    // The dialog closed: the working picture is dropped.
    void DropWorkingPicture();

    void Image1DblClick(); // also "Загрузить"
    void ClearPictureClick();
    void ColorButton6Click();
    void SampleCommSelectCell(int row);
    void CommFontButtonClick();
    void CommColorButtonClick(bool background);

    // The control focused when the page is entered.
    QWidget* FocusControl() const;

    QTabWidget* PageControl2() const { return m_pages; }
    QLabel* Image1() const { return m_image; }
    QScrollArea* PictureBox() const { return m_scroll; }
    QTableWidget* SampleComm() const { return m_sample; }
    QLineEdit* CommFName() const { return m_fontName; }
    QWidget* ColorPanel5() const { return m_backPanel; }
    const TBackgroundEdit& Background() const { return m_background; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeListSheet();
    QWidget* MakeCommentSheet();
    void ShowPicture();
    void ShowElement();

    const TSetupChoosers& m_choosers;
    TFilmClass* m_base = nullptr;
    TBackgroundEdit m_background;
    int m_element = 0;

    QTabWidget* m_pages = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_image = nullptr;
    QPushButton* m_loadButton = nullptr;
    QWidget* m_backPanel = nullptr;
    QTableWidget* m_sample = nullptr;
    QLineEdit* m_fontName = nullptr;
    QWidget* m_fontColor = nullptr;
    QWidget* m_backColor = nullptr;
};
