// Column types and data codes of the parts lists. See column_types.h.
//
// The column types. Kinds follow the columns' value kinds (0 text, 1 count,
// 2 lengths, 6 other numbers); the decimals are those of a millimetre
// Document. "-" is no callback: the evaluation then fills an aggregate
// column from the children. "when set" means the group's or object's own
// column holds a non-empty text or a non-zero number; otherwise the cell
// stays empty and the group shows its children's aggregate. Types 1, 49 and
// 50 have rows only for their captions and defaults: the evaluation
// computes their values. No row holds an object.
//
//   type   caption (id)              kind dec aggr cache  part / group / object
//   1      "Count" (13)               1    0   sum   0    - / - / -
//   2      "Article No." (10)         0    0   -     1    article number, all three
//   3      "Name" (9)                 0    0   -     1    name, all three
//   4      "Description" (36)         0    0   -     1    designation, all three
//   5      "Masse" (14)               0    0   -     1    dimension text, all three
//   8      "Part No." (8)             1    0   -     1    persistent number / - / -
//   9      "Material" (12)            0    0   -     1    material name / - / -
//   10     "Smoothness angle" (16)    6    2   -     1    smoothing angle / - / -
//   11     "Per pc." (37)             6    2   sum   1    price text / when set / when set
//   13     "Attri. SL13" (38)         0    0   -     1    custom text 1, all three
//   14     "Core material" (39)       0    0   -     1    core material / - / -
//   25-29  "Attri. SL25".."SL29"      0    0   -     1    custom texts 2-6, all three
//          (22-26)
//   35     "Weight" (408)             6    2   sum   1    weight / when set / when set
//   45     "Construction type" (71)   0    0   -     1    construction type, all three
//   46     "Position" (72)            0    0   -     1    position number, all three
//   49     "Name" (9)                 0    0   -     0    - / - / -
//   50     "Position" (90)            1    0   -     0    - / - / -
//   99     "Material path" (15)       0    0   -     1    material path / - / -
//   4005   "Length" (61121)           2    1   -     1    largest local size / - / -
//   5005   "Width" (61122)            2    1   -     1    middle local size / - / -
//   6005   "Thickness" (61123)        2    1   -     1    smallest local size / - / -
#include "partslist/column_types.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/platform_helpers.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/groups.h"
#include "model/part_frame.h"
#include "model/part_info_columns.h"
#include "partslist/list_defs.h"

namespace {

// =============================================================================
// Filling a cell
// =============================================================================

// An owned copy of at most `limit` bytes of the text (a fixed-width column
// need not hold its terminator); an empty text leaves the cell empty. 0, or
// -1 when memory is exhausted.
// Set while pl_column_value_lent asks: texts that end inside their column
// are then lent rather than copied.
thread_local bool g_lend = false;

// strnlen never reads past `limit`, so a fixed-width item filled to its last byte gives n ==
// limit. With limit 40, a 12-byte text is lent while lending (its terminator lies inside the
// column), but a 40-byte one is always copied, since a lent pointer to it would have no
// terminator. Without a limit, every non-empty text is lent while lending.
int put_text(PLCellValue* out, const char* text, std::size_t limit = static_cast<std::size_t>(-1)) {
    if (!text) return 0;
    const std::size_t n = strnlen(text, limit);
    if (n == 0) return 0;
    if (g_lend && n < limit) {
        out->text = const_cast<char*>(text);
        out->flags |= kPLCellText;
        return 0;
    }
    // The copy takes n + 1 bytes so the terminator is added even when the source had none;
    // kPLCellOwned then tells slot_value to free it if it turns out empty.
    auto* copy = static_cast<char*>(std::malloc(n + 1));
    // On a failed allocation the cell is left as it was given, with no text flag set.
    if (!copy) return KV_FAIL;
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    out->text = copy;
    out->flags |= kPLCellText | kPLCellOwned;
    return 0;
}

// Lends a non-empty text that ends inside its column (while lending).
int lend_text(PLCellValue* out, const char* text) {
    // Checks nothing: callers lend only after they have seen a non-empty, terminated text. No
    // kPLCellOwned is set, so nothing ever frees the pointer.
    out->text = const_cast<char*>(text);
    out->flags |= kPLCellText;
    return 0;
}

// Zero is stored as a number like any other value. A part's weight of 0 therefore shows 0, while
// put_weight_when_set leaves a group's or object's cell empty.
int put_number(PLCellValue* out, double value) {
    out->number = value;
    out->flags |= kPLCellNumber;
    return 0;
}

// A text column of groups or objects: the item's text, "" when the column is
// missing or the item outside 1..count.
template <std::size_t W>
int put_column_text(PLCellValue* out, char (*column)[W], int count, int i) {
    // Items are read 1-based, so index 0 and any index above count leave the cell empty rather
    // than reading the column.
    if (!column || i < 1 || i > count) return 0;
    // W is the item's width, so a text that fills all W bytes is copied and terminated rather than
    // lent.
    return put_text(out, column[i], W);
}

int put_weight_when_set(PLCellValue* out, const double* weights, int count, int i) {
    // A weight of exactly 0.0 counts as unset and leaves the cell empty; the group then shows its
    // children's sum instead.
    if (!weights || i < 1 || i > count || weights[i] == 0.0) return 0;
    return put_number(out, weights[i]);
}

// =============================================================================
// Value callbacks
// =============================================================================

#define KV_TEXT_VALUES(field)                                                            \
    int part_##field(Document* doc, int i, PLCellValue* out) {                           \
        return put_text(out, doc_part_##field(*doc, i));                                 \
    }                                                                                    \
    int group_##field(Document* doc, int i, PLCellValue* out) {                          \
        return put_column_text(out, doc->groups.attributes.field, doc->groups.count, i); \
    }                                                                                    \
    int object_##field(Document* doc, int i, PLCellValue* out) {                         \
        return put_column_text(out, doc->ngos.attributes.field, doc->ngos.count, i);     \
    }

// Each use defines three callbacks. The part one goes through the doc_part_ getter, while the
// group and object ones read the fixed-width attribute columns directly. Twelve fields give 36
// functions.
KV_TEXT_VALUES(article_number)
KV_TEXT_VALUES(designation)
KV_TEXT_VALUES(dimension_text)
KV_TEXT_VALUES(price_text)
KV_TEXT_VALUES(custom_text1)
KV_TEXT_VALUES(custom_text2)
KV_TEXT_VALUES(custom_text3)
KV_TEXT_VALUES(custom_text4)
KV_TEXT_VALUES(custom_text5)
KV_TEXT_VALUES(custom_text6)
KV_TEXT_VALUES(construction_type)
KV_TEXT_VALUES(position_number)
#undef KV_TEXT_VALUES

bool is_blank(char c) {
    // Takes a plain char, so bytes above 127 need no cast to unsigned char, unlike isspace.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// While lending, a name without blanks at either end (what the getter's
// trimming leaves unchanged) is lent from the Document's column, without
// the getter's copy into its shared buffer.
int part_name(Document* doc, int i, PLCellValue* out) {
    const auto* names = doc->part_attributes.name;
    if (g_lend && names && i >= 1 && i <= doc->parts.count) {
        const char* name = names[i];
        const std::size_t n = std::strlen(name);
        // "Bolt" is lent straight from the column. " Bolt" or "Bolt " falls through to the getter,
        // because its trimmed text differs from the stored one.
        if (n > 0 && !is_blank(name[0]) && !is_blank(name[n - 1])) return lend_text(out, name);
    }
    // When not lending, or when the name is empty, padded or out of range, the getter's text goes
    // through put_text with no limit. While lending, put_text lends the getter's buffer itself.
    return put_text(out, doc_part_name(*doc, i));
}
int group_name(Document* doc, int i, PLCellValue* out) {
    // Groups get their name only through the getter; no direct column is read.
    return put_text(out, doc_group_name(*doc, i));
}
int object_name(Document* doc, int i, PLCellValue* out) {
    const auto* names = doc->ngos.attributes.name;
    if (!names || i < 1 || i > doc->ngos.count) return 0;
    // The item is first copied into a local buffer of the name column's width, bounded by its
    // size. The trimmed text then goes through put_text.
    char name[kAttrNameWidth];
    string_copy_bounded(name, names[i], sizeof name);
    return put_text(out, string_trim_static(name));
}

// Unlike the group and object weights, a part's weight is always written as a number, even when it
// is zero.
int part_weight(Document* doc, int i, PLCellValue* out) {
    return put_number(out, doc_part_weight(*doc, i));
}
int group_weight(Document* doc, int i, PLCellValue* out) {
    return put_weight_when_set(out, doc->groups.attributes.weight, doc->groups.count, i);
}
int object_weight(Document* doc, int i, PLCellValue* out) {
    return put_weight_when_set(out, doc->ngos.attributes.weight, doc->ngos.count, i);
}

// A number column (kind 1, no decimals), filled for parts only.
int part_persistent_number(Document* doc, int i, PLCellValue* out) {
    return put_number(out, doc_part_persistent_number(*doc, i));
}
// While lending, the name is lent from the material path that it ends when
// it fits the getter's buffer whole (the getter copies just that).
constexpr std::size_t kMaterialNameBuffer = 256;  // doc_part_material_name's
int part_material_name(Document* doc, int i, PLCellValue* out) {
    if (g_lend) {
        // The material name is the last component of the part's material path, taken here without
        // the getter's copy.
        const char* name = path_last_component_in(doc_part_material(*doc, i));
        // A component of 300 bytes fails this test and falls through to the getter, whose own text
        // is then used.
        if (name && *name && strnlen(name, kMaterialNameBuffer) < kMaterialNameBuffer)
            return lend_text(out, name);
        // An empty last component gives an empty cell, as the getter's empty text would, without
        // calling the getter.
        if (name && !*name) return 0;  // the getter's empty text
    }
    // This is reached when not lending, when the path gives no component, or when the component is
    // too long to lend.
    return put_text(out, doc_part_material_name(*doc, i));
}
int part_smoothing_angle(Document* doc, int i, PLCellValue* out) {
    return put_number(out, doc_part_smoothing_angle(*doc, i));
}
int part_core_material(Document* doc, int i, PLCellValue* out) {
    return put_text(out, doc_part_core_material(*doc, i));
}
int part_material_path(Document* doc, int i, PLCellValue* out) {
    return put_text(out, doc_part_material(*doc, i));
}

// The part's local sizes, largest first; `rank` 0, 1 or 2.
int part_local_size(Document* doc, int i, PLCellValue* out, int rank) {
    // The sizes start at zero, so any size the box getter leaves unset ranks as 0.
    double sizes[3] = {0.0, 0.0, 0.0};
    doc_part_local_box(doc, i, sizes);
    // Descending order: a box of {18, 600, 400} becomes {600, 400, 18}, giving length 600, width
    // 400 and thickness 18.
    std::sort(sizes, sizes + 3, std::greater<>());
    // `rank` only comes from the three wrappers below, so it stays in 0..2.
    return put_number(out, sizes[rank]);
}
int part_length(Document* doc, int i, PLCellValue* out) {
    return part_local_size(doc, i, out, 0);
}
int part_width(Document* doc, int i, PLCellValue* out) {
    return part_local_size(doc, i, out, 1);
}
int part_thickness(Document* doc, int i, PLCellValue* out) {
    return part_local_size(doc, i, out, 2);
}

// =============================================================================
// The table
// =============================================================================

constexpr PLValueSlot slot(PLValueFn fn) {
    // Only the callback word is set; the first and third words are 0.
    return PLValueSlot{0, fn, 0};
}

// The arguments come in the order type, caption, cache, kind, decimals, aggregate, unlike the
// columns of the table comment. The extra slot always gets a null callback and held_object starts
// null, so asking any row for kind kPLKindExtra ends in KV_NO_CALLBACK.
constexpr PLColumnType row(int type, int caption, int cache, int kind, int decimals, int aggregate,
                           PLValueFn part, PLValueFn group, PLValueFn object) {
    return PLColumnType{type,       caption,     cache,        kind,          decimals, aggregate,
                        slot(part), slot(group), slot(object), slot(nullptr), nullptr};
}

// Expands to the part, group and object callbacks of one field, in slot order.
#define KV_ALL_THREE(field) part_##field, group_##field, object_##field

// Not const: the release at exit clears the held objects.
PLColumnType g_types[] = {
    row(1, 13, 0, 1, 0, 1, nullptr, nullptr, nullptr),
    row(2, 10, 1, 0, 0, 0, KV_ALL_THREE(article_number)),
    row(3, 9, 1, 0, 0, 0, KV_ALL_THREE(name)),
    row(4, 36, 1, 0, 0, 0, KV_ALL_THREE(designation)),
    row(5, 14, 1, 0, 0, 0, KV_ALL_THREE(dimension_text)),
    row(8, 8, 1, 1, 0, 0, part_persistent_number, nullptr, nullptr),
    row(9, 12, 1, 0, 0, 0, part_material_name, nullptr, nullptr),
    row(10, 16, 1, 6, 2, 0, part_smoothing_angle, nullptr, nullptr),
    row(11, 37, 1, 6, 2, 1, KV_ALL_THREE(price_text)),
    row(13, 38, 1, 0, 0, 0, KV_ALL_THREE(custom_text1)),
    row(14, 39, 1, 0, 0, 0, part_core_material, nullptr, nullptr),
    row(25, 22, 1, 0, 0, 0, KV_ALL_THREE(custom_text2)),
    row(26, 23, 1, 0, 0, 0, KV_ALL_THREE(custom_text3)),
    row(27, 24, 1, 0, 0, 0, KV_ALL_THREE(custom_text4)),
    row(28, 25, 1, 0, 0, 0, KV_ALL_THREE(custom_text5)),
    row(29, 26, 1, 0, 0, 0, KV_ALL_THREE(custom_text6)),
    row(35, 408, 1, 6, 2, 1, KV_ALL_THREE(weight)),
    row(45, 71, 1, 0, 0, 0, KV_ALL_THREE(construction_type)),
    row(46, 72, 1, 0, 0, 0, KV_ALL_THREE(position_number)),
    row(49, 9, 0, 0, 0, 0, nullptr, nullptr, nullptr),
    row(50, 90, 0, 1, 0, 0, nullptr, nullptr, nullptr),
    row(99, 15, 1, 0, 0, 0, part_material_path, nullptr, nullptr),
    row(4005, 61121, 1, 2, 1, 0, part_length, nullptr, nullptr),
    row(5005, 61122, 1, 2, 1, 0, part_width, nullptr, nullptr),
    row(6005, 61123, 1, 2, 1, 0, part_thickness, nullptr, nullptr),
};
#undef KV_ALL_THREE

// 25 rows. The binary search in pl_column_type_row needs them in ascending type id, so a new row
// must be inserted in id order.
constexpr int kTypeCount = static_cast<int>(sizeof g_types / sizeof g_types[0]);

// -1, 0, +1 by type id.
int compare_rows(const PLColumnType& a, const PLColumnType& b) {
    // Only the type ids are compared; all other fields are ignored.
    return a.type_id < b.type_id ? -1 : a.type_id > b.type_id ? 1 : 0;
}

// =============================================================================
// Data codes
// =============================================================================

constexpr PLDataCodeCaption kCaptions[] = {
    {"SL008", 8},   {"SL003", 9},   {"SL002", 10},  {"SL006", 11},  {"SL009", 12},  {"SL001", 13},
    {"SL005", 14},  {"SL007", 224}, {"SL099", 15},  {"SL010", 16},  {"SL000", 17},  {"SL016", 18},
    {"SL017", 19},  {"SL018", 20},  {"SL019", 21},  {"SL020", 31},  {"SL021", 32},  {"SL022", 33},
    {"SL023", 34},  {"SL024", 35},  {"SL004", 36},  {"SL045", 71},  {"SL046", 72},  {"SL011", 37},
    {"SL013", 38},  {"SL014", 39},  {"SL015", 48},  {"SL025", 22},  {"SL026", 23},  {"SL027", 24},
    {"SL028", 25},  {"SL029", 26},  {"SL030", 403}, {"SL031", 404}, {"SL032", 405}, {"SL033", 406},
    {"SL034", 407}, {"SL035", 408}, {"SL036", 414}, {"SL037", 418}, {"SL038", 419}, {"SL039", 340},
    {"SL040", 341}, {"SL041", 426}, {"SL042", 427}, {"SL043", 428}, {"SL044", 429}, {"SL012", 90},
};
constexpr int kCaptionCount = static_cast<int>(sizeof kCaptions / sizeof kCaptions[0]);
// Guards the count of 48 rows that pl_data_code_caption_count reports.
static_assert(kCaptionCount == 48);

// The caption buffers, in their fixed order.
struct CaptionBuffer {
    // buffer points into g_short_buffers or g_coordinates_buffer, code is one of kBufferCodes, and
    // size is the buffer's capacity in bytes.
    char* buffer;
    const char* code;
    int size;
};

constexpr int kBufferSize = 40;
// Only "SL023" gets this larger buffer; every other code gets kBufferSize.
constexpr int kCoordinatesBufferSize = 1800;  // "SL023"
// 45 codes, not in numeric order ("SL045" and "SL046" follow "SL004"). The position of a code here
// picks its row of g_short_buffers.
constexpr const char* kBufferCodes[] = {
    "SL001", "SL002", "SL003", "SL004", "SL045", "SL046", "SL005", "SL006", "SL007",
    "SL008", "SL009", "SL010", "SL011", "SL012", "SL013", "SL014", "SL015", "SL016",
    "SL017", "SL018", "SL019", "SL020", "SL021", "SL022", "SL023", "SL024", "SL025",
    "SL026", "SL027", "SL028", "SL029", "SL030", "SL031", "SL032", "SL033", "SL034",
    "SL035", "SL037", "SL038", "SL039", "SL040", "SL041", "SL042", "SL043", "SL044",
};
constexpr int kBufferCount = static_cast<int>(sizeof kBufferCodes / sizeof kBufferCodes[0]);

// One row per code position. The row at position 24, that of "SL023", stays unused because that
// code takes g_coordinates_buffer.
char g_short_buffers[kBufferCount][kBufferSize];
char g_coordinates_buffer[kCoordinatesBufferSize];

std::array<CaptionBuffer, kBufferCount> make_buffers() {
    std::array<CaptionBuffer, kBufferCount> table{};
    for (int i = 0; i < kBufferCount; ++i) {
        // Codes are matched by text, so moving "SL023" within kBufferCodes still gives it the
        // large buffer.
        const bool large = std::strcmp(kBufferCodes[i], "SL023") == 0;
        table[i] = CaptionBuffer{large ? g_coordinates_buffer : g_short_buffers[i], kBufferCodes[i],
                                 large ? kCoordinatesBufferSize : kBufferSize};
    }
    return table;
}

// Built during static initialization from addresses and constants of this file alone, so it does
// not depend on other files being initialized first.
const std::array<CaptionBuffer, kBufferCount> g_buffers = make_buffers();

const CaptionBuffer* find_buffer(const char* code) {
    if (!code) return nullptr;
    // A linear scan over the 45 entries. The first match wins, and an unknown code gives null.
    for (const CaptionBuffer& b : g_buffers) {
        if (std::strcmp(b.code, code) == 0) return &b;
    }
    return nullptr;
}

template <typename T, typename... Codes>
std::vector<std::unique_ptr<T>> make_codes(Codes... codes) {
    std::vector<std::unique_ptr<T>> list;
    (list.push_back(std::make_unique<T>(codes)), ...);
    return list;
}

// Built before the program starts, destroyed after it ends.
const std::vector<std::unique_ptr<PLDataCode>> g_codes_a = make_codes<PLDataCode>(
    "SL002", "SL003", "SL009", "SL004", "SL011", "SL005", "SL016", "SL017", "SL018", "SL019");
// The five codes of list b, owned by their unique_ptrs until the program ends.
const std::vector<std::unique_ptr<PLDataCode>> g_codes_b =
    make_codes<PLDataCode>("SL001", "SL002", "SL000", "SL003", "SL005");

std::vector<std::unique_ptr<PLDataCodeValues>> make_value_codes() {
    std::vector<std::unique_ptr<PLDataCodeValues>> list;
    // The two values are kept as given; this file does not read them.
    list.push_back(std::make_unique<PLDataCodeValues>("SL008", 1, 0));
    list.push_back(std::make_unique<PLDataCodeValues>("SL003", 0, 0));
    list.push_back(std::make_unique<PLDataCodeValues>("SL099", 0, 0));
    list.push_back(std::make_unique<PLDataCodeValues>("SL010", 0, 0));
    return list;
}
const std::vector<std::unique_ptr<PLDataCodeValues>> g_codes_c = make_value_codes();

// Zero-initialized; clear() and the accessors work on it from the start.
PLColumnDefs g_column_defs;

}  // namespace

// =============================================================================
// Column types
// =============================================================================

const PLColumnType* pl_column_type_row(int type) {
    // Every cell value asks: the small ids, which are most rows, are looked
    // up directly.
    constexpr int kDirect = 128;
    // Built once, on the first call, under the language's guarded static initialization. Each
    // entry holds the row index of a type id below 128, or -1. 25 rows fit easily in int16_t.
    static const std::array<int16_t, kDirect> direct = [] {
        std::array<int16_t, kDirect> at{};
        at.fill(-1);
        for (int i = 0; i < kTypeCount; ++i) {
            const int id = g_types[i].type_id;
            if (id >= 0 && id < kDirect) at[id] = static_cast<int16_t>(i);
        }
        return at;
    }();
    // Type 35 gives direct[35] == 16, that row; type 7 gives -1 and null at once. Ids 0..127 never
    // reach the binary search.
    if (type >= 0 && type < kDirect) return direct[type] < 0 ? nullptr : &g_types[direct[type]];
    // Ids of 128 and up, and negative ids, are searched in the sorted table by a key row holding
    // only the id.
    PLColumnType key{};
    key.type_id = type;
    const PLColumnType* begin = g_types;
    const PLColumnType* end = g_types + kTypeCount;
    const PLColumnType* it = std::lower_bound(
        begin, end, key,
        [](const PLColumnType& a, const PLColumnType& b) { return compare_rows(a, b) < 0; });
    // Type 5000 lands on the row of 5005; the ids differ, so the result is null.
    return it != end && compare_rows(*it, key) == 0 ? it : nullptr;
}

int pl_column_type_count() {
    return kTypeCount;
}

const PLColumnType* pl_column_type_at(int i) {
    // Out-of-range indexes give null rather than reading past the table.
    return i >= 0 && i < kTypeCount ? &g_types[i] : nullptr;
}

int pl_column_value(Document* doc, int kind, int key, int type, PLCellValue* out) {
    if (!doc || !out) return KV_BAD_ARG;
    // The key becomes a 1-based index. 0 or less means the element was not found, which is
    // reported the same way as a bad argument.
    const int index = pl_element_index(*doc, kind, key);
    if (index <= 0) return KV_BAD_ARG;
    return pl_column_value_at(doc, kind, index, type, out);
}

int pl_column_value_lent(Document* doc, int kind, int index, int type, PLCellValue* out) {
    // The flag is thread_local, so lending on this thread does not change cells filled on others.
    // It is cleared before returning so later plain calls copy again.
    g_lend = true;
    const int rc = pl_column_value_at(doc, kind, index, type, out);
    g_lend = false;
    return rc;
}

namespace {

int slot_value(Document* doc, const PLValueSlot* s, int index, PLCellValue* out) {
    // A slot with no callback, such as a kind-specific slot of an aggregate-only row, returns
    // KV_NO_CALLBACK without touching the cell.
    if (!s->callback) return KV_NO_CALLBACK;
    const int rc = s->callback(doc, index, out);
    // Whatever callback filled the cell, an empty text is not reported as text: an owned one is
    // freed and both flags are dropped. The callback's return code is kept.
    if ((out->flags & kPLCellText) && out->text && out->text[0] == '\0') {
        if (out->flags & kPLCellOwned) std::free(out->text);
        out->text = nullptr;
        out->flags &= ~(kPLCellText | kPLCellOwned);
    }
    return rc;
}

}  // namespace

int pl_column_value_at(Document* doc, int kind, int index, int type, PLCellValue* out) {
    if (!doc || !out || index <= 0) return KV_BAD_ARG;
    // A type with no row yields a null row, and pl_column_type_callback then returns null, just as
    // it does for an unknown kind.
    const PLValueSlot* s = pl_column_type_callback(pl_column_type_row(type), kind);
    if (!s) return KV_BAD_ARG;
    return slot_value(doc, s, index, out);
}

int pl_slot_value_lent(Document* doc, const PLValueSlot* slot, int index, PLCellValue* out) {
    // The index is not checked against the element count here; each callback checks its own range.
    if (!doc || !out || !slot || index <= 0) return KV_BAD_ARG;
    // pl_column_value_lent, above, sets and clears the flag the same way.
    g_lend = true;
    const int rc = slot_value(doc, slot, index, out);
    g_lend = false;
    return rc;
}

// The slot is recognised by comparing its callback with the part callbacks of this file, so group
// and object slots, numbers and sizes all leave base null.
PLPartTextColumn pl_slot_part_text_column(const Document& doc, const PLValueSlot* slot) {
    PLPartTextColumn column;
    if (!slot || !slot->callback) return column;
    const PLValueFn fn = slot->callback;
    auto take = [&](const auto* texts) {
        if (!texts) return;
        // base is the address of item 0, and width the size of one fixed-width item. Item i
        // therefore starts at base + i * width for i in 1..count.
        column.base = texts[0];
        column.width = sizeof texts[0];
        column.count = doc.parts.count;
    };
    const AttributeColumns& attributes = doc.part_attributes;
    // part_name may lend a trimmed getter text, but the bytes to fetch ahead are still those of
    // the name column.
    if (fn == part_name) take(attributes.name);
    // Both material callbacks read the material path column: the name is the path's last
    // component.
    if (fn == part_material_name || fn == part_material_path) take(doc.part_info.material);
#define KV_TEXT_COLUMN(field) \
    if (fn == part_##field) take(attributes.field);
    KV_TEXT_COLUMN(article_number)
    KV_TEXT_COLUMN(designation)
    KV_TEXT_COLUMN(dimension_text)
    KV_TEXT_COLUMN(price_text)
    KV_TEXT_COLUMN(custom_text1)
    KV_TEXT_COLUMN(custom_text2)
    KV_TEXT_COLUMN(custom_text3)
    KV_TEXT_COLUMN(custom_text4)
    KV_TEXT_COLUMN(custom_text5)
    KV_TEXT_COLUMN(custom_text6)
    KV_TEXT_COLUMN(construction_type)
    KV_TEXT_COLUMN(position_number)
#undef KV_TEXT_COLUMN
    return column;
}

const char* pl_column_type_caption(int type) {
    const PLColumnType* r = pl_column_type_row(type);
    // Yields null for a type with no row; otherwise the string loaded for the row's caption id.
    return r ? string_load_resource(r->caption, nullptr, 0) : nullptr;
}

int pl_column_type_decimals(int type) {
    const PLColumnType* r = pl_column_type_row(type);
    // No row uses a negative decimals, kind or aggregate, so -1 here and below is never a row's
    // real value.
    return r ? r->decimals : -1;
}

int pl_column_type_value_kind(int type) {
    const PLColumnType* r = pl_column_type_row(type);
    return r ? r->value_kind : -1;
}

int pl_column_type_aggregate(int type) {
    const PLColumnType* r = pl_column_type_row(type);
    return r ? r->aggregate : -1;
}

int pl_column_type_cacheable(int type) {
    const PLColumnType* r = pl_column_type_row(type);
    if (!r) return -1;
    // Any non-zero cache flag maps to 1.
    return r->cache_flag != 0 ? 1 : 0;
}

const PLValueSlot* pl_column_type_callback(const PLColumnType* r, int kind) {
    if (!r) return nullptr;
    // The header gives the kinds as 4, 6, 17 and 18; anything else gets no slot.
    switch (kind) {
        case kPLKindPart:
            return &r->part;
        case kPLKindGroup:
            return &r->group;
        case kPLKindObject:
            return &r->object;
        case kPLKindExtra:
            return &r->extra;
        default:
            return nullptr;
    }
}

void pl_release_column_types() {
    for (PLColumnType& r : g_types) {
        // Null and -1 both mean nothing is held. After a release the field is nulled, so a second
        // call releases nothing.
        if (r.held_object && r.held_object != reinterpret_cast<void*>(intptr_t{-1})) {
            ui2_release_interlocked(r.held_object);
            r.held_object = nullptr;
        }
    }
}

// =============================================================================
// Data codes
// =============================================================================

PLDataCode::PLDataCode(const char* code) : code_(nullptr) {
    if (!code) return;
    const std::size_t n = std::strlen(code);
    // A failed allocation leaves code_ null, the same as a null code.
    code_ = static_cast<char*>(std::malloc(n + 1));
    if (code_) std::memcpy(code_, code, n + 1);
}

PLDataCode::~PLDataCode() {
    // code_ may be null; free ignores null.
    std::free(code_);
}

int pl_data_code_caption_count() {
    return kCaptionCount;
}

const PLDataCodeCaption* pl_data_code_caption_at(int i) {
    return i >= 0 && i < kCaptionCount ? &kCaptions[i] : nullptr;
}

int pl_data_code_caption_id(const char* code) {
    if (!code) return 0;
    // A linear scan over the 48 rows, which hold each code at most once. A null or unknown code
    // gives 0.
    for (const PLDataCodeCaption& c : kCaptions) {
        if (std::strcmp(c.code, code) == 0) return c.caption_id;
    }
    return 0;
}

const std::vector<std::unique_ptr<PLDataCode>>& pl_data_code_list_a() {
    return g_codes_a;
}

const std::vector<std::unique_ptr<PLDataCode>>& pl_data_code_list_b() {
    return g_codes_b;
}

const std::vector<std::unique_ptr<PLDataCodeValues>>& pl_data_code_list_c() {
    return g_codes_c;
}

void pl_load_data_code_captions() {
    for (const CaptionBuffer& b : g_buffers) {
        // Every code in kBufferCodes also appears in kCaptions, so each buffer gets a real caption
        // id. The size passed is the buffer's own, 40 or 1800 bytes.
        string_load_resource(pl_data_code_caption_id(b.code), b.buffer, b.size);
    }
}

const char* pl_data_code_caption_text(const char* code) {
    const CaptionBuffer* b = find_buffer(code);
    // Before pl_load_data_code_captions runs, the buffers are zero-filled, so the text is "".
    return b ? b->buffer : "";
}

char* pl_data_code_caption_buffer(const char* code, int* size) {
    const CaptionBuffer* b = find_buffer(code);
    // When the code has no buffer, size becomes 0 and the result is null, so a caller never writes
    // to it.
    if (size) *size = b ? b->size : 0;
    return b ? b->buffer : nullptr;
}

// =============================================================================
// Column definitions
// =============================================================================

void PLColumnDefs::clear() {
    // Each definition's unique_ptr deletes it as the vector is emptied.
    definitions_.clear();
    values_.clear();
}

PLColumnDefs& pl_column_defs() {
    // The same object on every call, living for the whole program.
    return g_column_defs;
}
