// The 3D view and the plot view windows of the main frame. They stay empty
// until the views draw; the frame creates, shows and hides them.
#pragma once

#include <QWidget>

class Ogl2ProjDisplay : public QWidget {
public:
    explicit Ogl2ProjDisplay(QWidget* parent);
};

class Ogl2PlotDisplay : public QWidget {
public:
    explicit Ogl2PlotDisplay(QWidget* parent);
};
