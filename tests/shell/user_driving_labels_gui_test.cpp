// What the started program shows while the user measures, driven by the
// pointer and the keyboard: the labels of typed measuring points, the snap
// over parts whose layers are hidden, and the fly-by text of a toolbar
// button once the pointer has gone into the view.
#include "user_driving.h"

#include <cstring>

#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/layers.h"
#include "views/overlay_state.h"
#include "views/services_used.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The sample in its start view: a test before may have zoomed in.
void reset_view(Ogl2ProjDisplay* view) {
    ui2_execute_command(&theDocument, kCmdResetView, nullptr);
    while (ui2_deferred_command_pending()) ui2_run_deferred_command();
    ASSERT_TRUE(view_settle(view));
}

std::string first_line(const char* text) {
    const char* end = std::strchr(text, '\n');
    return end ? std::string(text, end) : std::string(text);
}

// Typed points in Measure distance: the marker line drawn for the result
// is labelled with the measured distance, never with the one to the
// pointer, and after a typed first point the new line shows no label of
// the measurement before.
TEST_F(UserDriving, TypedMeasuringPointsLabelTheMeasuredLine) {
    QAbstractButton* measure = toolbar_button(frame_, kCmdMeasureDistance);
    ASSERT_NE(measure, nullptr);
    reset_view(view_);
    const std::vector<Point3> spots = corners();
    ASSERT_GE(spots.size(), 2u) << "two corners of a board in sight";
    const Point3 a = spots[0], b = spots[1];
    ASSERT_GT(std::fabs(distance(a, b) - 500), 1) << "the pointer's distance differs";
    view_markers_reset();
    struct Taken {
        std::string result, label, live_after_first;
        int markers = 0;
    };
    std::vector<Taken> taken;
    const auto take = [&] {
        Taken t;
        t.result = frame_->prompt_line()->text().toStdString();
        t.markers = view_marker_count();
        t.label = view_marker_text(t.markers);
        taken.push_back(t);
    };
    const auto asks_second = [] {
        return waiting() && QString(frame_->command_input()->text()) == "and point:";
    };
    const auto asks_first = [] {
        return waiting() && QString(frame_->command_input()->text()) == "Distance between point";
    };
    Driver d(echo_);
    d.click(centre_of(measure));
    d.until(asks_first);
    d.move(at(false, 0.3, 0.3));
    // 1: the first point picked, the second typed as a distance toward the
    // pointer, which rests on another corner.
    d.click([this, a] { return screen_of(a); });
    d.until(asks_second);
    d.move(at(false, 0.6, 0.4));
    d.move([this, b] { return screen_of(b); });
    d.type("500");
    d.key("Return");
    d.until([] { return frame_->prompt_line()->text().contains("dr="); });
    d.then(take);
    // 2: both points typed as coordinates, the pointer still; the live
    // label of the new line is looked at before the pointer moves.
    d.until(asks_first);
    d.type("100,200,300");
    d.key("Return");
    d.until(asks_second);
    d.then([&] { taken.back().live_after_first = view_overlay_text(); });
    d.type("1100,200,300");
    d.key("Return");
    d.until([] { return view_marker_count() >= 2; });
    d.then(take);
    d.until(asks_first);
    d.key("Escape");
    d.until([] { return ui2_current_input_context() == nullptr; });
    d.idle = [](Driver& drv) { drv.finish(); };
    run(d);
    EXPECT_TRUE(d.failure.empty()) << d.failure;
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_NE(taken[0].result.find("dr= " + length_text(500)), std::string::npos)
        << taken[0].result;
    EXPECT_EQ(taken[0].markers, 1);
    EXPECT_EQ(first_line(taken[0].label.c_str()), length_text(500)) << taken[0].label;
    EXPECT_EQ(taken[0].live_after_first, "") << "the label of the measurement before";
    EXPECT_NE(taken[1].result.find("dr= " + length_text(1000)), std::string::npos)
        << taken[1].result;
    EXPECT_EQ(taken[1].markers, 2);
    EXPECT_EQ(first_line(taken[1].label.c_str()), length_text(1000)) << taken[1].label;
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

// The layers' visible switches as they were, put back when the test ends.
class LayersShownAgain {
public:
    LayersShownAgain() {
        for (int layer = 1; layer <= kLayerCount; ++layer)
            shown_[layer] = doc_layer_is_visible(theDocument, layer, 0, 0);
    }
    ~LayersShownAgain() {
        for (int layer = 1; layer <= kLayerCount; ++layer)
            doc_layer_set_visible(&theDocument, layer, shown_[layer]);
        view_redraw_all(&theDocument);
    }
    LayersShownAgain(const LayersShownAgain&) = delete;
    LayersShownAgain& operator=(const LayersShownAgain&) = delete;

private:
    int shown_[kLayerCount + 1] = {};
};

// Over the corners of a board the snap names what it found; once every
// layer that holds a part is hidden (as the layer selection leaves them:
// hidden, still selectable), the same pointer finds nothing of the model.
TEST_F(UserDriving, NoSnapToPartsOnHiddenLayers) {
    QAbstractButton* measure = toolbar_button(frame_, kCmdMeasureDistance);
    ASSERT_NE(measure, nullptr);
    reset_view(view_);
    const std::vector<Point3> spots = corners();
    ASSERT_GE(spots.size(), 2u) << "corners of a board in sight";
    const LayersShownAgain restore;
    // What the feedback's first line says over each corner: the snapped
    // element's caption or its part's name.
    const auto feel_corners = [&](std::vector<std::string>* felt) {
        Driver d(echo_);
        d.click(centre_of(measure));
        d.until(waiting);
        d.move(at(false, 0.5, 0.5));
        for (const Point3& p : spots) {
            d.move([this, p] { return screen_of(p) + QPoint(0, 1); });
            d.move([this, p] { return screen_of(p); });
            d.until([] { return ui2_cursor_feedback_current()[0] != '\0'; }, 300);
            d.then([felt] { felt->push_back(first_line(ui2_cursor_feedback_current())); });
        }
        d.key("Escape");
        d.until([] { return ui2_current_input_context() == nullptr; });
        d.idle = [](Driver& drv) { drv.finish(); };
        run(d);
        EXPECT_TRUE(d.failure.empty()) << d.failure;
    };
    std::vector<std::string> shown, hidden;
    feel_corners(&shown);
    ASSERT_EQ(shown.size(), spots.size());
    for (const std::string& s : shown) EXPECT_NE(s, "") << "a snap over a corner of a shown board";

    for (int layer = 1; layer <= kLayerCount; ++layer)
        if (doc_layer_has_parts(theDocument, layer)) {
            doc_layer_set_visible(&theDocument, layer, 0);
            ASSERT_TRUE(doc_layer_is_selectable(theDocument, layer));
        }
    view_redraw_all(&theDocument);
    ASSERT_TRUE(view_settle(view_));
    feel_corners(&hidden);
    ASSERT_EQ(hidden.size(), spots.size());
    // Nothing of the model: no caption of a model snap, no part's name.
    std::vector<std::string> model_names;
    for (int id : {19545, 19601, 19602, 19603, 19604, 19615, 19616})
        model_names.push_back(string_load_resource(id, nullptr, 0));
    for (int part = 1; part <= theDocument.parts.count; ++part)
        model_names.push_back(doc_part_name(theDocument, part));
    for (const std::string& s : hidden) {
        if (s.empty()) continue;
        EXPECT_EQ(std::find(model_names.begin(), model_names.end(), s), model_names.end())
            << "snapped to a hidden part: " << s;
    }
}

// The status line shows a toolbar button's fly-by text while the pointer
// is over the button, and no more once the pointer is in the view: also when
// the view hears the pointer but the button hears no leave, and while the
// command the button started waits with nothing in the status line.
TEST_F(UserDriving, AButtonsFlyByTextGoesWhenThePointerIsInTheView) {
    QAbstractButton* measure = toolbar_button(frame_, kCmdMeasureDistance);
    ASSERT_NE(measure, nullptr);
    const QString tip = measure->statusTip();
    ASSERT_FALSE(tip.isEmpty());
    QString over, no_leave, in_view;
    Driver d(echo_);
    d.move(at(false, 0.5, 0.5));
    d.move(centre_of(measure) + QPoint(1, 0));
    d.move(centre_of(measure));
    d.until([&] { return frame_->prompt_line()->text() == tip; }, 1000);
    d.then([&] {
        over = frame_->prompt_line()->text();
        // A move in the view, and no leave for the button.
        QWindow* view = view_window(false);
        const QPointF local(view->width() / 2, view->height() / 2);
        QMouseEvent move(QEvent::MouseMove, local, view->mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        no_leave = frame_->prompt_line()->text();
    });
    d.click(centre_of(measure));
    d.until(waiting);
    d.move(at(false, 0.4, 0.4));
    d.move(at(false, 0.5, 0.5));
    d.until([] { return frame_->prompt_line()->text().isEmpty(); }, 500);
    d.then([&] { in_view = frame_->prompt_line()->text(); });
    d.key("Escape");
    d.until([] { return ui2_current_input_context() == nullptr; });
    d.idle = [](Driver& drv) { drv.finish(); };
    run(d);
    EXPECT_TRUE(d.failure.empty()) << d.failure;
    EXPECT_EQ(over, tip) << "the fly-by text over the button";
    EXPECT_EQ(no_leave.toStdString(), "");
    EXPECT_EQ(in_view.toStdString(), "");
}

}  // namespace KV_FILE_ID
