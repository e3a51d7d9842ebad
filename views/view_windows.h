// The plot view window of the main frame; the frame creates, shows and
// hides it. It stays empty until it draws. (The 3D view: proj_display.h.)
#pragma once

#include <QWidget>

class Ogl2PlotDisplay : public QWidget {
public:
    explicit Ogl2PlotDisplay(QWidget* parent);
};
