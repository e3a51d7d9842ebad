// The plot view's overlays (see plot_overlays.h). None are drawn yet, so a
// mouse move never repaints the plot view.
#include "views/plot_overlays.h"

int view_overlay_plot(Document*, RenderTargetState*, GlCanvas*, WindowHandle, int,
                      const ViewPaneRect*, ViewTransform*, ViewDirtyRect*) {
    return 0;
}

int view_plot_needs_overlay_redraw(Document*, WindowHandle, int) {
    return 0;
}
