#pragma once
// The description pane: the focused film's description, read-only. Its
// GenRate fills all three side panes and is every base's OnShowFilm.
#include "ui/PaneWindow.h"

#include <QPointer>

class QTextBrowser;
class TDetailsForm;
class TFilmClass;
class TViewLinksForm;
struct TFilmType;

class TCommentForm : public TPaneWindow {
    Q_OBJECT
public:
    explicit TCommentForm(QWidget* parent = nullptr);

    QTextBrowser* RichView() const { return m_richView; }
    // The other two panes GenRate fills (not owned).
    QPointer<TDetailsForm> DetailsForm;
    QPointer<TViewLinksForm> ViewLinksForm;

    // Shows Film of the active base in the three panes; a description not in
    // memory is read from FileName. Nothing happens without an active base
    // or a film. A description that cannot be read shows why, in the pane.
    void GenRate(TFilmType* film, const QString& fileName);
    // The film shown last and its base (null when none).
    const TFilmType* ShownFilm() const { return m_film; }
    const TFilmClass* ShownBase() const { return m_base; }
    // Every pane lets go of what it shows.
    void ClearPanes();

    // Loads unpacked description bytes into the pane's view; what cannot be
    // shown is named there instead.
    static void ShowDescription(QTextBrowser& view, const QByteArray& unpacked);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTextBrowser* m_richView;
    const TFilmType* m_film = nullptr;
    const TFilmClass* m_base = nullptr;
};
