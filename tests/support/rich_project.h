// A project with something in every kind of table a damaged file can lose:
// the sample kitchen with its plot sheet (a view, a sheet text, a QR label
// and the parts list as a table), three dimensions, two hatch styles on
// faces, a hatch pattern and two texts. Built through the model API for the tests of
// opening, saving and damaged files, and for the fuzz seeds.
#pragma once

#include <cstring>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "drawing2d/texts.h"
#include "model/document.h"
#include "model/part_assignments.h"
#include "tools/make_sample/kitchen_model.h"
#include "tools/make_sample/sample_sheet.h"

namespace rich {

inline constexpr int kDimensions = 3;
inline constexpr int kHatchStyles = 2;
inline constexpr int kTexts = 2;
inline constexpr int kHatchPatterns = 1;

// false when some table could not take its entries.
inline bool build(Document* doc) {
    kitchen::default_pens(doc);
    if (!kitchen::build_kitchen(doc) || !kitchen::add_sample_sheet(doc)) return false;

    // Dimensions between points of the first boards, in the front plane.
    for (int k = 0; k < kDimensions; ++k) {
        const int n = dim_add(doc);
        if (n < 1) return false;
        dim_set_type(doc, n, 1, 0);
        const DimensionRef a{1, 1 + k, 0, 0, 0}, b{1, 2 + 8 * k, 0, 0, 0};
        dim_set_refs(doc, n, &a, &b, 0);
        dim_set_line_distance(doc, n, -50.0 * (k + 1), 0);
    }

    // Two line hatches, each on the first face of a board.
    for (int k = 0; k < kHatchStyles; ++k) {
        HatchDialogValues v{};
        v.type = 1;
        v.angle = 45.0 + 90 * k;
        v.distance = 10.0 + 5 * k;
        v.linetype = 1;
        v.pen = 3 + k;
        const int key = hatch_style_find_or_create(doc, &v);
        if (key < 1) return false;
        hatch_set_face_hatch_key(doc, 1 + 6 * k, key);
    }

    // A pattern of one line from a drawing file.
    Drawing2D pattern;
    hatch_pattern_init(&pattern);
    bool pattern_ok = hatch_pattern_alloc(2, 1, 1, 0, &pattern) == 0;
    if (pattern_ok) {
        pattern.pointCount = 2;
        pattern.segmentCount = 1;
        pattern.fileCount = 1;
        pattern.points[1][0] = 0;
        pattern.points[2][0] = 10;
        pattern.points[2][1] = 5;
        pattern.segmentStart[1] = 1;
        pattern.segmentEnd[1] = 2;
        pattern.segmentLineType[1] = 1;
        pattern.segmentPen[1] = 2;
        std::strcpy(pattern.fileNames[1], "C:\\Patterns\\tiles.kvo");
        pattern_ok = hatch_pattern_append(doc, &pattern) >= 1;
    }
    hatch_pattern_free(&pattern);
    if (!pattern_ok) return false;

    if (text2d_create(doc, "Kitchen", 5, -2, 0, 0, 100, 0, 900, 0, 7, 4, 0, 400, 0, 5, 1, "Arial") <
            1 ||
        text2d_create(doc, "Wall cabinets", 5, -2, 0, 0, 100, 0, 1800, 0, 7, 4, 0, 400, 0, 3.5, 1,
                      "Arial") < 1)
        return false;
    return true;
}

}  // namespace rich
