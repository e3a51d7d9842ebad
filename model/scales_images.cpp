// Scales, images, variables and part pairs.
#include "model/scales_images.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/clock.h"
#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/services_used.h"

// =============================================================================
// Drawing scale
// =============================================================================

double doc_drawing_scale(const Document& doc) {
    return doc.drawing_scale;
}

int doc_set_drawing_scale(Document* doc, double scale, int also_copy) {
    // The test is written negated so that a NaN scale, for which every comparison is false, is
    // rejected along with scales below geom_tolerance.
    if (!doc || !(scale >= geom_tolerance)) return -1;
    doc->drawing_scale = scale;
    if (also_copy) doc->drawing_scale_stored = scale;
    return 0;
}

void doc_change_drawing_scale(Document* doc, double scale) {
    // A NaN scale also returns here. The dimension display caches are dropped before the new scale
    // is stored; the text boxes are recomputed and the views redrawn after it, so both see the new
    // value.
    if (!doc || !(std::fabs(scale - doc->drawing_scale) >= geom_tolerance)) return;
    dim_reset_display_all(doc);
    doc_set_drawing_scale(doc, scale, 1);
    text2d_update_boxes(doc);
    view_redraw_all(doc);
}

void format_drawing_scale(char* buffer, size_t size, double scale) {
    if (!buffer || size == 0) return;
    // Scales in (tolerance, 1) are shown as their reciprocal: 0.25 gives 1 / 0.25 = 4, rounded to
    // two decimals. Zero and negative scales fall through to the second branch.
    if (scale > geom_tolerance && scale < 1.0) {
        std::snprintf(buffer, size, string_load_resource(16964, nullptr, 0),
                      format_double_trimmed(math_round_to_power10(1.0 / scale, -2)));
    } else if (scale < 10000.0) {
        std::snprintf(buffer, size, string_load_resource(16965, nullptr, 0),
                      format_double_trimmed(math_round_to_power10(scale, -3)));
    } else {
        // Scales of 10000 and above go through a local buffer and are trimmed before being copied
        // out, so blanks in that format do not reach the caller.
        char text[128];
        std::snprintf(text, sizeof text, string_load_resource(16984, nullptr, 0),
                      format_double_trimmed(math_round_to_power10(scale, -3)));
        std::snprintf(buffer, size, "%s", string_trim_static(text));
    }
}

// =============================================================================
// Scale list
// =============================================================================

double doc_scale_list_value(const Document& doc, int i) {
    // The null check covers a list whose arrays were never allocated or have been freed.
    if (i < 1 || i > doc.scales.count || !doc.scales.values) return 0;
    return doc.scales.values[i];
}

void doc_scale_list_use(Document* doc, double scale) {
    if (!doc || !(scale >= geom_tolerance)) return;
    ScaleList& s = doc->scales;
    // A match within geom_tolerance counts as the same scale. Built-in entries keep use time -1,
    // so they stay marked as built-in and are never stamped.
    for (int i = 1; i <= s.count; ++i) {
        if (std::fabs(s.values[i] - scale) <= geom_tolerance) {
            if (s.use_order[i] >= 0) s.use_order[i] = static_cast<int64_t>(clock_now());
            return;
        }
    }
    // The insertion point is the first entry greater than the scale, or the end. With the
    // built-ins, scale 3 gives at = 4: 2.5 sits at 3 and 5 at 4.
    int at = s.count + 1;
    for (int i = 1; i <= s.count; ++i) {
        if (s.values[i] > scale) {
            at = i;
            break;
        }
    }
    const int old_count = s.count;
    // s refers to doc->scales, so it sees the arrays that the resize reallocated. On failure the
    // list is left as it was.
    if (doc_scale_list_resize(doc, old_count + 1) != KV_OK) return;
    // The shift runs from the top down, so each entry moves before its slot is overwritten. The
    // slot that the resize added at old_count + 1 receives the old last entry.
    for (int i = old_count; i >= at; --i) {
        s.values[i + 1] = s.values[i];
        s.use_order[i + 1] = s.use_order[i];
    }
    s.values[at] = scale;
    s.use_order[at] = static_cast<int64_t>(clock_now());
}

// 1 means the first entry, not a "not found" code. A caller cannot tell an absent scale from one
// that sits in position 1.
int doc_scale_list_find_current(const Document& doc) {
    for (int i = 1; i <= doc.scales.count; ++i)
        if (std::fabs(doc.scales.values[i] - doc.drawing_scale) <= geom_tolerance) return i;
    return 1;
}

void doc_scale_list_free(Document* doc) {
    pl_free_document_scale_list(doc);
}

// =============================================================================
// Images
// =============================================================================

int doc_background_image_shown(Document* doc, int value) {
    if (value >= 0) doc->images.shown = value;
    return doc->images.shown;
}

void doc_images_reset_current(Document* doc) {
    doc->images.current = -1;
    doc->images.scale = 1.0;
}

int doc_image_load(Document* doc, int index, const char* file_name, double* width, double* height) {
    if (!doc || !file_name || index < 0 || index >= doc->images.count || !doc->images.images)
        return -1;
    BackgroundImageSize size;
    // The path is stored even when loading fails. Only on success are the size fields updated; on
    // failure the outputs are 0.
    const int rc = ogl2_background_image_load(file_name, &size);
    ImageRecord& r = doc->images.images[index];
    string_copy_bounded(r.path, file_name, static_cast<int>(sizeof r.path));
    if (rc >= 0) {
        r.placement[kImgResolution] = size.resolution;
        r.placement[kImgWidth] = size.width;
        r.placement[kImgHeight] = size.height;
        r.width = static_cast<int>(size.width);
        r.height = static_cast<int>(size.height);
    }
    if (width) *width = rc >= 0 ? size.width : 0;
    if (height) *height = rc >= 0 ? size.height : 0;
    return rc;
}

int doc_image_current_frame(Document* doc, double* x, double* y, double* width, double* height) {
    ImageTable& t = doc->images;
    if (!t.shown || t.current < 0 || t.current >= t.count || !t.images) return -1;
    const double* r = t.images[t.current].placement;
    // s stays 1.0 whenever the chosen mode has no usable reference data.
    double s = 1.0;
    if (t.value_b) {
        if (r[kImgRatioNum] >= geom_tolerance && r[kImgRatioDen] >= geom_tolerance) {
            // c is inches per document unit: metres per unit divided by 0.0254 metres per inch, or
            // 1 in inch mode. In millimetres, a ratio of 300/1 gives s = 300 × 0.03937 ≈ 11.81.
            const double c = unit_inch_mode(doc, -1) ? 1.0 : unit_metres_per_unit(*doc) / 0.0254;
            s = r[kImgRatioNum] / r[kImgRatioDen] * c;
        }
    } else {
        // Reference points (0,0) and (300,400) are 500 apart; with a reference length of 250 this
        // gives s = 2.
        const double dx = r[kImgRefX2] - r[kImgRefX1];
        const double dy = r[kImgRefY2] - r[kImgRefY1];
        // A zero reference length or coincident reference points would give an
        // infinite or zero scale; the image is then shown unscaled.
        const double d = std::sqrt(dx * dx + dy * dy);
        if (std::fabs(r[kImgRefLength]) >= geom_tolerance && d >= geom_tolerance)
            s = d / r[kImgRefLength];
    }
    // The scale is stored even when it stayed 1.0, so the table always holds the scale of the last
    // frame computed.
    t.scale = s;
    // With value_a the frame is the raw pixel size at the origin. Otherwise pixels are divided by
    // s: a width of 1000 with s = 2 gives 500, and the offset is subtracted from the position in
    // the same units.
    if (t.value_a) {
        *x = 0;
        *y = 0;
        *width = r[kImgWidth];
        *height = r[kImgHeight];
    } else {
        *x = r[kImgPosX] - r[kImgOffsetX] / s;
        *y = r[kImgPosY] - r[kImgOffsetY] / s;
        *width = r[kImgWidth] / s;
        *height = r[kImgHeight] / s;
    }
    return 0;
}

void doc_images_append_from(Document* doc, const Document& source) {
    ImageTable& t = doc->images;
    const ImageTable& src = source.images;
    // An empty source still resets the current image and scale, even though the document's own
    // images stay.
    if (src.count < 1 || !src.images) {
        t.current = -1;
        t.scale = 1.0;
        return;
    }
    // One record more than the two counts together is allocated.
    const size_t total = static_cast<size_t>(t.count) + static_cast<size_t>(src.count) + 1;
    auto* grown = static_cast<ImageRecord*>(std::realloc(t.images, total * sizeof(ImageRecord)));
    // If the array cannot grow, the table is left exactly as it was.
    if (!grown) return;
    t.images = grown;
    // The switches are taken from the source only when the document had no images of its own.
    if (t.count < 1) {
        t.current = src.current;
        t.value_a = src.value_a;
        t.scale = src.scale;
        t.value_b = src.value_b;
        t.shown = src.shown;
    }
    // The records are copied byte for byte, texture field included, behind the existing ones.
    std::memcpy(&t.images[t.count], src.images,
                static_cast<size_t>(src.count) * sizeof(ImageRecord));
    t.count += src.count;
}

void doc_images_free(Document* doc) {
    std::free(doc->images.images);
    doc->images = ImageTable{};
    doc->images.current = -1;
    doc->images.scale = 1.0;
}

// =============================================================================
// Import variables: program-wide, emptied for each new document
// =============================================================================

namespace {
// Row 0 is never used. Capacity grows in steps of 5.
struct VariableTable {
    int count = 0;
    int capacity = 0;
    ImportVariable* rows = nullptr;  // 1-based
};
VariableTable g_vars;
}  // namespace

// The search is a linear, case-sensitive exact comparison, and the first match wins.
int doc_variable_find(const char* name, double* value) {
    if (!name) return 0;
    for (int i = 1; i <= g_vars.count; ++i) {
        if (std::strcmp(g_vars.rows[i].name, name) == 0) {
            if (value) *value = g_vars.rows[i].value;
            return 1;
        }
    }
    return 0;
}

void doc_variable_add(double value, const char* name) {
    if (!name) return;
    // The test keeps slot count + 1 in bounds. The first growth gives capacity 6, which holds rows
    // 1..5; adding the sixth variable (count 5, 6 >= 6) grows it to 11.
    if (g_vars.count + 1 >= g_vars.capacity) {
        const int capacity = g_vars.capacity == 0 ? 5 + 1 : g_vars.capacity + 5;
        auto* rows = static_cast<ImportVariable*>(
            std::realloc(g_vars.rows, static_cast<size_t>(capacity) * sizeof(ImportVariable)));
        if (!rows) return;
        g_vars.rows = rows;
        g_vars.capacity = capacity;
    }
    ImportVariable& v = g_vars.rows[++g_vars.count];
    // The row is zeroed before the name is copied, so the bytes after the terminator are defined.
    std::memset(&v, 0, sizeof v);
    string_copy_bounded(v.name, name, static_cast<int>(sizeof v.name));
    v.value = value;
}

int doc_variable_count() {
    return g_vars.count;
}

void doc_variables_free(int show_message) {
    std::free(g_vars.rows);
    g_vars = VariableTable{};
    if (show_message) ui2_message_box_id(10571);
}

void doc_variables_drop_unstarred() {
    // The walk runs downward, so the last row moved into a gap has already been checked. Each row
    // is looked at once, and the order of the rows is not kept.
    for (int i = g_vars.count; i >= 1; --i) {
        const char* n = g_vars.rows[i].name;
        bool starred = false;
        // The test stops at the terminator. "a*" counts as starred; "abc*" does not.
        for (int k = 0; k < 3 && n[k]; ++k) starred = starred || n[k] == '*';
        if (starred) continue;
        g_vars.rows[i] = g_vars.rows[g_vars.count];
        --g_vars.count;
    }
}

// =============================================================================
// Part pairs
// =============================================================================

namespace {
constexpr int kPairWords = 4;  // role, partner, two values
}

int doc_part_pair_count(Document* doc, int n) {
    // Setting the count to 0 frees the links and nulls the pointer, so a later release finds no
    // records.
    if (n >= 0) {
        doc->part_pair_counter = n;
        if (n == 0) {
            std::free(doc->part_pair_links);
            doc->part_pair_links = nullptr;
        }
    }
    return doc->part_pair_counter;
}

int doc_part_pairs_reset(Document* doc) {
    std::free(doc->part_pair_links);
    // The old links are freed first, so after a failed allocation the pointer is null and not
    // stale.
    const size_t slots = static_cast<size_t>(doc->parts.capacity) + 4;
    doc->part_pair_links = static_cast<int*>(std::calloc(slots * kPairWords, sizeof(int)));
    return doc->part_pair_links ? KV_OK : KV_FAIL;
}

int doc_part_pair_release(Document* doc, int part) {
    if (part < 1) return -1;
    if (doc->part_pair_counter < 1) return 0;
    int* links = doc->part_pair_links;
    const int room = doc->parts.capacity + 4;
    if (!links || part >= room) return -2;
    const int role = links[kPairWords * part];
    if (role == 0) return -2;
    const int partner = links[kPairWords * part + 1];
    // Role 1 marks the first part of a pair and role 2 the second; both slots of the pair are
    // zeroed. A partner out of range is skipped, and a role other than 1 or 2 clears nothing but
    // still lowers the count.
    if (role == 1 || role == 2) {
        const int first = role == 1 ? part : partner;
        const int second = role == 1 ? partner : part;
        for (int p : {first, second})
            if (p > 0 && p < room) std::memset(&links[kPairWords * p], 0, kPairWords * sizeof(int));
    }
    --doc->part_pair_counter;
    return 0;
}

int doc_return_self(int value) {
    return value;
}
