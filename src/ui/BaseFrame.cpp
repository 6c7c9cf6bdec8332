/*
 * Builds a framed panel with a top strip holding a plain-text caption and a close button, and one
 * content widget stacked below it in a vertical layout. The frame filters mouse presses and
 * focus-in events on itself, on the content widget and on the content's descendants that exist
 * when SetContent runs. Any of these except the close button emits Activated, and the close
 * button's click is re-emitted as CloseRequested. SetActiveLook copies colours from the frame's
 * own palette at the time of the call.
 */
#include "ui/BaseFrame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TBaseFrame::TBaseFrame(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("TitleBar"));
    m_titleBar->setAutoFillBackground(true);
    auto* title = new QHBoxLayout(m_titleBar);
    title->setContentsMargins(4, 1, 1, 1);
    m_caption = new QLabel(m_titleBar);
    // Plain text makes a caption containing markup characters show literally.
    m_caption->setTextFormat(Qt::PlainText);
    // A fixed minimum width lets a long caption be squeezed instead of forcing the frame wider.
    m_caption->setMinimumWidth(20);
    m_closeButton = new QToolButton(m_titleBar);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setToolTip(QStringLiteral("Закрыть"));
    // Stretch 1 gives the caption all spare width, which keeps the close button at the right edge.
    title->addWidget(m_caption, 1);
    title->addWidget(m_closeButton);
    layout->addWidget(m_titleBar);
    // Signal-to-signal: the frame only reports the request and does not close itself.
    connect(m_closeButton, &QToolButton::clicked, this, &TBaseFrame::CloseRequested);
    // The frame's own events are watched too, not only those of the content.
    Watch(this);
    SetActiveLook(false);
}

void TBaseFrame::SetCaption(const QString& caption) {
    m_caption->setText(caption);
    m_caption->setToolTip(caption);
    setWindowTitle(caption);
}

QString TBaseFrame::Caption() const {
    return m_caption->text();
}

void TBaseFrame::SetContent(QWidget* content) {
    // The previous content is deleted. A null argument therefore just removes and destroys the
    // current content.
    delete m_content;
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    // Stretch 1 gives the content all the height below the title bar. The cast relies on the
    // constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(content, 1);
    Watch(content);
    // Only the children that exist now are watched. Widgets added to the content later do not
    // activate the frame.
    for (QObject* child : content->findChildren<QObject*>())
        Watch(child);
}

void TBaseFrame::SetActiveLook(bool active) {
    m_active = active;
    QPalette pal = m_titleBar->palette();
    // Colours come from the frame's palette, not the strip's, so repeated calls never build on a
    // previous choice: Highlight/HighlightedText when active, Mid/WindowText otherwise.
    pal.setColor(QPalette::Window, palette().color(active ? QPalette::Highlight : QPalette::Mid));
    pal.setColor(QPalette::WindowText,
                 palette().color(active ? QPalette::HighlightedText : QPalette::WindowText));
    m_titleBar->setPalette(pal);
    // The label needs the palette too, or its text keeps the default colour.
    m_caption->setPalette(pal);
}

void TBaseFrame::Watch(QObject* object) {
    object->installEventFilter(this);
}

bool TBaseFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        // Excluding the close button means pressing it requests closing without first activating
        // the frame.
        if (watched != m_closeButton)
            emit Activated();
    }
    // The base result lets every event go on to the watched object; the filter only observes.
    return QFrame::eventFilter(watched, event);
}
