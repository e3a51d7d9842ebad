// Value texts of dimensions and their layout: the tolerance texts, the main
// text with room for the raised digits and the tolerances drawn as items of
// their own, each text measured with the dimension's font and placed
// relative to one anchor, and the box around all of them.
#include "dimensions/dimension_text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "model/drawing_units.h"
#include "ogl2/services_used.h"

namespace {

constexpr double tol = geom_tolerance;

// Characters of a UTF-8 text (not bytes): the blanks that make room for a
// text count its characters.
int char_count(const std::string& text) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte character
    // counts once.
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

struct Extent {
    double left = 0, right = 0, bottom = 0, top = 0;
};

// The extent of a text relative to its anchor, in the units of `height`.
Extent measure(const char* text, const char* font, double height, double width_ratio, int code) {
    // The extent comes back in units of height, relative to the anchor, for the given alignment
    // code; the pen is fixed at 1.
    DrawTextSpec spec{};
    spec.text = text;
    spec.font = font;
    spec.height = height;
    spec.width_factor = width_ratio;
    spec.alignment = code;
    spec.pen = 1;
    TextExtent e{};
    text2d_measure(&spec, &e);
    return {e.left, e.right, e.bottom, e.top};
}

struct Box {
    // Starts inverted, so the first grow sets all four limits.
    double min_u = DBL_MAX, max_u = -DBL_MAX, min_v = DBL_MAX, max_v = -DBL_MAX;
    void grow(double u0, double u1, double v0, double v1) {
        min_u = std::min({min_u, u0, u1});
        max_u = std::max({max_u, u0, u1});
        min_v = std::min({min_v, v0, v1});
        max_v = std::max({max_v, v0, v1});
    }
    // An item's measured extent at its offsets, in plane units.
    void grow_item(const Extent& e, double offset_u, double offset_v, double f) {
        grow((e.left + offset_u) * f, (e.right + offset_u) * f, (e.bottom + offset_v) * f,
             (e.top + offset_v) * f);
    }
};

void place(DimensionTextItem* item, const double anchor[3], double offset_u, double offset_v,
           const char* text, double height, int alignment) {
    item->present = 1;
    for (int i = 0; i < 3; ++i) item->anchor[i] = anchor[i];
    item->offset_u = offset_u;
    item->offset_v = offset_v;
    // The text is cut to the item's buffer.
    string_copy_bounded(item->text, text, static_cast<int>(sizeof item->text));
    item->height = height;
    item->alignment = alignment;
}

}  // namespace

void dim_value_text(Document* doc, int index, const char* value, int* mode, char* upper,
                    char* lower, char* main, char* unpadded, const char* raised, int sheet) {
    *mode = kDimNoTolerance;
    std::string up, low;
    const double t1 = dim_tolerance_plus(doc, index, sheet);
    const double t2 = dim_tolerance_minus(doc, index, sheet);
    // Tolerances show only when either one exceeds the geometry tolerance; otherwise both texts
    // stay empty.
    if (t1 > tol || t2 > tol) {
        // The number of decimals is the unit kind plus 2.
        const int decimals = unit_kind(*doc) + 2;
        // Equal magnitudes give one combined text in the upper slot and leave the lower one empty.
        if (std::fabs(t1 - t2) < tol) {
            *mode = kDimPlusMinus;
            up = std::string("\xC2\xB1") + format_length(*doc, t1, decimals, 0, 0);
        } else {
            // Both are stored as magnitudes: the lower one shows its minus.
            *mode = kDimUpperLower;
            // A zero side shows "+0" or "-0" rather than a formatted length.
            up = t1 <= tol ? "+0" : std::string("+") + format_length(*doc, t1, decimals, 0, 0);
            low = t2 <= tol ? "-0" : std::string("-") + format_length(*doc, t2, decimals, 0, 0);
        }
    }
    // The padding is 1.2 times the longer tolerance text in characters, truncated; for example, 5
    // characters give 6.
    const int pad = static_cast<int>(1.2 * std::max(char_count(up), char_count(low)));

    std::string text = dim_text_before(doc, index, sheet);
    if (!text.empty()) text += ' ';
    text += value ? value : "";
    // The unpadded text lets the layout find where the value itself ends.
    const std::string plain = text;
    const std::string digits = raised ? raised : "";
    // Room for the raised digits and the tolerances, drawn as items of
    // their own after the value.
    text.append(static_cast<size_t>(char_count(digits)), ' ');
    const std::string after = dim_text_after(doc, index, sheet);
    // The tolerance padding is pad + 1 blanks and only goes in before an after-text; for example,
    // pad 6 gives 7 blanks, then a space and the after-text.
    if (pad != 0 && !after.empty()) text.append(static_cast<size_t>(pad + 1), ' ');
    if (!after.empty()) text += ' ' + after;

    string_copy_bounded(upper, up.c_str(), kDimToleranceTextSize);
    string_copy_bounded(lower, low.c_str(), kDimToleranceTextSize);
    string_copy_bounded(main, text.c_str(), kDimMainTextSize);
    string_copy_bounded(unpadded, plain.c_str(), kDimMainTextSize);
}

int dim_text_layout(Document* doc, const DimensionKey& key, const double anchor[3],
                    const char* value, const char* raised, double angle, double turn, int code,
                    int direction_sign, int side_sign, int mirror) {
    // Without a display cache there is nothing to lay out: -1.
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache) return -1;
    const int index = key.index, sheet = key.sheet;
    // Only item 0 is reset here; every item gets the angle and side.
    cache->texts[0] = DimensionTextItem{};
    cache->text_width = 0.0;
    cache->text_height = 0.0;
    for (DimensionTextItem& item : cache->texts) {
        item.angle = angle;
        item.side = side_sign;
    }
    Box box;

    // Sizes: paper millimetres scaled by the viewport's factor, or model
    // lengths that the factor is taken out of.
    const double f = unit_viewport_scale_factor(*doc, key.sheet, key.view_viewport, key.view_sheet);
    const int object_units = dim_in_object_units(doc, index, sheet);
    double h = dim_text_height(doc, index, sheet);
    double dist = dim_text_offset(doc, index, sheet);
    // A paper height goes to millimetres only in inch mode. In object units, both height and
    // offset have the viewport factor taken out.
    if (!object_units) {
        if (unit_inch_mode(doc, -1)) h = unit_to_mm(*doc, h);
    } else {
        h = unit_unscale_length(*doc, 1, h, key);
        dist = unit_unscale_length(*doc, 1, dist, key);
    }
    const double r = dim_text_width_ratio(doc, index, sheet);
    const char* font = dim_font_name(doc, index, sheet);
    const double a = dim_architectural_factor(doc, index, sheet);
    const double g1 = dim_tolerance_factor1(doc, index, sheet);
    const double g2 = dim_tolerance_factor2(doc, index, sheet);

    int mode = 0;
    char upper[kDimToleranceTextSize], lower[kDimToleranceTextSize];
    std::string main(kDimMainTextSize, '\0'), plain(kDimMainTextSize, '\0');
    dim_value_text(doc, index, value, &mode, upper, lower, main.data(), plain.data(), raised,
                   sheet);
    const std::string below = dim_text_below(doc, index, sheet);

    const Extent first = measure(main.c_str(), font, h, r, code);
    const double l1 = first.left, r1 = first.right, t1 = first.top;
    // Width and height of the cache come from the main text measured with the caller's alignment
    // code, scaled by f; the height uses only the top.
    cache->text_width = (r1 - l1) * f;
    cache->text_height = t1 * f;
    // Stacked tolerances: the main text moves up to their middle.
    if (mode == kDimUpperLower) dist = g2 * t1 * 0.2;

    DimensionTextItem* items = cache->texts;
    place(&items[0], anchor, l1, dist, main.c_str(), h, 12);
    const Extent main12 = measure(main.c_str(), font, h, r, 12);
    box.grow_item(main12, l1, dist, f);
    const Extent value12 = measure(plain.c_str(), font, h, r, 12);
    // r3 marks where the value ends, because the unpadded text is measured without the blanks.
    const double r3 = value12.right, t3 = value12.top;

    double w1 = 0.0;
    if (raised && raised[0]) {
        const double ah = a * h;
        // Raised digits sit right after the value at a times the text height, lowered from the
        // value's top by 0.7 of their own height. For example, h 3.5 and a 0.6 give height 2.1 and
        // a drop of 1.47.
        place(&items[1], anchor, l1 + r3, dist + t3 - 0.7 * ah, raised, ah, 12);
        const Extent e = measure(raised, font, ah, r, 12);
        w1 = e.right - e.left;
        box.grow_item(e, items[1].offset_u, items[1].offset_v, f);
    }
    // Tolerances start after the value and any raised digits, inside the blanks left for them.
    const double after_value = l1 + r3 + w1;
    if (mode == kDimPlusMinus) {
        place(&items[2], anchor, after_value, dist + t3 - 0.6 * g1 * h, upper, g1 * h, 1);
        box.grow_item(measure(upper, font, g1 * h, r, 1), items[2].offset_u, items[2].offset_v, f);
    } else if (mode == kDimUpperLower) {
        // The upper text's vertical offset uses g1 while both stacked texts take height g2 * h;
        // the lower one sits half a text height below the main line.
        place(&items[3], anchor, after_value, dist + t3 - 0.6 * g1 * h, upper, g2 * h, 1);
        box.grow_item(measure(upper, font, g2 * h, r, 1), items[3].offset_u, items[3].offset_v, f);
        place(&items[4], anchor, after_value, dist - 0.5 * h, lower, g2 * h, 1);
        box.grow_item(measure(lower, font, g2 * h, r, 1), items[4].offset_u, items[4].offset_v, f);
    }
    if (!below.empty()) {
        // The below-text is centred under the main text with alignment 6.
        place(&items[5], anchor, l1 + (r1 - l1) / 2.0, dist - 0.6 * g1 * h, below.c_str(), g2 * h,
              6);
        box.grow_item(measure(below.c_str(), font, g2 * h, r, 6), items[5].offset_u,
                      items[5].offset_v, f);
    }

    // A margin of 5 % of the main text around everything.
    const double mu = 0.05 * cache->text_width, mv = 0.05 * cache->text_height;
    box.grow(box.min_u - mu, box.max_u + mu, box.min_v - mv, box.max_v + mv);
    // Code 18 mirrors the box in u; mirror 1 mirrors it in both u and v.
    if (code == 18) box = Box{-box.max_u, -box.min_u, box.min_v, box.max_v};
    if (mirror == 1) box = Box{-box.max_u, -box.min_u, -box.max_v, -box.min_v};

    const double corners[4][2] = {{box.min_u, box.min_v},
                                  {box.max_u, box.min_v},
                                  {box.max_u, box.max_v},
                                  {box.min_u, box.max_v}};
    // Corners are turned by -turn, with v multiplied by direction_sign. The result lands on
    // components 0 and 2 of the anchor.
    const double c = math_cos_deg(-turn), s = math_sin_deg(-turn);
    for (int k = 0; k < 4; ++k) {
        const double u = corners[k][0], v = corners[k][1] * direction_sign;
        cache->text_box[k][0] = anchor[0] + c * u - s * v;
        cache->text_box[k][1] = anchor[2] + s * u + c * v;
    }
    return 0;
}
