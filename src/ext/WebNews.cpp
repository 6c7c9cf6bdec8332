/*
 * A frameless, always-on-top strip whose scrolling ticker (a TGsScroller covering the whole
 * window) shows eleven news entries. Each entry is made of three scroller items: the drawn
 * picture, a caption pair and a text pair. The constructor sets up the scroller and its popup
 * menu, names the version in the caption, then fills the ticker through RadioButton2Click. The
 * menu hides the window, steps m_speedIndex between 0 and 4, and reverses the scroll direction. A
 * right press opens the menu; any other press drags the window.
 */
#include "ext/WebNews.h"

#include "base/MyUtils.h"
#include "ext/GsScroller.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QWindow>

#ifndef KINO_CONTACT_MAIL
// Defining KINO_CONTACT_MAIL at build time replaces this sender text.
#define KINO_CONTACT_MAIL "news@example.org"
#endif

namespace {

// Used only by VersionToStr for the window caption.
constexpr int ProgramVersion = 0x306C;

// The picture that opens every entry: a folded news sheet, drawn here.
QImage DrawNewsPicture() {
    // The 25-pixel height matches the 25-pixel strip, so the picture fills the ticker's height.
    QImage image(25, 25, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x60, 0x20), 1));
    p.setBrush(QColor(0xF0, 0xF0, 0xE0));
    // Half-pixel coordinates put the 1-pixel outlines on pixel centres, so antialiasing keeps them
    // sharp.
    p.drawRect(QRectF(4.5, 3.5, 15, 18));
    p.setBrush(QColor(0xC8, 0xC8, 0xB8));
    p.drawPolygon(QPolygonF({QPointF(15.5, 3.5), QPointF(19.5, 3.5), QPointF(19.5, 7.5)}));
    p.setPen(QPen(QColor(0x00, 0xA0, 0x00), 1.5));
    // Draws four text lines, at y 9, 12, 15 and 18.
    for (int y = 9; y <= 18; y += 3)
        p.drawLine(QPointF(7, y), QPointF(17, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xC0, 0x00));
    p.drawEllipse(QPointF(18.5, 19.5), 3.5, 3.5);
    return image;
}

// The system family at the news lines' size, no style.
QFont NewsFont() {
    QFont font;
    font.setPointSize(7);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

} // namespace

QString GetNewsEntry(int n) {
    static const char* const entries[] = {
        "Добавлено : Новые поля в описании фильма.",
        "Добалено : Ширина любой колонки изменяется быстрыми клавишами - Ctrl+Right/Ctrl+Left",
        "Исправлено : Ошибка при применении настроек \"по умолчанию\".",
        "Исправлено : При передаче фильмов неверно отображались кнопки для передачи фильмов.",
        "Исправлено : При создании новой базы убиралось окно описания фильмов.",
        "Исправлено : При передаче фильмов активизировалась база, в которую передают фильмы.",
        "Исправлено : Неверно производилась сортировка по дате создания/изменения.",
        "Исправлено : В информации о носителях не убиралась надпись \"Разм. файла\".",
        "Исправлено : При выборе колонки сортировки на старой колонке оставался знак сортировки.",
        "Исправлено : При отсутствии фильмов отрисовывался белый фон.",
        "Исправлено : Запоминаем максимизированность формы.",
    };
    // The bounds come from the array itself; RadioButton2Click asks only for 0..10. The literals
    // are UTF-8 bytes, decoded by fromUtf8.
    return n >= 0 && n < int(std::size(entries)) ? QString::fromUtf8(entries[n]) : QString();
}

TWEBNewsForm::TWEBNewsForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_webInfo(new TGsScroller(this)), m_popupMenu1(new QMenu(this)),
      m_newsPicture(DrawNewsPicture()) {
    setObjectName(QStringLiteral("WEBNewsForm"));
    setWindowTitle(QStringLiteral("Информация о программе"));
    // The scroller below is given the same 632x25 geometry, so it covers the entire window.
    setFixedSize(632, 25);
    move(295, 109);

    m_webInfo->setObjectName(QStringLiteral("WebInfo"));
    m_webInfo->setGeometry(0, 0, 632, 25);
    // The ticker stays inactive until RadioButton2Click has filled it.
    m_webInfo->SetActive(false);
    m_webInfo->SetBorderStyle(bsNone);
    m_webInfo->SetColor(Qt::black);
    m_webInfo->SetDirection(sdRightLeft);
    m_webInfo->SetOptions(opDirectDraw | opDrawFocus);
    m_webInfo->SetScrollSpeed(speed2_Slow);
    m_webInfo->OnMouseDown = [this](Qt::MouseButton button, const QPoint& pos) {
        WebInfoMouseDown(button, pos);
    };

    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_n1 = m_popupMenu1->addAction(QStringLiteral("Показывать"), this, &TWEBNewsForm::N1Click);
    m_n1->setObjectName(QStringLiteral("N1"));
    m_n1->setCheckable(true);
    m_n1->setChecked(true);
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    m_n3 =
        m_popupMenu1->addAction(QStringLiteral("Увеличить скорость"), this, &TWEBNewsForm::N3Click);
    m_n3->setObjectName(QStringLiteral("N3"));
    m_n4 =
        m_popupMenu1->addAction(QStringLiteral("Уменьшить скорость"), this, &TWEBNewsForm::N4Click);
    m_n4->setObjectName(QStringLiteral("N4"));
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N5"));
    m_n6 = m_popupMenu1->addAction(QStringLiteral("Сменить направление перемотки"), this,
                                   &TWEBNewsForm::N6Click);
    m_n6->setObjectName(QStringLiteral("N6"));

    // Creation: the caption names the version, the ticker is filled.
    setWindowTitle(QStringLiteral("Информация о программе. Текущая версия : ") +
                   VersionToStr(ProgramVersion));
    // At index 1, both speed items are enabled, as QAction's default already gives. The initial
    // speed comes from the SetScrollSpeed call above, not from ApplySpeedIndex.
    m_speedIndex = 1;
    RadioButton2Click();
}

void TWEBNewsForm::RadioButton2Click() {
    m_webInfo->SetActive(false);
    TScrollerCollection& items = m_webInfo->Items();
    // Clearing first means a repeated call rebuilds the ticker instead of appending to it.
    items.Clear();
    const QString mail = QStringLiteral(KINO_CONTACT_MAIL);
    // Eleven entries of three items each, 33 items in all.
    for (int n = 0; n <= 10; ++n) {
        TScrollerItem* picture = items.Add();
        picture->SetBackground(Qt::black);
        picture->SetBitmap(m_newsPicture);
        picture->SetAlignment(taRightJustify);
        picture->SetUseTextImage(false);

        TScrollerItem* captions = items.Add();
        captions->SetBackground(Qt::black);
        captions->SetAlignment(taRightJustify);
        captions->SetFont(NewsFont(), QColor(0xFF, 0xFF, 0xFF));
        captions->SetText1(QStringLiteral("От"));
        captions->SetText2(QStringLiteral("Тема"));
        captions->SetUseTextImage(true);

        TScrollerItem* entry = items.Add();
        entry->SetBackground(Qt::black);
        entry->SetFont(NewsFont(), QColor(0x00, 0xFF, 0x00));
        // For entry 3 this reads as the contact text followed by " (3)".
        entry->SetText1(mail + QStringLiteral(" (%1)").arg(n));
        entry->SetText2(GetNewsEntry(n));
        entry->SetUseTextImage(true);
    }
    m_webInfo->update();
    m_webInfo->SetActive(true);
}

void TWEBNewsForm::WebInfoMouseDown(Qt::MouseButton button, const QPoint& pos) {
    if (button == Qt::RightButton) {
        // pos is relative to the scroller, so the menu opens where the user clicked.
        m_popupMenu1->popup(m_webInfo->mapToGlobal(pos));
        return;
    }
    // The strip is the window's caption: dragging it moves the window.
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

void TWEBNewsForm::N1Click() {
    // The item keeps its tick: choosing it only hides the window.
    m_n1->setChecked(true);
    // The callback is optional; the window closes either way.
    if (OnHideByMenu)
        OnHideByMenu();
    close();
}

void TWEBNewsForm::ApplySpeedIndex() {
    // At 4 only slowing down stays possible, and at 0 only speeding up. Going from 3, N3Click
    // reaches 4 and disables N3.
    m_n3->setEnabled(m_speedIndex != 4);
    m_n4->setEnabled(m_speedIndex != 0);
    m_webInfo->SetScrollSpeed(TScrollSpeed(m_speedIndex));
}

void TWEBNewsForm::N3Click() {
    m_speedIndex = std::min(m_speedIndex + 1, 4);
    ApplySpeedIndex();
}

void TWEBNewsForm::N4Click() {
    m_speedIndex = std::max(m_speedIndex - 1, 0);
    ApplySpeedIndex();
}

void TWEBNewsForm::N6Click() {
    // Toggles between the two directions on each call.
    m_webInfo->SetDirection(m_webInfo->Direction() == sdRightLeft ? sdLeftRight : sdRightLeft);
}
