// The recording drawing sink (see recording_sink.h).
#include "tests/support/recording_sink.h"

#include <cstdarg>
#include <cstdio>
#include <type_traits>

namespace kvtest {

// The slots cast the DrawSink* back to the RecordingSink. This checks that `base` can be reached
// that way, being the first member of a standard-layout type.
static_assert(std::is_standard_layout_v<RecordingSink>, "the slots cast &base back");

namespace {

RecordingSink* self(DrawSink* sink) {
    return reinterpret_cast<RecordingSink*>(sink);
}

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
// Lines longer than 1023 characters are cut by vsnprintf.
std::string format(const char* f, ...) {
    char line[1024];
    va_list args;
    va_start(args, f);
    std::vsnprintf(line, sizeof line, f, args);
    va_end(args);
    return line;
}

const char* or_empty(const char* s) {
    return s != nullptr ? s : "";
}

// Returns a reference so the text slots can fill further fields. The reference stays valid only
// until the next push_back, which may reallocate the vector. The slot number is the operation's
// position in the DrawSinkOps initializer.
SinkCall& add(DrawSink* sink, int slot, std::vector<double> args, std::string line) {
    SinkCall call{};
    call.slot = slot;
    call.args = std::move(args);
    call.line = std::move(line);
    self(sink)->calls->push_back(std::move(call));
    return self(sink)->calls->back();
}

void pen(DrawSink* sink, int pen) {
    add(sink, 0, {double(pen)}, format("pen %d", pen));
}
void line_type(DrawSink* sink, int type) {
    add(sink, 1, {double(type)}, format("line_type %d", type));
}
void width(DrawSink* sink, double w) {
    add(sink, 2, {w}, format("width %.3f", w));
}
void move_phase(DrawSink* sink, double x, double y, double length) {
    // Slot 5 is recorded as "move" and slot 6 as "line", each with the running length as its third
    // number.
    add(sink, 5, {x, y, length}, format("move %.3f %.3f %.3f", x, y, length));
}
void line_phase(DrawSink* sink, double x, double y, double length) {
    add(sink, 6, {x, y, length}, format("line %.3f %.3f %.3f", x, y, length));
}
void triangle(DrawSink* sink, double x0, double y0, double x1, double y1, double x2, double y2,
              const TriangleFill* fill) {
    // A null fill is recorded as pen 0 with edges 0, so `args` always holds eight numbers.
    const int fill_pen = fill != nullptr ? fill->pen : 0;
    const int edges = fill != nullptr ? fill->outline_edges : 0;
    add(sink, 7, {x0, y0, x1, y1, x2, y2, double(fill_pen), double(edges)},
        format("triangle %.3f %.3f %.3f %.3f %.3f %.3f pen=%d edges=%d", x0, y0, x1, y1, x2, y2,
               fill_pen, edges));
}
int text(DrawSink* sink, double x, double y, const DrawTextSpec* s) {
    SinkCall& call =
        add(sink, 8, {x, y},
            format("text %.3f %.3f align=%d pen=%d angle=%.3f height=%.3f size=%.3f ratio=%.3f "
                   "font=%s bold=%d italic=%d |%s",
                   x, y, s->alignment, s->pen, s->angle, s->height, s->font_size, s->width_factor,
                   or_empty(s->font), s->bold, s->italic, or_empty(s->text)));
    // The text and font are copied into owned strings, and the copied spec's pointers are cleared,
    // so a record never points into the caller's memory.
    call.text = or_empty(s->text);
    call.font = or_empty(s->font);
    call.text_spec = *s;
    call.text_spec.text = nullptr;
    call.text_spec.font = nullptr;
    // Answers whatever the test stored in text_result, 0 by default.
    return self(sink)->text_result;
}
int text_item(DrawSink* sink, double x, double y, const TextItemSpec* s) {
    SinkCall& call =
        add(sink, 9, {x, y},
            format("text_item %.3f %.3f align=%d pen=%d angle=%.3f height=%.3f width=%.3f "
                   "ratio=%.3f font=%s bold=%d italic=%d |%s",
                   x, y, s->alignment, s->pen, s->angle, s->height, s->layout_width,
                   s->width_factor, or_empty(s->font), s->bold, s->italic, or_empty(s->text)));
    call.text = or_empty(s->text);
    call.font = or_empty(s->font);
    call.item_spec = *s;
    call.item_spec.text = nullptr;
    call.item_spec.font = nullptr;
    return self(sink)->text_result;
}

}  // namespace

RecordingSink::RecordingSink() : calls(new std::vector<SinkCall>) {
    sink_init(&base);
    // Slots 3 and 4 are the base's own sink_move_to and sink_line_to, which are not recorded. So
    // no record carries slot 3 or 4, and the numbers given to add match these positions.
    ops = DrawSinkOps{pen,        line_type,  width,    sink_move_to, sink_line_to,
                      move_phase, line_phase, triangle, text,         text_item};
    base.ops = &ops;
}

RecordingSink::~RecordingSink() {
    delete calls;
}

std::vector<std::string> RecordingSink::lines() const {
    std::vector<std::string> out;
    for (const SinkCall& c : *calls) out.push_back(c.line);
    return out;
}

std::vector<std::string> RecordingSink::take() {
    std::vector<std::string> out = lines();
    // Clears the numeric records together with the lines.
    calls->clear();
    return out;
}

std::vector<std::string> RecordingSink::matching(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const SinkCall& c : *calls)
        if (std::string_view(c.line).substr(0, prefix.size()) == prefix) out.push_back(c.line);
    return out;
}

}  // namespace kvtest
