// The operations on one 2D drawing record (see hatch_tables.h) and the
// Document's hatch style and pattern tables (see hatch_styles.h).
#include "drawing2d/hatch_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "drawing2d/hatch_styles.h"
#include "foundation/degree_math.h"
#include "foundation/string_utils.h"
#include "model/document.h"
#include "model/services_used.h"
#include "ogl2/gpu_cache.h"

// ---- one drawing record ------------------------------------------------------------

namespace {

template <typename T>
T* zeroed(int n) {
    // Negative counts become 0 before the size_t conversion, so they cannot wrap into a huge
    // request; calloc leaves every element zero.
    return static_cast<T*>(std::calloc(static_cast<std::size_t>(n < 0 ? 0 : n), sizeof(T)));
}

char* copy_text(const char* text) {
    // A null text stays null, so callers can tell "no text" from a failed copy by checking whether
    // the source was non-null.
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Frees the arrays and item texts; the scalar fields stay.
void free_arrays(Drawing2D* d) {
    // Runs from slot 0 through itemCount inclusive, so itemCount must still describe the current
    // items array here; zeroed slots hold a null text and free them harmlessly.
    if (d->items)
        for (int i = 0; i <= d->itemCount; ++i) std::free(d->items[i].text);
    std::free(d->points);
    std::free(d->segmentStart);
    std::free(d->segmentEnd);
    std::free(d->segmentLineType);
    std::free(d->segmentPen);
    std::free(d->fileNames);
    std::free(d->fileBoxes);
    std::free(d->items);
    // Nulling the pointers lets a later free_arrays or hatch_pattern_alloc run on the same record
    // without freeing anything twice; the counts are not touched.
    d->points = nullptr;
    d->segmentStart = d->segmentEnd = d->segmentLineType = d->segmentPen = nullptr;
    d->fileNames = nullptr;
    d->fileBoxes = nullptr;
    d->items = nullptr;
}

int positive(int n) {
    return n > 0 ? n : 0;
}

}  // namespace

// Drops the arrays and the display buffer without freeing them, so a record that owns arrays goes
// through hatch_pattern_free, which frees them and then comes here.
void hatch_pattern_init(Drawing2D* pattern) {
    *pattern = Drawing2D{};
    ogl2_edge_buffer_forget(&pattern->display);
}

int hatch_pattern_alloc(int point_count, int segment_count, int file_count, int item_count,
                        Drawing2D* pattern) {
    // Releases any earlier arrays first, using the record's current itemCount for the item texts.
    free_arrays(pattern);
    // Every array is 1-based and has spare rows: points count + 4, segments count + 1, files and
    // items count + 2. For example, point_count 3 gives 7 rows, indices 0..6.
    const int points = positive(point_count) + 4, segments = positive(segment_count) + 1;
    const int files = positive(file_count) + 2, items = positive(item_count) + 2;
    // On a failed allocation, the arrays made so far stay in the record and -1 is returned;
    // hatch_pattern_free releases them.
    if (!(pattern->points = zeroed<double[2]>(points))) return -1;
    if (!(pattern->segmentStart = zeroed<std::int32_t>(segments))) return -1;
    if (!(pattern->segmentEnd = zeroed<std::int32_t>(segments))) return -1;
    if (!(pattern->segmentLineType = zeroed<std::int32_t>(segments))) return -1;
    if (!(pattern->segmentPen = zeroed<std::int32_t>(segments))) return -1;
    if (!(pattern->fileNames = zeroed<char[260]>(files))) return -1;
    if (!(pattern->fileBoxes = zeroed<double[4]>(files))) return -1;
    if (!(pattern->items = zeroed<Drawing2DItem>(items))) return -1;
    return 0;
}

int hatch_pattern_item_copy(Drawing2DItem* target, const Drawing2DItem* source) {
    // Copying an item onto itself must not free the text it is about to duplicate.
    if (target == source) return 0;
    // The target's old text is freed first, so the target must hold an owned text or null.
    std::free(target->text);
    *target = *source;
    target->text = copy_text(source->text);
    // -1 only when the source had a text and the duplicate failed; the target then keeps the other
    // fields with a null text.
    return source->text && !target->text ? -1 : 0;
}

int hatch_pattern_add_item(Drawing2D* pattern, int pen, double x, double y, const char* text,
                           int code, double width, double height, double width_ratio, double angle,
                           const char* font, int bold, int italic) {
    // The new item goes after the current count, with a negative count taken as 0; it returns n,
    // the item's 1-based index.
    const int n = positive(pattern->itemCount) + 1;
    char* own = copy_text(text);
    // The text is copied before the array is touched, so a failed copy leaves the pattern as it
    // was.
    if (text && !own) return -1;
    // Room for the new count + 2 items, as the allocation leaves it.
    auto* items = static_cast<Drawing2DItem*>(
        std::realloc(pattern->items, (static_cast<std::size_t>(n) + 2) * sizeof(Drawing2DItem)));
    // When realloc fails, the old array is still valid and the pattern is unchanged.
    if (!items) {
        std::free(own);
        return -1;
    }
    // realloc from null does not zero memory, so a fresh array gets its unused slot 0 cleared
    // here.
    if (!pattern->items) items[0] = Drawing2DItem{};
    // Zeroing slots n and n + 1 keeps the layout the allocation leaves. For example, itemCount 2
    // gives n 3 and five entries, 0..4.
    for (int i = n; i <= n + 1; ++i) items[i] = Drawing2DItem{};
    pattern->items = items;
    Drawing2DItem& item = items[n];
    item.text = own;
    item.code = code;
    item.x = x;
    item.y = y;
    item.width = width;
    item.angle = angle;
    item.pen = pen;
    item.bold = bold;
    item.italic = italic;
    item.height = height;
    item.widthRatio = width_ratio;
    // A null font is stored as an empty name; longer names are cut to the field's size.
    string_copy_bounded(item.font, font ? font : "", sizeof item.font);
    pattern->itemCount = n;
    return n;
}

int hatch_pattern_copy(Drawing2D* target, const Drawing2D* source) {
    if (target == source) return 0;
    // The copy is built in a local record, so the target stays untouched when any allocation
    // fails.
    Drawing2D copy;
    hatch_pattern_init(&copy);
    copy.kind = source->kind;
    copy.key = source->key;
    copy.value = source->value;
    const int points = positive(source->pointCount), segments = positive(source->segmentCount);
    const int files = positive(source->fileCount), items = positive(source->itemCount);
    // The counts are copied as they are, negative ones included, while the array sizes use the
    // clamped values.
    copy.pointCount = source->pointCount;
    copy.segmentCount = source->segmentCount;
    copy.fileCount = source->fileCount;
    copy.itemCount = source->itemCount;
    bool ok = hatch_pattern_alloc(points, segments, files, items, &copy) == 0;
    // A source without an array leaves the calloc zeros in its place.
    auto copy_run = [](void* to, const void* from, std::size_t bytes) {
        if (from) std::memcpy(to, from, bytes);
    };
    if (ok) {
        // count + 1 rows (indices 0..count) are copied into room the allocation made larger, so
        // the source arrays must hold at least count + 1 rows.
        copy_run(copy.points, source->points, (points + 1) * sizeof *copy.points);
        const std::size_t seg_bytes = (segments + 1) * sizeof(std::int32_t);
        copy_run(copy.segmentStart, source->segmentStart, seg_bytes);
        copy_run(copy.segmentEnd, source->segmentEnd, seg_bytes);
        copy_run(copy.segmentLineType, source->segmentLineType, seg_bytes);
        copy_run(copy.segmentPen, source->segmentPen, seg_bytes);
        copy_run(copy.fileNames, source->fileNames, (files + 1) * sizeof *copy.fileNames);
        copy_run(copy.fileBoxes, source->fileBoxes, (files + 1) * sizeof *copy.fileBoxes);
        // Item texts are duplicated one by one from slot 1; the first failure stops the loop and
        // discards the whole copy.
        for (int i = 1; ok && source->items && i <= items; ++i)
            ok = hatch_pattern_item_copy(&copy.items[i], &source->items[i]) == 0;
    }
    if (!ok) {
        hatch_pattern_free(&copy);
        return -1;
    }
    // The target is freed only once the copy is complete; the assignment then hands the copy's
    // arrays over, with an empty display buffer.
    hatch_pattern_free(target);
    *target = copy;
    return 0;
}

// Afterwards the record is empty and reusable, with zero counts and null arrays.
void hatch_pattern_free(Drawing2D* pattern) {
    free_arrays(pattern);
    ogl2_edge_buffer_free(&pattern->display);
    hatch_pattern_init(pattern);
}

// ---- style records and equality ------------------------------------------------------

void hatch_style_clear(HatchStyle* style) {
    *style = HatchStyle{};
}

void hatch_style_copy(HatchStyle* target, const HatchStyle* source) {
    // The target's patternNumber survives the struct assignment.
    const int number = target->patternNumber;
    *target = *source;
    target->patternNumber = number;
}

namespace {
bool near(double a, double b) {
    // Absolute difference, inclusive: two values exactly geom_tolerance apart count as equal.
    return std::fabs(a - b) <= geom_tolerance;
}
}  // namespace

int hatch_style_equal(int ignore_key, const HatchStyle* a, const HatchStyle* b) {
    if (!a || !b) return 0;
    if (!ignore_key && a->key != b->key) return 0;
    if (a->patternKey != b->patternKey || a->type != b->type || a->objectUnits != b->objectUnits ||
        a->relativeToLongestEdge != b->relativeToLongestEdge || a->lineType != b->lineType ||
        a->pen != b->pen)
        return 0;
    if (!near(a->reserveValue, b->reserveValue) || !near(a->angle, b->angle)) return 0;
    // Type 6 compares pattern numbers exactly and ignores spacing; every other type ignores the
    // pattern number.
    if (a->type == 6) return a->patternNumber == b->patternNumber ? 1 : 0;
    return near(a->spacing, b->spacing) ? 1 : 0;
}

int hatch_pattern_equal(int /*flag*/, const Drawing2D* a, const Drawing2D* b) {
    // The loops below walk a's counts, which equal b's after this check.
    if (!a || !b) return 0;
    if (a->kind != b->kind || a->pointCount != b->pointCount ||
        a->segmentCount != b->segmentCount || a->fileCount != b->fileCount ||
        a->itemCount != b->itemCount || !near(a->value, b->value))
        return 0;
    // A record without an array holds zeros in its place.
    auto point = [](const Drawing2D* d, int i, int c) { return d->points ? d->points[i][c] : 0.0; };
    for (int i = 1; i <= a->pointCount; ++i)
        if (!near(point(a, i, 0), point(b, i, 0)) || !near(point(a, i, 1), point(b, i, 1)))
            return 0;
    auto at = [](const std::int32_t* v, int i) { return v ? v[i] : 0; };
    for (int i = 1; i <= a->segmentCount; ++i)
        if (at(a->segmentStart, i) != at(b->segmentStart, i) ||
            at(a->segmentEnd, i) != at(b->segmentEnd, i) ||
            at(a->segmentLineType, i) != at(b->segmentLineType, i) ||
            at(a->segmentPen, i) != at(b->segmentPen, i))
            return 0;
    for (int i = 1; i <= a->fileCount; ++i) {
        for (int k = 0; k < 4; ++k)
            if (!near(a->fileBoxes ? a->fileBoxes[i][k] : 0, b->fileBoxes ? b->fileBoxes[i][k] : 0))
                return 0;
        const char* na = a->fileNames ? a->fileNames[i] : "";
        const char* nb = b->fileNames ? b->fileNames[i] : "";
        // The comparison is bounded by the 260-character row size of fileNames.
        if (std::strncmp(na, nb, sizeof *a->fileNames) != 0) return 0;
    }
    return 1;
}

// ---- the Document's tables -------------------------------------------------------------

namespace {

// Grows a 1-based table to hold count + 1 entries (slot 0 unused).
template <typename T>
bool grow_table(T** table, int count) {
    // Makes count + 2 entries. For example, count 3 gives indices 0..4.
    auto* grown =
        static_cast<T*>(std::realloc(*table, (static_cast<std::size_t>(count) + 2) * sizeof(T)));
    // On failure, realloc keeps the old block, so the caller's table and count stay valid.
    if (!grown) return false;
    if (!*table) grown[0] = T{};
    *table = grown;
    return true;
}

}  // namespace

int hatch_style_append(Document* doc, const HatchStyle* style) {
    if (!doc || !style) return -1;
    // A negative stored count is treated as 0.
    const int n = std::max(doc->hatch_style_count, 0) + 1;
    if (!grow_table(&doc->hatch_styles, n)) return -1;
    HatchStyle& s = doc->hatch_styles[n];
    // Clearing before the copy gives the new entry patternNumber 0, because hatch_style_copy keeps
    // the target's.
    hatch_style_clear(&s);
    hatch_style_copy(&s, style);
    doc->hatch_style_count = n;
    // One above the keys already in the table, the copy's own key left
    // out: a project read into empty tables gets its keys 1..n again, so an
    // unchanged project saves to the same bytes.
    int largest = 0;
    // The loop stops before n, so the new entry's own key is not counted. For example, keys 1, 4,
    // 2 give the new entry key 5.
    for (int i = 1; i < n; ++i) largest = std::max(largest, doc->hatch_styles[i].key);
    s.key = largest + 1;
    return n;
}

int hatch_pattern_append(Document* doc, const Drawing2D* pattern) {
    if (!doc || !pattern) return -1;
    const int n = std::max(doc->hatch_pattern_count, 0) + 1;
    // When growing fails, the table and count are unchanged.
    if (!grow_table(&doc->hatch_patterns, n)) return -1;
    Drawing2D& p = doc->hatch_patterns[n];
    // The grown slot holds whatever realloc left in it, and hatch_pattern_copy frees the target
    // first, so the slot is initialised before the copy.
    hatch_pattern_init(&p);
    // When the copy fails, the table stays one slot larger but the count is not raised.
    if (hatch_pattern_copy(&p, pattern) != 0) return -1;
    doc->hatch_pattern_count = n;
    // One above the keys already in the table, the copy's own key left
    // out: a project read into empty tables gets its keys 1..n again, so an
    // unchanged project saves to the same bytes.
    int largest = 0;
    for (int i = 1; i < n; ++i) largest = std::max(largest, doc->hatch_patterns[i].key);
    p.key = largest + 1;
    return n;
}

int hatch_style_count(Document* doc, int n) {
    // doc is not checked for null; any value other than -1, negative ones included, is stored.
    if (n != -1) doc->hatch_style_count = n;
    return doc->hatch_style_count;
}

int hatch_pattern_count(Document* doc, int n) {
    if (n != -1) doc->hatch_pattern_count = n;
    return doc->hatch_pattern_count;
}

void hatch_release_pattern_displays(Document* doc) {
    if (!doc || !doc->hatch_patterns) return;
    // Slot 0 is never touched.
    for (int i = 1; i <= doc->hatch_pattern_count; ++i) {
        Drawing2D& p = doc->hatch_patterns[i];
        ogl2_edge_buffer_free(&p.display);
        ogl2_edge_buffer_forget(&p.display);
        // Clearing the repeat pair together with the freed buffer makes the renderer build both
        // again.
        p.displayRepeat[0] = p.displayRepeat[1] = 0;
    }
}

void hatch_free_tables(int* style_count, HatchStyle** styles, int* pattern_count,
                       Drawing2D** patterns) {
    if (styles && *styles) {
        // The style entries 0..count are zeroed before the block is freed.
        std::memset(*styles, 0,
                    (static_cast<std::size_t>(std::max(style_count ? *style_count : 0, 0)) + 1) *
                        sizeof(HatchStyle));
        std::free(*styles);
        *styles = nullptr;
    }
    if (patterns && *patterns) {
        const int n = pattern_count ? *pattern_count : 0;
        // Each pattern's own arrays and display buffer are freed before the table itself.
        for (int i = 1; i <= n; ++i) hatch_pattern_free(&(*patterns)[i]);
        std::free(*patterns);
        *patterns = nullptr;
    }
    // The counts are reset even when the tables were already null.
    if (style_count) *style_count = 0;
    if (pattern_count) *pattern_count = 0;
}

const HatchStyle* hatch_style_at(const HatchStyle* styles, int i) {
    // Only the lower bound is checked; the caller keeps i within the table.
    return styles && i >= 1 ? &styles[i] : nullptr;
}
HatchStyle* hatch_style_at_mut(HatchStyle* styles, int i) {
    return styles && i >= 1 ? &styles[i] : nullptr;
}
const Drawing2D* hatch_pattern_at(const Drawing2D* patterns, int i) {
    return patterns && i >= 1 ? &patterns[i] : nullptr;
}
int hatch_style_key(const HatchStyle* style) {
    return style ? style->key : 0;
}
int hatch_pattern_key(const Drawing2D* pattern) {
    return pattern ? pattern->key : 0;
}
int hatch_style_pattern(const HatchStyle* style) {
    return style ? style->patternKey : 0;
}
void hatch_style_set_pattern(HatchStyle* style, int key) {
    if (style) style->patternKey = key;
}

// ---- lookups by key ---------------------------------------------------------------------

namespace {

// The one-entry cache of a table: the hint is tried first, then the table
// is searched from its end; the hint moves only on a hit.
template <typename T>
int find_by_key(const T* table, int count, int key, int& hint) {
    // doc is const in the callers while the hint is written, so the hit fields must be mutable.
    if (!table) return -1;
    // An earlier duplicate wins while the hint points at it. For example, with keys [_,3,5,3] and
    // key 3, hint 0 gives 3, but hint 1 gives 1.
    if (hint >= 1 && hint <= count && table[hint].key == key) return hint;
    // Searching from the end makes the highest index win among duplicate keys.
    for (int i = count; i >= 1; --i)
        if (table[i].key == key) {
            hint = i;
            return i;
        }
    return -1;
}

}  // namespace

int hatch_find_style(const Document& doc, int key) {
    return find_by_key(doc.hatch_styles, doc.hatch_style_count, key, doc.hatch_style_hit);
}

int hatch_find_pattern(const Document& doc, int key) {
    return find_by_key(doc.hatch_patterns, doc.hatch_pattern_count, key, doc.hatch_pattern_hit);
}

const HatchStyle* hatch_style_record_by_key(const Document& doc, int key) {
    const int i = hatch_find_style(doc, key);
    return i >= 1 ? &doc.hatch_styles[i] : nullptr;
}

int hatch_find_equal(int ignore_key, int* pattern_index, HatchStyle* style,
                     const Drawing2D* pattern, int style_count, const HatchStyle* styles,
                     int pattern_count, const Drawing2D* patterns) {
    // 0 means no pattern matched, since the table is 1-based.
    if (pattern_index) *pattern_index = 0;
    if (pattern && patterns)
        for (int i = 1; i <= pattern_count; ++i)
            if (hatch_pattern_equal(1, &patterns[i], pattern)) {
                if (pattern_index) *pattern_index = i;
                // The style's pattern key is rewritten before the style search, so the comparison
                // below uses the matched pattern's key; with no match, the caller's key stays.
                style->patternKey = patterns[i].key;
                break;
            }
    if (styles)
        for (int i = 1; i <= style_count; ++i)
            if (hatch_style_equal(ignore_key, &styles[i], style)) return i;
    return 0;
}

// ---- fields by index ----------------------------------------------------------------------

namespace {

const HatchStyle* style_of(const Document& doc, int index) {
    // The index must lie in 1..count; anything else reads as no style.
    if (!doc.hatch_styles || index < 1 || index > doc.hatch_style_count) return nullptr;
    return &doc.hatch_styles[index];
}

const Drawing2D* pattern_of(const Document& doc, int index) {
    // Only the low 24 bits count as the table index, so bits packed above them are ignored. For
    // example, 0x01000003 selects pattern 3.
    index &= 0xFFFFFF;
    if (!doc.hatch_patterns || index < 1 || index > doc.hatch_pattern_count) return nullptr;
    return &doc.hatch_patterns[index];
}

}  // namespace

int hatch_style_type(const Document& doc, int index) {
    const HatchStyle* s = style_of(doc, index);
    return s ? s->type : 0;
}
int hatch_style_key(const Document& doc, int index) {
    const HatchStyle* s = style_of(doc, index);
    return s ? s->key : 0;
}
int hatch_style_pattern_key(const Document& doc, int index) {
    const HatchStyle* s = style_of(doc, index);
    return s ? s->patternKey : 0;
}
int hatch_style_flags(const Document& doc, int index) {
    const HatchStyle* s = style_of(doc, index);
    // Type 5 always reports 0, whatever objectUnits holds.
    return s && s->type != 5 ? s->objectUnits : 0;
}
int hatch_style_mode(const Document& doc, int index) {
    const HatchStyle* s = style_of(doc, index);
    return s ? s->relativeToLongestEdge : 0;
}
double hatch_style_reserve_value(const Document& doc, int index) {
    const HatchStyle* s = style_of(doc, index);
    return s ? s->reserveValue : 0.0;
}
double hatch_style_angle(const Document& doc, int index) {
    const HatchStyle* s = style_of(doc, index);
    return s ? s->angle : 0.0;
}
double hatch_style_spacing(const Document& doc, int index) {
    const HatchStyle* s = style_of(doc, index);
    return s ? s->spacing : 0.0;
}
int hatch_style_linetype(const Document& doc, int index) {
    const HatchStyle* s = style_of(doc, index);
    return s ? s->lineType : 0;
}
int hatch_style_pen(const Document& doc, int index) {
    const HatchStyle* s = style_of(doc, index);
    return s ? s->pen : 0;
}
int hatch_style_pattern_number(const Document& doc, int index) {
    const HatchStyle* s = style_of(doc, index);
    return s ? s->patternNumber : 0;
}

int hatch_pattern_kind(const Document& doc, int index) {
    const Drawing2D* p = pattern_of(doc, index);
    return p ? p->kind : 0;
}
int hatch_pattern_key(const Document& doc, int index) {
    const Drawing2D* p = pattern_of(doc, index);
    return p ? p->key : 0;
}
double hatch_pattern_value(const Document& doc, int index) {
    const Drawing2D* p = pattern_of(doc, index);
    return p ? p->value : 0.0;
}
int hatch_pattern_point_count(const Document& doc, int index) {
    const Drawing2D* p = pattern_of(doc, index);
    return p ? p->pointCount : 0;
}
int hatch_pattern_segment_count(const Document& doc, int index) {
    const Drawing2D* p = pattern_of(doc, index);
    return p ? p->segmentCount : 0;
}
int hatch_pattern_file_count(const Document& doc, int index) {
    const Drawing2D* p = pattern_of(doc, index);
    return p ? p->fileCount : 0;
}
double hatch_pattern_point_x(const Document& doc, int index, int point) {
    const Drawing2D* p = pattern_of(doc, index);
    return p && p->points && point >= 1 && point <= p->pointCount ? p->points[point][0] : 0.0;
}
double hatch_pattern_point_y(const Document& doc, int index, int point) {
    const Drawing2D* p = pattern_of(doc, index);
    return p && p->points && point >= 1 && point <= p->pointCount ? p->points[point][1] : 0.0;
}

namespace {
// The pointer to member picks one of the four segment arrays; a missing array or a segment outside
// 1..segmentCount reads as 0.
int segment_field(const Document& doc, int index, int segment, std::int32_t* Drawing2D::*field) {
    const Drawing2D* p = pattern_of(doc, index);
    if (!p || !(p->*field) || segment < 1 || segment > p->segmentCount) return 0;
    return (p->*field)[segment];
}
}  // namespace

int hatch_pattern_segment_start(const Document& doc, int index, int segment) {
    return segment_field(doc, index, segment, &Drawing2D::segmentStart);
}
int hatch_pattern_segment_end(const Document& doc, int index, int segment) {
    return segment_field(doc, index, segment, &Drawing2D::segmentEnd);
}
int hatch_pattern_segment_linetype(const Document& doc, int index, int segment) {
    return segment_field(doc, index, segment, &Drawing2D::segmentLineType);
}
int hatch_pattern_segment_pen(const Document& doc, int index, int segment) {
    return segment_field(doc, index, segment, &Drawing2D::segmentPen);
}
const char* hatch_pattern_first_file(const Document& doc, int index) {
    const Drawing2D* p = pattern_of(doc, index);
    // With fileCount below 1, or no name array, the answer is "", never a row.
    return p && p->fileNames && p->fileCount >= 1 ? p->fileNames[1] : "";
}
double hatch_pattern_file_box_value(const Document& doc, int index, int which) {
    const Drawing2D* p = pattern_of(doc, index);
    // which outside 0..3, no boxes, or no file entry reads as 0.
    if (!p || !p->fileBoxes || p->fileCount < 1 || which < 0 || which > 3) return 0.0;
    return p->fileBoxes[1][which];
}
double hatch_pattern_tile_width(const Document& doc, int index) {
    return hatch_pattern_file_box_value(doc, index, 1);
}
double hatch_pattern_tile_height(const Document& doc, int index) {
    return hatch_pattern_file_box_value(doc, index, 3);
}
void hatch_pattern_display_slots(Document* doc, int index, EdgeVertexBuffer** buffer,
                                 int** repeats) {
    // Bounds are checked on the masked index, and the same mask picks the writable record, so both
    // outputs are null for an index outside the table.
    const Drawing2D* p = pattern_of(*doc, index);
    Drawing2D* own = p ? &doc->hatch_patterns[index & 0xFFFFFF] : nullptr;
    *buffer = own ? &own->display : nullptr;
    *repeats = own ? own->displayRepeat : nullptr;
}
const char* hatch_pattern_file_by_key(const Document& doc, int key) {
    // A key that is not in the table reads as ""; a hit also moves the pattern lookup's hint.
    const int i = hatch_find_pattern(doc, key);
    return i >= 1 ? hatch_pattern_first_file(doc, i) : "";
}
