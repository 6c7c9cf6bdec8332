/*
 * Puts the base layer's prompts on Qt dialogs. MessageDlg picks the icon and Russian title from
 * the message type, turns button flags into standard buttons through ButtonKinds, and maps the
 * pressed button back to a modal result. ReadError hands the report to TInfoRepairForm, and
 * ChooseSaveFile uses the file dialog. FileErrorText turns an exception into a message: a stream
 * error with a file name gets an operation from its message prefix, the native file name and, when
 * known, a reason from its system error code.
 */
#include "WidgetPrompts.h"

#include "InfoRepairForm.h"

#include "base/Errors.h"

#include <QDir>
#include <cerrno>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// One row links a flag, its standard button and the result returned when that button is pressed.
struct TButtonKind {
    TMsgDlgBtn Flag;
    QMessageBox::StandardButton Button;
    TModalResult Result;
};

constexpr TButtonKind ButtonKinds[] = {
    {mbYes, QMessageBox::Yes, TModalResult::Yes},
    {mbNo, QMessageBox::No, TModalResult::No},
    {mbOK, QMessageBox::Ok, TModalResult::OK},
    {mbCancel, QMessageBox::Cancel, TModalResult::Cancel},
    {mbAbort, QMessageBox::Abort, TModalResult::Abort},
    {mbRetry, QMessageBox::Retry, TModalResult::Retry},
    {mbIgnore, QMessageBox::Ignore, TModalResult::Ignore},
};

} // namespace

TModalResult TWidgetPrompts::MessageDlg(const QString& text, TMsgDlgType type,
                                        TMsgDlgButtons buttons) {
    QMessageBox box(m_parent);
    switch (type) {
    case TMsgDlgType::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Предупреждение"));
        break;
    case TMsgDlgType::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Ошибка"));
        break;
    case TMsgDlgType::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Информация"));
        break;
    case TMsgDlgType::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Подтверждение"));
        break;
    }
    // The texts break lines with a carriage return.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    QMessageBox::StandardButtons standard;
    // Example: mbYes | mbNo sets the Yes and No buttons; flags without a row add nothing.
    for (const TButtonKind& k : ButtonKinds)
        if (buttons & k.Flag)
            standard |= k.Button;
    // With no known flag the box still gets an OK button, so it can always be closed.
    box.setStandardButtons(standard ? standard : QMessageBox::Ok);
    const int answer = box.exec();
    // exec returns the pressed standard button; an answer that matches no row gives
    // TModalResult::None.
    for (const TButtonKind& k : ButtonKinds)
        if (answer == k.Button)
            return k.Result;
    return TModalResult::None;
}

TReadErrorChoice TWidgetPrompts::ReadError(const TReadErrorReport& report) {
    // The form lives on the stack for the duration of the question; Ask's choice is returned after
    // the report is shown.
    TInfoRepairForm form(m_parent);
    form.SetReport(report);
    return form.Ask();
}

QString TWidgetPrompts::ChooseSaveFile(const QString& caption, const QString& folder,
                                       const QString& filter) {
    // The user cancelling yields an empty string.
    return QFileDialog::getSaveFileName(m_parent, caption, folder, filter);
}

namespace {

// The operation, by the start of the file layer's own message.
QString FileOperation(const QString& message) {
    // The first prefix that matches wins; rename, seek and write failures share the same text.
    static const struct {
        const char* Prefix;
        const char* Text;
    } operations[] = {
        {"Cannot open file", "Не удалось открыть файл"},
        {"Cannot create file", "Не удалось создать файл"},
        {"Cannot rename file to", "Не удалось записать файл"},
        {"Cannot delete file", "Не удалось удалить файл"},
        {"Cannot seek in file", "Не удалось записать файл"},
        {"Cannot write file", "Не удалось записать файл"},
    };
    for (const auto& op : operations)
        if (message.startsWith(QLatin1String(op.Prefix)))
            return QString::fromUtf8(op.Text);
    // A message with no known prefix gets the generic file-error text.
    return QStringLiteral("Ошибка файла");
}

} // namespace

// Related error codes share one reason; any other code, zero included, gives an empty string, and
// FileErrorText then leaves the reason out.
QString FileReason(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("файл или папка не найдены");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав доступа");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("на диске нет места");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case EIO:
        return QStringLiteral("ошибка чтения или записи диска");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл занят другой программой");
    default:
        return {};
    }
}

QString FileErrorText(const Exception& error) {
    const auto* file = dynamic_cast<const EStreamError*>(&error);
    // Errors that are not stream errors, or have no file name, are shown with their own message.
    if (!file || file->FileName().isEmpty())
        return error.Message();
    // Example: "Cannot create file ..." for C:/a/b.db with ENOSPC gives the create text, the
    // quoted name C:\a\b.db on Windows, ": на диске нет места" and a full stop.
    QString text = FileOperation(error.Message()) + QStringLiteral(" \"") +
                   QDir::toNativeSeparators(file->FileName()) + QLatin1Char('"');
    const QString reason = FileReason(file->SystemError());
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text + QLatin1Char('.');
}
