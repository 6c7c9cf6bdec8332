#include "ui/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString TitleOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QStringLiteral("Предупреждение");
    case TMsgDlgType::Error:
        return QStringLiteral("Ошибка");
    case TMsgDlgType::Information:
        return QStringLiteral("Информация");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Подтверждение");
    }
    return {};
}

} // namespace

TModalResult TQtPrompts::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    // The class library's texts use a lone CR as a line break.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(IconOf(type), TitleOf(type), shown, QMessageBox::NoButton, m_parent);
    struct TButton {
        TMsgDlgBtn Flag;
        QMessageBox::StandardButton Standard;
        TModalResult Result;
        const char* Text;
    };
    static const TButton table[] = {
        {mbYes, QMessageBox::Yes, TModalResult::Yes, "Да"},
        {mbNo, QMessageBox::No, TModalResult::No, "Нет"},
        {mbOK, QMessageBox::Ok, TModalResult::OK, "OK"},
        {mbCancel, QMessageBox::Cancel, TModalResult::Cancel, "Отмена"},
        {mbAbort, QMessageBox::Abort, TModalResult::Abort, "Прервать"},
        {mbRetry, QMessageBox::Retry, TModalResult::Retry, "Повторить"},
        {mbIgnore, QMessageBox::Ignore, TModalResult::Ignore, "Пропустить"},
    };
    for (const TButton& b : table)
        if (buttons & b.Flag)
            box.addButton(b.Standard)->setText(QString::fromUtf8(b.Text));
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const TButton& b : table)
        if (b.Standard == clicked)
            return b.Result;
    // Closed with Esc or the close box.
    return (buttons & mbCancel) ? TModalResult::Cancel
           : (buttons & mbNo)   ? TModalResult::No
                                : TModalResult::None;
}

TReadErrorChoice TQtPrompts::ReadError(const TReadErrorReport& report) {
    QMessageBox box(QMessageBox::Warning, TitleOf(TMsgDlgType::Warning),
                    QStringLiteral("Ошибка чтения базы %1: не удалось прочитать %2")
                        .arg(report.Info.FileName, report.PartText),
                    QMessageBox::NoButton, m_parent);
    QPushButton* skip =
        box.addButton(QStringLiteral("Пропустить этот фильм"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Остановить чтение на этом фильме"), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == skip ? TReadErrorChoice::Skip : TReadErrorChoice::Stop;
}

QString TQtPrompts::ChooseSaveFile(const QString& caption, const QString& folder,
                                   const QString& filter) {
    return QFileDialog::getSaveFileName(m_parent, caption, folder, DialogFilter(filter));
}

QString TQtPrompts::ChooseOpenFile(const QString& caption, const QString& folder,
                                   const QString& filter) {
    return QFileDialog::getOpenFileName(m_parent, caption, folder, DialogFilter(filter));
}

QString DialogFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}
