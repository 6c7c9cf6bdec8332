/*
 * Builds a modal read-error dialog whose Skip and Stop buttons finish exec with private result
 * codes, which Ask turns into a TReadErrorChoice. The report given through SetReport supplies the
 * part text, written into the label each time the dialog is shown, and the data the tech-support
 * button saves to a file picked through ChooseFile. The repair button is created disabled and is
 * given no handler.
 */
#include "InfoRepairForm.h"

#include "base/BaseReader.h"
#include "base/Errors.h"
#include "base/PlatformUtils.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Both codes lie above QDialog's Accepted and Rejected values, so a rejected or closed dialog
// cannot be taken for Skip.
enum { ResultSkip = 100, ResultStop = 101 };

// Bold text drawn in red through the label's own font and palette, so other widgets keep theirs.
QLabel* RedBoldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    return label;
}

} // namespace

TInfoRepairForm::TInfoRepairForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("InfoRepairForm"));
    setWindowTitle(QStringLiteral("Информация о состоянии базы - Ошибка чтения!"));
    setModal(true);

    auto* glyph = new QLabel(this);
    glyph->setObjectName(QStringLiteral("WARNING32"));
    glyph->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    glyph->setAlignment(Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->addWidget(RedBoldLabel(QStringLiteral("Произошла ошибка при попытке прочитать"), this));
    m_part = RedBoldLabel(QString(), this);
    m_part->setObjectName(QStringLiteral("PartLabel"));
    texts->addWidget(m_part);
    texts->addWidget(
        RedBoldLabel(QStringLiteral("Пожалуйста выберите дальнейшие действия :"), this));

    auto* top = new QHBoxLayout;
    top->addWidget(glyph);
    top->addLayout(texts, 1);

    m_skip = new QPushButton(QStringLiteral("Пропустить этот фильм"), this);
    m_stop = new QPushButton(QStringLiteral("Остановить чтение на этом фильме"), this);
    m_repair =
        new QPushButton(QStringLiteral("Проверка и восстановление базы (в разработке)"), this);
    m_repair->setEnabled(false);
    m_techSupport = new QPushButton(
        QStringLiteral("Подготовить и сохранить информацию о фильме для разработчика"), this);
    m_skip->setObjectName(QStringLiteral("SkipButton"));
    m_stop->setObjectName(QStringLiteral("StopButton"));
    m_repair->setObjectName(QStringLiteral("RepairButton"));
    m_techSupport->setObjectName(QStringLiteral("TechSupportButton"));
    // Stop is the default button, so Enter stops reading, and Skip does not become the default
    // when it has focus.
    m_skip->setAutoDefault(false);
    m_stop->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    for (QPushButton* b : {m_skip, m_stop, m_repair, m_techSupport})
        layout->addWidget(b);

    connect(m_skip, &QPushButton::clicked, this, [this] { done(ResultSkip); });
    connect(m_stop, &QPushButton::clicked, this, [this] { done(ResultStop); });
    connect(m_techSupport, &QPushButton::clicked, this, &TInfoRepairForm::TechSupportButtonClick);

    // A save-file dialog is the default picker, and it can be replaced after construction.
    ChooseFile = [this](const QString& caption, const QString& folder) {
        return QFileDialog::getSaveFileName(this, caption, folder);
    };
}

TReadErrorChoice TInfoRepairForm::Ask() {
    // Only ResultSkip gives Skip; Stop, Escape and any other close give Stop.
    return exec() == ResultSkip ? TReadErrorChoice::Skip : TReadErrorChoice::Stop;
}

void TInfoRepairForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TInfoRepairForm::FormActivate() {
    // This runs on every show, so the label displays the report set before the dialog was shown.
    m_part->setText(m_report.PartText);
}

void TInfoRepairForm::TechSupportButtonClick() {
    // The start folder is the saved tech-support folder, or the application folder when none is
    // saved; an empty file name cancels.
    QString folder = LoadDialogDir(QString::fromLatin1(kvdTechSupport));
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString file =
        ChooseFile(QStringLiteral("Сохранить информацию для разработчика"), folder);
    if (file.isEmpty())
        return;
    // The chosen file's folder is saved before the extract is written, and an Exception from
    // either step is shown in a critical box titled like the dialog.
    try {
        SaveDialogDir(QString::fromLatin1(kvdTechSupport),
                      QFileInfo(file).absolutePath() + QLatin1Char('/'));
        WriteReadErrorExtract(m_report.Info, file);
    } catch (const Exception& e) {
        QMessageBox::critical(this, windowTitle(), e.Message());
    }
}
