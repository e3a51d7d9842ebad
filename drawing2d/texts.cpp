// The 2D text table: records, creation, copies, deletion, accessors and
// selection (see texts.h).
#include "drawing2d/texts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drawing2d/text_measure.h"
#include "model/drawing_units.h"
#include "foundation/geometry.h"
#include "foundation/grow_array.h"
#include "foundation/services_used.h"
#include "foundation/string_utils.h"
#include "foundation/text_codec.h"
#include "model/attribute_columns.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/view_projection.h"
#include "views/overlay_state.h"

namespace {

// Upper bound of the layer numbers. A text outside 1..kLayers is put on layer 1, or on the current
// layer when read through text2d_layer_or_current.
constexpr int kLayers = 256;

// Process-wide, not per Document: every document shares the one mode that text2d_selection_mode
// reads and writes.
int text_selection_mode = 0;

// A text index that names a record: the scratch Documents of the project
// reader hold a count without records, so the count alone is not enough.
bool text_ok(const Document& doc, int i) {
    // The tables are 1-based. Slot 0 is allocated (capacity + 1 entries) but never names a text,
    // and an index beyond the capacity is refused even when the count claims it.
    return doc.texts != nullptr && i >= 1 && i <= doc.text_count && i <= doc.text_capacity;
}
// Same rule for the leader table: 1..count, and never beyond the allocated capacity.
bool leader_ok(const Document& doc, int j) {
    return doc.text_points != nullptr && j >= 1 && j <= doc.text_point_count &&
           j <= doc.text_point_capacity;
}

// These lookups turn any bad index into nullptr, so the accessors below answer their defaults
// instead of reading outside the table.
TextObject* text_at(Document* doc, int i) {
    return text_ok(*doc, i) ? &doc->texts[i] : nullptr;
}
const TextObject* text_at(const Document& doc, int i) {
    return text_ok(doc, i) ? &doc.texts[i] : nullptr;
}
TextPoint* leader_at(Document* doc, int j) {
    return leader_ok(*doc, j) ? &doc->text_points[j] : nullptr;
}
const TextPoint* leader_at(const Document& doc, int j) {
    return leader_ok(doc, j) ? &doc.text_points[j] : nullptr;
}

// A null text gives an empty, terminated string, so a successful copy is never null; the answer is
// nullptr only when malloc fails.
char* dup_text(const char* text) {
    const std::size_t n = text ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy == nullptr) return nullptr;
    if (n) std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

// Maps any angle into [0, 360): -90 becomes 270, 720 becomes 0.
double reduce_degrees(double angle) {
    double a = std::fmod(angle, 360.0);
    if (a < 0) a += 360.0;
    // A tiny negative remainder plus 360 can round to exactly 360.0; this folds it back to 0 so
    // the half-open range holds.
    if (a >= 360.0) a = 0.0;
    return a;
}

// Pens are 1..20: 0 becomes 1, 25 becomes 20.
int clamp_pen(int pen) {
    return std::clamp(pen, 1, 20);
}

// The Part's bold rule: a weight above 400 is bold, the flag values 0 and 1
// (and negative values) stay as they are, other weights are not bold.
int bold_from_weight(int weight) {
    // For example, 700 gives 1 and 400 gives 0.
    if (weight > 400) return 1;
    // Stored flags 0 and 1 pass through, so text2d_bold can run a stored flag through this rule
    // again without changing it; -3 also stays -3.
    if (weight < 2) return weight;
    return 0;
}

// The point (absolute number) projected into the view of a plane.
void project_into_plane(Document* doc, int plane, int point, double* vx, double* vy) {
    // The camera of the plane's view is built with the document's axonometric angles, and the 3D
    // point is projected through it. The result replaces *vx and *vy rather than adding to them.
    double pitch = 0, yaw = 0;
    doc_axo_angles(*doc, &pitch, &yaw);
    ViewTransform vt{};
    ogl2_camera_for_view_type(doc, &vt, plane, pitch, yaw, nullptr);
    double x = 0, y = 0, z = 0;
    doc_point(*doc, 0, point, &x, &y, &z);
    geom_project_point_to_view(&vt, x, y, z, vx, vy);
}

// The offset of a copy in the text's plane.
void plane_offset(int plane, double dx, double dy, double dz, double* ox, double* oy) {
    *ox = 0;
    *oy = 0;
    // Maps the 3D move onto the two axes of the text's plane: the move (10, 5, 3) gives (10, 3)
    // for plane 2 and (5, 3) for plane 3.
    switch (plane) {
        case 1:
        case -1:
        case 5:
        case 6:
            *ox = dx;
            *oy = dy;
            break;
        case 2:
        case -2:
            *ox = dx;
            *oy = dz;
            break;
        case 3:
        case -3:
            *ox = dy;
            *oy = dz;
            break;
        default:
            break;  // 0, 4 and anything outside -3..6 stay put
    }
}

}  // namespace

// =============================================================================
// Counts and table upkeep
// =============================================================================

int text2d_count(Document* doc, int n) {
    // A null document reads as 0, and nothing is stored.
    if (!doc) return 0;
    // n is stored unchecked; a count above the capacity is still refused per index by text_ok.
    if (n != -1) doc->text_count = n;
    return doc->text_count;
}

int text2d_point_count(Document* doc, int n) {
    if (!doc) return 0;
    if (n != -1) doc->text_point_count = n;
    return doc->text_point_count;
}

// The writer declares the leader sections with this count.
int text2d_leader_count(Document* doc, int n) {
    // The leader count and the point count are the same number.
    return text2d_point_count(doc, n);
}

int text2d_reserve(Document* doc, int n) {
    // Zero or negative requests do nothing and succeed.
    if (n < 1) return 0;
    const int count = std::max(doc->text_count, 0);
    // There is already enough room only when a table exists; a count without records, as in the
    // scratch Documents, still allocates.
    if (count + n <= doc->text_capacity && doc->texts) return 0;
    // Growth is exactly n beyond the larger of capacity and count. For example, count 5, capacity
    // 5 and n 1 give capacity 6 and 7 allocated slots, slot 0 included.
    const int capacity = std::max(doc->text_capacity, count) + n;
    void* p = std::realloc(static_cast<void*>(doc->texts),
                           static_cast<std::size_t>(capacity + 1) * sizeof(TextObject));
    // On failure the old table, count and capacity stay as they were.
    if (p == nullptr) return KV_FAIL;
    auto* table = static_cast<TextObject*>(p);
    // Only the new slots are zeroed, since the old ones hold live records and owned strings. With
    // no table before, zeroing starts at slot 0, so every slot begins with a null text.
    const int from = doc->texts ? doc->text_capacity + 1 : 0;
    std::memset(static_cast<void*>(table + from), 0,
                static_cast<std::size_t>(capacity + 1 - from) * sizeof(TextObject));
    doc->texts = table;
    doc->text_capacity = capacity;
    return 0;
}

int text2d_point_grow(Document* doc) {
    // The leader table grows one entry at a time; n is the index of the new entry.
    const int n = std::max(doc->text_point_count, 0) + 1;
    if (n > doc->text_point_capacity || doc->text_points == nullptr) {
        // Doubling keeps appends cheap on average. For example, count 4 and capacity 4 give n 5
        // and capacity 8, with slots 5..8 zeroed.
        const int capacity = std::max(n, doc->text_point_capacity * 2);
        void* p = std::realloc(static_cast<void*>(doc->text_points),
                               static_cast<std::size_t>(capacity + 1) * sizeof(TextPoint));
        if (p == nullptr) return KV_FAIL;
        auto* table = static_cast<TextPoint*>(p);
        const int from = doc->text_points ? doc->text_point_capacity + 1 : 0;
        std::memset(static_cast<void*>(table + from), 0,
                    static_cast<std::size_t>(capacity + 1 - from) * sizeof(TextPoint));
        doc->text_points = table;
        doc->text_point_capacity = capacity;
    }
    // The new entry is reset even when it comes from spare capacity, so the caller always starts
    // from a zeroed leader.
    doc->text_points[n] = TextPoint{};
    doc->text_point_count = n;
    // The answer is the new index, which equals the new count.
    return n;
}

void text2d_serial_at_least(Document* doc, int value) {
    // Never lowers the counter, so serials handed out later stay above every value passed here.
    doc->text_serial_max = std::max(doc->text_serial_max, value);
}

void text2d_serial_refresh(Document* doc) {
    // After records are loaded with their own serials, this lifts the counter above all of them,
    // so text2d_create and the copies never reuse one.
    for (int i = 1; i <= doc->text_count; ++i)
        if (const TextObject* t = text_at(*doc, i)) text2d_serial_at_least(doc, t->serial);
}

void text2d_free_texts(Document* doc) {
    if (doc->texts) {
        // Strings are freed only up to the smaller of count and capacity. Slot 0 is included; it
        // holds a null text, which free ignores.
        const int n = std::min(doc->text_count, doc->text_capacity);
        for (int i = 0; i <= n; ++i) std::free(doc->texts[i].text);
        std::free(doc->texts);
    }
    // The leader table holds no owned pointers, so one free releases it.
    std::free(doc->text_points);
    doc->texts = nullptr;
    doc->text_points = nullptr;
    doc->text_count = 0;
    doc->text_capacity = 0;
    doc->text_point_count = 0;
    doc->text_point_capacity = 0;
}

// =============================================================================
// Creation and copies
// =============================================================================

int text2d_create(Document* doc, const char* text, int anchor, int plane, int ownerPoint,
                  int ownerPartId, double x, double y, double width, double angle, int layer,
                  int pen, int relativeSize, int weight, int italic, double height,
                  double widthFactor, const char* fontName) {
    // The table grows before the string is copied. If the copy then fails, the count is untouched
    // and the extra slot stays spare.
    if (text2d_reserve(doc, 1) != 0) return KV_FAIL;
    char* copy = dup_text(text);
    if (copy == nullptr) return KV_FAIL;
    // A negative count is treated as 0, so the first text is index 1.
    const int i = std::max(doc->text_count, 0) + 1;
    doc->text_count = i;
    TextObject& t = doc->texts[i];
    // Starts from a zeroed record: selection, overlay, box and font bytes are all 0, and the zero
    // font bytes terminate the name that is cut below.
    t = TextObject{};
    t.text = copy;
    // The counter is incremented first, so serials start at 1 and 0 never names a text.
    t.serial = ++doc->text_serial_max;
    t.anchor = anchor;
    t.plane = plane;
    t.ownerPoint = ownerPoint;
    t.ownerPartId = ownerPartId;
    t.x = x;
    t.y = y;
    t.width = width;
    t.angle = angle;
    t.layer = layer >= 1 && layer <= kLayers ? layer : 1;
    t.pen = clamp_pen(pen);
    t.relativeSize = relativeSize;
    t.bold = bold_from_weight(weight);
    t.italic = italic;
    t.height = height;
    t.widthFactor = widthFactor;
    // The name is cut at a UTF-8 boundary to at most 31 bytes, which leaves the last byte of the
    // zeroed field as the terminator.
    const std::string_view font = text_cut_utf8(fontName ? fontName : "", sizeof t.fontName - 1);
    std::memcpy(t.fontName, font.data(), font.size());
    // The box is measured at once for the model (sheet 0, no viewport), so the corners are current
    // from the start.
    text2d_update_box(doc, i, 0, 0);
    return i;
}

void text2d_copy_record(TextObject* destination, const TextObject* source) {
    // The string is duplicated before the destination's own is freed, so copying a record onto
    // itself still works. If malloc fails, the destination ends with a null text.
    char* copy = dup_text(source->text);
    std::free(destination->text);
    *destination = *source;
    destination->text = copy;
    // The struct assignment also copied the serial; callers that need a new identity assign one
    // afterwards.
    destination->selected = 0;
    destination->overlayFlag = 0;
}

int text2d_copy_with_offset(Document* doc, int usePlane, int text, double dx, double dy,
                            double dz) {
    // Room is reserved before any reference into the table is taken, because reserving may move
    // the table.
    if (!text_ok(*doc, text) || text2d_reserve(doc, 1) != 0) return KV_FAIL;
    const TextObject& src = doc->texts[text];
    double ox = dx, oy = dy;
    // With usePlane 0 the move is (dx, dy) as given, and dz is ignored.
    if (usePlane == 1) plane_offset(src.plane, dx, dy, dz, &ox, &oy);
    const int i = doc->text_count + 1;
    doc->texts[i] = TextObject{};
    text2d_copy_record(&doc->texts[i], &doc->texts[text]);
    // A failure here leaves the count unchanged, so the half-built slot is not part of the table.
    if (doc->texts[i].text == nullptr) return KV_FAIL;
    doc->text_count = i;
    TextObject& copy = doc->texts[i];
    // The copy gets a fresh serial, so the source's leaders do not also belong to it.
    copy.serial = ++doc->text_serial_max;
    copy.x += ox;
    copy.y += oy;

    // Leaders are collected first: the copies are appended to the same table.
    const int source_serial = doc->texts[text].serial;
    std::vector<int> leaders;
    for (int j = 1; j <= doc->text_point_count; ++j)
        if (leader_ok(*doc, j) && doc->text_points[j].textSerial == source_serial)
            leaders.push_back(j);
    for (int j : leaders) {
        double ex = 0, ey = 0;
        // The end is taken where it is drawn now (the projected part point or the stored free
        // end), so the detached copy lands in the same place plus the offset.
        text2d_point_position(doc, j, &ex, &ey);
        const int k = text2d_point_copy_to(doc, j, copy.serial);
        // A failed append stops the leader copies, but the text copy is still answered.
        if (k < 0) break;
        TextPoint& l = doc->text_points[k];
        // The copied leader is detached: its end becomes free and is stored as coordinates.
        l.partId = 0;
        l.pointNumber = 0;
        l.x = ex + ox;
        l.y = ey + oy;
    }
    text2d_update_box(doc, i, 0, 0);
    return i;
}

void text2d_reassign_owner(Document* doc, int old_id, int new_id, IntList* sources) {
    // Runs down from the count at the start. Copies appended during the loop lie above it and are
    // never visited, so no copy is copied again.
    for (int i = doc->text_count; i >= 1; --i) {
        if (!text_ok(*doc, i) || doc->texts[i].ownerPartId != old_id) continue;
        // Copied in place (offset 0, leaders detached). The source keeps old_id, and only the copy
        // gets new_id.
        const int copy = text2d_copy_with_offset(doc, 0, i, 0, 0, 0);
        if (copy < 0) continue;
        doc->texts[copy].ownerPartId = new_id;
        // Indices are appended only for texts whose copy succeeded.
        if (sources) array_int_append(i, sources);
    }
}

// =============================================================================
// Deletion
// =============================================================================

void text2d_point_delete(Document* doc, int leader) {
    if (!leader_ok(*doc, leader)) return;
    const int last = doc->text_point_count;
    // Swap-with-last removal: the order is not kept, and the leader that was last now has the
    // index `leader`.
    if (leader != last) doc->text_points[leader] = doc->text_points[last];
    doc->text_points[last] = TextPoint{};
    doc->text_point_count = last - 1;
}

int text2d_point_copy_to(Document* doc, int leader, int textSerial) {
    if (!leader_ok(*doc, leader)) return KV_FAIL;
    const TextPoint source = doc->text_points[leader];  // the table may move
    const int k = text2d_point_grow(doc);
    if (k < 0) return KV_FAIL;
    doc->text_points[k] = source;
    doc->text_points[k].textSerial = textSerial;
    // The copy starts unselected, whatever the source's flag.
    doc->text_points[k].selected = 0;
    return k;
}

void text2d_delete(Document* doc, int text, int checkLayer) {
    if (!text_ok(*doc, text)) return;
    // With checkLayer, a text on a layer that is not changeable stays, together with all its
    // leaders.
    if (checkLayer && !doc_layer_is_changeable(*doc, doc->texts[text].layer)) return;
    // Leaders from the highest index down, so that the moves of the last
    // leader into freed slots never move one of them.
    const int serial = doc->texts[text].serial;
    for (int j = doc->text_point_count; j >= 1; --j)
        if (leader_ok(*doc, j) && doc->text_points[j].textSerial == serial)
            text2d_point_delete(doc, j);
    const int last = doc->text_count;
    // The last text moves into the freed slot with its serial, so its leaders, found by serial,
    // stay attached; only its index changes.
    if (text != last) text2d_copy_record(&doc->texts[text], &doc->texts[last]);
    // The last slot still owns its original string, which was duplicated into the moved record, or
    // it is the deleted text itself when text was last.
    std::free(doc->texts[last].text);
    doc->texts[last] = TextObject{};
    doc->text_count = last - 1;
}

// =============================================================================
// Accessors of a text
// =============================================================================

const char* text2d_text(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    // Never null: outside the table, or with no string, the answer is an empty string.
    return t && t->text ? t->text : "";
}

void text2d_copy_text(const Document& doc, int i, char** buffer) {
    const char* text = text2d_text(doc, i);
    const std::size_t n = std::strlen(text);
    // If realloc fails, *buffer is left as it was and is not filled.
    void* p = std::realloc(*buffer, n + 3);
    if (p == nullptr) return;
    *buffer = static_cast<char*>(p);
    std::memcpy(*buffer, text, n + 1);
}

void text2d_set_text(Document* doc, int i, const char* text) {
    TextObject* t = text_at(doc, i);
    if (!t) return;
    char* copy = dup_text(text);
    // If the copy fails, the old text stays.
    if (copy == nullptr) return;
    std::free(t->text);
    t->text = copy;
}

int text2d_wide_text(Document* doc, int i) {
    const TextObject* t = text_at(*doc, i);
    // Also 0 for a record whose string is null.
    return t && t->text ? string_wide_length(t->text) : 0;
}

int text2d_serial(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? t->serial : 0;
}
int text2d_anchor(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? t->anchor : 0;
}
int text2d_plane(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? t->plane : 0;
}
int text2d_italic(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? t->italic : 0;
}

int text2d_owner_key(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? t->ownerPartId : 0;
}

void text2d_set_owner_key(Document* doc, int i, int key) {
    if (TextObject* t = text_at(doc, i)) t->ownerPartId = key;
}

int text2d_owner_point_number(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? t->ownerPoint : 0;
}

void text2d_set_owner_point_number(Document* doc, int i, int number) {
    if (TextObject* t = text_at(doc, i)) t->ownerPoint = number;
}

int text2d_owner_group(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    if (!t || t->ownerPartId == 0) return 0;
    // A negative answer for an id that no part has is raised to 0.
    return std::max(doc_part_index_by_id(doc, t->ownerPartId), 0);
}

int text2d_owner_point(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    if (!t || t->ownerPoint == 0) return 0;
    const int part = text2d_owner_group(doc, i);
    if (part < 1) return 0;
    // A number past the part's points falls back to the first point. With the part's first point
    // 100, number 3 gives 102, and number 9 on a five-point part gives 100.
    const int number = t->ownerPoint > doc_part_point_count(doc, part) ? 1 : t->ownerPoint;
    return doc_part_first_point(doc, part) + number - 1;
}

void text2d_position(const Document& doc, int i, double* x, double* y) {
    const TextObject* t = text_at(doc, i);
    *x = t ? t->x : 0;
    *y = t ? t->y : 0;
}

void text2d_anchor_position(Document* doc, int i, double* x, double* y) {
    text2d_position(*doc, i, x, y);
    const int point = text2d_owner_point(*doc, i);
    // Free texts, and attached ones whose part is gone, answer the stored x, y unchanged.
    if (point < 1) return;
    double vx = 0, vy = 0;
    // texts[i] can be read directly here: a point above 0 means i already passed text_ok.
    project_into_plane(doc, doc->texts[i].plane, point, &vx, &vy);
    *x += vx;
    *y += vy;
}

double text2d_width(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? t->width : 0;
}

double text2d_width_scaled(const Document& doc, int i, int sheet, int viewport) {
    const TextObject* t = text_at(doc, i);
    if (!t) return 0;
    const double w = std::fabs(t->width);
    // Any nonzero relativeSize divides here, while text2d_height and text2d_relative_size test for
    // exactly 1.
    return t->relativeSize != 0 ? w / unit_viewport_scale_factor(doc, sheet, viewport, 0) : w;
}

double text2d_height(const Document& doc, int i, int sheet, int viewport) {
    // 10 is the height answered when no text is named.
    if (i < 1) return 10.0;
    const TextObject* t = text_at(doc, i);
    if (!t) return 10.0;
    return t->relativeSize == 1 ? t->height / unit_viewport_scale_factor(doc, sheet, viewport, 0)
                                : t->height;
}

double text2d_raw_height(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? t->height : 0;
}

double text2d_angle(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? reduce_degrees(t->angle) : 0;
}

double text2d_width_factor(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? t->widthFactor : 0;
}

void text2d_font_name(const Document& doc, int i, char buffer[32]) {
    const TextObject* t = text_at(doc, i);
    if (t)
        std::memcpy(buffer, t->fontName, sizeof t->fontName);
    else
        std::memset(buffer, 0, 32);
}

int text2d_bold(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    // The stored flag runs through the weight rule again; 0 and 1 come back unchanged.
    return t ? bold_from_weight(t->bold) : 0;
}

int text2d_relative_size(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    // Only exactly 1 counts as relative.
    return t && t->relativeSize == 1 ? 1 : 0;
}

int text2d_pen(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    // Answers pen 1 when the index names no text, and clamps a stored pen outside 1..20.
    return t ? clamp_pen(t->pen) : 1;
}

int text2d_layer_or_current(Document* doc, int i) {
    TextObject* t = text_at(doc, i);
    if (!t) return 0;
    // Reading repairs the record: a layer outside 1..256 is replaced by the current layer, and
    // that layer is kept.
    if (t->layer < 1 || t->layer > kLayers) t->layer = doc_current_layer(*doc);
    return t->layer;
}

int text2d_layer(Document* doc, int layer, int i) {
    if (layer == -1) return text2d_layer_or_current(doc, i);
    TextObject* t = text_at(doc, i);
    // The clamped value is answered even when i names no text.
    const int value = layer >= 1 && layer <= kLayers ? layer : 1;
    if (t) t->layer = value;
    return value;
}

int text2d_is_visible(const Document& doc, int i, int sheet, int viewport) {
    const TextObject* t = text_at(doc, i);
    return t ? doc_layer_is_visible(doc, t->layer, sheet, viewport) : 0;
}

int text2d_selected(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? t->selected : 0;
}
int text2d_overlay_flag(const Document& doc, int i) {
    const TextObject* t = text_at(doc, i);
    return t ? t->overlayFlag : 0;
}

void text2d_set_box_valid(Document* doc, int i, int flag) {
    if (TextObject* t = text_at(doc, i)) t->boxValid = flag;
}

void text2d_scale_text(Document* doc, int i, double factor) {
    TextObject* t = text_at(doc, i);
    if (!t) return;
    t->x *= factor;
    t->y *= factor;
}

// =============================================================================
// Accessors of a leader
// =============================================================================

int text2d_index_by_serial(const Document& doc, int serial) {
    // Searches from the last down; 0 means not found, since serials start at 1.
    for (int i = doc.text_count; i >= 1; --i)
        if (text_ok(doc, i) && doc.texts[i].serial == serial) return i;
    return 0;
}

int text2d_point_owner_index(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    // Goes through the serial, so the answer follows the text when a deletion has moved it.
    return l ? text2d_index_by_serial(doc, l->textSerial) : 0;
}

int text2d_point_text(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    // Answers the stored partId of the end.
    return l ? l->partId : 0;
}

void text2d_set_point_text(Document* doc, int j, int value) {
    if (TextPoint* l = leader_at(doc, j)) l->partId = value;
}

int text2d_point_part(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    if (!l || l->partId == 0) return 0;
    // Same rule as for the owner group: an unknown id gives 0.
    return std::max(doc_part_index_by_id(doc, l->partId), 0);
}

int text2d_point_number(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    return l ? l->pointNumber : 0;
}

void text2d_set_point_number(Document* doc, int j, int number) {
    if (TextPoint* l = leader_at(doc, j)) l->pointNumber = number;
}

int text2d_point_absolute(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    if (!l || l->pointNumber == 0) return 0;
    const int part = text2d_point_part(doc, j);
    if (part < 1) return 0;
    // For example, the part's first point 100 and pointNumber 4 give 103. Unlike the text's owner
    // point, a number past the part has no fallback.
    return doc_part_first_point(doc, part) + l->pointNumber - 1;
}

void text2d_point_position(Document* doc, int j, double* x, double* y) {
    text2d_point_raw(*doc, j, x, y);
    const int point = text2d_point_absolute(*doc, j);
    // The stored end is the answer for free ends and for ends whose point lies outside the model's
    // points.
    if (point < 1 || point > doc_point_count(doc, -1)) return;
    const int text = text2d_point_owner_index(*doc, j);
    // The projection overwrites the stored x, y; no offset is added, unlike the anchor of an
    // attached text.
    project_into_plane(doc, text2d_plane(*doc, text), point, x, y);
}

int text2d_point_world(Document* doc, int j, int text, double* x, double* y, double* z) {
    const int point = text2d_point_absolute(*doc, j);
    // An attached end with a valid point answers the model point itself.
    if (point >= 1 && point <= doc_point_count(doc, -1)) {
        doc_point(*doc, 0, point, x, y, z);
        return 1;
    }
    double u = 0, v = 0;
    text2d_point_raw(*doc, j, &u, &v);
    double xyz[3] = {0, 0, 0};
    int first = 1, second = 2, normal = 3;
    // The defaults 1, 2, 3 stay if the plane sets no axes. u goes to the first axis, v to the
    // second, and the normal coordinate stays 0; with first 1 and second 3, (u, v) becomes (u, 0,
    // v).
    geom_plane_axes(text2d_plane(*doc, text), &first, &second, &normal);
    if (first >= 1 && first <= 3) xyz[first - 1] = u;
    if (second >= 1 && second <= 3) xyz[second - 1] = v;
    *x = xyz[0];
    *y = xyz[1];
    *z = xyz[2];
    return 0;
}

void text2d_point_raw(const Document& doc, int j, double* x, double* y) {
    const TextPoint* l = leader_at(doc, j);
    *x = l ? l->x : 0;
    *y = l ? l->y : 0;
}

int text2d_point_pen(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    return l ? l->pen : 0;
}
int text2d_point_linetype(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    return l ? l->lineType : 0;
}
int text2d_point_side(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    return l ? l->side : 0;
}
double text2d_point_length(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    return l ? l->length : 0;
}
double text2d_point_arrow_length(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    return l ? l->arrowLength : 0;
}
int text2d_point_serial(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    return l ? l->textSerial : 0;
}
int text2d_point_selected(const Document& doc, int j) {
    const TextPoint* l = leader_at(doc, j);
    return l ? l->selected : 0;
}

void text2d_point_set_selected(Document* doc, int j, int flag) {
    if (TextPoint* l = leader_at(doc, j)) l->selected = flag;
}

void text2d_scale_point(Document* doc, int j, double factor) {
    TextPoint* l = leader_at(doc, j);
    if (!l) return;
    l->x *= factor;
    l->y *= factor;
}

double text2d_leader_scale(const Document& doc, int i, int sheet, int viewport) {
    const bool inch = unit_inch_mode(const_cast<Document*>(&doc), -1) != 0;
    // Relative (paper) sizes are not divided by a view scale: the factor is 1 in millimetre mode
    // and one millimetre in drawing units in inch mode.
    if (text2d_relative_size(doc, i) == 1) return inch ? unit_from_mm(doc, 1.0) : 1.0;
    return inch ? view_drawing_scale(doc, sheet, viewport)
                : unit_viewport_scale_factor(doc, sheet, viewport, 0);
}

double text2d_leader_angle(const Document& doc, int i, int j) {
    double angle = text2d_angle(doc, i);
    // The side code turns the text's angle. A text at 30 with side 4 gives 300; a text at 200 with
    // side 2 gives 380, reduced to 20.
    switch (text2d_point_side(doc, j)) {
        case 1:
        case 2:
        case 3:
            angle += 180.0;
            break;
        case 4:
            angle += 270.0;
            break;
        case 6:
            angle += 90.0;
            break;
        default:
            // Other sides, 0 and 5 among them, answer the text's angle as it is, already reduced.
            return angle;
    }
    return reduce_degrees(angle);
}

int text2d_point_add(Document* doc, int textSerial, int pointNumber, int partId, double x, double y,
                     int side, const LeaderSettings* settings) {
    const int j = text2d_point_grow(doc);
    if (j < 0) return KV_FAIL;
    TextPoint& l = doc->text_points[j];
    l.textSerial = textSerial;
    l.pointNumber = pointNumber;
    l.partId = partId;
    l.x = x;
    l.y = y;
    l.side = side;
    // Without settings, the pen, line type, length and arrow length keep the zeros from
    // text2d_point_grow.
    if (settings) {
        l.pen = settings->stift;
        l.lineType = settings->linientyp;
        l.length = settings->laenge;
        l.arrowLength = settings->pfeil_laenge;
    }
    l.selected = 0;
    return j;
}

// =============================================================================
// Selection
// =============================================================================

int text2d_set_selected(Document* doc, int i, int flag) {
    TextObject* t = text_at(doc, i);
    if (!t) return 0;
    // Visibility is checked in the model (sheet 0, viewport 0). A text on a hidden layer cannot be
    // selected, but it can always be cleared.
    if (flag != 0 && !doc_layer_is_visible(*doc, t->layer, 0, 0)) return 0;
    t->selected = flag;
    return flag;
}

int text2d_set_overlay_flag(Document* doc, int i, int flag) {
    TextObject* t = text_at(doc, i);
    if (!t) return 0;
    if (flag != 0 && !doc_layer_is_visible(*doc, t->layer, 0, 0)) return 0;
    t->overlayFlag = flag;
    // Setting the flag to 1 also switches the process-wide selection mode to 1; other values leave
    // the mode as it is.
    if (flag == 1) text2d_selection_mode(1);
    return flag;
}

int text2d_selection_mode(int mode) {
    if (mode != -1) text_selection_mode = mode;
    return text_selection_mode;
}

void text2d_clear_selection(Document* doc) {
    // The mode and the overlay mode are reset before the null check, so they are cleared even
    // without a document.
    text2d_selection_mode(0);
    // No text is being placed or turned once none is selected.
    view_text_overlay_mode_set(0);
    if (!doc) return;
    for (int i = 1; i <= doc->text_count; ++i)
        if (TextObject* t = text_at(doc, i)) {
            t->selected = 0;
            t->overlayFlag = 0;
        }
    for (int j = 1; j <= doc->text_point_count; ++j)
        if (TextPoint* l = leader_at(doc, j)) l->selected = 0;
}

void text2d_select_list(Document* doc, const IntList* list) {
    // List items are read from index 1 to count; entries that name no text are skipped.
    for (int k = 1; list && list->items && k <= list->count; ++k)
        if (TextObject* t = text_at(doc, list->items[k])) t->selected = 1;
    // Every view is redrawn, even when the list is empty or null.
    view_redraw_all(doc);
}

void text2d_deselect_list(Document* doc, const IntList* list) {
    for (int k = 1; list && list->items && k <= list->count; ++k)
        if (TextObject* t = text_at(doc, list->items[k])) t->selected = 0;
    view_redraw_all(doc);
}

// =============================================================================
// Corner boxes
// =============================================================================

void text2d_update_box(Document* doc, int i, int sheet, int viewport) {
    TextObject* t = text_at(doc, i);
    if (t == nullptr) return;
    double corners[4][2];
    // If measuring fails, the previous corners and boxValid stay as they were.
    if (text2d_corner_box(doc, i, corners, sheet, viewport, 0) != 0) return;
    std::memcpy(t->corners, corners, sizeof corners);
    t->boxValid = 1;
}

void text2d_update_boxes(Document* doc) {
    // Each text is measured for the model: sheet 0, without a viewport.
    for (int i = 1; i <= doc->text_count; ++i) text2d_update_box(doc, i, 0, 0);
}

int text2d_box_corners(const Document& doc, int i, double corners[4][2]) {
    const TextObject* t = text_at(doc, i);
    if (!t || !t->boxValid) return 0;
    // The 8 doubles are copied in their stored order.
    std::memcpy(corners, t->corners, sizeof t->corners);
    return 1;
}
