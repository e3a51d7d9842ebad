// The recording plot device (see recording_device.h).
#include "tests/support/recording_device.h"

#include <cstdarg>
#include <cstdio>
#include <type_traits>

#include "drawing2d/draw_sink.h"
#include "foundation/image_file.h"
#include "ogl2/services_used.h"

namespace kvtest {

// The slots receive a PlotDevice* and cast it back to the RecordingDevice. That cast only holds
// when `base` is the first member of a standard-layout type, which this checks at compile time.
static_assert(std::is_standard_layout_v<RecordingDevice>, "the slots cast &base back");

namespace {

// Only valid for pointers that came from dev(), that is &base of a live RecordingDevice.
RecordingDevice* self(PlotDevice* dev) {
    return reinterpret_cast<RecordingDevice*>(dev);
}

// The attribute makes the compiler check the arguments against the format, as it does for printf.
void note(PlotDevice* dev, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a 1024-byte buffer, so a longer line is cut at 1023 characters, and appends a copy
// to the device's call list.
void note(PlotDevice* dev, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    self(dev)->calls->push_back(line);
}

const PlotDeviceOps& base_ops() {
    return *plot_device_base_ops();
}

// Read on every call, so a test can switch delegation on or off between calls.
bool delegating(PlotDevice* dev) {
    return self(dev)->delegate;
}

// A null string is printed as empty instead of being passed to %s.
const char* text_or_empty(const char* s) {
    return s != nullptr ? s : "";
}

// Records the call and answers whatever the test stored in capability_value, 0 by default.
int capability(PlotDevice* dev) {
    note(dev, "capability");
    return self(dev)->capability_value;
}
void begin_sheet(PlotDevice* dev, int row) {
    note(dev, "begin_sheet %d", row);
}
void end_sheet(PlotDevice* dev, int row) {
    note(dev, "end_sheet %d", row);
}

// Defines one viewport slot per name. It records "name row col", then runs the base table's slot
// of the same name only when delegating and that slot is set, and answers 0 whatever the base did.
// For example, model_viewport(dev, 1, 2) records "model_viewport 1 2".
#define VIEWPORT_SLOT(name)                                                     \
    int name(PlotDevice* dev, int row, int col) {                               \
        note(dev, #name " %d %d", row, col);                                    \
        if (delegating(dev) && base_ops().name) base_ops().name(dev, row, col); \
        return 0;                                                               \
    }
VIEWPORT_SLOT(model_viewport)
VIEWPORT_SLOT(sheet_text)
VIEWPORT_SLOT(picture)
VIEWPORT_SLOT(section_view)
VIEWPORT_SLOT(label_view)
VIEWPORT_SLOT(content_2d)
VIEWPORT_SLOT(sheet_dimension)
VIEWPORT_SLOT(partslist_table)
#undef VIEWPORT_SLOT

int clip_begin(PlotDevice* dev, double x0, double y0, double x1, double y1) {
    // Coordinates are recorded with three decimals, so clip_begin(0, 0, 10.5, 20) records
    // "clip_begin 0.000 0.000 10.500 20.000".
    note(dev, "clip_begin %.3f %.3f %.3f %.3f", x0, y0, x1, y1);
    if (delegating(dev)) plot_base_clip_begin(dev, x0, y0, x1, y1);
    return 0;
}
int clip_end(PlotDevice* dev) {
    note(dev, "clip_end");
    if (delegating(dev)) plot_base_clip_end(dev);
    return 0;
}
// The pen is only recorded and never passed to the base.
void pen(PlotDevice* dev, int pen) {
    note(dev, "pen %d", pen);
}
void line_type(PlotDevice* dev, int type) {
    note(dev, "line_type %d", type);
    if (delegating(dev)) plot_base_line_type(dev, type);
}
void move_phase(PlotDevice* dev, double x, double y, double length) {
    note(dev, "move_phase %.3f %.3f %.3f", x, y, length);
    if (delegating(dev)) plot_base_move_phase(dev, x, y, length);
}
void line_phase(PlotDevice* dev, double x, double y, double length) {
    note(dev, "line_phase %.3f %.3f %.3f", x, y, length);
    if (delegating(dev)) plot_base_line_phase(dev, x, y, length);
}
void move(PlotDevice* dev, double x, double y) {
    note(dev, "move %.3f %.3f", x, y);
    // When delegating, the base operation runs after the record, so any raw calls it makes are
    // recorded after this line.
    if (delegating(dev)) plot_base_move(dev, x, y);
}
int line(PlotDevice* dev, double x, double y) {
    note(dev, "line %.3f %.3f", x, y);
    if (delegating(dev)) plot_base_line(dev, x, y);
    return 0;
}
// The raw slots only record and never delegate.
void raw_move(PlotDevice* dev, double x, double y) {
    note(dev, "raw_move %.3f %.3f", x, y);
}
int raw_line(PlotDevice* dev, double x, double y) {
    note(dev, "raw_line %.3f %.3f", x, y);
    return 0;
}
void dot(PlotDevice* dev, double x, double y) {
    note(dev, "dot %.3f %.3f", x, y);
}
void filled_triangle(PlotDevice* dev, double x1, double y1, double x2, double y2, double x3,
                     double y3, const TriangleFill* fill) {
    // A null fill is recorded as pen=0.
    note(dev, "filled_triangle %.3f %.3f %.3f %.3f %.3f %.3f pen=%d", x1, y1, x2, y2, x3, y3,
         fill != nullptr ? fill->pen : 0);
}
int text(PlotDevice* dev, double x, double y, const DrawTextSpec* s) {
    // `s` is dereferenced, so it must not be null. Its null font or text prints as empty.
    note(dev, "text %.3f %.3f align=%d pen=%d height=%.3f ratio=%.3f font=%s bold=%d italic=%d |%s",
         x, y, s->alignment, s->pen, s->height, s->width_factor, text_or_empty(s->font), s->bold,
         s->italic, text_or_empty(s->text));
    return 0;
}
int text_spec(PlotDevice* dev, double x, double y, const TextItemSpec* s) {
    note(dev,
         "text_spec %.3f %.3f align=%d pen=%d height=%.3f ratio=%.3f width=%.3f angle=%.3f "
         "font=%s bold=%d italic=%d |%s",
         x, y, s->alignment, s->pen, s->height, s->width_factor, s->layout_width, s->angle,
         text_or_empty(s->font), s->bold, s->italic, text_or_empty(s->text));
    return 0;
}
int image_file(PlotDevice* dev, double x, double y, double w, double h, const char* file) {
    note(dev, "image_file %.3f %.3f %.3f %.3f %s", x, y, w, h, text_or_empty(file));
    // When delegating, this answers the base's result; otherwise it answers -1.
    return delegating(dev) ? plot_base_image_file(dev, x, y, w, h, file) : -1;
}
void image_pixels(PlotDevice* dev, double x, double y, double w, double h, const ImageInfo* size,
                  const std::uint8_t*) {
    // Only the size is recorded and the pixels are ignored; `size` must not be null.
    note(dev, "image_pixels %.3f %.3f %.3f %.3f %dx%d", x, y, w, h, size->width, size->height);
}

}  // namespace

RecordingDevice::RecordingDevice(Document* doc) : calls(new std::vector<std::string>) {
    plot_device_init(&base, doc);
    // Positional, so the order must follow the field order of PlotDeviceOps.
    ops = PlotDeviceOps{
        capability,
        begin_sheet,
        end_sheet,
        model_viewport,
        sheet_text,
        picture,
        section_view,
        label_view,
        content_2d,
        sheet_dimension,
        partslist_table,
        clip_begin,
        clip_end,
        pen,
        line_type,
        move_phase,
        line_phase,
        move,
        line,
        raw_move,
        raw_line,
        dot,
        filled_triangle,
        text,
        text_spec,
        image_file,
        image_pixels,
    };
    // The base points at this object's own table, so a slot a test clears in `ops` afterwards is
    // seen on the next call. Copying is deleted because a copy would still point at the original's
    // table.
    base.ops = &ops;
}

RecordingDevice::~RecordingDevice() {
    // Frees the base's resources before deleting the call list that the slots write to.
    plot_device_free(&base);
    delete calls;
}

std::vector<std::string> RecordingDevice::take() {
    std::vector<std::string> out;
    // The swap hands back the recorded lines without copying them and leaves the list empty for
    // the next calls.
    out.swap(*calls);
    return out;
}

std::vector<std::string> RecordingDevice::matching(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : *calls)
        if (std::string_view(c).substr(0, prefix.size()) == prefix) out.push_back(c);
    return out;
}

}  // namespace kvtest
