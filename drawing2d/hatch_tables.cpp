// Hatch styles and patterns of the Document, and the operations on one 2D
// drawing record (see hatch_tables.h). The style and pattern tables are not
// kept yet: they stay empty, so a loaded project brings none and the faces
// keep their hatch entries as read.
#include "drawing2d/hatch_tables.h"

#include <cstdlib>
#include <cstring>

#include "drawing2d/hatch_styles.h"
#include "foundation/string_utils.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/services_used.h"
#include "ogl2/gpu_cache.h"
#include "projectfile/services_used.h"

// ---- one drawing record ------------------------------------------------------------

namespace {

template <typename T>
T* zeroed(int n) {
    return static_cast<T*>(std::calloc(static_cast<std::size_t>(n < 0 ? 0 : n), sizeof(T)));
}

char* copy_text(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Frees the arrays and item texts; the scalar fields stay.
void free_arrays(Drawing2D* d) {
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

void hatch_pattern_init(Drawing2D* pattern) {
    *pattern = Drawing2D{};
    ogl2_edge_buffer_forget(&pattern->display);
}

int hatch_pattern_alloc(int point_count, int segment_count, int file_count, int item_count,
                        Drawing2D* pattern) {
    free_arrays(pattern);
    const int points = positive(point_count) + 4, segments = positive(segment_count) + 1;
    const int files = positive(file_count) + 2, items = positive(item_count) + 2;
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
    if (target == source) return 0;
    std::free(target->text);
    *target = *source;
    target->text = copy_text(source->text);
    return source->text && !target->text ? -1 : 0;
}

int hatch_pattern_add_item(Drawing2D* pattern, int pen, double x, double y, const char* text,
                           int code, double width, double height, double width_ratio, double angle,
                           const char* font, int bold, int italic) {
    const int n = positive(pattern->itemCount) + 1;
    char* own = copy_text(text);
    if (text && !own) return -1;
    // Room for the new count + 2 items, as the allocation leaves it.
    auto* items = static_cast<Drawing2DItem*>(
        std::realloc(pattern->items, (static_cast<std::size_t>(n) + 2) * sizeof(Drawing2DItem)));
    if (!items) {
        std::free(own);
        return -1;
    }
    if (!pattern->items) items[0] = Drawing2DItem{};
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
    string_copy_bounded(item.font, font ? font : "", sizeof item.font);
    pattern->itemCount = n;
    return n;
}

int hatch_pattern_copy(Drawing2D* target, const Drawing2D* source) {
    if (target == source) return 0;
    Drawing2D copy;
    hatch_pattern_init(&copy);
    copy.kind = source->kind;
    copy.key = source->key;
    copy.value = source->value;
    const int points = positive(source->pointCount), segments = positive(source->segmentCount);
    const int files = positive(source->fileCount), items = positive(source->itemCount);
    copy.pointCount = source->pointCount;
    copy.segmentCount = source->segmentCount;
    copy.fileCount = source->fileCount;
    copy.itemCount = source->itemCount;
    bool ok = hatch_pattern_alloc(points, segments, files, items, &copy) == 0;
    auto copy_run = [](void* to, const void* from, std::size_t bytes) {
        if (from) std::memcpy(to, from, bytes);
    };
    if (ok) {
        copy_run(copy.points, source->points, (points + 1) * sizeof *copy.points);
        const std::size_t seg_bytes = (segments + 1) * sizeof(std::int32_t);
        copy_run(copy.segmentStart, source->segmentStart, seg_bytes);
        copy_run(copy.segmentEnd, source->segmentEnd, seg_bytes);
        copy_run(copy.segmentLineType, source->segmentLineType, seg_bytes);
        copy_run(copy.segmentPen, source->segmentPen, seg_bytes);
        copy_run(copy.fileNames, source->fileNames, (files + 1) * sizeof *copy.fileNames);
        copy_run(copy.fileBoxes, source->fileBoxes, (files + 1) * sizeof *copy.fileBoxes);
        for (int i = 1; ok && source->items && i <= items; ++i)
            ok = hatch_pattern_item_copy(&copy.items[i], &source->items[i]) == 0;
    }
    if (!ok) {
        hatch_pattern_free(&copy);
        return -1;
    }
    hatch_pattern_free(target);
    *target = copy;
    return 0;
}

void hatch_pattern_free(Drawing2D* pattern) {
    free_arrays(pattern);
    ogl2_edge_buffer_free(&pattern->display);
    hatch_pattern_init(pattern);
}

// ---- the Document's tables -------------------------------------------------------------

namespace {
int g_style_key = 0;  // the last key handed out
}  // namespace

int hatch_next_style_key() {
    return ++g_style_key;
}

// No style is kept yet: none is found, and the dialog's values get a key of
// their own each time.
int hatch_find_style(const Document& /*doc*/, int /*key*/) {
    return -1;
}
int hatch_style_find_or_create(Document* /*doc*/, const HatchDialogValues* /*values*/) {
    return hatch_next_style_key();
}
int hatch_style_type(const Document& /*doc*/, int /*index*/) {
    return 0;
}
double hatch_style_angle(const Document& /*doc*/, int /*index*/) {
    return 0.0;
}
double hatch_style_spacing(const Document& /*doc*/, int /*index*/) {
    return 0.0;
}
int hatch_style_linetype(const Document& /*doc*/, int /*index*/) {
    return 0;
}
int hatch_style_pen(const Document& /*doc*/, int /*index*/) {
    return 0;
}
int hatch_style_mode(const Document& /*doc*/, int /*index*/) {
    return 0;
}
int hatch_style_flags(const Document& /*doc*/, int /*index*/) {
    return 0;
}
const char* hatch_pattern_file_by_key(const Document& /*doc*/, int /*key*/) {
    return "";
}

void hatch_face_entry_default(Document* doc, const FaceHatchEntry* source, int source_face,
                              int face) {
    if (face < 1 || face > doc->faces.capacity) return;
    const bool keyed = source && source_face >= 1 &&
                       (source[source_face].hatchKey || source[source_face].coveringId);
    // A default entry needs no hatch entries where the faces have none.
    if (!doc->faces.hatch && (!keyed || doc_faces_alloc_hatch(doc) != 0)) return;
    doc->faces.hatch[face] = source && source_face >= 1 ? source[source_face] : FaceHatchEntry{};
    // The lookup hints name slots of the source's tables: look them up again.
    doc->faces.hatch[face].styleSlot = 0;
    doc->faces.hatch[face].patternSlot = 0;
    doc->faces.hatch[face].edgeSlot = 0;
}

void hatch_release_pattern_displays(Document* /*doc*/) {}

const Drawing2D* hatch_pattern_at(const Drawing2D* /*patterns*/, int /*i*/) {
    return nullptr;
}
const HatchStyle* hatch_style_at(const HatchStyle* /*styles*/, int /*i*/) {
    return nullptr;
}
HatchStyle* hatch_style_at_mut(HatchStyle* /*styles*/, int /*i*/) {
    return nullptr;
}
int hatch_pattern_key(const Drawing2D* /*pattern*/) {
    return 0;
}
int hatch_style_key(const HatchStyle* /*style*/) {
    return 0;
}
int hatch_style_pattern(const HatchStyle* /*style*/) {
    return 0;
}
void hatch_style_set_pattern(HatchStyle* /*style*/, int /*key*/) {}
int hatch_pattern_equal(int /*flag*/, const Drawing2D* a, const Drawing2D* b) {
    return a == b ? 1 : 0;
}
int hatch_style_equal(int /*flag*/, const HatchStyle* a, const HatchStyle* b) {
    return a == b ? 1 : 0;
}
int hatch_pattern_append(Document* /*doc*/, const Drawing2D* /*pattern*/) {
    return -1;
}
int hatch_style_append(Document* /*doc*/, const HatchStyle* /*style*/) {
    return -1;
}

int hatch_face_hatch_key(const Document& doc, int face) {
    if (!doc.faces.hatch || face < 1 || face > doc.faces.count) return 0;
    return doc.faces.hatch[face].hatchKey;
}

void hatch_set_face_hatch_key(Document* doc, int face, int key) {
    if (face < 1 || face > doc->faces.count) return;
    if (!doc->faces.hatch && (key == 0 || doc_faces_alloc_hatch(doc) != 0)) return;
    doc->faces.hatch[face].hatchKey = key;
}
