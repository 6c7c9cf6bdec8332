#include "WidgetPrompts.h"

#include "InfoRepairForm.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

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
    for (const TButtonKind& k : ButtonKinds)
        if (buttons & k.Flag)
            standard |= k.Button;
    box.setStandardButtons(standard ? standard : QMessageBox::Ok);
    const int answer = box.exec();
    for (const TButtonKind& k : ButtonKinds)
        if (answer == k.Button)
            return k.Result;
    return TModalResult::None;
}

TReadErrorChoice TWidgetPrompts::ReadError(const TReadErrorReport& report) {
    TInfoRepairForm form(m_parent);
    form.SetReport(report);
    return form.Ask();
}

QString TWidgetPrompts::ChooseSaveFile(const QString& caption, const QString& folder,
                                       const QString& filter) {
    return QFileDialog::getSaveFileName(m_parent, caption, folder, filter);
}
