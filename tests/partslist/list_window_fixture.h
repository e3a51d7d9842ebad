// The parts-list window over a small Document: parts with names and
// materials, groups, lists of given column types, and reading back what the
// window shows and draws.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QRect>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/attribute_columns.h"
#include "model/groups.h"
#include "model/part_info_columns.h"
#include "partslist/list_display.h"
#include "partslist/list_eval.h"
#include "platform/window_message.h"
#include "test_document.h"
#include "tests/model/solid_fixture.h"
#include "views/view_messages.h"

namespace kvtest {

// Owns the Document and a parentless window over it, sized 800x400. Parts that add_solid leaves
// with id 0 get ids from next_id, so the first is 101.
struct ListWindowTest : ::testing::Test {
    StartedDocument doc;
    std::unique_ptr<CSl2ListDisplay> window;
    int next_id = 100;

    void SetUp() override {
        window = std::make_unique<CSl2ListDisplay>(doc.d, nullptr);
        window->resize(800, 400);
    }

    int add_part(const char* name, const char* material, int group_key = 0) {
        Document* d = doc.d;
        const int p = add_solid(d, box_spec(600, 18, 400));
        if (doc_part_id(*d, p) == 0) doc_part_set_id(d, p, ++next_id);
        doc_part_set_name(d, p, name);
        // The material is set as a path; for "Oak" that is C:\Lib\Oak. The tests read back "Oak"
        // as the shown material.
        doc_part_set_material(d, p, (std::string("C:\\Lib\\") + material).c_str(), 0);
        // A group_key of 0 leaves the part in no group.
        if (group_key) doc_part_set_group_key(d, p, group_key);
        return p;
    }
    int add_group(const char* name) {
        const int g = doc_group_new_empty(doc.d);
        doc_group_set_name(doc.d, g, name);
        // Returns the group's key, not the index g, because add_part takes a key.
        return doc_group_key(*doc, g);
    }
    // A list with columns of these types, name sorted first.
    int add_list(const std::vector<int>& types, int flags = 1) {
        const int n = pl_add_list(doc.d);
        pl_set_list_flags(doc.d, n, flags);
        for (int type : types) {
            const int c = pl_add_column(doc.d, n);
            pl_set_column_type(doc.d, n, c, type, 1);
            // Only type-49 columns get sort order 1; every other column gets 0.
            pl_set_column_sort_order(doc.d, n, c, type == 49 ? 1 : 0);
        }
        return n;
    }
    std::string shown(int row, int column) {
        const QModelIndex i = window->list_model()->index(row, column);
        return window->list_model()->data(i, Qt::DisplayRole).toString().toStdString();
    }
    std::string cell(int n, int c, PLItemNode* item) {
        PLCellValue v{};
        // Computes the cell through list evaluation, apart from the window, so tests can compare
        // it with shown().
        pl_list_cell_value(doc.d, &v, n, c, item, 1, 0, 0);
        char buffer[256];
        pl_cell_text(doc.d, &v, n, c, buffer, sizeof buffer);
        // The text is copied before pl_clear_cell clears v. A null text gives "".
        std::string s = v.text ? v.text : "";
        pl_clear_cell(&v, &pl_list_ptr(doc.d, n)->interned);
        return s;
    }
    // The count includes the totals row.
    int rows() const { return window->list_model()->rowCount(); }
    int columns() const { return window->list_model()->columnCount(); }
    void redraw_and_paint() {
        // Tests read the model after this pair, for example after a moved column or a changed list
        // id.
        platform_send_message(window.get(), kViewMsgRedraw, 1, 0);
        window->grab();  // a paint
    }
};

// Whether a part of an image holds pixels that differ clearly from its
// background (the colour at its top left corner).
inline bool has_ink(const QImage& image, const QRect& r) {
    // Clipped to the image; an area that is empty after clipping has no ink.
    const QRect area = r.intersected(image.rect());
    if (area.isEmpty()) return false;
    const QColor bg = image.pixelColor(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The sum of per-channel differences must exceed 150. Against white, a grey of 200
            // gives 165 and counts as ink; a grey of 210 gives 135 and does not.
            if (std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) +
                    std::abs(c.blue() - bg.blue()) >
                150)
                return true;
        }
    return false;
}

}  // namespace kvtest
