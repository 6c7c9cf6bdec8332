/*
 * A non-modal progress dialog that serves as the TConvertProgress sink for base conversion.
 * SetBases fills the title and the two fixed-pitch name lines. SetRange and SetPosition drive the
 * per-stage bar, SetStatus its caption, and SetTotal and SetTotalPosition the overall gauge. Every
 * setter that changes what is shown, except SetRange and ResetTotal, ends in Repaint. Repaint
 * paints and pumps non-input events at most once per PaintInterval unless told to paint now, so
 * per-film reports stay cheap.
 */
#include "ShowCnv.h"

#include "base/MyUtils.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

namespace {

// The window repaints at least this often while a conversion runs.
constexpr qint64 PaintInterval = 40;

// Courier with the typewriter hint makes the space-padded prefixes of the two base lines equally
// wide, so the file names after them start in the same column.
QLabel* FixedPitchLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    label->setFont(font);
    return label;
}

} // namespace

TShowCnvForm::TShowCnvForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ShowCnvForm"));
    // A dialog border without the title bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The lines take the height their font needs, so none is cut: the client
    // area is 394 x 112 unless a large font needs more height.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    m_label3 = FixedPitchLabel(QStringLiteral("Label3"), QStringLiteral("Исходная база : "), this);
    m_label4 = FixedPitchLabel(QStringLiteral("Label4"), QStringLiteral("Новая база    : "), this);
    m_label1 = new QLabel(QStringLiteral("Чтение данных : "), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_pb1 = new QProgressBar(this);
    m_pb1->setObjectName(QStringLiteral("PB1"));
    m_pb1->setFixedHeight(14);
    m_pb1->setRange(0, 100);
    m_pb1->setValue(0);
    m_pb1->setTextVisible(false);
    m_label5 = new QLabel(QStringLiteral("Общий прогресс : "), this);
    m_label5->setObjectName(QStringLiteral("Label5"));
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge"));
    m_gauge->setFixedHeight(14);
    m_gauge->setRange(0, 2);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(false);
    layout->addWidget(m_label3);
    layout->addWidget(m_label4);
    layout->addStretch(1);
    layout->addWidget(m_label1);
    layout->addWidget(m_pb1);
    layout->addStretch(1);
    layout->addWidget(m_label5);
    layout->addWidget(m_gauge);
    // A long file name is cut at the window's edge, not the window widened.
    for (QLabel* label : {m_label3, m_label4, m_label1, m_label5})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedSize(394, std::max(112, layout->sizeHint().height()));
}

void TShowCnvForm::Show() {
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    show();
    // Painting now bypasses the interval so the first frame appears before the conversion starts
    // working.
    Repaint(true);
}

void TShowCnvForm::Hide() {
    hide();
}

void TShowCnvForm::SetBases(int32_t OldVersion, int32_t NewVersion, const QString& SourceName,
                            const QString& NewName) {
    setWindowTitle(QStringLiteral("Конвертирование базы ") + VersionToStr(OldVersion) +
                   QStringLiteral(" в ") + VersionToStr(NewVersion));
    m_label3->setText(QStringLiteral("Исходная база : ") + SourceName);
    m_label4->setText(QStringLiteral("Новая база    : ") + NewName);
    Repaint(true);
}

void TShowCnvForm::SetRange(int Position, int Max) {
    // A negative Max becomes 0, giving an empty 0..0 range; a Position outside the range leaves
    // the bar's value unchanged.
    m_pb1->setRange(0, std::max(Max, 0));
    m_pb1->setValue(Position);
}

void TShowCnvForm::SetPosition(int Position) {
    m_pb1->setValue(Position);
    Repaint(false);
}

void TShowCnvForm::SetStatus(const QString& Text) {
    m_label1->setText(Text);
    Repaint(false);
}

void TShowCnvForm::SetTotal(int Max) {
    m_gauge->setRange(0, std::max(Max, 0));
    // A new total always restarts the gauge at zero.
    m_gauge->setValue(0);
    Repaint(false);
}

void TShowCnvForm::SetTotalPosition(int Position) {
    m_gauge->setValue(Position);
    Repaint(false);
}

void TShowCnvForm::ResetTotal() {
    // No repaint here; the cleared gauge shows on the next Repaint that is not throttled.
    m_gauge->setValue(0);
}

void TShowCnvForm::ProcessEvents() {
    // Goes through the throttle, so converters can call it per film and events are pumped at most
    // every PaintInterval milliseconds.
    Repaint(false);
}

void TShowCnvForm::Pause(int Milliseconds) {
    Repaint(true);
    QElapsedTimer waited;
    waited.start();
    // Paints and answers the window system, but takes no user input: the
    // base being converted is not in the program's lists yet.
    while (waited.elapsed() < Milliseconds) {
        // Each pass handles pending events for up to 20 ms and then sleeps 10 ms, so the wait can
        // overrun Milliseconds by part of one pass.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
}

void TShowCnvForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Schedules a full paint once the dialog is mapped, in addition to the explicit Repaint in
    // Show.
    update();
}

void TShowCnvForm::Repaint(bool now) {
    // While hidden, nothing is painted and no events are pumped.
    if (!isVisible())
        return;
    // The timer is invalid until the first paint, so the first call always paints; with now false,
    // a call 25 ms after a paint returns, and one at 40 ms paints again.
    if (!now && m_sincePaint.isValid() && m_sincePaint.elapsed() < PaintInterval)
        return;
    m_sincePaint.start();
    repaint();
    // repaint() draws synchronously; pumping afterwards lets the window system take the new frame
    // while clicks and keys stay queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
