/*
 * Builds the about dialog as three layers stacked at a fixed 447 x 330: a painted backdrop
 * picture, a panel of plain-text labels, and a navy strip of buttons. The constructor creates all
 * three layers. showEvent centres the dialog on its screen and calls FormActivate, which hides the
 * picture, shows both panels and refills the version label. A mouse release on the author label
 * reaches eventFilter, which swaps the picture and the panels through TogglePicture. The mail and
 * web buttons call through the OpenUrl member, so replacing it changes what both do.
 */
#include "ui/Unit9.h"

#include "base/FilmClass.h"
#include "base/MyUtils.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The picture, both panels and the button strip are all placed by these two numbers, and the strip
// takes the bottom 40 pixels of the height.
constexpr int Width = 447;
constexpr int Height = 330;

// The picture behind the texts: a strip of film over an evening sky.
QPixmap AboutPicture() {
    // The picture is painted at the full dialog size each time it is built; the label shows it
    // with scaled contents, so a picture of another size would be stretched to fit.
    QPixmap picture(Width, Height);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, Height);
    sky.setColorAt(0, QColor(20, 30, 80));
    sky.setColorAt(1, QColor(226, 150, 90));
    p.fillRect(picture.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the centre and turns it by -12 degrees, so the strip and frames below
    // are drawn tilted around the middle; the strip is 1.4 times the width so that its ends still
    // pass the corners after the turn.
    p.translate(Width / 2.0, Height / 2.0);
    p.rotate(-12);
    const QRectF strip(-Width * 0.7, -50, Width * 1.4, 100);
    p.fillRect(strip, QColor(25, 25, 25));
    // Sprocket holes every 22 pixels along both edges: 12 x 10 boxes at y -44 and y 34, both
    // inside the strip's band from -50 to 50.
    for (qreal x = strip.left() + 6; x < strip.right(); x += 22) {
        p.fillRect(QRectF(x, -44, 12, 10), QColor(230, 230, 230));
        p.fillRect(QRectF(x, 34, 12, 10), QColor(230, 230, 230));
    }
    // Seven frames, i from -3 to 3, are centred at multiples of 90 from the origin, so the middle
    // frame sits on the dialog's centre.
    for (int i = -3; i <= 3; ++i) {
        const QRectF frame(i * 90 - 38, -28, 76, 56);
        QLinearGradient glow(frame.topLeft(), frame.bottomRight());
        glow.setColorAt(0, QColor(242, 194, 48));
        glow.setColorAt(1, QColor(48, 176, 200));
        p.fillRect(frame, glow);
    }
    // The caption is drawn without the tilt, centred in a 60-pixel band that ends 10 pixels above
    // the bottom edge.
    p.resetTransform();
    QFont font = p.font();
    font.setPointSize(28);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, Height - 70, Width, 60), Qt::AlignCenter, QStringLiteral("Kinolent"));
    return picture;
}

// Plain-text format shows the text exactly as given, never as markup; the objectName is set only
// when a name is passed.
QLabel* AddLabel(QLayout* layout, QWidget* parent, const QString& text,
                 const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
}

} // namespace

QUrl TAboutBox::MailAddress() {
    return QUrl(QStringLiteral("mailto:author@kinolent.example"));
}

QUrl TAboutBox::WebAddress() {
    return QUrl(QStringLiteral("https://kinolent.example/"));
}

// Built anew on each call, and FormActivate calls it on every showing.
QString TAboutBox::VersionLine() {
    return QStringLiteral("Version ") + VersionToStr(CurrentBaseVersion) + QStringLiteral(" (") +
           QString::fromLatin1(KinoBuildDate) + QLatin1Char(')');
}

// The title bar keeps only the system menu and the close box (CustomizeWindowHint drops the other
// default buttons), and the dialog stays above other windows.
TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    setModal(true);
    setFixedSize(Width, Height);
    // This is the default opener; both buttons look up OpenUrl at click time, so assigning another
    // function later still takes effect.
    OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setGeometry(0, 0, Width, Height);
    m_image->setScaledContents(true);
    m_image->setPixmap(AboutPicture());
    // The picture starts hidden, so the texts show first; clicking the author label toggles
    // between the picture and the texts.
    m_image->hide();

    m_panel1 = new QWidget(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    // Panel1 covers everything except the bottom 40 pixels, which Panel2 and its buttons take.
    m_panel1->setGeometry(0, 0, Width, Height - 40);
    m_panel1->setAutoFillBackground(true);
    QPalette palette = m_panel1->palette();
    palette.setColor(QPalette::Window, QColor(226, 193, 154)); // the colour value 10142178
    palette.setColor(QPalette::WindowText, Qt::black);
    m_panel1->setPalette(palette);
    auto* texts = new QVBoxLayout(m_panel1);
    texts->setContentsMargins(16, 10, 16, 8);
    texts->setSpacing(3);
    QLabel* product = AddLabel(texts, m_panel1, QStringLiteral(" Kinolent"), "Label1");
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 10);
    big.setBold(true);
    product->setFont(big);
    // Left empty here; FormActivate fills it on each showing.
    m_label3 = AddLabel(texts, m_panel1, QString(), "Label3");
    AddLabel(texts, m_panel1, QStringLiteral("Kinolent — организатор коллекции фильмов"), "Label2");
    m_author = AddLabel(texts, m_panel1, QStringLiteral("Авторы: разработчики Kinolent"), "Label4");
    m_author->setCursor(Qt::PointingHandCursor);
    // The dialog filters this label's events, so that a mouse release on the label toggles the
    // picture.
    m_author->installEventFilter(this);
    // path() of a mailto URL is the part after the scheme, so only the bare address is shown.
    AddLabel(texts, m_panel1, QStringLiteral("E-mail: ") + MailAddress().path(), "Label5");
    AddLabel(texts, m_panel1, QStringLiteral("WebSite: ") + WebAddress().toString(), "Label6");
    texts->addSpacing(6);
    AddLabel(texts, m_panel1, QStringLiteral("- DISCLAIMER -"), "Label7")
        ->setAlignment(Qt::AlignCenter);
    AddLabel(texts, m_panel1, QStringLiteral("This program is provided AS-IS."), "Label8");
    AddLabel(texts, m_panel1,
             QStringLiteral("I will not be responsable for any damage due to use it."), "Label9");
    auto* used = new QGroupBox(QStringLiteral(" Used components : "), m_panel1);
    used->setObjectName(QStringLiteral("GroupBox1"));
    auto* usedLayout = new QVBoxLayout(used);
    AddLabel(usedLayout, used,
             QStringLiteral("Qt %1 (rich text of the descriptions: QTextDocument)")
                 .arg(QString::fromLatin1(qVersion())),
             "Label10");
    texts->addWidget(used);
    texts->addStretch();

    m_panel2 = new QWidget(this);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setGeometry(0, Height - 40, Width, 40);
    m_panel2->setAutoFillBackground(true);
    QPalette navy = m_panel2->palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    m_panel2->setPalette(navy);
    // Each entry gives a button's name, caption and left edge in the strip; the name also chooses
    // the button's handler below.
    const struct {
        const char* Name;
        const char* Text;
        int Left;
    } buttons[] = {
        {"MailButton", "&E-mail", 8}, {"WebButton", "&WebSite", 96}, {"OKButton", "&OK", 364}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.Text), m_panel2);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setGeometry(b.Left, 8, 80, 24);
        // Turning off auto-default keeps a button from becoming the dialog's default when it takes
        // focus, so Enter does not press it.
        button->setAutoDefault(false);
        // The mail and web buttons open their addresses through OpenUrl; the remaining entry, OK,
        // accepts the dialog.
        if (QLatin1String(b.Name) == QLatin1String("MailButton"))
            connect(button, &QPushButton::clicked, this, [this] { OpenUrl(MailAddress()); });
        else if (QLatin1String(b.Name) == QLatin1String("WebButton"))
            connect(button, &QPushButton::clicked, this, [this] { OpenUrl(WebAddress()); });
        else
            connect(button, &QPushButton::clicked, this, &QDialog::accept);
    }
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the dialog on the available area of its screen on every showing; with no screen, the
    // position is left unchanged.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Runs after centring, so every showing starts with the texts rather than the picture.
    FormActivate();
}

void TAboutBox::FormActivate() {
    m_image->hide();
    m_panel1->show();
    m_panel2->show();
    m_label3->setText(VersionLine());
}

// The toggle is based on whether the picture is visible now; after it runs, the panels show
// exactly when the picture does not.
void TAboutBox::TogglePicture() {
    const bool picture = !m_image->isVisible();
    m_image->setVisible(picture);
    m_panel1->setVisible(!picture);
    m_panel2->setVisible(!picture);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    // Only a release on the author label is consumed; presses, and events from other widgets, pass
    // on to QDialog.
    if (watched == m_author && event->type() == QEvent::MouseButtonRelease) {
        TogglePicture();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
