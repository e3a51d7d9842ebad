// The 3D view and the plot view windows of the main frame; the frame
// creates, shows and hides them. The 3D view holds its GL window (one pane
// so far); the plot view stays empty until it draws.
//
// The 3D view answers what the shell asks of it through its private
// messages (views/view_messages.h): its display-flag word and the camera,
// view transform and pane frame of its single pane. They are the GL
// window's records; without GL the view keeps records of its own, taken
// from the start options, so the shell's switches still have a target.
#pragma once

#include <QWidget>

#include "ogl2/camera_setup.h"
#include "ogl2/pane_frame.h"
#include "ogl2/render_pass_args.h"

class Ogl2ProjWindow;

class Ogl2ProjDisplay : public QWidget {
public:
    explicit Ogl2ProjDisplay(QWidget* parent);
    // The GL window inside; null when no GL context could be made.
    Ogl2ProjWindow* gl_window() const { return window_; }

    const RenderPassArgs& pass_args() const;

protected:
    bool event(QEvent* event) override;

private:
    Ogl2ProjWindow* window_ = nullptr;  // owned by its container widget
    // The records of a view without GL.
    RenderPassArgs args_{};
    ViewCamera camera_{};
    ViewTransform transform_{};
    ViewPaneFrame pane_frame_{};
};

class Ogl2PlotDisplay : public QWidget {
public:
    explicit Ogl2PlotDisplay(QWidget* parent);
};
