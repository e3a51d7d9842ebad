// Number and length texts: the plain number texts every subsystem writes and
// reads (trimmed doubles, integers, '0'/'1' flag characters), the two small
// number scanners, and the lengths the system shows and the user types, in
// millimetres (or the document's metric unit) or in feet and inches.
// Prefixes format_ and parse_. Numbers are written and read with a point,
// whatever the process locale says.
//
// Functions that return text hand out a pointer into a ring of nine slots of
// their own; a caller copies the text before nine further calls of the same
// function. Each slot holds its whole text.
#pragma once

#include <cstddef>

// ---- plain number texts ---------------------------------------------------------

// The value printed with 13 places ("%.13lf"), trailing zeros and then a
// trailing point removed: 2.5, 3, -0.125. Magnitudes below 5e-14 give "0".
const char* format_double_trimmed(double value);
// The value printed with "%d".
const char* format_int(int value);
// '1' when the low byte of the flag is 1, otherwise '0' (flag strings of the
// layer table and similar records).
char format_flag_char(int flag);
// Whether the character is '1'.
bool parse_flag_char(char c);

// Converts the whole text as strtod does in the "C" locale (leading blanks,
// sign, exponent). When nothing was converted or characters are left over (a
// trailing blank too), stores the fallback and returns false; otherwise stores
// the value and returns true. A null text fails.
bool parse_double_or_default(const char* text, double* out, double fallback);

// A signed decimal read by hand: blanks skipped, an optional '+' or '-',
// blanks skipped, digits, then optionally '.' or ',' and further digits, each
// weighing a tenth of the one before. Reading stops at the first other
// character; there is no exponent. A text without digits (or null) gives 0.
double parse_decimal(const char* text);

// Copies the text into `copy` (at most copy_size bytes with the terminator,
// cut at a whole character), then looks for the first start position at which
// a number read as parse_decimal does is at least 1 once truncated. The copy is
// cut at that position and the truncated value returned (at most INT_MAX).
// Without such a position returns 0 and leaves the copy whole.
// "Unit 12" gives 12 and "Unit"; "a 0.5" gives 5 and "a 0.".
int parse_first_positive_number(const char* text, char* copy, std::size_t copy_size);

// ---- length texts -------------------------------------------------------------------
// Lengths are doubles in the document's drawing unit (inches in inch mode).
// In inch mode they are shown in the document's imperial style: 1 inches
// with fractions (12 3/8"), 2 decimal inches, 3 feet and inches with
// fractions (5' 3 1/2"), 4 decimal feet; fractions have power-of-two
// denominators down to 1/2^n, n the document's fraction exponent.

struct Document;

// The most bytes format_length hands back (its slots are 30 bytes in files
// and fields that take its text).
inline constexpr int kFormatLengthMaxBytes = 29;
// The size a digit buffer of the metre/centimetre notation must have.
inline constexpr int kLengthDigitBytes = 4;

// The length text nearly every caller uses: format_length_units with
// |decimals| places, no digit buffer and no metre/centimetre notation, cut
// to at most 29 bytes (never inside a character).
const char* format_length(const Document& doc, double value, int decimals, int decimal_only,
                          int inch_sign);
// The dispatcher. `digit` (null, or kLengthDigitBytes bytes) receives the
// millimetre digit of the metre/centimetre notation and is otherwise emptied;
// a non-zero `metric_notation` selects that notation (value in metres) when
// decimals is not 0; `decimal_only` forces a decimal text in inch mode;
// `inch_sign` appends the inch sign to inch texts.
const char* format_length_units(const Document& doc, double value, int decimals, char* digit,
                                int metric_notation, int decimal_only, int inch_sign);
// Dimension texts: with `metric_notation` on in a metric document, the value
// is turned into metres and written in the metre/centimetre notation with two
// places; otherwise as format_length_units with the inch sign on.
const char* format_length_scaled(const Document& doc, double value, int decimals, char* digit,
                                 int metric_notation);
// Dialog fields: with `decimal_only`, format_length with 3 places; otherwise
// the value is taken as millimetres, turned into the drawing unit and written
// with the unit's decimals, fractions allowed, inch sign on. One static text.
const char* format_length_dialog(const Document& doc, double value, int decimal_only);
// The decimal worker: rounded to `decimals` places with trailing zeros
// removed; 0 or negative decimals give a whole number (halves away from
// zero); with `metric_notation` and decimals not 0 the metre/centimetre
// notation: whole centimetres below one metre (76), metres with two places
// from one metre on (1.25), the millimetre digit into `digit`.
const char* format_length_decimal(double value, int decimals, char* digit, int metric_notation,
                                  int inch_sign);
// The imperial fraction worker (inch mode; `decimals` is used only for a
// value too large for whole inches, which is written as a decimal).
const char* format_length_fraction(const Document& doc, double value, int decimals, int inch_sign);
// Splits a non-negative value into whole inches and a power-of-two fraction
// (numerator 0 when there is none; the denominator is then 0 or 2).
void format_fraction_parts(const Document& doc, double value, int* whole, int* numerator,
                           int* denominator);

// ---- length input -----------------------------------------------------------------

// The length typed in the text, in the drawing unit, or -9e99. Accepts a
// decimal comma (when the text holds no point), arithmetic (expr_evaluate),
// and in inch mode the feet and inch signs: 5' 3 1/2. The text is changed in
// place (comma to point; in the feet-and-inch form leading blanks go) and then
// committed to the input history, which also puts it on the clipboard.
double parse_length_text(const Document& doc, char* text);
// Stores the fallback, parses; returns 1 (the fallback stays) when the text
// is no length, else stores the length and returns 0.
int parse_length_field(const Document& doc, double fallback, double* out, char* text);
// Parses a copy of the text (the fallback when it is no length); unless
// `keep_unit` is set the result is turned into millimetres (inch mode).
double parse_length_dialog(const Document& doc, const char* text, double fallback, int keep_unit);
