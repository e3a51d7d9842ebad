// Closing a docked panel (see dialog_bar_close.h).
#include "dialogs/dialog_bar_close.h"

#include <QDockWidget>

void dlg_bar_hide_on_close(QDockWidget* bar) {
    if (!bar) return;
    bar->setAttribute(Qt::WA_DeleteOnClose, false);
    bar->hide();
}
