// The OpenGL plot device (see plot_gl_device.h). Its table answers the
// capability and takes the raw primitives, which draw nothing, so a sheet
// rendered through it costs only the renderer's walk.
#include "plot/plot_gl_device.h"

#include <new>

#include "views/services_used.h"

namespace {

int capability(PlotDevice* dev) {
    return reinterpret_cast<GlPlotDevice*>(dev)->capability;
}
void raw_move(PlotDevice*, double, double) {}
int raw_line(PlotDevice*, double, double) {
    return 0;
}

const PlotDeviceOps kGlOps = [] {
    PlotDeviceOps ops{};
    ops.capability = capability;
    ops.raw_move = raw_move;
    ops.raw_line = raw_line;
    return ops;
}();

}  // namespace

int plot_gl_device_init(GlPlotDevice* device, Document* doc) {
    *device = GlPlotDevice{};
    plot_device_init(&device->base, doc);
    device->base.ops = &kGlOps;
    device->capability = 1;
    return 0;
}

void plot_gl_device_free(GlPlotDevice* device) {
    plot_device_free(&device->base);
    *device = GlPlotDevice{};
}

PlotDevice* plot_gl_device_for_view(Document* doc, const PlotRenderTargets* targets) {
    auto* device = new (std::nothrow) GlPlotDevice{};
    if (!device) return nullptr;
    plot_gl_device_init(device, doc);
    if (targets) device->view = *targets;
    device->capability = 0;
    return &device->base;
}

void plot_gl_device_release(PlotDevice* device) {
    if (!device) return;
    auto* gl = reinterpret_cast<GlPlotDevice*>(device);
    plot_gl_device_free(gl);
    delete gl;
}
