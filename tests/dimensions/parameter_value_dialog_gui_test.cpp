// The value of a parametric dimension asked in the parameter value dialog:
// the offered values with the current length, run inside an input context;
// a chosen or typed value stretches the parts, an empty one asks again,
// Cancel leaves everything as it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/parametric_choice_dialogs.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "foundation/grow_array.h"
#include "app/input_context.h"
#include "model/drawing_units.h"
#include "model/geometry_edits.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "platform/message_box.h"
#include "projectfile/undo.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// What the dialog showed and whether it ran inside its own input context.
struct Seen {
    std::vector<std::string> entries;
    std::string current;
    std::string label;
    bool in_context = false;
};

// Takes the snapshot from inside the open handler, while the dialog and its input context are
// still live. It reads every combo entry, the current combo text and the text of the first QLabel
// found. It counts the dialog as in context only when the current input context has kind 2 and its
// window is this dialog.
Seen look(CParObjekt* d) {
    Seen s;
    for (int i = 0; i < d->combo()->count(); ++i)
        s.entries.push_back(d->combo()->itemText(i).toStdString());
    s.current = d->combo()->currentText().toStdString();
    s.label = d->findChild<QLabel*>()->text().toStdString();
    const InputContext* context = ui2_current_input_context();
    // A null current context counts as not in context rather than being dereferenced.
    s.in_context = context && context->kind == 2 && context->window == d;
    return s;
}

// Each test starts from a two-point part running from x = 0 to x = 100, in millimetres. A
// highlighted type-1 dimension named "?Width" joins the two points. Each test asks for its value
// through dim_set_value and then reads back where the far point ended up.
class ParameterValueDialog : public ::testing::Test {
protected:
    StartedDocument d;
    IntList parts{}, groups{};
    int far = 0;        // the point at x = 100
    int dimension = 0;  // type 1 from x = 0 to x = 100
    // The tests expect the offered entries to be "80", "120" and "150", so the first row, "Width",
    // is not among them.
    char values[4][25] = {"Width", "80", "120", "150"};

    void SetUp() override {
        // Message-box scripting is off for these tests; TearDown switches it back on.
        platform_message_box_set_scripted(false);
        unit_set_drawing_unit(d.d, "mm", 0);
        // Undo snapshots, the fresh-document flag and the modified flag are all cleared first. The
        // modified flag read after a case then reflects only what the asked value changed.
        projfile_undo_snapshots_armed(0);
        projfile_fresh_document_flag(0);
        projfile_modified_flag(0);
        // The number the next point will get is captured before it is added, so that the part
        // entry and ref1 can name it.
        const int first = d->points.count + 1;
        doc_add_point_xyz(d.d, 0, 0, 0, 0);
        far = doc_add_point_xyz(d.d, 0, 100, 0, 0);
        // The part's entry spans the points from first to far, so stretching the dimension moves
        // far.
        array_int_append(doc_add_part_with_entry(d.d, 1, 1, first, far, 1, 0, 0, 0), &parts);
        dimension = dim_add(d.d);
        Dimension& r = d->dims.records[dimension];
        r.type = 1;
        r.plane = 1;
        r.ref1 = DimensionRef{1, first, 0, 0, 0};
        r.ref2 = DimensionRef{1, far, 0, 0, 0};
        r.line_distance = 10;
        r.text_height = 2.5;
        r.in_object_units = 1;
        r.layer = 1;
        r.text_ratio = 0.5;
        std::snprintf(r.name, sizeof r.name, "%s", "?Width");
        // The highlight is set so that a cancelled dialog can be checked for clearing it.
        dim_set_highlight(d.d, dimension, 1);
    }
    void TearDown() override {
        array_free(&parts);
        array_free(&groups);
        platform_message_box_set_scripted(true);
        projfile_modified_flag(0);
    }
    // Asks the value as a merge does, with the three values offered.
    int ask(double* value) {
        // Passes the fixture's part and group lists and three value rows. The cases below expect 1
        // after OK, with the value written to *value, and -2 after Cancel.
        return dim_set_value(d.d, 0, dimension, 0, "Width", 1, value, 0, 0, 0, 0, &parts, &groups,
                             nullptr, 3, values, nullptr, 1);
    }
    // Only the UCS x of the far point is returned, since the dimension measures along x from x =
    // 0.
    double far_x() {
        double x = 0, y = 0, z = 0;
        doc_point_ucs(*d.d, 0, far, &x, &y, &z);
        return x;
    }
};

// Each case scripts one dialog opening: its action runs inside the dialog, then the named button
// is pressed.
TEST_F(ParameterValueDialog, AChosenOrTypedValueReachesTheDimension) {
    const struct Case {
        const char* what;
        std::function<void(CParObjekt*)> act;
        const char* button;
        int result;
        double far_x;
    } cases[] = {
        {"an offered value chosen", [](CParObjekt* p) { p->combo()->setCurrentIndex(2); }, "ok", 1,
         120},
        {"a value typed", [](CParObjekt* p) { retype(p->combo()->lineEdit(), "135"); }, "ok", 1,
         135},
        {"an expression typed", [](CParObjekt* p) { retype(p->combo()->lineEdit(), "100+60"); },
         "ok", 1, 160},
        {"the current length kept", [](CParObjekt*) {}, "ok", 1, 100},
        {"cancelled after a choice", [](CParObjekt* p) { p->combo()->setCurrentIndex(3); },
         "cancel", -2, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the unstretched row.
        doc_point_move(d.d, far, 100 - far_x(), 0, 0, 0);
        // Highlight and modified flag are reset per case because the cancel case checks the
        // highlight and every case checks the flag.
        dim_set_highlight(d.d, dimension, 1);
        projfile_modified_flag(0);
        Seen seen;
        when_open<CParObjekt>(
            [&](CParObjekt* p) {
                seen = look(p);
                c.act(p);
            },
            c.button);
        double value = 0;
        // Typing "100+60" yields 160, so the field takes an expression, not just a number.
        EXPECT_EQ(ask(&value), c.result);
        EXPECT_NEAR(far_x(), c.far_x, 1e-9);
        EXPECT_TRUE(seen.in_context);
        // The current length is not among the offered values: it comes first.
        EXPECT_EQ(seen.entries, (std::vector<std::string>{"100", "80", "120", "150"}));
        EXPECT_EQ(seen.current, "100");
        EXPECT_EQ(seen.label, "Width");
        if (c.result == 1) {
            // On OK the returned value equals the new far x, since the dimension starts at x = 0.
            EXPECT_DOUBLE_EQ(value, c.far_x);
        } else {
            // A cancelled dialog turns the highlight off even though nothing moved.
            EXPECT_EQ(dim_highlight(d.d, dimension, 0), 0);
        }
        // Only a changed length marks the document modified; keeping 100 or cancelling leaves the
        // flag at 0.
        EXPECT_EQ(projfile_modified_flag(-1), c.far_x != 100 ? 1 : 0) << "one undo step";
    }
}

// The nested when_open is registered from inside the first handler, so it scripts the second
// opening, the one caused by the empty value.
TEST_F(ParameterValueDialog, AnEmptyValueAsksAgainAndAnOfferedCurrentValueIsPreselected) {
    int opened = 0;
    Seen second;
    when_open<CParObjekt>(
        [&](CParObjekt* p) {
            ++opened;
            // An empty field confirmed with OK does not set a value; the dialog opens once more.
            retype(p->combo()->lineEdit(), "");
            when_open<CParObjekt>(
                [&](CParObjekt* again) {
                    ++opened;
                    second = look(again);
                    // In the list "100", "80", "120", "150", index 3 is "150".
                    again->combo()->setCurrentIndex(3);
                },
                "ok");
        },
        "ok");
    double value = 0;
    EXPECT_EQ(ask(&value), 1);
    // Exactly two openings: the empty one and the one that chose 150.
    EXPECT_EQ(opened, 2);
    EXPECT_NEAR(far_x(), 150, 1e-9);

    // Now 150 long: the offered "150" is preselected and nothing is added.
    when_open<CParObjekt>([&](CParObjekt* p) { second = look(p); }, "ok");
    EXPECT_EQ(ask(&value), 1);
    // With the length already equal to an offered value, no leading current-length entry is added.
    EXPECT_EQ(second.entries, (std::vector<std::string>{"80", "120", "150"}));
    EXPECT_EQ(second.current, "150");
    EXPECT_NEAR(far_x(), 150, 1e-9);
}

}  // namespace KV_FILE_ID
