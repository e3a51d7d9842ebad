// The evaluator of typed values (see expression.h).
//
// The work texts are growing strings, so a long input or a 201-digit
// intermediate never overruns anything; the number of group replacements is
// still bounded (kExprMaxGroups), which keeps a pathological text from
// running for long.
#include "foundation/expression.h"

#include <array>
#include <cmath>
#include <cstring>

#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "foundation/return_codes.h"
#include "foundation/string_utils.h"

namespace {

// The function names, three letters each; the index selects the operation.
constexpr std::array<std::string_view, 9> kFunctions = {"SIN", "COS", "TAN", "ASN", "ACS",
                                                        "ATN", "SQR", "LNE", "LGT"};
enum Function { kSin, kCos, kTan, kAsn, kAcs, kAtn, kSqr, kLne, kLgt };

// The base of LNE: the 12-digit text the logarithm has always divided by.
constexpr double kLneBase = 2.71828182846;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The index of the function name starting at `pos`, or -1.
int function_at(std::string_view text, std::size_t pos) {
    if (text.size() - pos < 3) return -1;
    const std::string_view name = text.substr(pos, 3);
    for (std::size_t i = 0; i < kFunctions.size(); ++i)
        if (kFunctions[i] == name) return static_cast<int>(i);
    return -1;
}

// A sign that belongs to an exponent: directly after the "E" of a number.
bool is_exponent_sign(std::string_view w, std::size_t pos) {
    return (w[pos] == '-' || w[pos] == '+') && pos > 0 && w[pos - 1] == 'E';
}

// ---- operands of the flat passes -------------------------------------------------

// The number that follows `start`: an optional '-', digits, at most one point,
// at most one "E" with an optional sign directly after it. Returns its end;
// an empty operand is EXPR_MISSING_OPERAND.
std::size_t take_right_operand(std::string_view w, std::size_t start, int* error) {
    std::size_t k = start;
    if (k < w.size() && w[k] == '-') ++k;
    const std::size_t body = k;
    bool seen_point = false;
    bool seen_e = false;
    while (k < w.size()) {
        const char c = w[k];
        if (is_digit(c)) {
            ++k;
        } else if (c == '.') {
            if (seen_point || seen_e) {
                *error = EXPR_BAD_NUMBER;
                return k;
            }
            seen_point = true;
            ++k;
        } else if (c == 'E') {
            if (seen_e) {
                *error = EXPR_BAD_NUMBER;
                return k;
            }
            seen_e = true;
            ++k;
        } else if (seen_e && is_exponent_sign(w, k)) {
            ++k;
        } else {
            break;
        }
    }
    if (k == body) *error = EXPR_MISSING_OPERAND;
    return k;
}

// The number that ends directly before `op`: scanned backwards over digits,
// at most one point and one "E"; a sign after an "E" belongs to the number; a
// '-' at the start of the text or after anything but a digit, a point or "E"
// is the number's sign; a '-' after a digit or a point is an operator.
// Returns the operand's start (== op when empty).
std::size_t take_left_operand(std::string_view w, std::size_t op, int* error) {
    std::size_t j = op;
    bool seen_point = false;
    bool seen_e = false;
    while (j > 0) {
        const char c = w[j - 1];
        if (is_digit(c)) {
            --j;
        } else if (c == '.') {
            if (seen_point) {
                *error = EXPR_BAD_NUMBER;
                return j;
            }
            seen_point = true;
            --j;
        } else if (c == 'E') {
            if (seen_e || seen_point) {
                *error = EXPR_BAD_NUMBER;
                return j;
            }
            seen_e = true;
            --j;
        } else if (c == '-' || c == '+') {
            if (!seen_e && is_exponent_sign(w, j - 1)) {
                --j;  // the exponent's sign; the "E" comes next
                continue;
            }
            if (c == '-') {
                const bool at_start = j - 1 == 0;
                const char before = at_start ? '\0' : w[j - 2];
                if (at_start || !(is_digit(before) || before == '.' || before == 'E')) --j;
            }
            break;
        } else {
            break;
        }
    }
    return j;
}

// ---- operations ----------------------------------------------------------------

double apply_function(int f, double x, int* error) {
    switch (f) {
        case kSin:
            return math_sin_deg(x);
        case kCos:
            return math_cos_deg(x);
        case kTan:
            return math_tan_deg(x);
        case kAtn:
            return math_atan_deg(x);
        case kAsn:
            if (std::fabs(x) > 1.0) {
                *error = EXPR_ARCSINE_RANGE;
                return 0.0;
            }
            if (x == 1.0) return 90.0;
            if (x == -1.0) return -90.0;
            return math_atan_deg(x / std::sqrt(1.0 - x * x));
        case kAcs: {
            if (std::fabs(x) > 1.0) {
                *error = EXPR_ARCCOSINE_RANGE;
                return 0.0;
            }
            if (x == 0.0) return 90.0;
            const double a = math_atan_deg(std::sqrt(1.0 - x * x) / x);
            return x > 0.0 ? a : a + 180.0;
        }
        case kSqr:
            if (x < 0.0) {
                *error = EXPR_ROOT_OF_NEGATIVE;
                return 0.0;
            }
            return std::sqrt(x);
        case kLne:
        case kLgt:
            if (!(x > 0.0)) {
                *error = EXPR_LOG_NOT_POSITIVE;
                return 0.0;
            }
            return std::log(x) / std::log(f == kLne ? kLneBase : 10.0);
        default:
            return 0.0;
    }
}

double apply_operator(char op, double a, double b, int* error) {
    switch (op) {
        case '+':
            return a + b;
        case '-':
            return a - b;
        case '*':
            return a * b;
        case '/':
            if (!(std::fabs(b) > geom_tolerance)) {
                *error = EXPR_DIVISION_BY_ZERO;
                return 0.0;
            }
            return a / b;
        case '^':
            if (a < 0.0) {
                // A negative base takes only a whole exponent; within the
                // tolerance the whole part is used, so pow never sees a fraction.
                const double whole = std::trunc(b);
                if (!(std::fabs(b - whole) < geom_tolerance)) {
                    *error = EXPR_NEGATIVE_BASE;
                    return 0.0;
                }
                return std::pow(a, whole);
            }
            return std::pow(a, b);
        default:
            return 0.0;
    }
}

// The value of an operand; a value that is not finite ("1E400") is refused.
double operand_value(std::string_view number, int* error) {
    const double v = expr_number_value(number);
    if (!std::isfinite(v)) *error = EXPR_BAD_NUMBER;
    return v;
}

// The text of a result (a slot of format_double_trimmed's ring, read before
// the ring wraps); a value that is not finite is refused, so infinity never
// reaches a coordinate.
bool result_text(double v, std::string_view* out, int* error) {
    if (*error != EXPR_OK) return false;
    if (!std::isfinite(v)) {
        *error = EXPR_BAD_NUMBER;
        return false;
    }
    *out = format_double_trimmed(v);
    return true;
}

// ---- flat passes ---------------------------------------------------------------

bool function_pass(std::string& w, int* error) {
    std::string_view value;
    std::size_t i = 0;
    while (i < w.size()) {
        const int f = function_at(w, i);
        if (f < 0) {
            ++i;
            continue;
        }
        const std::size_t arg = i + 3;
        const std::size_t end = take_right_operand(w, arg, error);
        if (*error != EXPR_OK) return false;
        const double x = operand_value(std::string_view(w).substr(arg, end - arg), error);
        if (*error != EXPR_OK) return false;
        if (!result_text(apply_function(f, x, error), &value, error)) return false;
        w.replace(i, end - i, value);
        i += value.size();
    }
    return true;
}

bool operator_pass(std::string& w, char op, int* error) {
    std::string_view value;
    std::size_t from = 0;
    for (;;) {
        const std::size_t p = w.find(op, from);
        if (p == std::string::npos) return true;
        if ((op == '-' || op == '+') && is_exponent_sign(w, p)) {
            from = p + 1;
            continue;
        }
        const std::size_t left = take_left_operand(w, p, error);
        if (*error != EXPR_OK) return false;
        const std::size_t right_end = take_right_operand(w, p + 1, error);
        if (*error != EXPR_OK) return false;
        double a = 0.0;
        if (left == p) {
            // Only a minus may stand without a left number: -5 is 0 - 5.
            if (op != '-') {
                *error = EXPR_SYNTAX;
                return false;
            }
        } else {
            a = operand_value(std::string_view(w).substr(left, p - left), error);
        }
        const double b = operand_value(std::string_view(w).substr(p + 1, right_end - p - 1), error);
        if (*error != EXPR_OK) return false;
        if (!result_text(apply_operator(op, a, b, error), &value, error)) return false;
        w.replace(left, right_end - left, value);
        from = left + value.size();
    }
}

// ---- syntax classes ---------------------------------------------------------------

// Classes: a start, o end, u function, b binary operator, m unary minus,
// z number, "(" opening; any other character stands for itself.
bool class_pair_allowed(char first, char second) {
    switch (first) {
        case 'a':
        case 'b':
            return second == 'm' || second == 'z' || second == 'u' || second == '(';
        case 'm':
            return second == 'u' || second == 'z' || second == '(';
        case 'u':
            return second == 'm' || second == 'z' || second == '(';
        case 'z':
            return second == 'o' || second == 'b';
        case '(':
        case 'o':
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- public steps ----------------------------------------------------------------

double expr_number_value(std::string_view number) {
    // parse_decimal reads a terminated text.
    std::string text(number);
    const std::size_t e = text.find('E');
    if (e == std::string::npos) return parse_decimal(text.c_str());
    text[e] = '\0';
    const double mantissa = parse_decimal(text.c_str());
    const double exponent = parse_decimal(text.c_str() + e + 1);
    return mantissa * std::pow(10.0, exponent);
}

std::size_t expr_scan_number(std::string_view text, int* error) {
    if (text.empty() || !(is_digit(text[0]) || text[0] == '.')) return 0;
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    bool seen_point = false;
    bool seen_e = false;
    while (i < text.size()) {
        const char c = text[i];
        if (is_digit(c)) {
            if (!seen_e) ++mantissa_digits;
        } else if (c == '.') {
            if (seen_point || seen_e) {
                *error = EXPR_BAD_NUMBER;
                return i;
            }
            seen_point = true;
        } else if (c == 'E') {
            if (seen_e) {
                *error = EXPR_BAD_NUMBER;
                return i;
            }
            seen_e = true;
        } else if (!(seen_e && is_exponent_sign(text, i))) {
            break;
        }
        ++i;
    }
    if (mantissa_digits == 0) *error = EXPR_BAD_NUMBER;  // a point alone
    return i;
}

void expr_normalize(std::string& text) {
    text = string_upper_static(text.c_str());
    std::size_t out = 0;
    for (const char c : text)
        if (c != ' ') text[out++] = c;
    text.resize(out);
    for (std::size_t p = text.find("SQRT"); p != std::string::npos; p = text.find("SQRT", p))
        text.erase(p + 3, 1);
}

int expr_check_syntax(std::string_view text, int* error) {
    int local = EXPR_OK;
    if (error == nullptr) error = &local;
    *error = EXPR_OK;
    // The class string, framed by a (start) and o (end).
    std::string classes = "a";
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (function_at(text, i) >= 0) {
            classes += 'u';
            i += 3;
        } else if (c == '+' || c == '*' || c == '/' || c == '^') {
            classes += 'b';
            ++i;
        } else if (c == '-') {
            classes += classes.size() == 1 || classes.back() != 'z' ? 'm' : 'b';
            ++i;
        } else if (is_digit(c) || c == '.') {
            i += expr_scan_number(text.substr(i), error);
            if (*error != EXPR_OK) return *error;
            classes += 'z';
        } else if (c == '(') {
            classes += "(a";
            ++i;
        } else if (c == ')') {
            classes += "oz";
            ++i;
        } else {
            classes += c;
            ++i;
        }
    }
    classes += 'o';
    for (std::size_t k = 0; k + 1 < classes.size(); ++k) {
        if (!class_pair_allowed(classes[k], classes[k + 1])) {
            *error = EXPR_SYNTAX;
            return *error;
        }
    }
    return *error;
}

std::string expr_evaluate_flat(std::string_view text, int* error) {
    *error = EXPR_OK;
    std::string w(text);
    if (w.size() <= 1) return w;
    if (!function_pass(w, error)) return {};
    for (const char op : {'^', '/', '*', '-', '+'})
        if (!operator_pass(w, op, error)) return {};
    return w;
}

double expr_evaluate(std::string& w, int* error) {
    int local = EXPR_OK;
    if (error == nullptr) error = &local;
    *error = EXPR_OK;

    // An inch sign ends the expression: 12" reads as 12.
    const std::size_t inch = w.find('"');
    if (inch != std::string::npos) w.resize(inch);
    expr_normalize(w);

    // Most typed values are a plain number, perhaps negative: the result the
    // passes below would give, without them.
    const std::size_t body = !w.empty() && w[0] == '-' ? 1 : 0;
    int scan_error = EXPR_OK;
    if (body < w.size() &&
        expr_scan_number(std::string_view(w).substr(body), &scan_error) == w.size() - body &&
        scan_error == EXPR_OK) {
        const double v = operand_value(std::string_view(w).substr(body), error);
        if (*error != EXPR_OK) return KV_PARSE_FAILED;
        if (body == 0) return v;
        // A leading minus is 0 minus the number, written back as the "-"
        // pass writes it.
        std::string_view text;
        if (!result_text(0.0 - v, &text, error)) return KV_PARSE_FAILED;
        w = text;
        const double r = operand_value(w, error);
        return *error == EXPR_OK ? r : KV_PARSE_FAILED;
    }

    if (expr_check_syntax(w, error) != EXPR_OK) return KV_PARSE_FAILED;

    for (int groups = 0;; ++groups) {
        const std::size_t close = w.find(')');
        if (close == std::string::npos) {
            // A "(" that is never closed would otherwise be read as part of
            // a number and give a wrong value silently.
            if (w.find('(') != std::string::npos) {
                *error = EXPR_UNBALANCED;
                return KV_PARSE_FAILED;
            }
            std::string result = expr_evaluate_flat(w, error);
            if (*error != EXPR_OK) return KV_PARSE_FAILED;
            w = std::move(result);
            const double v = operand_value(w, error);
            return *error == EXPR_OK ? v : KV_PARSE_FAILED;
        }
        if (groups >= kExprMaxGroups) {
            *error = EXPR_UNBALANCED;
            return KV_PARSE_FAILED;
        }
        const std::size_t open = w.rfind('(', close);
        if (open == std::string::npos) {
            *error = EXPR_UNBALANCED;
            return KV_PARSE_FAILED;
        }
        const std::string value =
            expr_evaluate_flat(std::string_view(w).substr(open + 1, close - open - 1), error);
        if (*error != EXPR_OK) return KV_PARSE_FAILED;
        std::size_t from = open;
        std::string_view insert = value;
        // -(negative) after an operator or a function: both minus signs go,
        // so 4*-(2-5) becomes 4*3 rather than 4*--3.
        if (!insert.empty() && insert[0] == '-' && open >= 2 && w[open - 1] == '-' &&
            !(is_digit(w[open - 2]) || w[open - 2] == '.')) {
            from = open - 1;
            insert.remove_prefix(1);
        }
        w.replace(from, close + 1 - from, insert);
    }
}

double expr_evaluate(char* text, int* error) {
    int local = EXPR_OK;
    if (error == nullptr) error = &local;
    if (text == nullptr) {
        *error = EXPR_SYNTAX;
        return KV_PARSE_FAILED;
    }
    std::string w(text);
    const std::size_t room = w.size();
    const double v = expr_evaluate(w, error);
    if (w.size() <= room) std::memcpy(text, w.c_str(), w.size() + 1);
    return v;
}
