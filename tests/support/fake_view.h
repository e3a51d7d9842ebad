// A stand-in for the main frame's 3D view: a plain QObject that answers the
// view's private messages from records (no window, no GL), and a frame
// link that puts it in the frame's place while the object lives.
#pragma once

#include <QObject>

#include <utility>
#include <vector>

#include "app/input_context.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "ogl2/camera_setup.h"
#include "ogl2/pane_frame.h"
#include "ogl2/render_pass_args.h"
#include "platform/window_message_qt.h"
#include "views/plot_view_state.h"
#include "views/view_messages.h"

namespace kvtest {

class FakeView : public QObject {
public:
    RenderPassArgs args{0xEF45};
    bool answers_flags = true;
    int four = 0;  // answer of the four-pane query
    int pane_types[5] = {0, 0, 0, 0, 0};
    ViewCamera cameras[5]{};
    ViewTransform transforms[5]{};
    ViewPaneFrame frames[5]{};
    bool has_pane[5] = {true, false, false, false, false};
    int redraws = 0;
    std::vector<unsigned> redraw_panes;
    std::vector<int> commands;  // WM_COMMAND ids received
    // Layouts and cameras handed over (WM_APP+0x0B, 0x0D): what was sent, in
    // order, and the answers given (1 takes them; anything else refuses).
    struct LayoutCall {
        int layout;
        std::vector<ViewCamera> cameras;
    };
    std::vector<LayoutCall> layout_calls;
    std::vector<std::pair<int, ViewCamera>> pane_camera_calls;
    int layout_answer = 1;
    int pane_camera_answer = 1;
    int history_pushes = 0;                                  // WM_APP+0x0C received
    std::vector<std::pair<uintptr_t, intptr_t>> ray_traces;  // WM_APP+0x18: pane, new window
    ViewPaneRect rects[5]{};  // pane 0, then panes 1..4 as the view lays them out
    // The plot view's record (WM_APP+0x11), answered when answers_plot is set.
    bool answers_plot = false;
    PlotViewState plot_record = kPlotViewInitialState;
    ViewPaneRect plot_rect{0, 0, 960, 480, 2.0};  // the rectangle of view 0x40000000

    FakeView() {
        for (int i = 0; i < 5; ++i) {
            ogl2_camera_record_init(&cameras[i]);
            transforms[i] = ogl2_view_transform_default();
            ogl2_pane_frame_init(&frames[i]);
        }
        set_client_size(803, 603, 3);
    }
    // Like a real view, a fake that goes is no longer the view under the
    // mouse.
    ~FakeView() override {
        void* mouse = nullptr;
        ui2_mouse_view(&mouse);
        if (mouse == static_cast<QObject*>(this)) ui2_forget_mouse_view();
    }

    void set_client_size(int width, int height, int gap) {
        ogl2_pane_layout(width, height, gap, rects);
    }

    // The layout a WM_APP+0x0B took: 1 pane 0, 2 panes 1..4.
    void take_layout(int layout, const ViewCamera* given) {
        const bool four_panes = layout == 2;
        four = four_panes ? 1 : 0;
        for (int i = 0; i < 5; ++i) has_pane[i] = (i == 0) != four_panes;
        if (four_panes) {
            for (int i = 1; i <= 4; ++i) {
                cameras[i] = given[i - 1];
                pane_types[i] = given[i - 1].type;
            }
        } else {
            cameras[0] = given[0];
            for (int i = 1; i <= 4; ++i) pane_types[i] = 0;
        }
    }

    bool event(QEvent* e) override {
        if (e->type() != PlatformMessageEvent::event_type()) return QObject::event(e);
        auto* m = static_cast<PlatformMessageEvent*>(e);
        const size_t pane = m->wparam < 5 ? m->wparam : 0;
        const bool has = m->wparam < 5 && has_pane[pane];
        switch (m->message) {
            case kViewMsgRedraw:
                ++redraws;
                redraw_panes.push_back(static_cast<unsigned>(m->wparam));
                break;
            case kViewMsgDisplayFlags:
                m->result = answers_flags ? reinterpret_cast<intptr_t>(&args) : 0;
                break;
            case kViewMsgPaneCamera:
                m->result = has ? reinterpret_cast<intptr_t>(&cameras[pane]) : 0;
                break;
            case kViewMsgPaneTransform:
                m->result = has ? reinterpret_cast<intptr_t>(&transforms[pane]) : 0;
                break;
            case kViewMsgPaneFrame:
                m->result = has ? reinterpret_cast<intptr_t>(&frames[pane]) : 0;
                break;
            case kViewMsgIsFourPane:
                m->result = four;
                break;
            case kViewMsgPaneCameraType:
                m->result = pane_types[pane];
                break;
            case kViewMsgCommand:
                commands.push_back(static_cast<int>(m->wparam));
                break;
            case kViewMsgSetLayout: {
                const auto* given = reinterpret_cast<const ViewCamera*>(m->lparam);
                const int layout = static_cast<int>(m->wparam);
                layout_calls.push_back(
                    {layout, std::vector<ViewCamera>(given, given + (layout == 2 ? 4 : 1))});
                if (layout_answer == 1) take_layout(layout, given);
                m->result = layout_answer == 1 ? 1 : -2;
                break;
            }
            case kViewMsgSetPaneCamera: {
                const auto* given = reinterpret_cast<const ViewCamera*>(m->lparam);
                pane_camera_calls.emplace_back(static_cast<int>(m->wparam), *given);
                const bool taken = has && pane_camera_answer == 1;
                if (taken) {
                    cameras[pane] = *given;
                    if (pane >= 1) pane_types[pane] = given->type;
                }
                m->result = taken ? 1 : -1;
                break;
            }
            case kViewMsgPlotView:
                m->result = answers_plot ? reinterpret_cast<intptr_t>(&plot_record) : 0;
                break;
            case kViewMsgPushHistory:
                ++history_pushes;
                break;
            case kViewMsgSetPlotView: {
                // As the plot view: 2 when nothing changes, else the record is taken.
                const auto* given = reinterpret_cast<const PlotViewState*>(m->lparam);
                if (!answers_plot || !given) {
                    m->result = -1;
                } else if (*given == plot_record) {
                    m->result = 2;
                } else {
                    plot_record = *given;
                    m->result = 1;
                }
                break;
            }
            case kViewMsgRtStart:
                ray_traces.emplace_back(m->wparam, m->lparam);
                break;
            case kViewMsgViewRect:
                m->result = m->wparam < 5 ? reinterpret_cast<intptr_t>(&rects[pane]) : 0;
                if (m->wparam == kViewIndexPlot) m->result = reinterpret_cast<intptr_t>(&plot_rect);
                break;
            default:
                break;
        }
        return true;
    }
};

// The fake view (and optionally a fake plot view) in the frame's place.
struct FakeFrame {
    FakeView view;
    FakeView plot;
    Ui2FrameLink link;
    explicit FakeFrame(int mode = 1) {
        link.proj_view = &view;
        link.plot_view = &plot;
        link.mode = mode;
        ui2_set_frame_link(&link);
    }
    ~FakeFrame() { ui2_set_frame_link(nullptr); }
    FakeFrame(const FakeFrame&) = delete;
    FakeFrame& operator=(const FakeFrame&) = delete;
};

}  // namespace kvtest
