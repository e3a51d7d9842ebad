// The Document of the layer dialog tests: box parts on layers 1 (one),
// 2 (three) and 12 (two), a dimension on layer 3 and a 2D text on layer 4;
// layer 1 is named "Alpha"; one layer state "Original layers". Plus a helper
// that acts on a dialog of type T once it is shown.
#pragma once

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <functional>

#include "drawing2d/texts.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"

namespace kvtest {

struct LayerDocument : StartedDocument {
    LayerDocument() {
        doc_layers_cleanup();
        const int layers[] = {1, 2, 2, 2, 12, 12};
        double x = 0;
        for (int layer : layers) {
            const int part = add_box_part(d, {x, 0, 0}, {x + 10, 10, 10});
            doc_part_set_layer(d, part, layer);
            x += 20;
        }
        d->dims.count = 1;
        doc_alloc_dimensions(d);
        d->dims.records[1].type = 3;
        d->dims.records[1].layer = 3;
        text2d_create(d, "Note", 1, 1, 0, 0, 0, 0, 0, 0, 4, 1, 0, 400, 0, 5, 0, "Arial");
        std::strcpy(d->layers.names[1], "Alpha");
        doc_layer_sets_ensure(d);
    }
};

// Once a visible dialog of type T exists: runs `act` on it.
template <class T>
void when_shown(std::function<void(T*)> act, int tries = 200) {
    QTimer::singleShot(20, [act, tries] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<T*>(w);
            if (dialog && dialog->isVisible()) {
                act(dialog);
                return;
            }
        }
        if (tries > 0) when_shown<T>(act, tries - 1);
    });
}

}  // namespace kvtest
