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
