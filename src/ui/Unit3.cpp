/*
 * Shows a film's description in a read-only text browser whose resource requests are answered by
 * DescriptionLoadResource rather than by files or the network. GenRate fills the links and details
 * panes and the titles. It then resets the document and either loads the unpacked description or
 * names the failure in the pane. ClearPanes undoes all of this, and select-all is handled at the
 * pane level.
 */
#include "ui/Unit3.h"

#include "base/Description.h"
#include "base/FilmClass.h"
#include "base/FilmTexts.h"
#include "base/PaneTexts.h"
#include "ui/Details.h"
#include "ui/Unit1.h"
#include "ui/ViewLinks.h"

#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString CommentCaption = QStringLiteral("Описание фильма : ");

// The pane's view reads nothing from outside: every address of a
// description resolves to its own pictures or the empty frame.
class TDescriptionView : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    // The URL is ignored; the answer depends only on the resource type.
    QVariant loadResource(int type, const QUrl&) override { return DescriptionLoadResource(type); }
};

void ShowFailure(QTextBrowser& view, const QString& reason) {
    view.setPlainText(QStringLiteral("Описание фильма не удалось прочитать: ") + reason);
}

} // namespace

// Link opening is off, so clicking a link in a description never navigates the view.
TCommentForm::TCommentForm(QWidget* parent) : TPaneWindow(parent) {
    setObjectName(QStringLiteral("CommentForm"));
    setWindowTitle(QStringLiteral("Описание фильма"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_richView = new TDescriptionView(this);
    m_richView->setOpenExternalLinks(false);
    m_richView->setObjectName(QStringLiteral("RichView"));
    m_richView->setReadOnly(true);
    m_richView->setOpenLinks(false);
    layout->addWidget(m_richView);
    resize(360, 280);
}

// A loaded description returns at once. Otherwise a foreign description gets a notice built from
// its byte size, and anything else shows the loader's error.
void TCommentForm::ShowDescription(QTextBrowser& view, const QByteArray& unpacked) {
    QTextDocument& doc = *view.document();
    QString error;
    if (LoadDescription(unpacked, doc, &error))
        return;
    // A description of another program is kept as it is and only named here.
    if (DetectDescriptionKind(unpacked) == TDescriptionKind::Foreign)
        view.setPlainText(UnreadableDescriptionNotice(unpacked.size()));
    else
        ShowFailure(view, error);
}

// The document is reset before the details pane and the unpacking, so a failed read never leaves
// the previous film's text. An empty description with no failure leaves the pane blank.
void TCommentForm::GenRate(TFilmType* film, const QString& fileName) {
    TFilmClass* base = ActiveBase;
    if (!base || !film)
        return;
    m_film = film;
    m_base = base;
    if (ViewLinksForm)
        ViewLinksForm->ShowLinks(base, film);
    const QString titleLine = FilmTitleLine(*film);
    setWindowTitle(CommentCaption + titleLine);
    if (DetailsForm)
        DetailsForm->setWindowTitle(QStringLiteral("Детали фильма : ") + titleLine);
    if (OnRepaintHost)
        OnRepaintHost();
    if (DetailsForm && base->ShowCodecInfo) {
        DetailsForm->ShowVideoCodec(FilmVideoCodec(film));
        DetailsForm->ShowAudioCodec(FilmAudioFormat(film));
    }
    ResetDescriptionDocument(*m_richView->document());
    if (DetailsForm)
        DetailsForm->ShowFilm(*film, *base);
    QByteArray unpacked;
    const QString failure = UnpackFilmDescription(*film, fileName, unpacked);
    if (!failure.isEmpty())
        ShowFailure(*m_richView, failure);
    else if (!unpacked.isEmpty())
        ShowDescription(*m_richView, unpacked);
}

void TCommentForm::ClearPanes() {
    m_film = nullptr;
    m_base = nullptr;
    setWindowTitle(QStringLiteral("Описание фильма"));
    ResetDescriptionDocument(*m_richView->document());
    if (DetailsForm)
        DetailsForm->ClearFilm();
    if (ViewLinksForm)
        ViewLinksForm->Clear();
}

// Select-all selects the whole description and repaints the viewport so the selection shows; every
// other key goes to TPaneWindow.
void TCommentForm::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        m_richView->selectAll();
        m_richView->viewport()->update();
        return;
    }
    TPaneWindow::keyPressEvent(event);
}
