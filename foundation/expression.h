// The evaluator of typed values: a text such as 1200/3+2*18, SQRT(2)*500 or
// SIN(30)*400 gives its value or an error code. Called by the length parser
// for every typed length; prefix expr_.
//
// The evaluator rewrites the text itself: it replaces the innermost
// parenthesised group by the text of its value until none is left, then
// evaluates the flat rest operator by operator, writing every intermediate
// result back as a decimal text with at most 13 places. Functions (angles in
// degrees) bind tightest, then "^" from left to right (2^3^2 is 64), then "/"
// before "*", then "-" before "+". A double-quote (inch sign) ends the text.
#pragma once

#include <string>
#include <string_view>

// Error codes stored by expr_evaluate and the steps below.
enum ExprError : int {
    EXPR_OK = 0,
    EXPR_DIVISION_BY_ZERO = 1,  // divisor not above geom_tolerance in magnitude
    EXPR_ROOT_OF_NEGATIVE = 2,  // SQR of a negative number
    EXPR_ARCSINE_RANGE = 4,     // ASN outside -1..1
    EXPR_ARCCOSINE_RANGE = 5,   // ACS outside -1..1
    EXPR_NEGATIVE_BASE = 6,     // "^" with a negative base and a fractional exponent
    EXPR_LOG_NOT_POSITIVE = 7,  // LGT or LNE of a number that is not positive
    EXPR_MISSING_OPERAND = 8,   // no number where one must follow
    EXPR_BAD_NUMBER = 9,        // malformed number, or a value that is not finite
    EXPR_UNBALANCED = 10,       // unmatched parenthesis, or too many groups
    EXPR_SYNTAX = 11,           // token sequence refused, operator without a left number
};

// The most group replacements one evaluation makes.
inline constexpr int kExprMaxGroups = 10000;

// Evaluates the expression. On success stores EXPR_OK in *error and returns
// the value; on failure stores the code and returns -9e99. The caller's text
// is changed: it receives the evaluator's last work text when that fits in
// place (callers pass a copy they may lose). Texts of any length are handled.
double expr_evaluate(char* text, int* error);
// The same on a growing string, which ends in the last work text.
double expr_evaluate(std::string& text, int* error);

// Upper case, every blank removed, each "SQRT" turned into "SQR".
void expr_normalize(std::string& text);
// Checks the token sequence of a normalised text; returns and stores the
// error code (EXPR_OK, EXPR_BAD_NUMBER or EXPR_SYNTAX).
int expr_check_syntax(std::string_view text, int* error);
// Evaluates a normalised text without parentheses; returns the number text of
// its value (empty on error, the code stored in *error).
std::string expr_evaluate_flat(std::string_view text, int* error);
// The value of a number text: digits with at most one point, optionally "E",
// a sign and exponent digits ("1.5E-3"). "1E" alone is 1.
double expr_number_value(std::string_view number);
// The length of the number text at the start of `text` (0 when none starts
// there); stores EXPR_BAD_NUMBER for a second point, a second "E", a point
// after "E" or a point alone.
std::size_t expr_scan_number(std::string_view text, int* error);
