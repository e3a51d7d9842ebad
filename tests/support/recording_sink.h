// A drawing sink for tests that records every operation it is handed, with
// its arguments, as a text line ("pen 3", "line 3.000 4.000 5.000") and as a
// record with the numbers, for checks with a tolerance. Lines reach it
// through the base's move-to and line-to, so the records of slots 5 and 6
// carry the running lengths the base computed. The oracle of the 2D drawing:
// drawers are run into it and their primitives compared.
//
// Lines, by slot: "pen P", "line_type T", "width W", "move X Y L",
// "line X Y L", "triangle X0 Y0 X1 Y1 X2 Y2 pen=P edges=E",
// "text X Y align=A pen=P angle=D height=H size=S ratio=R font=F bold=B
// italic=I |TEXT" and "text_item X Y align=A pen=P angle=D height=H
// width=W ratio=R font=F bold=B italic=I |TEXT" (numbers with three
// decimals).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "drawing2d/draw_sink.h"

namespace kvtest {

struct SinkCall {
    int slot;                  // 0..2 and 5..9
    std::vector<double> args;  // the numeric arguments in order; triangles: the six
                               // coordinates, then the fill's pen and outline bits
    std::string text;          // text slots: the text
    std::string font;          // text slots: the font name
    DrawTextSpec text_spec;    // slot 8, its text and font pointers cleared
    TextItemSpec item_spec;    // slot 9, its text and font pointers cleared
    std::string line;          // the call as a text line
};

struct RecordingSink {
    DrawSink base;  // first: the slots receive &base
    DrawSinkOps ops;
    int text_result = 0;  // what the text slots answer
    std::vector<SinkCall>* calls;

    RecordingSink();
    ~RecordingSink();
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    DrawSink* sink() { return &base; }
    // The calls so far as text lines (kept).
    std::vector<std::string> lines() const;
    // The calls so far as text lines, cleared.
    std::vector<std::string> take();
    // The lines of the calls so far that start with the prefix (kept).
    std::vector<std::string> matching(std::string_view prefix) const;
};

}  // namespace kvtest
