// The hatch style record (HatchStyle), the 2D drawing record (Drawing2D) and
// its text items: the line work, file
// entries and texts of a hatch pattern, a bitmap or coating hatch, a title
// block or any other 2D content of a plot viewport. The Document holds the
// pattern table of these records; plot viewports hold one each. The record
// operations (init, alloc, copy, add item, free) belong to the 2D drawing
// (drawing2d/hatch_patterns.h); the model only reads the fields.
//
// Every array is 1-based (slot 0 is never an element), malloc'd and owned by
// the record; a zero-filled record is an empty drawing.
#pragma once

#include <cstdint>

#include "foundation/renderer_records.h"

// One text item of a drawing (title-block texts). The plot layout gives the
// values their meaning; the drawing only stores, copies and frees them.
struct Drawing2DItem {
    char* text;         // heap text owned by the item, or null
    std::int32_t code;  // alignment code (12 for the default title-block texts)
    double x, y;        // anchor point
    double width;       // measured layout width of the text
    double angle;       // first real value: the text angle, degrees
    std::int32_t pen;
    std::int32_t bold;    // first integer value
    std::int32_t italic;  // second integer value
    double height;        // text height
    double widthRatio;    // second real value: width-to-height ratio
    char font[32];        // font face name
    // Selection in the plot view (0 none, 1 and 2 its two highlights) and
    // the item's rectangle on the sheet (four corners, plot units) that the
    // highlight outlines. Neither is stored in files.
    std::int32_t state;
    double frame[4][2];
};

// One 2D drawing; fields in stored order.
struct Drawing2D {
    std::int32_t kind;  // 2 or 3 title blocks, 7 converted old patterns, else 0
    std::int32_t key;   // persistent key (1 or more) in the pattern table
    double value;       // compared, written and read; not interpreted
    std::int32_t pointCount;
    double (*points)[2];  // x, y of point n at points[n]
    std::int32_t segmentCount;
    std::int32_t* segmentStart;  // signed point numbers; a start not above 0 marks no segment
    std::int32_t* segmentEnd;
    std::int32_t* segmentLineType;  // 0: absent segment for the plot devices
    std::int32_t* segmentPen;
    std::int32_t fileCount;
    char (*fileNames)[260];  // file path, bitmap file or coating text
    // Origin x, width, origin y, height of the file's content; in a plot
    // viewport's content the picture's rectangle x0, x1, y0, y1 (mm).
    double (*fileBoxes)[4];
    std::int32_t itemCount;
    Drawing2DItem* items;
    EdgeVertexBuffer display;       // the renderer's buffer of the pattern's lines
    std::int32_t displayRepeat[2];  // the renderer's copies across and up in that buffer
    // Caller-allocated scratch (segmentCount + 1 doubles each, not owned):
    // running path length at each segment's start and end.
    double* startLengths;
    double* endLengths;
};

// One hatch style of the Document's style table; fields in stored order.
// Faces, parts and sections name a style only by its key.
struct HatchStyle {
    std::int32_t type;                   // 0 none, 1 regular ... 9 coating text
    std::int32_t key;                    // persistent key (1 or more)
    std::int32_t patternKey;             // key of the Drawing2D of types 6, 8 and 9; 0 none
    std::int32_t objectUnits;            // spacing in object units
    std::int32_t relativeToLongestEdge;  // angle from the face's longest edge
    double reserveValue;                 // kept, compared and written; never set
    double angle;                        // degrees
    double spacing;
    std::int32_t lineType;
    std::int32_t pen;
    std::int32_t patternNumber;  // compared in place of the spacing for patterns
};
