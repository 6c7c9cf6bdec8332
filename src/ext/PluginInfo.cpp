/*
 * A read-only information sheet for one info plug-in. The constructor builds labelled line edits,
 * a comment box and two buttons. Each edit is found again by its object name through Field. Each
 * time the sheet is shown, FormActivate fills the fields from Plugin's information and path.
 * Return, Enter and Escape in any field close the sheet through the Close button, and the settings
 * button runs the plug-in's own setup.
 */
#include "ext/PluginInfo.h"

#include "base/MyUtils.h"
#include "ext/PluginTypes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Any class outside the three known ones is shown as its number, so class 7 gives "7".
QString PluginClassText(int pluginClass) {
    switch (pluginClass) {
    case KV_CLASS_EXPORT:
        return QStringLiteral("Экспорт данных");
    case KV_CLASS_IMPORT:
        return QStringLiteral("Импорт данных");
    case KV_CLASS_PLANNING:
        return QStringLiteral("Планирование/временное хранение");
    default:
        return QString::number(pluginClass);
    }
}

TPluginInfoForm::TPluginInfoForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PluginInfoForm"));
    setWindowTitle(QStringLiteral("Информация о плугине"));
    setModal(true);
    auto* form = new QFormLayout(this);
    // Field and FormActivate find these edits by the object names given here. Renaming one here
    // means renaming it there as well.
    const struct {
        const char* Name;
        const char* Label;
    } fields[] = {
        {"NameEdit", "Наименование : "},  {"ClassEdit", "Класс : "},
        {"VersionEdit", "Версия : "},     {"AuthorEdit", "Автор : "},
        {"DateEdit", "Дата создания : "}, {"MoravikEdit", "Минимальная версия программы : "},
    };
    for (const auto& f : fields) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(f.Name));
        edit->setReadOnly(true);
        // The filter sees key presses before the read-only edit handles them.
        edit->installEventFilter(this);
        form->addRow(QString::fromUtf8(f.Label), edit);
    }
    m_commentMemo = new QPlainTextEdit(this);
    m_commentMemo->setObjectName(QStringLiteral("CommentMemo"));
    m_commentMemo->setReadOnly(true);
    m_commentMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_commentMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_commentMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_commentMemo->setFixedHeight(90);
    m_commentMemo->installEventFilter(this);
    form->addRow(QStringLiteral("Комментарий : "), m_commentMemo);
    // These two rows are built the same way as the edits above, after the comment box, so they
    // appear below it.
    for (const auto& [name, label] :
         {std::pair{"PathEdit", "Каталог : "}, std::pair{"UIDEdit", "Уникальный номер : "}}) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->installEventFilter(this);
        form->addRow(QString::fromUtf8(label), edit);
    }
    m_setupButton = new QPushButton(QStringLiteral("Настройки..."), this);
    m_setupButton->setObjectName(QStringLiteral("SetupButton"));
    m_okButton = new QPushButton(QStringLiteral("Закрыть"), this);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    // Keeps the settings button from becoming the default button when it has focus.
    m_setupButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_setupButton);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    form->addRow(buttons);
    resize(460, sizeHint().height());
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Plugin is read at click time, so a plug-in set after construction is the one whose setup
    // runs.
    connect(m_setupButton, &QPushButton::clicked, this, [this] {
        if (Plugin)
            Plugin->RunSetup();
    });
}

// Returns null for a name that was never created. FormActivate calls setText on the result
// directly, so every name it uses must be one the constructor made.
QLineEdit* TPluginInfoForm::Field(const char* objectName) const {
    return findChild<QLineEdit*>(QString::fromLatin1(objectName));
}

// The fields are filled on every show, so setting a different Plugin between shows refreshes them.
void TPluginInfoForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TPluginInfoForm::FormActivate() {
    // With no plug-in set, the fields keep whatever they showed before.
    if (!Plugin)
        return;
    const TPluginInfo& info = Plugin->Info;
    Field("NameEdit")->setText(info.Name);
    Field("ClassEdit")->setText(PluginClassText(info.PluginClass));
    // Major 2, minor 5 and letter 'B' give "2.5b". A letter of zero adds nothing.
    QString version = QStringLiteral("%1.%2").arg(info.VersionMajor).arg(info.VersionMinor);
    if (info.VersionLetter)
        version += QChar(info.VersionLetter).toLower();
    Field("VersionEdit")->setText(version);
    Field("AuthorEdit")->setText(info.Author);
    Field("DateEdit")->setText(info.Date);
    // Only the low 16 bits of MinProgramVersion are passed to VersionToStr.
    Field("MoravikEdit")->setText(VersionToStr(int(info.MinProgramVersion & 0xFFFF)));
    m_commentMemo->setPlainText(info.Comment);
    Field("PathEdit")->setText(Plugin->FileName);
    // The number is shown as eight upper-case hex digits, zero-padded: 0x1A2B gives "00001A2B".
    Field("UIDEdit")->setText(
        QStringLiteral("%1").arg(info.UniqueNumber, 8, 16, QLatin1Char('0')).toUpper());
    // The settings button is enabled only when the plug-in exports Get_Setup_Proc.
    m_setupButton->setEnabled(Plugin->Get_Setup_Proc != nullptr);
}

// Return, Enter and Escape all click the Close button, which accepts the dialog, so Escape also
// closes it through accept. Returning true keeps the key from the watched widget.
bool TPluginInfoForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            m_okButton->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
