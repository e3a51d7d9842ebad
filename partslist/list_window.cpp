// The parts-list window: an empty window until the parts lists draw.
#include "partslist/list_window.h"

#include <QWidget>

QWidget* pl_create_list_window(QWidget* parent, int id) {
    auto* w = new QWidget(parent);
    w->setObjectName("CSl2ListDisplay");
    w->setProperty("kv_window_id", id);
    w->hide();
    return w;
}
