// The hatch properties dialog as the user sets a hatch: what it shows of the
// values it is given, which controls each type enables, the file search of
// pattern and bitmap hatches, the pens and line types of a pattern file,
// the values OK hands back, and the live application to the faces.
#include "dialogs/hatch_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <functional>
#include <string>

#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "foundation/grow_array.h"
#include "model/document.h"
#include "model/line_types.h"
#include "model/part_assignments.h"
#include "model/part_info_columns.h"
#include "model/services_used.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/fake_view.h"
#include "tests/support/test_document.h"
#include "views/view_registry.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Fixture for every hatch test. File dialogs run scripted, so a search takes the next queued
// answer, while message boxes are not scripted. The line type table is set up before any dialog is
// built. The default values are type 1 (regular in the table of the control test), distance 5,
// angle 45, pen 3 and line type 2; the first test reads these back, for example pen 3 as combo
// index 2.
class HatchDialog : public ::testing::Test {
protected:
    HatchDialog() {
        platform_message_box_set_scripted(false);
        platform_file_dialog_set_scripted(true);
        linetype_table_init();
        values.type = 1;
        values.distance = 5;
        values.angle = 45;
        values.pen = 3;
        values.linetype = 2;
    }
    // Turns the two scripted switches back the other way from the constructor, file dialog first.
    ~HatchDialog() override {
        platform_file_dialog_set_scripted(false);
        platform_message_box_set_scripted(true);
    }
    // Runs the dialog on `values` with the action, then clicks the button;
    // `values` becomes what the dialog holds at the end.
    int run(std::function<void(CSchraffurDialog*)> act, const char* button, int live = 0,
            int coating = 0, std::vector<int> faces = {}) {
        // The action and the button are registered before DoModal, because DoModal blocks until a
        // button closes the dialog.
        when_open<CSchraffurDialog>(act, button);
        // Passes live, coating and faces on unchanged. Live 1 with a face list lets a test watch
        // the faces change while the dialog is open.
        CSchraffurDialog dialog(doc.d, live, coating, values, std::move(faces), nullptr);
        const int code = dialog.DoModal();
        // The values are read back whichever button closed the dialog, so tests can check what
        // Cancel hands back as well as OK.
        values = dialog.values();
        // DoModal's code is returned as is: 1 after OK and 2 after Cancel in these tests.
        return code;
    }
    StartedDocument doc;
    // The fake frame's view counts redraws, which the live test uses to count applications.
    FakeFrame frame;
    // Value-initialised first, so fields the constructor does not set, such as object_units and
    // the file name, start at zero or empty.
    HatchDialogValues values{};
};

TEST_F(HatchDialog, OpensShowingTheValues) {
    std::string distance, angle, title, file_title;
    int pen = -1, linetype = -1;
    bool regular = false, units = true, longest = false, coating_shown = true;
    // The only value set away from the fixture's defaults, so the longest-edge box is expected to
    // open checked.
    values.align_to_longest_edge = 1;
    EXPECT_EQ(run(
                  [&](CSchraffurDialog* d) {
                      regular = d->type_button(1)->isChecked();
                      distance = d->distance_edit()->text().toStdString();
                      angle = d->angle_edit()->text().toStdString();
                      pen = d->pen_combo()->currentIndex();
                      linetype = d->linetype_combo()->currentIndex();
                      units = d->object_units_box()->isChecked();
                      longest = d->longest_edge_box()->isChecked();
                      // isVisibleTo asks whether the button would show with the dialog, which
                      // works here while the dialog is still being opened.
                      coating_shown = d->type_button(9)->isVisibleTo(d);
                      title = d->windowTitle().toStdString();
                      file_title = d->file_title()->text().toStdString();
                  },
                  "cancel"),
              2);
    EXPECT_TRUE(regular);
    EXPECT_EQ(distance, "5");
    EXPECT_EQ(angle, "45");
    // The combos are zero-based over one-based numbers: pen 3 sits at index 2 and line type 2 at
    // index 1.
    EXPECT_EQ(pen, 2);
    EXPECT_EQ(linetype, 1);
    EXPECT_FALSE(units);
    EXPECT_TRUE(longest);
    EXPECT_FALSE(coating_shown) << "no coating text when hatching";
    EXPECT_EQ(title, "TYPE OF HATCHING");
    EXPECT_EQ(file_title, "File path");

    // Face coating: the coating text is offered and titles its file group.
    values.type = 9;
    // file_name is a fixed char array; with coating it holds the coating text, which titles the
    // file group.
    std::strcpy(values.file_name, "Oak veneer");
    // The arguments after the button are live 0 and coating 1, which is what makes the
    // coating-text type offered.
    run(
        [&](CSchraffurDialog* d) {
            coating_shown = d->type_button(9)->isVisibleTo(d);
            title = d->windowTitle().toStdString();
            file_title = d->file_title()->text().toStdString();
        },
        "cancel", 0, 1);
    EXPECT_TRUE(coating_shown);
    EXPECT_EQ(title, "FACE COATING");
    EXPECT_EQ(file_title, "Coating text");
}

// Each expected string has one character per control in the column order of the comment, compared
// against the enabled states read after each type is clicked.
TEST_F(HatchDialog, EveryTypeEnablesTheControlsOfItsRow) {
    // Columns: distance, angle, pen, line type, object units, longest edge,
    // file, search, lines, own pen, pens from file, own line type, line
    // types from file.
    const char* const expected[10] = {
        "0000000000000",  // none
        "1111110011010",  // regular
        "1111110011010",  // grid
        "1011100011010",  // equal height
        "1011100011010",  // gradient
        "0010000011000",  // filled
        "0011111111111",  // pattern
        "1110110011000",  // concrete
        "1100111100000",  // bitmap
        "0000001000000",  // coating text
    };
    // A file is set, so choosing a pattern or a bitmap does not search.
    std::strcpy(values.file_name, "/tmp/pattern.kvo");
    run(
        [&](CSchraffurDialog* d) {
            // The list ends on 1 again, so it also checks that leaving coating text (all off but
            // the file) turns the regular row's controls back on.
            for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1}) {
                d->type_button(type)->click();
                std::string states;
                // Walks every hatch control by its index cast to DlgHatchControl, which is the
                // order the expected strings use.
                for (int c = 0; c < kHatchControlCount; ++c)
                    states += d->control(static_cast<DlgHatchControl>(c))->isEnabled() ? '1' : '0';
                EXPECT_EQ(states, expected[type]) << "type " << type;
            }
        },
        "cancel", 0, 1);
    // The set file name kept the pattern (6) and bitmap (8) clicks from searching.
    EXPECT_EQ(platform_file_dialog_shown_count(), 0);
}

// With no file name, clicking pattern searches at once. The cancelled search drops the type to
// none, whose row disables everything, so the pen combo goes grey, and OK hands back type 0 with
// an empty name.
TEST_F(HatchDialog, PatternWithoutAFileSearchesAtOnceAndACancelFallsBackToNone) {
    platform_file_dialog_queue_answer("");  // cancelled
    int searches = -1;
    bool none = false, pen_enabled = true;
    EXPECT_EQ(run(
                  [&](CSchraffurDialog* d) {
                      d->type_button(6)->click();
                      searches = platform_file_dialog_shown_count();
                      none = d->type_button(0)->isChecked();
                      pen_enabled = d->pen_combo()->isEnabled();
                  },
                  "ok"),
              1);
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(none);
    EXPECT_FALSE(pen_enabled);
    EXPECT_EQ(values.type, 0);
    EXPECT_EQ(values.file_name[0], '\0');
}

// Pen 0 and line type 0 open with the "from file" source buttons checked. A cancelled search
// started by hand leaves every byte of the values as they were.
TEST_F(HatchDialog, ACancelledSearchKeepsAFileAlreadySet) {
    values.type = 6;
    std::strcpy(values.file_name, "/tmp/pattern.kvo");
    values.pen = 0;
    values.linetype = 0;
    const HatchDialogValues before = values;
    platform_file_dialog_queue_answer("");
    bool pens_from_file = false, linetypes_from_file = false;
    run(
        [&](CSchraffurDialog* d) {
            pens_from_file = d->pen_source(1)->isChecked();
            linetypes_from_file = d->linetype_source(1)->isChecked();
            d->search_button()->click();
        },
        "ok");
    EXPECT_TRUE(pens_from_file);
    EXPECT_TRUE(linetypes_from_file);
    EXPECT_EQ(platform_file_dialog_shown_count(), 1);
    EXPECT_EQ(std::memcmp(&values, &before, sizeof values), 0);
}

// A chosen pattern file switches the pen and line type to 0, taking them from the file. A chosen
// bitmap keeps pen 3 and line type 2. Either way the angle of 30 becomes 0, and the file dialog's
// first filter names the file kind.
TEST_F(HatchDialog, AChosenFileTakesThePensOfAPatternAndNoneOfABitmap) {
    const struct Case {
        int type;
        const char* file;
        int pen, linetype;
        bool from_file;
    } cases[] = {
        {6, "/tmp/tiles.kvo", 0, 0, true},
        {8, "/tmp/wood.png", 3, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Reset for each case, so the first case's pattern file does not stop the second case from
        // searching.
        values = HatchDialogValues{};
        values.type = 1;
        values.angle = 30;
        values.pen = 3;
        values.linetype = 2;
        platform_file_dialog_queue_answer(c.file);
        // The shown count is cumulative over the loop, so the case compares against its own
        // starting count.
        const int shown = platform_file_dialog_shown_count();
        std::string angle, shown_file;
        bool pens_from_file = !c.from_file;
        run(
            [&](CSchraffurDialog* d) {
                d->type_button(c.type)->click();
                angle = d->angle_edit()->text().toStdString();
                shown_file = d->file_edit()->text().toStdString();
                pens_from_file = d->pen_source(1)->isChecked();
            },
            "ok");
        EXPECT_EQ(platform_file_dialog_shown_count(), shown + 1) << "searched at once";
        EXPECT_EQ(values.type, c.type);
        EXPECT_STREQ(values.file_name, c.file);
        EXPECT_EQ(values.pen, c.pen);
        EXPECT_EQ(values.linetype, c.linetype);
        EXPECT_EQ(values.angle, 0);
        EXPECT_EQ(angle, "0") << "the field shows the angle the hatch now has";
        EXPECT_EQ(pens_from_file, c.from_file);
        // Checks only that the last character of the chosen path appears in the file field, not
        // the whole path.
        EXPECT_NE(shown_file.find(c.file[std::strlen(c.file) - 1]), std::string::npos);
        // A pattern asks for a project file, a bitmap for an image.
        const std::string filters = platform_file_dialog_last().filters.empty()
                                        ? ""
                                        : platform_file_dialog_last().filters.front().patterns;
        EXPECT_NE(filters.find(c.type == 6 ? "kvo" : "png"), std::string::npos) << filters;
    }
}

TEST_F(HatchDialog, TypedValuesAndChosenPensComeBackOnOk) {
    EXPECT_EQ(run(
                  [](CSchraffurDialog* d) {
                      // "abc" is not a number, so the angle stays at 45 while the dialog is still
                      // open; retyping 45 leaves it there for OK.
                      retype(d->distance_edit(), "7.5");
                      retype(d->angle_edit(), "abc");  // no number: the angle stays
                      EXPECT_EQ(d->values().angle, 45);
                      retype(d->angle_edit(), "45");
                      d->pen_combo()->setCurrentIndex(5);
                      // setCurrentIndex alone does not emit activated, which Qt sends only for
                      // user choices, so the signal is emitted by hand. Index 5 gives pen 6 and
                      // index 3 gives line type 4.
                      Q_EMIT d->pen_combo()->activated(5);
                      d->linetype_combo()->setCurrentIndex(3);
                      Q_EMIT d->linetype_combo()->activated(3);
                      // Both boxes start unchecked (object_units is zero, and the first test's
                      // longest-edge value does not carry over), so one click each sets them to 1.
                      d->object_units_box()->click();
                      d->longest_edge_box()->click();
                  },
                  "ok"),
              1);
    EXPECT_EQ(values.distance, 7.5);
    EXPECT_EQ(values.angle, 45);
    EXPECT_EQ(values.pen, 6);
    EXPECT_EQ(values.linetype, 4);
    EXPECT_EQ(values.object_units, 1);
    EXPECT_EQ(values.align_to_longest_edge, 1);

    // A pattern's own pen replaces the file's; the file's comes back by its button.
    values.type = 6;
    std::strcpy(values.file_name, "/tmp/pattern.kvo");
    values.pen = 0;
    values.linetype = 0;
    run(
        [](CSchraffurDialog* d) {
            // Choosing own pen index 4 gives pen 5 in place of the file's 0. Switching line types
            // to own and back to the file leaves line type 0.
            d->pen_combo()->setCurrentIndex(4);
            Q_EMIT d->pen_combo()->activated(4);
            d->linetype_source(0)->click();
            d->linetype_source(1)->click();
        },
        "ok");
    EXPECT_EQ(values.pen, 5);
    EXPECT_EQ(values.linetype, 0);
}

// A distance or angle that is no number, or one out of its range, never
// reaches the faces and is refused at OK with a message naming the field and
// the range: the dialog stays open and Cancel hands back the values given.
TEST_F(HatchDialog, BadDistancesAndAnglesAreRefusedAtOk) {
    // Scripted message boxes record their text, so the refusal message can be checked without a
    // window.
    platform_message_box_set_scripted(true);
    add_mesh_part(doc.d, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, {{1, 2, 3, 4}});
    const int face = 1;
    const std::string distance = "Distance: please enter a number from 0.01 to 100000.";
    const std::string angle = "Angle: please enter a number from -360 to 360.";
    struct Case {
        const char* field;
        const char* value;
        const std::string& message;
    };
    const Case cases[] = {
        {"distance", "abc", distance}, {"distance", "-5", distance},
        {"distance", "0", distance},   {"distance", "99999999", distance},
        {"angle", "abc", angle},       {"angle", "-400", angle},
        {"angle", "99999999", angle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = \"" + c.value + "\"");
        platform_message_box_clear_shown();
        values.type = 1;
        values.distance = 5;
        values.angle = 45;
        bool stayed_open = false;
        HatchDialogValues while_open{};
        double face_spacing = 0;
        EXPECT_EQ(run(
                      [&](CSchraffurDialog* d) {
                          // Sets the text by the line edit's object name, which is the field name
                          // of the case.
                          d->findChild<QLineEdit*>(c.field)->setText(c.value);
                          while_open = d->values();
                          // Live mode with face 1 is on, yet the face keeps spacing 5 while the
                          // bad text sits in the field.
                          face_spacing = hatch_face_spacing(*doc.d, face);
                          d->findChild<QPushButton*>("ok")->click();
                          // After OK is refused the dialog is still visible; the harness then
                          // presses Cancel, which gives code 2.
                          stayed_open = d->isVisible();
                      },
                      "cancel", 1, 0, {face}),
                  2);
        EXPECT_TRUE(stayed_open);
        EXPECT_EQ(while_open.distance, 5);
        EXPECT_EQ(while_open.angle, 45);
        EXPECT_DOUBLE_EQ(face_spacing, 5);
        EXPECT_EQ(values.distance, 5);
        EXPECT_EQ(values.angle, 45);
        ASSERT_EQ(platform_message_box_shown().size(), 1u);
        EXPECT_EQ(platform_message_box_shown()[0].text, c.message);
    }
    // Puts message boxes back to non-scripted, as the fixture constructor had them.
    platform_message_box_set_scripted(false);
}

// Choosing concrete (7) forces line type 1 and leaves pen 3 untouched.
TEST_F(HatchDialog, ConcreteDrawsWithLineTypeOne) {
    run([](CSchraffurDialog* d) { d->type_button(7)->click(); }, "ok");
    EXPECT_EQ(values.type, 7);
    EXPECT_EQ(values.linetype, 1);
    EXPECT_EQ(values.pen, 3);
}

// The model's handle runs the window outside scripted mode; the core
// hatching of parts takes what OK hands back, and Cancel changes nothing.
TEST_F(HatchDialog, TheCoreHatchingOfPartsTakesTheDialogsValues) {
    const int part =
        add_mesh_part(doc.d, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, {{1, 2, 3, 4}});
    IntList parts{};
    array_int_append(part, &parts);

    // No run here: doc_assign_core_hatching opens the dialog itself, and when_open supplies the
    // clicks. The first call is cancelled and leaves the part's core hatch key at 0.
    when_open<CSchraffurDialog>(
        [](CSchraffurDialog* d) {
            d->type_button(2)->click();
            retype(d->distance_edit(), "8");
            retype(d->angle_edit(), "60");
        },
        "cancel");
    doc_assign_core_hatching(doc.d, &parts);
    EXPECT_EQ(doc_part_core_hatch(*doc.d, part), 0);

    when_open<CSchraffurDialog>(
        [](CSchraffurDialog* d) {
            d->type_button(2)->click();
            retype(d->distance_edit(), "8");
            retype(d->angle_edit(), "60");
        },
        "ok");
    doc_assign_core_hatching(doc.d, &parts);
    // After OK, the key is looked up to a style index, which must be at least 1. That style
    // carries the grid type 2, spacing 8 and angle 60 typed in the dialog.
    const int key = doc_part_core_hatch(*doc.d, part);
    const int style = hatch_find_style(*doc.d, key);
    ASSERT_GE(style, 1);
    EXPECT_EQ(hatch_style_type(*doc.d, style), 2);
    EXPECT_DOUBLE_EQ(hatch_style_spacing(*doc.d, style), 8);
    EXPECT_DOUBLE_EQ(hatch_style_angle(*doc.d, style), 60);
    array_free(&parts);
}

TEST_F(HatchDialog, LiveModeHatchesTheFacesOncePerChange) {
    add_mesh_part(doc.d, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, {{1, 2, 3, 4}});
    const int face = 1;
    // Registering the fake view lets the live application's redraws be counted.
    view_register_window(&frame.view);
    int opened = -1, after_distance = -1, after_type = -1, after_pen = -1;
    double spacing = 0;
    int type_after = -1;
    run(
        [&](CSchraffurDialog* d) {
            // Redraws counted after opening are the cost of one application; each later change
            // must add exactly that many again.
            opened = frame.view.redraws;
            d->distance_edit()->selectAll();
            // The selected "5" is replaced by a single keystroke, so the distance changes once, to
            // 9.
            QTest::keyClick(d->distance_edit(), Qt::Key_9);  // one change
            after_distance = frame.view.redraws;
            spacing = hatch_face_spacing(*doc.d, face);
            d->type_button(2)->click();
            after_type = frame.view.redraws;
            type_after = hatch_face_type(*doc.d, face);
            // Index 7 gives pen 8 on the face.
            d->pen_combo()->setCurrentIndex(7);
            Q_EMIT d->pen_combo()->activated(7);
            after_pen = frame.view.redraws;
        },
        "cancel", 1, 0, {face});
    // Unregistered before any ASSERT, so a failed assertion cannot leave the frame's view
    // registered.
    view_unregister_window(&frame.view);
    ASSERT_GE(opened, 1) << "applied once when it opens";
    EXPECT_EQ(after_distance - opened, opened);
    EXPECT_EQ(after_type - after_distance, opened);
    EXPECT_EQ(after_pen - after_type, opened);
    EXPECT_DOUBLE_EQ(spacing, 9);
    EXPECT_EQ(type_after, 2);
    EXPECT_EQ(hatch_face_pen(*doc.d, face), 8);
}

}  // namespace KV_FILE_ID
