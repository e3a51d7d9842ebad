// The 3D view and the plot view windows of the main frame; the frame
// creates, shows and hides them. The 3D view holds its GL window (one pane
// so far); the plot view stays empty until it draws.
#pragma once

#include <QWidget>

class Ogl2ProjWindow;

class Ogl2ProjDisplay : public QWidget {
public:
    explicit Ogl2ProjDisplay(QWidget* parent);
    // The GL window inside; null when no GL context could be made.
    Ogl2ProjWindow* gl_window() const { return window_; }

private:
    Ogl2ProjWindow* window_ = nullptr;  // owned by its container widget
};

class Ogl2PlotDisplay : public QWidget {
public:
    explicit Ogl2PlotDisplay(QWidget* parent);
};
