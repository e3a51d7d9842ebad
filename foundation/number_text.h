// Number and length texts: plain number texts and scanners, and lengths in
// the document's unit written and read as decimals or feet and inches.
// Callers: everything that shows or reads a number. Prefixes format_, parse_.
#pragma once

// A signed decimal read by hand: blanks skipped, an optional '+' or '-',
// blanks skipped, digits, then optionally '.' or ',' and further digits, each
// weighing a tenth of the one before. Reading stops at the first other
// character; there is no exponent. A text without digits (or null) gives 0.
double parse_decimal(const char* text);
