// The main window's base information items: the window is made with the
// main window and opened on the page the item names.
#include "settings/Statistic.h"
#include "ui/Unit1.h"

#include <QAction>

TStatisticForm& TForm1::StatisticDialog() {
    if (auto* dialog =
            findChild<TStatisticForm*>(QStringLiteral("StatisticForm"), Qt::FindDirectChildrenOnly))
        return *dialog;
    return *new TStatisticForm(this, m_prompts); // owned by this window
}

namespace {

void ShowStatistic(TForm1& form, const QString& item) {
    if (!ActiveBase)
        return;
    TStatisticForm& dialog = form.StatisticDialog();
    dialog.Mode = form.Command(item)->data().toInt();
    dialog.exec();
}

} // namespace

void TForm1::FragmentMenuItemClick() {
    ShowStatistic(*this, QStringLiteral("FragmentMenuItem"));
}

void TForm1::DiskNumbersMenuItemClick() {
    ShowStatistic(*this, QStringLiteral("DiskNumbersMenuItem"));
}
