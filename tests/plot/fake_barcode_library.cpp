// A stand-in for the outside barcode library that the label tests load from
// a temporary installation folder: it draws nothing, records what it was
// handed and answers what the test asks it to.
#include <cstdint>
#include <cstring>

namespace {
int g_draw_calls = 0;
void* g_dc = nullptr;
int g_rect[4] = {};
std::int32_t g_block_size = 0;
std::int32_t g_block_words[10] = {};
char g_text[256] = {};
int g_type_result = 7;
int g_type_args[2] = {};
}  // namespace

extern "C" {

int BarToHdc(void* dc, int left, int top, int right, int bottom, void* block) {
    ++g_draw_calls;
    g_dc = dc;
    g_rect[0] = left, g_rect[1] = top, g_rect[2] = right, g_rect[3] = bottom;
    const auto* bytes = static_cast<const unsigned char*>(block);
    std::memcpy(&g_block_size, bytes, 4);
    const char* text = nullptr;
    std::memcpy(&text, bytes + 8, sizeof text);
    std::strncpy(g_text, text ? text : "", sizeof g_text - 1);
    std::memcpy(g_block_words, bytes + 16, sizeof g_block_words);
    return 1;
}

int BarCodeType(const char*, int flags, int options) {
    g_type_args[0] = flags, g_type_args[1] = options;
    return g_type_result;
}

const char* BarCodeName(int) {
    return "fake";
}

// ---- for the tests ----
void fake_barcode_reset(int type_result) {
    g_draw_calls = 0;
    g_dc = nullptr;
    g_text[0] = '\0';
    g_block_size = 0;
    g_type_result = type_result;
}
int fake_barcode_draw_calls() {
    return g_draw_calls;
}
void* fake_barcode_dc() {
    return g_dc;
}
const int* fake_barcode_rect() {
    return g_rect;
}
int fake_barcode_block_size() {
    return g_block_size;
}
const std::int32_t* fake_barcode_block_words() {
    return g_block_words;
}
const char* fake_barcode_text() {
    return g_text;
}
const int* fake_barcode_type_args() {
    return g_type_args;
}
}
