// The plot view window (see view_windows.h).
#include "views/view_windows.h"

Ogl2PlotDisplay::Ogl2PlotDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName("Ogl2PlotDisplay");
}
