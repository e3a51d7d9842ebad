// The typed-input history (see input_history.h): a ring of fixed entries, so
// a push never allocates.
#include "input/input_history.h"

#include <array>
#include <cstring>
#include <string>

#include "app/message_boxes.h"
#include "foundation/number_text.h"
#include "model/document.h"

namespace {

struct InputHistory {
    std::array<std::array<char, kInputHistoryTextBytes + 2>, kInputHistoryCapacity> entries{};
    int newest = 0;  // slot of entry 0
    int count = 0;
};

InputHistory g_history;

char* slot_of(int k) {
    return g_history
        .entries[static_cast<std::size_t>((g_history.newest + k) % kInputHistoryCapacity)]
        .data();
}

// The number of bytes of `text` kept: at most 255, never splitting a UTF-8
// sequence.
std::size_t kept_length(const char* text) {
    const std::size_t len = std::strlen(text);
    if (len <= static_cast<std::size_t>(kInputHistoryTextBytes)) return len;
    std::size_t n = kInputHistoryTextBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace

void input_history_push(const char* text) {
    if (text == nullptr) return;
    const std::size_t n = kept_length(text);
    if (g_history.count > 0) {
        const char* newest = slot_of(0);
        if (std::strlen(newest) == n && std::memcmp(newest, text, n) == 0) return;
    } else if (n == 0) {
        return;  // the empty first entry already equals an empty text
    }
    g_history.newest = (g_history.newest + kInputHistoryCapacity - 1) % kInputHistoryCapacity;
    if (g_history.count < kInputHistoryCapacity) ++g_history.count;
    char* slot = slot_of(0);
    std::memcpy(slot, text, n);
    slot[n] = '\0';
}

int input_history_commit(const char* text) {
    input_history_push(text);
    return ui2_copy_text_to_clipboard(text);
}

int input_history_add_values(Document* doc, int n, const double* values) {
    std::string text;
    for (int i = 0; i < n && doc && values; ++i) {
        if (i > 0) text += ',';
        text += format_length(*doc, values[i], 10, 0, 0);
    }
    return input_history_commit(text.c_str());
}

int input_history_count() {
    return g_history.count;
}

const char* input_history_entry(int k) {
    if (k < 0 || k >= g_history.count) return "";
    return slot_of(k);
}
