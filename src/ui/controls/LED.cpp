/*
 * Draws indicator lights from one shared picture sheet. Each TLED joins the sheet when it is
 * constructed and leaves it when destroyed, and the last light to leave frees the sheet. To paint,
 * a light picks a cell by its lit state (column) and its colour (row), or the grey row while
 * disabled. The sheet returns that cell with its transparent pixels replaced by the parent's
 * window colour. A change of lit state, colour or enabled state repaints the light and calls
 * OnChangeState.
 */
#include "ui/controls/LED.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

static void InitControlsResources() {
    // Registers the compiled-in "controls" resource so the ":/controls/" path resolves; the
    // sheet's constructor calls it before loading.
    Q_INIT_RESOURCE(controls);
}

std::unique_ptr<TLEDBitmap> TLEDBitmap::s_instance;

TLEDBitmap::TLEDBitmap() {
    InitControlsResources();
    // Converted to RGB32 so that Cell can read every pixel of a scan line as a QRgb.
    m_picture = QImage(QStringLiteral(":/controls/LED_PICS")).convertToFormat(QImage::Format_RGB32);
    // Like the class library's bitmaps: the bottom-left pixel names the
    // transparent colour.
    if (!m_picture.isNull())
        m_transparent = m_picture.pixel(0, m_picture.height() - 1);
}

void TLEDBitmap::Join(TLED* led) {
    // The first light to join creates the sheet; later lights only add themselves.
    if (!s_instance)
        s_instance.reset(new TLEDBitmap);
    s_instance->m_lights.push_back(led);
}

void TLEDBitmap::Leave(TLED* led) {
    if (!s_instance)
        return;
    auto& lights = s_instance->m_lights;
    // Erase-remove drops every entry for this light. Once the list is empty the sheet is freed,
    // and the next Join loads it again.
    lights.erase(std::remove(lights.begin(), lights.end(), led), lights.end());
    if (lights.empty())
        s_instance.reset();
}

QImage TLEDBitmap::Cell(int column, int row, QColor background) const {
    // Cells are 12 x 13 pixels, so column 1, row 2 (yellow, on) starts at (12, 26); pixels are
    // replaced only in the copied cell.
    QImage cell = m_picture.copy(12 * column, 13 * row, 12, 13);
    const QRgb fill = background.rgb();
    for (int y = 0; y < cell.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
        for (int x = 0; x < cell.width(); ++x)
            if (line[x] == m_transparent)
                line[x] = fill;
    }
    return cell;
}

TLED::TLED(QWidget* parent) : QWidget(parent) {
    TLEDBitmap::Join(this);
    // Fixed to one cell's size, so the cell drawn at (0, 0) covers the whole widget, which
    // WA_OpaquePaintEvent requires.
    setFixedSize(12, 13);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TLED::~TLED() {
    TLEDBitmap::Leave(this);
}

void TLED::SetLit(bool lit) {
    if (lit == m_lit)
        return;
    m_lit = lit;
    StateChanged();
}

void TLED::SetColor(TLEDColor color) {
    if (color == m_color)
        return;
    m_color = color;
    StateChanged();
}

void TLED::StateChanged() {
    update();
    if (OnChangeState)
        OnChangeState(this);
}

int TLED::Column() const {
    // A disabled light shows column 0 (off) whatever its lit state.
    return isEnabled() ? int(m_lit) : 0;
}

int TLED::Row() const {
    // Row 3 is the grey disabled row; an enabled light uses its colour's value, 0 to 2, as the
    // row.
    return isEnabled() ? int(m_color) : 3;
}

QColor TLED::Background() const {
    const QWidget* p = parentWidget();
    // The parent's window colour lets the transparent pixels blend with what the light sits on; a
    // light without a parent uses its own palette.
    return (p ? p->palette() : palette()).color(QPalette::Window);
}

void TLED::DrawLED(QPainter& painter) {
    if (auto* sheet = TLEDBitmap::Instance())
        painter.drawImage(0, 0, sheet->Cell(Column(), Row(), Background()));
}

void TLED::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawLED(painter);
}

void TLED::changeEvent(QEvent* event) {
    // Enabling or disabling changes Column and Row, so it is handled like a change of lit state or
    // colour: the callback fires and the light repaints.
    if (event->type() == QEvent::EnabledChange && OnChangeState)
        OnChangeState(this);
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TLED::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Counts only a left-button release over the light, so pressing and then moving off emits
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TLED::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}
