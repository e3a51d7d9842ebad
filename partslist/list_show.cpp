// Which parts list the parts-list window shows.
#include <QWidget>

#include "app/services_used.h"
#include "partslist/list_defs.h"
#include "partslist/list_display.h"
#include "partslist/list_window.h"

int pl_show_list(QWidget* window, int list_id) {
    if (auto* display = dynamic_cast<CSl2ListDisplay*>(window)) display->show_list(list_id);
    return 0;
}
