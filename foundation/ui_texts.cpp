// UI texts and the UI language.
#include "foundation/ui_texts.h"

#include "foundation/program_log.h"
#include "foundation/registry_utils.h"
#include "platform/locale.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// ---- text tables and the ring -----------------------------------------------------------

constexpr int kRingSlots = 10;

const UiTextTable* g_tables = nullptr;  // null: the generated tables
int g_table_count = 0;

std::string* g_ring = nullptr;  // kRingSlots strings, made on first use
int g_ring_next = 0;

int g_current_lang = kLangEnglish;

char g_lang_code[4];
char g_date_format[16];

const UiTextTable* tables(int* count) {
    if (g_tables) {
        *count = g_table_count;
        return g_tables;
    }
    *count = kv_ui_text_table_count;
    return kv_ui_text_tables;
}

const UiTextTable* table_of(int lang) {
    int count = 0;
    const UiTextTable* all = tables(&count);
    for (int t = 0; t < count; ++t)
        if (all[t].lang_id == lang) return &all[t];
    return nullptr;
}

// The tables of the current language, English and German, found again only
// when the language or the tables change.
struct LookupOrder {
    int lang = 0;
    const UiTextTable* source = nullptr;
    const UiTextTable* order[3] = {};
};
LookupOrder g_order;

// Texts are asked for by the same few ids again and again: the result of a
// lookup (after the fallbacks) is remembered in a small direct-mapped memo,
// emptied whenever the language or the tables change. Id 0 is never a
// string id, so an empty slot {0, null} answers id 0 correctly.
struct MemoSlot {
    int id;
    const UiTextEntry* entry;  // null: no language has the id
};
constexpr int kMemoSlots = 512;
MemoSlot g_memo[kMemoSlots];

const LookupOrder& lookup_order() {
    int count = 0;
    const UiTextTable* source = tables(&count);
    if (g_order.lang != g_current_lang || g_order.source != source || g_order.lang == 0) {
        g_order.lang = g_current_lang;
        g_order.source = source;
        g_order.order[0] = table_of(g_current_lang);
        g_order.order[1] = table_of(kLangEnglish);
        g_order.order[2] = table_of(kLangGerman);
        for (MemoSlot& m : g_memo) m = MemoSlot{0, nullptr};
    }
    return g_order;
}

// The non-empty text of `id` in `table`, or null: a binary search whose steps
// do not branch on the comparison.
const UiTextEntry* find_text(const UiTextTable* table, int id) {
    if (!table || !table->entries || table->count <= 0) return nullptr;
    const UiTextEntry* base = table->entries;
    int n = table->count;
    while (n > 1) {
        const int half = n / 2;
        base += static_cast<int>(base[half - 1].id < id) * half;
        n -= half;
    }
    if (base->id != id || base->length <= 0) return nullptr;
    return base;
}

// Copy into a caller's buffer of `length` bytes, cut at a whole UTF-8
// character, terminated and zero-filled.
void copy_bounded(const std::string& text, char* buffer, int length) {
    if (length == -1) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return;
    }
    if (length < 1) return;
    size_t n = std::min(text.size(), static_cast<size_t>(length - 1));
    // Never end inside a character: step back over continuation bytes when
    // the byte after the cut continues the character before it.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, 0, static_cast<size_t>(length) - n);
}

// ---- language -----------------------------------------------------------------------------

// The registry values hold primary language numbers; the system answers a
// whole identifier. The tables below look at the primary language.
int primary_language(int id) {
    return id & 0x3FF;
}

struct CodeEntry {
    int primary;
    const char* code;
};
const CodeEntry kCodes[] = {
    {1, "ara"},  {5, "czh"},  {7, "deu"},  {8, "gre"},  {10, "esp"},
    {12, "fra"}, {13, "HEB"}, {16, "ITA"}, {17, "jp"},  {19, "nld"},
    {21, "pol"}, {24, "rom"}, {25, "rus"}, {29, "sve"}, {31, "trk"},
};

}  // namespace

std::string string_format_id(int id, std::string_view value) {
    std::string text = string_load_resource(id, nullptr, 0);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

const char* string_load_resource(int id, char* buffer, int length) {
    if (!g_ring) g_ring = new std::string[kRingSlots];
    std::string& slot = g_ring[g_ring_next];
    g_ring_next = (g_ring_next + 1) % kRingSlots;

    const LookupOrder& order = lookup_order();
    MemoSlot& memo = g_memo[static_cast<unsigned>(id) % kMemoSlots];
    const UiTextEntry* e = nullptr;
    if (memo.id == id) {
        e = memo.entry;
    } else {
        e = find_text(order.order[0], id);
        if (!e) e = find_text(order.order[1], id);
        if (!e) e = find_text(order.order[2], id);
        memo = MemoSlot{id, e};
    }
    if (e)
        slot.assign(e->text, static_cast<size_t>(e->length));
    else
        slot.clear();
    if (buffer) copy_bounded(slot, buffer, length);
    return slot.c_str();
}

int lang_current_id(int id) {
    if (id != -1) g_current_lang = id;
    return g_current_lang;
}

int lang_get_id() {
    int id = reg_read_int(RegHive::CurrentUser, kRegCompanyKey, "LangID");
    if (id != -1) return id;
    // Only the current version's key here, unlike reg_product_value.
    id = reg_read_int(RegHive::LocalMachine, reg_product_key("22.0"), "LangID");
    if (id != -1) return id;
    return platform_system_language_id();
}

void Setze_Sprache(const char* name) {
    program_log().log_message("Setze_Sprache(%s)", name ? name : "");
    program_log().indent(1);
    const int configured = lang_get_id();
    if (configured != -1) {
        // A primary number gets its sub-language (2 for Portuguese, making
        // Portuguese (Portugal), else 1); an identifier that already carries
        // a sub-language is taken whole.
        int id = configured;
        if ((configured & ~0x3FF) == 0) id = configured | ((configured == 22 ? 2 : 1) << 10);
        id &= 0xFFFF;
        platform_set_ui_locale(id);
        if (id != 0xFFFF) lang_current_id(id);
        if (Windows_vista()) {
            // The thread UI language is the current UI language here.
        }
        std::setlocale(LC_NUMERIC, "C");
    }
    program_log().indent(-1);
}

bool Windows_vista() {
    program_log().log_message("In Windo ws_vista()");
    int major = 0, minor = 0;
    if (!platform_kernel_version(&major, &minor)) return false;
    program_log().log_detail("GetVersionEx() --> osvi.dwMajorVersion= %d, osvi.dwMinorVersion= %d",
                             major, minor);
    // There is no such desktop version here: the thread UI language step
    // never applies.
    return false;
}

const char* lang_date_format() {
    const int primary = primary_language(lang_get_id());
    std::strcpy(g_date_format, primary == 9 || primary == 17 ? "%m/%d/%Y" : "%d. %m. %Y");
    return g_date_format;
}

const char* lang_code() {
    const int primary = primary_language(lang_get_id());
    const char* code = "eng";
    for (const CodeEntry& c : kCodes)
        if (c.primary == primary) code = c.code;
    std::snprintf(g_lang_code, sizeof g_lang_code, "%s", code);
    return g_lang_code;
}

void ui_texts_set_tables(const UiTextTable* tables, int count) {
    g_tables = tables;
    g_table_count = tables ? count : 0;
    g_order = LookupOrder{};
    for (MemoSlot& m : g_memo) m = MemoSlot{0, nullptr};
}

void ui_texts_cleanup() {
    delete[] g_ring;
    g_ring = nullptr;
    g_ring_next = 0;
}
