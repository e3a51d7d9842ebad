// The view windows (see view_windows.h).
#include "views/view_windows.h"

#include <QVBoxLayout>

#include "model/document.h"
#include "ogl2/shared_context.h"
#include "views/proj_gl_window.h"

Ogl2ProjDisplay::Ogl2ProjDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName("Ogl2ProjDisplay");
    // Without the shared context (no GL) the view stays an empty widget.
    if (!ogl2_shared_context()) return;
    window_ = new Ogl2ProjWindow(&theDocument);
    QWidget* container = QWidget::createWindowContainer(window_, this);
    container->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
}

Ogl2PlotDisplay::Ogl2PlotDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName("Ogl2PlotDisplay");
}
