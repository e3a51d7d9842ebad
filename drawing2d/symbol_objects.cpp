// Symbol objects and the Document's list of them. See symbol_objects.h.
#include "drawing2d/symbol_objects.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>
#include <vector>

#include "foundation/string_utils.h"
#include "model/services_used.h"
#include "projectfile/services_used.h"

namespace {

// The width of the text and font fields handed to string_copy_bounded, and also the length of each
// row in the flat text and font arrays that annot_symbols_from_arrays reads.
constexpr int kTextRow = 256;

template <class T>
T* copy_array(const T* from, int n) {
    if (n < 1 || !from) return nullptr;
    auto* to = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(n)));
    if (to) std::memcpy(static_cast<void*>(to), from, sizeof(T) * static_cast<size_t>(n));
    return to;
}

// Grows an array by one entry; null (the old array kept) when memory is short.
template <class T>
T* grow_one(T* array, int count) {
    // Room for count + 1 entries; if realloc fails, the old block is untouched and still owned by
    // the caller.
    return static_cast<T*>(
        std::realloc(static_cast<void*>(array), sizeof(T) * (static_cast<size_t>(count) + 1)));
}

SymbolObject* new_object() {
    // Raw malloc runs no constructor, so annot_symbol_init's whole-object assignment is what sets
    // every field.
    auto* s = static_cast<SymbolObject*>(std::malloc(sizeof(SymbolObject)));
    if (s) annot_symbol_init(s);
    return s;
}

void delete_object(SymbolObject* s) {
    if (!s) return;
    // The contents are freed before the object that holds their pointers.
    annot_symbol_free(s);
    std::free(s);
}

// Entries of the list before its terminating null.
int slots_of(const Document& doc) {
    // The list ends at a null entry and entry 0 is a real object, so this counts entries 0 and up;
    // with no list it gives 0.
    int n = 0;
    while (doc.symbols && doc.symbols[n]) ++n;
    return n;
}

const SymbolSegment* segment(const SymbolObject* s, int i) {
    // Maps the 1-based i to the 0-based array, and answers null outside 1..segment_count.
    return s && s->segments && i >= 1 && i <= s->segment_count ? &s->segments[i - 1] : nullptr;
}

}  // namespace

// ---- one object ----------------------------------------------------------------------

void annot_symbol_init(SymbolObject* s) {
    *s = SymbolObject{};
    // After the whole-object reset, the format word defaults to 1 and the plane code to 2.
    s->format_word = 1;
    s->plane_code = 2;
}

void annot_symbol_free(SymbolObject* s) {
    // Freed first; the init that follows resets the pointers and counts, so a second free finds
    // null arrays.
    std::free(s->segments);
    std::free(s->texts);
    // Only the format word survives a free, while the plane code goes back to 2.
    const int format = s->format_word;
    annot_symbol_init(s);
    s->format_word = format;
}

bool annot_symbol_assign(SymbolObject* s, const SymbolObject* source) {
    // Self-assignment must return early, because freeing s first would also empty the source.
    if (s == source) return true;
    // The target is emptied first, so after a failure it is left empty, with its format word kept.
    annot_symbol_free(s);
    SymbolSegment* segments = copy_array(source->segments, source->segment_count);
    SymbolTextItem* texts = copy_array(source->texts, source->text_count);
    // Null means failure only when the count is positive. A negative count also gives null and
    // falls through to count 0 at the next lines.
    if ((source->segment_count > 0 && !segments) || (source->text_count > 0 && !texts)) {
        std::free(segments);
        std::free(texts);
        return false;
    }
    s->plane_code = source->plane_code;
    s->segment_count = segments ? source->segment_count : 0;
    s->text_count = texts ? source->text_count : 0;
    // The frame vectors are copied whole, and the format word is not copied, so the target keeps
    // its own.
    std::memcpy(s->placement, source->placement, sizeof s->placement);
    std::memcpy(s->second, source->second, sizeof s->second);
    s->segments = segments;
    s->texts = texts;
    return true;
}

void annot_symbol_set_kind(SymbolObject* s, int plane_code) {
    s->plane_code = plane_code;
}

void annot_symbol_set_placement(SymbolObject* s, double x, double y, double z, double second_x,
                                double second_y) {
    s->placement[0] = x;
    s->placement[1] = y;
    s->placement[2] = z;
    s->second[0] = second_x;
    s->second[1] = second_y;
}

bool annot_symbol_add_segment(SymbolObject* s, double x1, double y1, double z1, double x2,
                              double y2, double z2, int pen, int linetype) {
    // On failure the array and the count are unchanged.
    SymbolSegment* grown = grow_one(s->segments, s->segment_count);
    if (!grown) return false;
    s->segments = grown;
    // The entry is written at the old count before the count goes up.
    grown[s->segment_count++] = SymbolSegment{{x1, y1, z1}, {x2, y2, z2}, pen, linetype};
    return true;
}

bool annot_symbol_add_text(SymbolObject* s, int pen, double x, double y, double /*z*/, double angle,
                           double height, double width_factor, const char* text, const char* font) {
    SymbolTextItem* grown = grow_one(s->texts, s->text_count);
    if (!grown) return false;
    s->texts = grown;
    SymbolTextItem& t = grown[s->text_count++];
    t = SymbolTextItem{};
    t.pen = pen;
    t.anchor[0] = x;
    t.anchor[1] = y;
    t.angle = angle;
    t.height = height;
    t.width_factor = width_factor;
    // A null text or font is stored as empty, and longer strings are bounded to kTextRow.
    string_copy_bounded(t.text, text ? text : "", kTextRow);
    string_copy_bounded(t.font, font ? font : "", kTextRow);
    return true;
}

int annot_symbol_kind(const SymbolObject* s) {
    return s->plane_code;
}
int annot_symbol_format_word(const SymbolObject* s) {
    return s->format_word;
}
int annot_symbol_segment_count(const SymbolObject* s) {
    return s->segment_count;
}
int annot_symbol_text_count(const SymbolObject* s) {
    return s->text_count;
}

int annot_symbol_segment_pen(const SymbolObject* s, int i) {
    const SymbolSegment* g = segment(s, i);
    return g ? g->pen : 0;
}

int annot_symbol_segment_linetype(const SymbolObject* s, int i) {
    const SymbolSegment* g = segment(s, i);
    return g ? g->linetype : 0;
}

Point3 annot_symbol_segment_point(const SymbolObject* s, int i, int end) {
    const SymbolSegment* g = segment(s, i);
    // End 1 is the start and end 2 is the end; any other end or a missing segment gives the
    // origin.
    if (!g || (end != 1 && end != 2)) return Point3{0, 0, 0};
    const double* p = end == 1 ? g->start : g->end;
    return Point3{p[0], p[1], p[2]};
}

bool annot_symbol_segment_placed_point(const SymbolObject* s, int i, int end, double* x, double* y,
                                       double scale, double x_sign) {
    const SymbolSegment* g = segment(s, i);
    if (!g || (end != 1 && end != 2)) return false;
    // p = (2, 3), scale 0.5, x_sign -1 and placement (10, 20) give x = -1 + 10 = 9 and y = 1.5 +
    // 20 = 21.5.
    const double* p = end == 1 ? g->start : g->end;
    *x = scale * x_sign * p[0] + s->placement[0];
    *y = scale * p[1] + s->placement[1];
    return true;
}

void annot_symbol_frame_xy(const SymbolObject* s, int which, double* x, double* y) {
    // The frame's z is dropped.
    const Point3 p = annot_symbol_frame_vector(s, which);
    *x = p.x;
    *y = p.y;
}

Point3 annot_symbol_frame_vector(const SymbolObject* s, int which) {
    // which 1 is the placement and 2 the second vector; any other value gives the origin.
    if (which != 1 && which != 2) return Point3{0, 0, 0};
    const double* v = which == 1 ? s->placement : s->second;
    return Point3{v[0], v[1], v[2]};
}

bool annot_symbol_text_item(const SymbolObject* s, int i, int* pen, Point3* anchor, double* angle,
                            double* height, double* width_factor, const char** text,
                            const char** font, int* anchor_code, double* spacing) {
    // On false, none of the outputs is written.
    if (!s || !s->texts || i < 1 || i > s->text_count) return false;
    const SymbolTextItem& t = s->texts[i - 1];
    if (pen) *pen = t.pen;
    if (anchor) *anchor = Point3{t.anchor[0], t.anchor[1], t.anchor[2]};
    if (angle) *angle = t.angle;
    // The height is reported as its absolute value, so a negative stored height comes back
    // positive.
    if (height) *height = std::fabs(t.height);
    if (width_factor) *width_factor = t.width_factor;
    if (text) *text = t.text;
    if (font) *font = t.font;
    // Both values are constants, the same for every item, not stored data.
    if (anchor_code) *anchor_code = 12;
    if (spacing) *spacing = 1000.0;
    return true;
}

// ---- the Document's list -------------------------------------------------------------

int annot_symbol_count(Document* doc, int n) {
    if (!doc) return 0;
    // Sets the count without touching the list, so the count can differ from the number of
    // entries.
    if (n != -1) doc->symbol_count = n;
    return doc->symbol_count;
}

SymbolObject* annot_symbol_at(Document* doc, int i) {
    // The index is 0-based against the entries before the terminator, so entry 0 can be reached
    // here.
    if (!doc || !doc->symbols || i < 0 || i >= slots_of(*doc)) return nullptr;
    return doc->symbols[i];
}

int annot_symbols_grow(Document* doc, int a, int n) {
    // A request for no entries succeeds without change, and a negative a counts as 0.
    if (n <= 0) return 1;
    if (a < 0) a = 0;
    const int slots = slots_of(*doc);
    // The list never shrinks. With 3 entries (0..2), a = 1 and n = 4, the length is max(3, 6) = 6:
    // entries 0..5 and the null at 6.
    const int length = std::max(slots, a + n + 1);
    // Every object the grown list needs is made first, so that a failure
    // leaves the list as it was.
    const int wanted = n + std::max(0, std::min(length, a + 1) - slots);
    // The n replacements plus the missing entries from slots to a. With 3 entries, a = 1 and n = 4
    // that is 4 + max(0, 2 - 3) = 4; with none, a = 0 and n = 2 it is 2 + 1 = 3, for entries 0..2.
    std::vector<SymbolObject*> made;
    bool ok = true;
    try {
        // A failed reserve is caught here, so it takes the same path as a failed object.
        made.reserve(static_cast<size_t>(wanted));
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    for (int k = 0; ok && k < wanted; ++k) {
        SymbolObject* s = new_object();
        ok = s != nullptr;
        if (ok) made.push_back(s);
    }
    SymbolObject** list = doc->symbols;
    // realloc runs only when the list grows, and the extra slot holds the terminator.
    if (ok && length > slots) {
        list = static_cast<SymbolObject**>(
            std::realloc(static_cast<void*>(doc->symbols),
                         (static_cast<size_t>(length) + 1) * sizeof(SymbolObject*)));
        ok = list != nullptr;
    }
    // A failed realloc leaves doc->symbols as it was, so deleting the new objects restores the old
    // state.
    if (!ok) {
        for (SymbolObject* s : made) delete_object(s);
        return 0;
    }
    doc->symbols = list;
    size_t next = 0;
    // The gap from the old end up to a is filled with new objects.
    for (int k = slots; k <= a; ++k) list[k] = made[next++];
    for (int k = a + 1; k <= a + n; ++k) {
        // Entries a+1..a+n that already existed are deleted and replaced, so pointers obtained
        // earlier from annot_symbol_at for them no longer hold.
        if (k < slots) delete_object(list[k]);
        list[k] = made[next++];
    }
    // When the list did not grow, length equals the old entry count and this rewrites the existing
    // terminator.
    list[length] = nullptr;
    return 1;
}

void annot_symbols_append_from(Document* doc, const Document& source, int a) {
    // The source's count is capped at its entries 1 onward.
    const int n = source.symbols ? std::min(source.symbol_count, slots_of(source) - 1) : 0;
    if (n < 1 || !annot_symbols_grow(doc, a, n)) return;
    // Source entry k goes to entry a + k, so with a = 5 entries 1..n land at 6..5+n. symbol_count
    // is not changed here.
    for (int k = 1; k <= n; ++k) annot_symbol_assign(doc->symbols[a + k], source.symbols[k]);
}

void annot_free_symbols(Document* doc) {
    // Emptied objects stay in their entries: the list keeps its length and
    // can be filled again without growing.
    const int n = std::min(doc->symbol_count, slots_of(*doc) - 1);
    // Only entries 1..n are emptied, so entry 0 keeps its contents.
    for (int k = n; k >= 1; --k) annot_symbol_free(doc->symbols[k]);
    doc->symbol_count = 0;
}

void annot_symbols_free_all(Document* doc) {
    // Every object up to the terminator is deleted, entry 0 included, before the array itself.
    for (int k = 0; doc->symbols && doc->symbols[k]; ++k) delete_object(doc->symbols[k]);
    std::free(doc->symbols);
    doc->symbols = nullptr;
    doc->symbol_count = 0;
}

// ---- project file -------------------------------------------------------------------

void annot_symbol_sizes(Document* doc, int64_t* ints, int64_t* doubles, int64_t* items,
                        int64_t* colours) {
    int64_t ni = 0, nd = 0, nt = 0;
    for (int k = 1; k <= doc->symbol_count; ++k) {
        const SymbolObject* s = annot_symbol_at(doc, k);
        // Counting stops at the first entry past the list's end.
        if (!s) break;
        // A four-int header, plus pen and linetype per segment and one pen per text item. The
        // doubles are four for the frame, four per segment and five per item, and colours are two
        // per item.
        ni += 4 + 2 * int64_t{s->segment_count} + s->text_count;
        nd += 4 + 4 * int64_t{s->segment_count} + 5 * int64_t{s->text_count};
        nt += s->text_count;
    }
    if (ints) *ints = ni;
    if (doubles) *doubles = nd;
    if (items) *items = nt;
    if (colours) *colours = 2 * nt;
}

int annot_symbols_from_arrays(Document* doc, const int32_t* ints, int64_t n_ints,
                              const double* doubles, int64_t n_doubles, const char* texts,
                              const char* fonts, int64_t n_items) {
    // The count the caller stored beforehand decides how many symbols are read.
    const int count = doc->symbol_count;
    // Growing from a = 0 gives entries 1..count as fresh objects, and fills entry 0 if the list
    // was empty.
    if (count < 1 || !annot_symbols_grow(doc, 0, count)) {
        doc->symbol_count = 0;
        return 0;
    }
    int64_t pi = 0, pd = 0, pt = 0;
    int built = 0;
    // Each symbol is built in tmp and copied in only when complete, so a partial symbol never
    // reaches the list.
    SymbolObject tmp;
    annot_symbol_init(&tmp);
    for (int k = 1; k <= count; ++k) {
        // Even the four-int and four-double header must fit, or reading stops.
        if (pi + 4 > n_ints || pd + 4 > n_doubles) break;
        const int kind = ints[pi];
        const int segments = ints[pi + 2];
        // ints[pi + 1] of the header is not read here.
        const int items = ints[pi + 3];
        // Counts the arrays cannot supply are damage: building stops here.
        if (segments < 0 || items < 0 || pi + 4 + 2 * int64_t{segments} + items > n_ints ||
            pd + 4 + 4 * int64_t{segments} + 5 * int64_t{items} > n_doubles || pt + items > n_items)
            break;
        pi += 4;
        annot_symbol_free(&tmp);
        annot_symbol_set_kind(&tmp, kind);
        // The four frame doubles are the placement's x and y and the second vector's x and y; z is
        // 0.
        annot_symbol_set_placement(&tmp, doubles[pd], doubles[pd + 1], 0.0, doubles[pd + 2],
                                   doubles[pd + 3]);
        pd += 4;
        bool ok = true;
        for (int g = 0; ok && g < segments; ++g) {
            const double* d = &doubles[pd];
            // Four doubles per segment (x1, y1, x2, y2), with pen and linetype from the ints.
            ok = annot_symbol_add_segment(&tmp, d[0], d[1], 0.0, d[2], d[3], 0.0, ints[pi],
                                          ints[pi + 1]);
            pd += 4;
            pi += 2;
        }
        for (int t = 0; ok && t < items; ++t) {
            const double* d = &doubles[pd];
            char text[kTextRow], font[kTextRow];
            // Each item takes one fixed row of kTextRow bytes, and the last byte is forced to a
            // terminator so that a full row is cut rather than read past.
            std::memcpy(text, texts + pt * kTextRow, kTextRow);
            std::memcpy(font, fonts + pt * kTextRow, kTextRow);
            text[kTextRow - 1] = font[kTextRow - 1] = '\0';
            // Five doubles per item: x, y, angle, height and width factor.
            ok = annot_symbol_add_text(&tmp, ints[pi], d[0], d[1], 0.0, d[2], d[3], d[4], text,
                                       font);
            pd += 5;
            pi += 1;
            pt += 1;
        }
        // At the first failure the symbol stays a fresh empty object and falls outside the count.
        if (!ok || !annot_symbol_assign(doc->symbols[k], &tmp)) break;
        built = k;
    }
    annot_symbol_free(&tmp);
    // Only the symbols built in order count: a count of 5 whose arrays supply 3 leaves 3.
    doc->symbol_count = built;
    return built;
}
