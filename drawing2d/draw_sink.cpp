// The base of every drawing sink (see draw_sink.h).
#include "drawing2d/draw_sink.h"

#include <cmath>

namespace {

// Only the base's own slots: a sink is never drawn through before an
// implementation has put its table in place.
const DrawSinkOps kBaseOps{nullptr, nullptr, nullptr, sink_move_to, sink_line_to,
                           nullptr, nullptr, nullptr, nullptr,      nullptr};

}  // namespace

void sink_init(DrawSink* sink) {
    sink->ops = &kBaseOps;
    sink->pen_x = sink->pen_y = 0.0;
    sink->drawn_length = 0.0;
}

void sink_base_clear(DrawSink* sink) {
    *sink = DrawSink{};
}

// The pen position and the drawn length are stored before the slot is
// called: no slot reads them, and with the call as the last act it becomes
// a jump that keeps nothing across it (these two run once a segment).
void sink_move_to(DrawSink* sink, double x, double y) {
    sink->pen_x = x;
    sink->pen_y = y;
    sink->drawn_length = 0.0;
    sink->ops->move_phase(sink, x, y, 0.0);
}

void sink_line_to(DrawSink* sink, double x, double y) {
    const double dx = x - sink->pen_x, dy = y - sink->pen_y;
    const double length = sink->drawn_length + std::sqrt(dx * dx + dy * dy);
    sink->pen_x = x;
    sink->pen_y = y;
    sink->drawn_length = length;
    sink->ops->line_phase(sink, x, y, length);
}
