#pragma once
// The picture picker of the codec page: the base's codec pictures in one
// row, with adding, replacing and deleting pictures. The picker changes the
// base's picture list in place.
#include "base/CodecInfo.h"
#include "settings/SetupChoosers.h"

#include <QDialog>
#include <functional>

class QTableWidget;
class TPrompts;

class TCShowPicForm : public QDialog {
    Q_OBJECT
public:
    explicit TCShowPicForm(const TSetupChoosers& choosers, QWidget* parent = nullptr);

    // Set before the form is shown: the base's pictures and the entries
    // whose picture indexes follow deletions; messages go to Prompts.
    TCodecPictureList* Pictures = nullptr;
    TCodecInfoList* Infos = nullptr;
    TPrompts* Prompts = nullptr;
    // After OK the chosen picture, after Cancel -1.
    int Selected = -1;
    // A picture was deleted (its index).
    std::function<void(int)> OnPictureDeleted;

    void FormActivate();
    void CAddPicButtonClick();
    void CEditPicButtonClick();
    void CDelPicButtonClick();
    void OKButtonClick();
    void CancelButtonClick();

    QTableWidget* CPixDrawGrid() const { return m_grid; }

private:
    void RefreshColumns();
    int CurrentColumn() const;
    bool LoadPicture(TCodecPicture& picture);

    const TSetupChoosers& m_choosers;
    QTableWidget* m_grid = nullptr;
};

// A codec picture blended over a 48 x 48 picture of Back, as the previews
// show it.
QImage CodecPreview(const TCodecPicture* picture, const QColor& back);
