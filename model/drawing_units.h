// Drawing units: the document's unit name ("mm", "cm", "dm", "m", "km",
// "inch", "ft") with its display decimals and inch mode, conversions between
// millimetres and inches, and the factors that turn millimetres on paper into
// model lengths for the drawing scale or a plot viewport. Callers: number
// texts (foundation/services_used.h), the model, dimensions, plot. Prefix unit_.
#pragma once

struct Document;
struct DimensionKey;

// Millimetres per inch and its inverse.
inline constexpr double kUnitMmPerInch = 25.4;
inline constexpr double kUnitInchPerMm = 0.03937007874015748;

// Metres of one unit of `name`, compared exactly: "mm" 0.001, "cm" 0.01,
// "dm" 0.1, "m" 1, "km" 1000, "inch" 0.0254, "ft" 12 x 0.0254; any other
// name counts as millimetres.
double unit_name_to_metres(const char* name);

// 1 for "inch" and "ft", else 0.
int unit_name_is_imperial(const char* name);

// value x 25.4 when the document's unit is "inch" or "ft" (lengths are held
// in inches in both), else the value.
double unit_name_to_mm(double value, const Document& doc);

// Make `name` the document's unit (and, with `remember` 1, its settings
// copy, kept as passed); sets the inch mode and the decimals: "mm" 2, "cm"
// and "dm" 3, "m" and "km" 5, "inch" and "ft" 6. Any other name becomes "cm".
void unit_set_drawing_unit(Document* doc, const char* name, int remember);

// The number of decimals lengths of this unit are shown with.
int unit_kind(const Document& doc);

// The document's unit name.
const char* unit_name_text(const Document& doc);

// Metres of the unit lengths are held in: the unit's size, but one inch for
// "ft", whose lengths are inches.
double unit_metres_per_unit(const Document& doc);

// With -1 the inch mode; any other value is stored and returned.
int unit_inch_mode(Document* doc, int value);

// The document's imperial style (1 fractional inches, 2 decimal inches, 3
// feet and fractional inches, 4 decimal feet) and its fraction exponent n
// (denominators down to 1/2^n), both as stored; the length texts read them.
int unit_imperial_style(const Document& doc);
int unit_imperial_potenz(const Document& doc);

// Millimetres from the document's unit and back (x 25.4 or / 25.4 in inch
// mode, else unchanged).
double unit_to_mm(const Document& doc, double value);
double unit_from_mm(const Document& doc, double value);

// Drawing scale / (1000 x metres per unit): the model length of one
// millimetre on paper at the document's scale (1:50 in "mm" gives 50).
double unit_document_scale_factor(const Document& doc);

// The same for a viewport of a plot sheet: the override sheet, when not 0,
// replaces `sheet`; sheet 0 takes the document's scale.
double unit_viewport_scale_factor(const Document& doc, int sheet, int viewport, int override_sheet);

// `length` times the factor of (sheet, viewport); unchanged when
// `already_scaled` is set.
double unit_scale_length(const Document& doc, int already_scaled, double length, int sheet,
                         int viewport);

// `length` divided by the factor of the dimension's viewport (its second
// sheet wins when not 0; sheet 0 takes the document's scale); unchanged when
// `scaled` is 0.
double unit_unscale_length(const Document& doc, int scaled, double length, const DimensionKey& key);
