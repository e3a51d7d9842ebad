// Dimension names: the short text a dimension carries, taken apart into
// the import variable it is bound to ("$W$"), the value it asks for ("?",
// "??", "/n"), a name shown with the value ("!") or in its place, a list of
// values in brackets, and the fixed and arc markers ("FIX...", "ARC...").
#include "dimensions/dimension_names.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "dimensions/dimension_accessors.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "input/prompts.h"
#include "model/drawing_units.h"
#include "model/services_used.h"

namespace {

// Every name read or written here is cut to this many bytes, so a bounded copy into a buffer of
// kDimNameSize bytes still has room for the terminator.
constexpr size_t kNameChars = kDimNameSize - 1;  // 59
// The most values parsed from one bracket list. Slot 0 of the values table takes the shown name,
// so parsed value i lands in slot i + 1.
constexpr int kMaxValues = 48;
// Bytes per entry of the values table, terminator included; string_copy_bounded cuts longer texts
// to fit.
constexpr int kValueSlot = 25;

// The name as every operation here reads it: trimmed, at most 59 bytes.
std::string read_name(Document* doc, int index) {
    std::string name = string_trim_static(dim_formula_text(doc, index, 0));
    if (name.size() > kNameChars) name.resize(kNameChars);
    return name;
}

// Writes at most kNameChars bytes of text into a caller buffer of kDimNameSize bytes. A null out
// is skipped, so callers can pass nullptr for outputs they do not want.
void put(char* out, std::string_view text) {
    if (!out) return;
    const std::string copy(text.substr(0, kNameChars));
    string_copy_bounded(out, copy.c_str(), kDimNameSize);
}

// The part of text before the first c, or all of it when c is absent; before("W$x", '$') gives
// "W".
std::string_view before(std::string_view text, char c) {
    const size_t at = text.find(c);
    return at == std::string_view::npos ? text : text.substr(0, at);
}

// The query part: 0, 1 ("?") or 2 ("??"), and the text after it.
int query_part(const std::string& name, std::string* out) {
    *out = std::string();
    if (name.empty()) return 0;
    int result = 0;
    const size_t first = name.find('?');
    if (first != std::string::npos) {
        *out = name.substr(first + 1);
        result = 1;
        const size_t second = out->find('?');
        if (second != std::string::npos) {
            *out = out->substr(second + 1);
            result = 2;
        }
    }
    // A name that ends with its "?" asks nothing.
    if (out->empty()) {
        *out = name;
        result = 0;
    }
    // "A?" leaves nothing after its "?", so the whole name comes back with 0.
    return result;
}

bool starts_with_upper(const std::string& name, const char* prefix) {
    if (name.empty()) return false;
    // The upper-cased name is compared, so prefix must be written in upper case; "arc1" matches
    // "ARC".
    return std::strncmp(string_upper_static(name.c_str()), prefix, std::strlen(prefix)) == 0;
}

}  // namespace

int projfile_dimension_name_variable(Document* doc, int index, char* out) {
    const std::string name = read_name(doc, index);
    put(out, "");
    // "L$W$" has its "$" at 1, so out is "W" and the result is 2. Without a closing "$", the rest
    // of the name is taken. A name ending in "$" gives an empty variable, so the result is 0.
    const size_t dollar = name.find('$');
    if (dollar == std::string::npos) return 0;
    const std::string_view variable = before(std::string_view(name).substr(dollar + 1), '$');
    if (variable.empty()) return 0;
    put(out, variable);
    return static_cast<int>(dollar) + 1;
}

int projfile_dimension_name_query(Document* doc, int index, char* out) {
    std::string part;
    const int result = query_part(read_name(doc, index), &part);
    put(out, part);
    return result;
}

int projfile_dimension_name_bang(Document* doc, int index, char* out) {
    const std::string name = read_name(doc, index);
    // Only a "!" in the first byte counts; a name that is just "!" gives 1 with an empty out.
    const bool bang = !name.empty() && name[0] == '!';
    put(out, bang ? std::string_view(name).substr(1) : std::string_view(name));
    return bang ? 1 : 0;
}

int projfile_dimension_name_is_arc(Document* doc, int index) {
    return starts_with_upper(read_name(doc, index), "ARC") ? 1 : 0;
}

int projfile_dimension_name_is_fixed(Document* doc, int index) {
    return starts_with_upper(read_name(doc, index), "FIX") ? 1 : 0;
}

int projfile_parse_dimension_name(Document* doc, int index, double factor, int* asks, int* kind,
                                  int* has_variable, char* name_out, char* variable_out, int* count,
                                  int* value_count, char (*values)[kValueSlot], char* expression) {
    int asks_ = 0, kind_ = 0, has_variable_ = 0, count_ = 1, value_count_ = 0;
    put(expression, "");
    put(variable_out, "");
    const std::string name = read_name(doc, index);

    // The variable is only looked for when variable_out is given, so has_variable stays 0
    // otherwise.
    if (variable_out && projfile_dimension_name_variable(doc, index, variable_out) > 0)
        has_variable_ = 1;

    // FIX and ARC are tested first, so a "?" or "!" in such a name is not read as a question or a
    // bang. These names get no kind, values or expression.
    const bool fixed_or_arc = starts_with_upper(name, "FIX") || starts_with_upper(name, "ARC");
    std::string working;
    int query = 0;
    bool bang = false;
    if (fixed_or_arc) {
        working = name;
    } else if ((query = query_part(name, &working)) != 0) {
        asks_ = 1;
        const size_t slash = working.find('/');
        if (slash != std::string::npos) {
            // "?Width/3" leaves "Width/3", and its count is 3. A count below 1, at or above 2^31,
            // or unparsable falls back to 1.
            const double n = parse_decimal(string_trim_static(working.substr(slash + 1).c_str()));
            count_ = n >= 1.0 && n < 2147483648.0 ? static_cast<int>(n) : 1;
        }
    } else {
        bang = !name.empty() && name[0] == '!';
        working = bang ? name.substr(1) : name;
    }
    // The variable part from the first "$" on is never shown or parsed as values.
    working = std::string(before(working, '$'));
    std::string shown = working;
    for (char& c : shown)
        if (c == '{') c = '?';

    if (!fixed_or_arc) {
        // The shown name ends before the list of values or the count.
        const size_t cut = std::min(working.find('('), working.find('/'));
        if (cut != std::string::npos && cut < shown.size()) shown.resize(cut);

        if (query == 1)
            kind_ = 0;
        else if (bang || query == 2)
            kind_ = 1;
        else
            kind_ = shown.empty() ? 0 : 2;

        // The leading "*" is dropped only after shown was copied, so the shown name keeps it.
        if (!working.empty() && working[0] == '*') working.erase(0, 1);
        const size_t open = working.find('(');
        if (open != std::string::npos) {
            // The list runs from "(" to the next ")", or to the end when no ")" follows.
            std::string list = std::string(before(std::string_view(working).substr(open + 1), ')'));
            if (list.size() > kNameChars) list.resize(kNameChars);
            put(expression, list);
            if (values) {
                string_copy_bounded(values[0], shown.c_str(), kValueSlot);
                double parsed[kMaxValues] = {};
                // A bracket with nothing after it holds no values.
                if (!list.empty() &&
                    input_parse_values(doc, list.c_str(), parsed, kMaxValues, 0, 0) == 0) {
                    // Each value is scaled by factor and formatted as a length in the document's
                    // unit kind, one per slot after the shown name.
                    value_count_ = input_parsed_value_count();
                    for (int i = 0; i < value_count_; ++i)
                        string_copy_bounded(
                            values[i + 1],
                            format_length(*doc, parsed[i] * factor, unit_kind(*doc), 0, 0),
                            kValueSlot);
                }
            }
        } else if (values) {
            string_copy_bounded(values[0], shown.c_str(), kValueSlot);
        }
    }
    put(name_out, shown);

    if (asks) *asks = asks_;
    if (kind) *kind = kind_;
    if (has_variable) *has_variable = has_variable_;
    if (count) *count = count_;
    if (value_count) *value_count = value_count_;
    return 1;
}

int projfile_dimension_name_asks_value(Document* doc, int index) {
    int asks = 0;
    // factor does not affect asks, so 1.0 is passed. asks is 1 only for a name that is not FIX or
    // ARC and has text after its "?".
    projfile_parse_dimension_name(doc, index, 1.0, &asks, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr);
    return asks;
}
