// Typed values (see prompts.h): one line read in an input context of its
// own, the parser that turns it into lengths, and the questions that ask
// until the line gives the values or the user cancels. Every line read, each
// field parsed and the whole line again go into the input history, in that
// order.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/cursors.h"
#include "app/services_used.h"
#include "app/input_context.h"
#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "input/input_history.h"
#include "input/prompts.h"
#include "model/document.h"

namespace {

constexpr int kLineCharacters = 256;  // a typed line, the terminator among them
constexpr int kLineBytes = (kLineCharacters - 1) * 4 + 1;  // of UTF-8
constexpr int kReadLineContext = 2;
constexpr int kTypedInputBits = 0x800400;  // typed input, also an empty one
constexpr double kLengthParseFailed = -9e99;

int g_parsed_count = 0;
char g_ask_line[kLineBytes];

int character_count(const char* text) {
    int n = 0;
    for (const char* p = text; *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}

// Cut toward zero and held within the range of int.
int to_int(double v) {
    const double t = std::trunc(v);
    if (!(t > -2147483649.0)) return -2147483647 - 1;
    if (!(t < 2147483648.0)) return 2147483647;
    return static_cast<int>(t);
}

// The text of a typed-text event, or null for another event.
const std::string* typed_text_of(const InputEvent& event) {
    if (event.kind == kInputEventTypedText) return &event.typed_text;
    if (event.kind == kInputEventText) return &event.text;
    return nullptr;
}

}  // namespace

int input_read_line(const char* prompt, const char* preset, char* out, int size) {
    if (out && size > 0) out[0] = '\0';
    ui2_abort_flag(0);
    input_set_edit_text(prompt ? prompt : "");
    input_set_edit_text_selected(preset ? preset : "");

    InputContext context;
    ui2_push_input_context(kReadLineContext, &context);
    ui2_accept_typed_input(kTypedInputBits);
    context.accept_mask |= kAcceptText;  // texts handed over by other windows
    int result = 0;
    for (;;) {
        InputEvent event;
        ui2_wait_input_event(&event);
        if (ui2_current_input_context() != &context) {
            // Someone took the context away: the line is cancelled.
            ui2_abort_flag(1);
            break;
        }
        if (event.kind == kInputEventCancel) {
            ui2_abort_flag(1);
            break;
        }
        if (const std::string* text = typed_text_of(event)) {
            // A line that does not fit is not cut: the caller gets "".
            if (out && size > 0 && text->size() < static_cast<size_t>(size))
                std::memcpy(out, text->c_str(), text->size() + 1);
            input_history_commit(text->c_str());
            result = 1;
            break;
        }
        if (event.kind == kInputEventAccept) ui2_input_context_value(&context, 0);
        ui2_free_input_event(&event);
    }
    if (ui2_current_input_context() == &context) ui2_pop_input_context();
    input_clear_edit_text();
    input_clear_edit_text_selected();
    return result;
}

int input_parse_values(Document* doc, const char* text, double* out, int n, int empty_is_zero,
                       int commit) {
    g_parsed_count = 0;
    if (!doc || !text || !out || n < 1) return 1;
    // A line longer than the work buffer is refused rather than cut short.
    if (character_count(text) >= kLineCharacters) return 1;
    std::string line(text);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) return 1;

    std::vector<std::string> fields;
    for (size_t at = 0;;) {
        const size_t comma = line.find(',', at);
        fields.push_back(line.substr(at, comma == std::string::npos ? comma : comma - at));
        if (comma == std::string::npos) break;
        if (static_cast<int>(fields.size()) >= n) return 1;  // more than n fields
        at = comma + 1;
    }

    // values[0] is the 0 that an empty first field repeats.
    std::vector<double> values(static_cast<size_t>(n) + 1, 0.0);
    const int given = static_cast<int>(fields.size());
    for (int i = 1; i <= given; ++i) {
        std::string& field = fields[static_cast<size_t>(i - 1)];
        double v = 0.0;
        if (!field.empty()) {
            v = parse_length_text(*doc, field.data());
            if (std::fabs(v - kLengthParseFailed) <= geom_tolerance || !std::isfinite(v)) return 1;
        } else if (!empty_is_zero) {
            v = values[static_cast<size_t>(i - 1)];
        }
        values[static_cast<size_t>(i)] = v;
        g_parsed_count = i;
    }
    for (int i = given + 1; i <= n; ++i)
        values[static_cast<size_t>(i)] = empty_is_zero ? 0.0 : values[static_cast<size_t>(i - 1)];
    for (int i = 0; i < n; ++i) out[i] = values[static_cast<size_t>(i + 1)];
    if (commit) input_history_commit(text);
    return 0;
}

int input_parsed_value_count() {
    return g_parsed_count;
}

int input_ask_values(Document* doc, double* out, const char* prompt, const char* preset,
                     int keep_repeats, int n) {
    ui2_abort_flag(0);
    int result = 0;
    for (;;) {
        if (input_read_line(prompt, preset, g_ask_line, kLineBytes) == 0) g_ask_line[0] = '\0';
        const std::string line(g_ask_line);
        if (ui2_abort_flag(-1) == 1) {
            result = -1;
            break;
        }
        if (input_parse_values(doc, line.c_str(), out, n, 1 - keep_repeats, 1) == 0) break;
    }
    ui2_push_arrow_cursor(doc);
    input_clear_edit_text_selected();
    input_clear_edit_text();
    return result;
}

int input_ask_double(Document* doc, double* out, const char* prompt, const char* preset) {
    double v[1] = {0.0};
    input_ask_values(doc, v, prompt, preset, 0, 1);
    if (ui2_abort_flag(-1) != 0) return -1;
    if (out) *out = v[0];
    return 0;
}

int input_ask_int(Document* doc, int* out, const char* prompt, const char* preset) {
    double v[1] = {0.0};
    input_ask_values(doc, v, prompt, preset, 0, 1);
    if (ui2_abort_flag(-1) != 0) return -1;
    if (out) *out = to_int(v[0]);
    return 0;
}

int input_ask_three_ints(Document* doc, int* out1, int* out2, int* out3, const char* prompt,
                         const char* preset) {
    double v[3] = {0.0, 0.0, 0.0};
    input_ask_values(doc, v, prompt, preset, 0, 3);
    if (ui2_abort_flag(-1) != 0) return -1;
    int* outs[3] = {out1, out2, out3};
    for (int i = 0; i < 3; ++i)
        if (outs[i]) *outs[i] = to_int(v[i]);
    return 0;
}
