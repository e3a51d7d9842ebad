// Showing and hiding parts in the started program's 3D view under Xvfb
// (the sample project): the part items of the context menu over a board,
// and "Selected parts visible" with boards clicked in the pane.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "input/pick_loops.h"
#include "loop_script.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/part_assignments.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "ogl2/view_transform.h"
#include "platform/message_box.h"
#include "platform/popup_menu.h"
#include "started_app.h"
#include "view_pixels.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

class PartVisibilityGui : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedAppInView::SetUp();
        ASSERT_TRUE(show_view());
        ASSERT_GT(theDocument.parts.count, 2) << "the sample is open";
        ASSERT_TRUE(view_settle(view_));
        platform_popup_menus_clear_shown();
    }
    void TearDown() override {
        platform_popup_menus_clear_shown();
        StartedApp::TearDown();
    }

    struct Spot {
        int part = 0;
        double fx = 0, fy = 0;  // pane fractions
    };
    // A place in pane 0 where the pointer picks part p: the projected
    // centres of its faces, tried in turn.
    Spot spot_of(int part) {
        const ViewTransform* vt = view_->view_transform(0);
        const int first = doc_part_first_face(theDocument, part);
        const int last = doc_part_last_face(theDocument, part);
        for (int f = first; f >= 1 && f <= last; ++f) {
            int n = 0;
            const int* entries = doc_face_index_list_and_count(theDocument, 0, f, &n);
            Point3 c{0, 0, 0};
            int used = 0;
            for (int i = 0; entries && i < n && entries[i] > 0; ++i, ++used) {
                Point3 p{};
                doc_point_xyz(theDocument, 0, entries[i], &p);
                c.x += p.x, c.y += p.y, c.z += p.z;
            }
            if (used == 0) continue;
            c.x /= used, c.y /= used, c.z /= used;
            Point3 e{};
            ogl2_camera_project_point(vt, &e, &c);
            const double fx = (e.x - vt->x0) / (vt->x1 - vt->x0);
            const double fy = (e.y - vt->y0) / (vt->y1 - vt->y0);
            if (fx < 0.02 || fx > 0.98 || fy < 0.02 || fy > 0.98) continue;
            ui2_note_mouse_view_position(view_->msg_handle(), 0, fx, fy);
            if (pick_part_under_cursor(&theDocument, nullptr) == part) return {part, fx, fy};
        }
        return {};
    }
    // Two parts that can be picked, each at a spot of its own.
    std::vector<Spot> boards(size_t n) {
        std::vector<Spot> out;
        for (int p = 1; p <= theDocument.parts.count && out.size() < n; ++p) {
            const Spot s = spot_of(p);
            if (s.part) out.push_back(s);
        }
        return out;
    }
    QPoint pixel(const Spot& s) {
        const ViewRect& r = *view_->GetViewRect(0);
        return QPoint(int(r.x + s.fx * r.width),
                      view_->client_height() - int(r.y + s.fy * r.height));
    }
    void right_click(const Spot& s, int answer) {
        platform_message_box_queue_answer(answer);
        QTest::mouseMove(view_, pixel(s));
        QTest::mousePress(view_, Qt::RightButton, {}, pixel(s));
        QTest::mouseRelease(view_, Qt::RightButton, {}, pixel(s), 20);
        view_settle(view_);
    }
    std::vector<int> visible_parts() {
        std::vector<int> v;
        for (int p = 1; p <= theDocument.parts.count; ++p)
            if (!doc_part_is_hidden(theDocument, p)) v.push_back(p);
        return v;
    }
};

TEST_F(PartVisibilityGui, ContextMenuOverABoardAndSelectedPartsVisible) {
    const std::vector<Spot> two = boards(2);
    ASSERT_EQ(two.size(), 2u);
    const std::vector<int> all = visible_parts();
    const QImage before = view_grab(view_);

    right_click(two[0], 45040);
    ASSERT_EQ(platform_popup_menus_shown().size(), 1u);
    const auto& items = platform_popup_menus_shown()[0].items;
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(items[0].id, 45040);
    EXPECT_EQ(items[1].id, 45041);
    EXPECT_EQ(items[2].id, 45069);
    EXPECT_EQ(items[3].id, 45039);
    EXPECT_TRUE(items[4].separator);
    EXPECT_EQ(visible_parts(), std::vector<int>{two[0].part});
    EXPECT_NE(view_grab(view_), before);

    right_click(two[0], 45039);
    EXPECT_EQ(visible_parts(), all);

    // "Selected parts visible": two boards clicked, Enter, then Escape ends
    // the tool when it asks again.
    const auto waiting = [] {
        const InputContext* c = ui2_current_input_context();
        return c && c->waiting;
    };
    LoopScript script;
    // Started from the menu, the selection still says how far it got and
    // how it ends.
    QString first_prompt;
    script.then([this, &first_prompt] { first_prompt = frame_->prompt_line()->text(); }, waiting);
    for (const Spot& s : two)
        script.then([this, s] { ui2_post_button_up(view_->msg_handle(), 0, s.fx, s.fy, 1, 0, 1); },
                    waiting);
    script.then([] { ui2_post_accept_event(2, 0); }, waiting)
        .then([] { ui2_post_cancel_event(512, 0); }, waiting);
    script.start();
    ui2_execute_command(&theDocument, 45069, nullptr);
    EXPECT_TRUE(script.finished());
    std::vector<int> expected{two[0].part, two[1].part};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(visible_parts(), expected);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
    EXPECT_EQ(first_prompt.toStdString(), "0 selected; Accept with Ok-key");
}

// "Selected parts visible" with a board's name typed while the pointer is
// over the view: the keys go to the command-input edit, Enter sends them to
// the running selection, which takes every part of that name; a second
// Enter confirms and Escape ends the repeating tool.
TEST_F(PartVisibilityGui, ANameTypedOverTheViewSelectsThePartsOfThatName) {
    const auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    // A name that is a plain word (no digits-only text, no wildcard).
    std::string name;
    for (int p = 1; p <= theDocument.parts.count && name.empty(); ++p) {
        const std::string n = doc_part_display_name(theDocument, p);
        const bool plain = std::all_of(n.begin(), n.end(), [](unsigned char c) {
            return c > ' ' && c < 0x7F && c != '*' && c != '?';
        });
        if (plain &&
            std::any_of(n.begin(), n.end(), [](unsigned char c) { return std::isalpha(c); }))
            name = n;
    }
    ASSERT_FALSE(name.empty()) << "the sample names its boards";
    std::vector<int> expected;
    for (int p = 1; p <= theDocument.parts.count; ++p)
        if (doc_part_is_changeable(theDocument, p) &&
            upper(doc_part_display_name(theDocument, p)) == upper(name))
            expected.push_back(p);
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), static_cast<size_t>(theDocument.parts.count));

    QLineEdit* edit = frame_->command_input();
    ASSERT_NE(edit, nullptr);
    const auto waiting_for_text = [] {
        const InputContext* c = ui2_current_input_context();
        return c && c->waiting && ui2_input_accepts_typed_text();
    };
    const QString typed = QString::fromStdString(upper(name));
    QString in_edit;
    LoopScript script;
    script
        .then(
            [this, typed] {
                for (const QChar c : typed) QTest::keyClick(view_, c.toLatin1());
            },
            waiting_for_text)
        .then(
            [&] {
                in_edit = edit->text();
                QTest::keyClick(view_, Qt::Key_Return);
            },
            waiting_for_text)
        .then([this] { QTest::keyClick(view_, Qt::Key_Return); }, waiting_for_text)
        .then([this] { QTest::keyClick(view_, Qt::Key_Escape); }, waiting_for_text);
    script.start();
    ui2_execute_command(&theDocument, 45069, nullptr);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(in_edit.toStdString(), upper(name));
    EXPECT_EQ(visible_parts(), expected);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

}  // namespace KV_FILE_ID
