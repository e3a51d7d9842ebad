// Model, section and label viewports drawn as lines by the devices that have
// no 3D renderer of their own. Hidden-line drawings are not made yet: these
// viewports draw nothing.
#include "plot/plot_device.h"

int plot_base_model_viewport(PlotDevice*, int, int) {
    return 0;
}

int plot_base_section_view(PlotDevice*, int, int) {
    return 0;
}

int plot_base_label_view(PlotDevice*, int, int) {
    return 0;
}
