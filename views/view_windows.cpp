// The view windows (see view_windows.h).
#include "views/view_windows.h"

Ogl2ProjDisplay::Ogl2ProjDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName("Ogl2ProjDisplay");
}

Ogl2PlotDisplay::Ogl2PlotDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName("Ogl2PlotDisplay");
}
