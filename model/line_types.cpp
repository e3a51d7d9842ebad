// The program-wide line-type table and the rasterisation of its patterns.
#include "model/line_types.h"

#include "foundation/degree_math.h"
#include "foundation/ui_texts.h"
#include "model/services_used.h"
#include "platform/pattern_brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// One built-in row: `string_id` is handed to string_load_resource for the entry's name, `pattern`
// is the combo box picture, and `lengths` alternate drawn and gap, starting with a drawn length.
struct BuiltIn {
    int string_id;
    const char* pattern;
    std::vector<double> lengths;
};

// linetype_table_init appends these rows in array order, so row k becomes type k + 1. The first
// row has one length, so its dash_count is 1, and linetype_rasterize draws any type with fewer
// than two dashes solid.
const BuiltIn kBuiltIn[] = {
    {24097, "--------------", {1}},
    {24098, "----  ----  ----", {8.5, 4}},
    {24099, "---- . ---- . ----", {17, 4, 0, 4}},
    {24100, "--  --  --  --  --", {5, 2.5}},
    {24101, "---- . . ---- . . ----", {17, 3.5, 0, 3.5, 0, 3.5}},
    {25059, ". . . . . . . .", {0, 3.75}},
    {25060, "----  --  ----  --  ----", {17, 2.75, 5, 2.75}},
    {25061, "---- . . . ---- . . . ----", {17, 3.25, 0, 3.25, 0, 3.25, 0, 3.25}},
    {25062, "-- . -- . --", {5, 3.75, 0, 3.75}},
    {25063, "---- . -- . ----", {17, 3.25, 0, 3.25, 5, 3.25, 0, 3.25}},
};

// Slot 0 holds no line type; both arrays have `capacity` slots.
std::vector<LineTypeDef> g_types;
// Parallel to g_types: slot n holds the renderer textures of type n.
std::vector<LineTypeTexture> g_textures;
// Types 1..g_count are in use. linetype_append grows the table before the count reaches the
// capacity, and linetype_set_count clamps, so g_count stays at most capacity() - 1.
int g_count = 0;
// Multiplies every period length doc_linetype_pattern_length returns. linetype_set_scale stores
// any value unchecked.
double g_scale = 0.5;

// Answer of linetype_entry while the table is empty: no name, dash_count 0, no lengths.
const LineTypeDef kNoType{};
// Reset on each empty-table call of linetype_texture, so whatever a caller wrote into it does not
// survive to the next call.
LineTypeTexture g_no_texture;

// The slot count, slot 0 included.
int capacity() {
    return static_cast<int>(g_types.size());
}

// Numbers outside 1..count read as type 1.
int checked(int type) {
    // With 10 types, 0, -3 and 11 all read as 1.
    if (type >= 1 && type <= g_count) return type;
    // An empty table gives 0, which the callers turn into kNoType or g_no_texture.
    return g_count >= 1 ? 1 : 0;
}

// Assigning a default entry drops the name, the picture and the lengths.
void entry_free(LineTypeDef& e) {
    e = LineTypeDef{};
}

}  // namespace

int linetype_append() {
    // The new entry goes into slot g_count + 1, so at least g_count + 2 slots are needed. An empty
    // table grows to 64 slots. At count 63 with 64 slots, 64 < 65, so it doubles to 128.
    if (capacity() < g_count + 2) {
        const int grown = capacity() == 0 ? 64 : capacity() * 2;
        try {
            g_types.resize(static_cast<size_t>(grown));
            g_textures.resize(static_cast<size_t>(grown));
        } catch (const std::bad_alloc&) {
            // The count is unchanged, so no half-made entry becomes visible.
            return -1;
        }
    }
    const int n = g_count + 1;
    // The slot may still hold an entry left there when linetype_set_count lowered the count, so it
    // is reset.
    g_types[n] = LineTypeDef{};
    ogl2_linetype_textures_reset(&g_textures[n]);
    // The count moves only after the slot and its textures are ready.
    g_count = n;
    return n;
}

int linetype_table_init() {
    for (const BuiltIn& b : kBuiltIn) {
        const int n = linetype_append();
        // Stops at the first failed growth; the answer is 0 all the same.
        if (n < 0) break;
        LineTypeDef& e = g_types[n];
        e.name = string_load_resource(b.string_id, nullptr, -1);
        e.pattern = b.pattern;
        e.lengths = b.lengths;
        e.dash_count = static_cast<int32_t>(b.lengths.size());
    }
    return 0;
}

// Only slots 1..count are emptied. The vectors keep their size, so later appends reuse the slots
// without growing.
void linetype_table_free() {
    for (int i = 1; i <= g_count; ++i) {
        entry_free(g_types[i]);
        ogl2_linetype_textures_free(&g_textures[i]);
    }
    g_count = 0;
}

int doc_linetype_count() {
    return g_count;
}

void linetype_set_count(int n) {
    // Example: with 64 slots, n = 100 becomes 63, and -1 becomes 0; with no slots every n becomes
    // 0. Types exposed by raising the count show whatever their slots hold.
    g_count = std::clamp(n, 0, std::max(capacity() - 1, 0));
}

const LineTypeDef& linetype_entry(int type) {
    const int t = checked(type);
    return t ? g_types[t] : kNoType;
}

LineTypeTexture& linetype_texture(int type) {
    const int t = checked(type);
    if (t) return g_textures[t];
    g_no_texture = LineTypeTexture{};
    return g_no_texture;
}

// Reads the stored dash_count, not lengths.size(); a table entry may set the two differently.
int linetype_dash_count(int type) {
    return linetype_entry(type).dash_count;
}

double linetype_dash_length(int type, int k) {
    const LineTypeDef& e = linetype_entry(type);
    // So an entry with dash_count 3 and no lengths counts as three dashes of length 1.
    if (k < 0 || static_cast<size_t>(k) >= e.lengths.size()) return 1.0;
    return e.lengths[static_cast<size_t>(k)];
}

// Example: lengths {8.5, 4} add to 12.5, which the default scale of 0.5 turns into 6.25. Lengths
// not above geom_tolerance, such as a 0 dot, add nothing.
double doc_linetype_pattern_length(int type) {
    const LineTypeDef& e = linetype_entry(type);
    double sum = 0.0;
    for (int k = 0; k < e.dash_count; ++k) {
        const double len = linetype_dash_length(type, k);
        if (len > geom_tolerance) sum += len;
    }
    return sum * g_scale;
}

void linetype_set_scale(double scale) {
    g_scale = scale;
}

void linetype_rasterize(int type, int pixels, void* target, int minimum_dash_pixels,
                        LineTypeCoverageFn callback) {
    // Nothing is reported for zero or negative widths or without a callback.
    if (pixels <= 0 || !callback) return;
    const int n = linetype_dash_count(type);
    std::vector<double> f(static_cast<size_t>(std::max(n, 0)));
    double b = 0.0;
    for (int k = 0; k < n; ++k) {
        f[k] = linetype_dash_length(type, k);
        // `b` is the unscaled period; only lengths above the tolerance count, as in
        // doc_linetype_pattern_length.
        if (f[k] > geom_tolerance) b += f[k];
    }
    // Drawn solid when there are fewer than two dashes, the period is empty, or the pixels cannot
    // give each dash the minimum. Example: 20 pixels, minimum 3, 8 dashes: 20 < 24 gives solid.
    // The 64-bit product cannot overflow.
    if (n < 2 || b < geom_tolerance ||
        static_cast<int64_t>(pixels) < static_cast<int64_t>(minimum_dash_pixels) * n) {
        for (int j = 0; j < pixels; ++j) callback(target, j, 1.0);
        return;
    }
    // From here on, f holds fractions of the period.
    for (double& v : f) v /= b;
    // The smallest dash as a fraction of the width, never below 2 pixels. Example: 50 pixels with
    // minimum 0 gives m = 0.04.
    const double m = std::max(minimum_dash_pixels, 2) / static_cast<double>(pixels);
    // Widen every dash shorter than m, half from the dashes before it, half
    // from those after it, each giving only what it has above m.
    for (int i = 0; i < n; ++i) {
        // Example: {5, 3.75, 0, 3.75} gives fractions 0.4, 0.3, 0, 0.3. With m = 0.04, the dot
        // needs 0.02 from each side: dash 1 and dash 3 drop to 0.28, and the dot becomes 0.04.
        if (f[i] >= m) continue;
        const double half = (m - f[i]) / 2;
        for (int dir : {-1, 1}) {
            double remaining = half;
            // Walks round the period cyclically, stopping back at i or once the half is covered. A
            // share no neighbour can give is simply not taken, so the fractions may then total
            // more than 1; the fill below stops at `pixels`.
            for (int j = (i + dir + n) % n; j != i && remaining >= geom_tolerance;
                 j = (j + dir + n) % n) {
                // Only the excess above m is given, so no donor falls below m. A dash already
                // widened to m has nothing to give.
                const double take = std::min(std::max(f[j] - m, 0.0), remaining);
                f[j] -= take;
                remaining -= take;
            }
        }
        f[i] = m;
    }
    // Fill in period order; the pixel where a dash ends blends it with the next.
    double s = 0.0;
    int next = 0;  // first pixel not yet filled
    for (int i = 0; i < n && next < pixels; ++i) {
        // Even dashes are drawn (coverage 1), odd ones are gaps (0).
        const double c = (i % 2 == 0) ? 1.0 : 0.0;
        s += f[i] * pixels;
        const int end = static_cast<int>(std::min(std::trunc(s), static_cast<double>(pixels)));
        for (; next < end; ++next) callback(target, next, c);
        // The boundary pixel mixes this dash with the next, which has the other coverage. Example:
        // a drawn dash ending at s = 20.25 gives pixel 20 the coverage 0.25. When `end` is behind
        // `next`, the pixel was already written, so it is skipped.
        if (end < pixels && end >= next) {
            const double part = s - end;
            callback(target, end, (1.0 - part) * (1.0 - c) + part * c);
            next = end + 1;
        }
    }
    // Rounding may leave the last pixels: they belong to the last dash.
    const double last = (n - 1) % 2 == 0 ? 1.0 : 0.0;
    for (; next < pixels; ++next) callback(target, next, last);
}

void linetype_bit_callback(void* target, int pixel, double coverage) {
    // Every byte is written as 0 or 1, never another value.
    static_cast<uint8_t*>(target)[pixel] = coverage > 0.5 ? 0 : 1;
}

PatternBrush* linetype_pattern_brush(int type, double dpi, int minimum_dash_pixels) {
    // Treats the period as millimetres (25.4 per inch), rounded to whole pixels. Example: 6.25 at
    // 96 dpi is 23.62, plus 0.5 truncates to 24 pixels.
    const double w = std::trunc(doc_linetype_pattern_length(type) * dpi / 25.4 + 0.5);
    // The negated test also rejects NaN. Widths above 1 << 20 pixels are refused.
    if (!(w >= 1) || w > (1 << 20)) return nullptr;
    // linetype_rasterize reports each pixel from 0 up to w in turn, overwriting these zeros.
    std::vector<uint8_t> bits(static_cast<size_t>(w), 0);
    linetype_rasterize(type, static_cast<int>(w), bits.data(), minimum_dash_pixels,
                       linetype_bit_callback);
    return platform_pattern_brush_from_bits(bits);
}

void doc_clear_16_bytes(void* record) {
    // The record must have at least 16 writable bytes.
    std::memset(record, 0, 16);
}
