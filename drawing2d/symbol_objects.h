// Symbol objects: small 2D drawings of line segments and text items, placed
// at a point and shown in one view type. They come only from project files:
// built when a project is read, copied when one is loaded or merged, saved
// with it and freed with the Document. The Document's list is a heap array
// of pointers to objects, entries 1..count in use, entry 0 an empty object
// and a null entry after the last object. Prefix annot_.
#pragma once

#include "foundation/vec_matrix.h"
#include "model/document.h"

struct SymbolSegment {
    double start[3];  // relative to the placement point; z is 0
    double end[3];
    int pen;
    int linetype;
};

struct SymbolTextItem {
    int pen;
    double anchor[3];  // relative to the placement point; z unused
    double angle;      // degrees
    double height;     // its sign is ignored
    double width_factor;
    char text[256];
    char font[256];
};

struct SymbolObject {
    int format_word;  // 1 from creation on; saved, not read back
    int plane_code;   // view type the symbol is shown in; 2 (front) when new
    int text_count;
    int segment_count;
    double placement[3];      // x, y: the symbol's origin in drawing coordinates
    double second[3];         // two values carried through the file (third 0)
    SymbolSegment* segments;  // exactly segment_count entries, or null
    SymbolTextItem* texts;    // exactly text_count entries, or null
    int spare;                // always 0
};

// ---- one object ------------------------------------------------------------------

void annot_symbol_init(SymbolObject* s);
// Frees both arrays and resets all but the format word.
void annot_symbol_free(SymbolObject* s);
// Becomes a copy of the source (not its format word); left cleared when an
// array cannot be had. False then.
bool annot_symbol_assign(SymbolObject* s, const SymbolObject* source);
void annot_symbol_set_kind(SymbolObject* s, int plane_code);
void annot_symbol_set_placement(SymbolObject* s, double x, double y, double z, double second_x,
                                double second_y);
// Each grows its array by one; false, with nothing changed, when memory is short.
bool annot_symbol_add_segment(SymbolObject* s, double x1, double y1, double z1, double x2,
                              double y2, double z2, int pen, int linetype);
bool annot_symbol_add_text(SymbolObject* s, int pen, double x, double y, double z, double angle,
                           double height, double width_factor, const char* text, const char* font);
int annot_symbol_kind(const SymbolObject* s);
int annot_symbol_format_word(const SymbolObject* s);
int annot_symbol_segment_count(const SymbolObject* s);
int annot_symbol_text_count(const SymbolObject* s);
// Segment i (1-based); 0 outside 1..count.
int annot_symbol_segment_pen(const SymbolObject* s, int i);
int annot_symbol_segment_linetype(const SymbolObject* s, int i);
// The start (end 1) or end (end 2) point; all zero for a bad index or end.
Point3 annot_symbol_segment_point(const SymbolObject* s, int i, int end);
// The start (end 1) or end (end 2) placed in the drawing: x = scale x sign x
// point x + placement x, y = scale x point y + placement y. False, outputs
// untouched, for a bad index or end.
bool annot_symbol_segment_placed_point(const SymbolObject* s, int i, int end, double* x, double* y,
                                       double scale, double x_sign);
// The first two values of the placement point (1) or the second vector (2).
void annot_symbol_frame_xy(const SymbolObject* s, int which, double* x, double* y);
// The placement point (1) or the second vector (2); zero for other numbers.
Point3 annot_symbol_frame_vector(const SymbolObject* s, int which);
// Text item i: its pen, anchor, angle, height (its magnitude), width factor,
// text and font (pointers into the object), anchor code (always 12) and
// spacing (always 1000.0); false outside 1..count. Outputs may be null.
bool annot_symbol_text_item(const SymbolObject* s, int i, int* pen, Point3* anchor, double* angle,
                            double* height, double* width_factor, const char** text,
                            const char** font, int* anchor_code, double* spacing);

// ---- the Document's list -----------------------------------------------------------

// The count; -1 only reads.
int annot_symbol_count(Document* doc, int n);
// The object at entry i (0..count), null outside.
SymbolObject* annot_symbol_at(Document* doc, int i);
// Makes room for n new empty objects in entries a + 1 .. a + n (objects
// already there are freed first). 1, or 0 when memory is short (the list
// as it was).
int annot_symbols_grow(Document* doc, int a, int n);
// Copies of the source's objects into entries a + 1 ..; stops when the list
// cannot grow. The caller sets the count.
void annot_symbols_append_from(Document* doc, const Document& source, int a);
// Empties every object of the list (they stay, empty, in their entries);
// the count becomes 0.
void annot_free_symbols(Document* doc);
// Frees every object and the array; the count becomes 0.
void annot_symbols_free_all(Document* doc);

// ---- project file ------------------------------------------------------------------

// Values the symbol sections need: ints (4 + 2 per segment + 1 per text),
// doubles (4 + 4 per segment + 5 per text), text items, colour values (2 per
// text item).
void annot_symbol_sizes(Document* doc, int64_t* ints, int64_t* doubles, int64_t* items,
                        int64_t* colours);
// Builds the Document's count symbols from the section arrays (ints, doubles
// and the text and font rows of 256 bytes, item by item). A symbol whose
// counts run past the arrays ends the building: the count becomes the
// number of symbols built, which is answered.
int annot_symbols_from_arrays(Document* doc, const int32_t* ints, int64_t n_ints,
                              const double* doubles, int64_t n_doubles, const char* texts,
                              const char* fonts, int64_t n_items);
