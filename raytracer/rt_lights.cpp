/*
 * Reads light definitions out of part names, turns the Document's lights, the scene parts named as
 * lights and an optional environment image into one array of RtLight records, and draws light
 * samples from each kind. A name is first tried against the prefix forms ("Light_500",
 * "Spot30_500"); failing that, the brace blocks in the name are scanned for key:value entries,
 * with escapes and nested blocks handled by the rt_name_ steps. rt_collect_lights calls
 * rt_part_light twice: first with no array, only to count, then to fill the slots that follow the
 * document lights. The environment light comes last. Each sampler fills a ray that runs from the
 * light towards the shaded point, together with the light's colour for that point.
 */
#include "raytracer/rt_lights.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "foundation/degree_math.h"
#include "foundation/return_codes.h"
#include "model/attribute_columns.h"
#include "model/lights.h"
#include "model/part_table.h"
#include "raytracer/rt_scene.h"
#include "raytracer/rt_traverse.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- reading names ----------------------------------------------------------------------

bool is_blank(char c) {
    // Only space, tab and newline count as blank here; read_number also skips carriage return,
    // vertical tab and form feed.
    return c == ' ' || c == '\t' || c == '\n';
}

// Folds ASCII A-Z only; bytes of multi-byte UTF-8 characters compare unchanged.
char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Past the UTF-8 character at p, never past end and never into the middle
// of the next character.
const char* next_char(const char* p, const char* end) {
    const auto c = static_cast<unsigned char>(*p);
    // The lead byte gives the length: below 0xC0 (ASCII or a stray continuation byte) 1, up to
    // 0xDF 2, up to 0xEF 3, else 4; "é" (C3 A9) gives 2.
    const int n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const char* q = p + 1;
    // Stops early at end or at a byte that is not a continuation byte, so a truncated sequence
    // never swallows the next character.
    for (int i = 1; i < n && q < end && (static_cast<unsigned char>(*q) & 0xC0) == 0x80; ++i) ++q;
    return q;
}

// p at a '\': past it and the character it makes ordinary.
const char* skip_escape(const char* p, const char* end) {
    ++p;
    // A backslash that is the last byte escapes nothing and yields end.
    return p < end ? next_char(p, end) : end;
}

// The text of [p, end) with escapes resolved and nested blocks left out.
std::string plain_text(const char* p, const char* end) {
    std::string out;
    while (p < end) {
        if (*p == '\\') {
            const char* q = skip_escape(p, end);
            // Keeps the escaped character without its backslash, so "\{" becomes "{".
            out.append(p + 1, q);
            p = q;
        } else if (*p == '{') {
            // A nested block is dropped together with its contents.
            p = rt_name_skip_braces(p, end);
        } else {
            const char* q = next_char(p, end);
            out.append(p, q);
            p = q;
        }
    }
    return out;
}

// A number at p as strtod reads it, in the "C" locale: leading white space,
// a sign, digits with a point and an exponent. A value that is not finite
// as a float counts as no number.
bool read_number(const char* p, const char* end, float* value, const char** stop) {
    while (p < end && (is_blank(*p) || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
    // from_chars refuses a leading '+', so one is stepped over here, while "++5" and "+-5" stay
    // refused as strtod refuses them.
    if (p < end && *p == '+') {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) return false;
    }
    double v = 0.0;
    // from_chars does not depend on the locale and skips no white space, which is why the blanks
    // are skipped just above.
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc{}) return false;
    // A double beyond the float range, such as 1e39, becomes infinite here and is refused.
    const auto f = static_cast<float>(v);
    if (!std::isfinite(f)) return false;
    *value = f;
    if (stop) *stop = r.ptr;
    return true;
}

bool starts_with(const std::string& s, const char* word) {
    const char* b = s.data();
    return rt_name_prefix(b, b + s.size(), word) == 1;
}

// Kind of one block entry, or 0.
int entry_kind(const std::string& key, const std::string& value, float* power, float* angle) {
    // The value must read as a number. For example, key "Light main" with value "500" gives kind 1
    // and power 500, and key "Spot30 a" with value "500" gives kind 3, angle 30 and power 500.
    const char* k = key.data();
    const char* kend = k + key.size();
    float v = 0.0f;
    if (!read_number(value.data(), value.data() + value.size(), &v, nullptr)) return 0;
    // The word must be followed by something: the bare key "Licht" is no light.
    auto word_then_text = [&](const char* word) {
        const std::size_t n = std::char_traits<char>::length(word);
        return starts_with(key, word) && rt_name_has_text(k + n, kend) == 1;
    };
    if (word_then_text("Licht") || word_then_text("Light")) {
        *power = v;
        return 1;
    }
    if (word_then_text("PLicht") || word_then_text("PLight")) {
        *power = v;
        return 2;
    }
    if (starts_with(key, "Spot")) {
        float a = 0.0f;
        const char* stop = nullptr;
        // The angle is read straight after "Spot", and some non-blank text must follow it, so the
        // bare key "Spot30" is no spot.
        if (read_number(k + 4, kend, &a, &stop) && rt_name_has_text(stop, kend) == 1) {
            *angle = a;
            *power = v;
            return 3;
        }
    }
    return 0;
}

// The prefix forms: "Light_500", "PLight_500", "Spot30_500".
int prefix_kind(const char* p, const char* end, float* power, float* angle) {
    struct Form {
        const char* word;
        int kind;
    };
    // When a form's word matches but no number follows, the next form is tried. Text after the
    // number is ignored, and blanks before it are skipped, so "Light_ 500 lamp" gives 500.
    static constexpr Form kForms[] = {{"Licht_", 1}, {"Light_", 1}, {"PLicht_", 2}, {"PLight_", 2}};
    for (const Form& f : kForms) {
        if (rt_name_prefix(p, end, f.word) != 1) continue;
        float v = 0.0f;
        if (read_number(p + std::char_traits<char>::length(f.word), end, &v, nullptr)) {
            *power = v;
            return f.kind;
        }
    }
    if (rt_name_prefix(p, end, "Spot") == 1) {
        float a = 0.0f, v = 0.0f;
        const char* stop = nullptr;
        // "Spot30_500" reads the angle 30 up to the '_' and then the power 500.
        if (read_number(p + 4, end, &a, &stop) && stop < end && *stop == '_' &&
            read_number(stop + 1, end, &v, nullptr)) {
            *angle = a;
            *power = v;
            return 3;
        }
    }
    return 0;
}

// The block forms: the first matching entry of any block.
int block_kind(const char* p, const char* end, float* power, float* angle) {
    // q walks from one unescaped '{' to the next; each pass of the outer loop reads one block's
    // entries.
    const char* q = rt_name_block_open(p, end);
    while (q < end) {
        ++q;  // past the '{'
        for (;;) {
            const char* key = rt_name_next_key(q, end);
            // A block that runs to the end of the text without its '}' ends the search with no
            // light.
            if (key >= end) return 0;
            if (*key == '}') {
                q = key + 1;
                break;
            }
            const char* key_end = rt_name_key_end(key, end);
            if (key_end >= end) return 0;
            // A key that ends at ';' or '}' has no value and is passed over; a '}' also closes the
            // block.
            if (*key_end != ':') {
                // A key without a value.
                q = key_end + 1;
                if (*key_end == '}') break;
                continue;
            }
            const char* value = key_end + 1;
            const char* value_end = rt_name_value_end(value, end);
            const int kind =
                entry_kind(plain_text(key, key_end), plain_text(value, value_end), power, angle);
            // The first entry with a kind wins, and later entries and blocks are not read.
            if (kind > 0) return kind;
            // The rest of the value list.
            const char* r = value_end;
            while (r < end && *r == ',') r = rt_name_value_end(r + 1, end);
            // The value list ended at the end of the text, so the block is unterminated.
            if (r >= end) return 0;
            q = r + 1;
            if (*r == '}') break;
        }
        q = rt_name_block_open(q, end);
    }
    return 0;
}

// ---- light records --------------------------------------------------------------------------

double triangle_area(const RtShadingRecord& r) {
    // Half the length of the cross product of the two edges; edges (1,0,0) and (0,1,0) give the
    // cross product (0,0,1) and the area 0.5.
    const double a[3] = {r.edge1[0], r.edge1[1], r.edge1[2]};
    const double b[3] = {r.edge2[0], r.edge2[1], r.edge2[2]};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    return 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

void fill_document_light(RtLight* L, const Document& doc, int i) {
    *L = RtLight{};
    L->kind = kRtLightDocument;
    double pos[3], col[3];
    doc_light_position(doc, i, &pos[0], &pos[1], &pos[2]);
    doc_light_colour(doc, i, &col[0], &col[1], &col[2]);
    // A light with a negative component lights with the absolute colour and
    // casts no shadows.
    if (col[0] < 0 || col[1] < 0 || col[2] < 0) {
        for (double& c : col) c = std::fabs(c);
    } else {
        L->flags |= kRtLightShadows;
    }
    // Every Document light's colour is scaled by pi, after the sign has decided the shadow flag.
    for (double& c : col) c *= kPi;
    L->flags |= kRtLightHighlight;
    const int type = doc_light_type(doc, i);
    // Types 2 and 4 get a cone, types 3 and 4 falloff, and type 5 spread.
    if (type == 2 || type == 4) {
        L->flags |= kRtLightCone;
        double d[3];
        doc_light_direction(doc, i, &d[0], &d[1], &d[2]);
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A direction too short to normalise falls back to straight down the z axis.
        if (len < geom_tolerance) {
            d[0] = 0.0;
            d[1] = 0.0;
            d[2] = -1.0;
        } else {
            for (double& v : d) v /= len;
        }
        for (int k = 0; k < 3; ++k) L->direction[k] = static_cast<float>(d[k]);
        // The cone angle is in degrees and halved: 60 degrees stores cos 30° ≈ 0.866.
        L->cos_half_cone =
            static_cast<float>(std::cos(doc_light_cone_angle(doc, i) * kPi / 180.0 * 0.5));
    }
    if (type == 3 || type == 4) {
        L->flags |= kRtLightFalloff;
        const double I = doc_light_intensity(doc, i);
        const double sum = col[0] + col[1] + col[2];
        // A black light stays black.
        const double f = sum < 0.001 ? 1.0 : 3.0 * I * I / sum;
        for (double& c : col) c *= f;
    }
    if (type == 5) {
        L->flags |= kRtLightSpread;
        L->spread = static_cast<float>(doc_light_intensity(doc, i));
    }
    for (int k = 0; k < 3; ++k) {
        L->position[k] = static_cast<float>(pos[k]);
        L->colour[k] = static_cast<float>(col[k]);
    }
}

// NaN becomes 0 and anything else is clamped to ±FLT_MAX, so an infinite double never reaches the
// float cast.
float clamp_to_float(double v) {
    if (std::isnan(v)) return 0.0f;
    return static_cast<float>(
        std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Two normal deviates by the Box-Muller method.
void normal_pair(std::mt19937* rng, float out[2]) {
    const double u1 = rt_uniform(rng), u2 = rt_uniform(rng);
    // Should u1 be 0, the log is infinite and so is r; clamp_to_float then turns the products into
    // ±FLT_MAX or, where the sine or cosine is 0, into 0.
    const double r = std::sqrt(-2.0 * std::log(u1));
    out[0] = clamp_to_float(r * std::cos(2.0 * kPi * u2));
    out[1] = clamp_to_float(r * std::sin(2.0 * kPi * u2));
}

// Clears the ray, then sets the origin, the direction, the maximum distance and a throughput of 1
// in every channel.
void set_sample(RtRay* sample, const float from[3], const float direction[3], float max_distance) {
    *sample = RtRay{};
    for (int k = 0; k < 3; ++k) {
        sample->origin[k] = from[k];
        sample->direction[k] = direction[k];
    }
    sample->max_distance = max_distance;
    for (float& t : sample->throughput) t = 1.0f;
}

}  // namespace

// ---- name steps ------------------------------------------------------------------------------

int rt_name_prefix(const char* p, const char* end, const char* word) {
    // word must be null-terminated. Returns 1 when each of its characters matches
    // case-insensitively, whatever text follows; an empty word always matches.
    for (; *word; ++word, ++p)
        if (p >= end || fold(*p) != fold(*word)) return 0;
    return 1;
}

// Returns the first '{' that is not escaped, or end; "\{" is passed over.
const char* rt_name_block_open(const char* p, const char* end) {
    while (p < end) {
        if (*p == '{') return p;
        p = *p == '\\' ? skip_escape(p, end) : next_char(p, end);
    }
    return end;
}

const char* rt_name_next_key(const char* p, const char* end) {
    while (p < end && is_blank(*p)) ++p;
    return p;
}

namespace {
// Finds the first of a, b or c outside escapes and nested blocks: in "x{a:b}:c" the key ends at
// the second ':'.
const char* find_end(const char* p, const char* end, char a, char b, char c) {
    while (p < end) {
        const char ch = *p;
        if (ch == '\\')
            p = skip_escape(p, end);
        else if (ch == '{')
            p = rt_name_skip_braces(p, end);
        else if (ch == a || ch == b || ch == c)
            return p;
        else
            p = next_char(p, end);
    }
    return end;
}
}  // namespace

const char* rt_name_key_end(const char* p, const char* end) {
    return find_end(p, end, ':', ';', '}');
}

const char* rt_name_value_end(const char* p, const char* end) {
    return find_end(p, end, ',', ';', '}');
}

// Meant to start at a '{'. Returns just past its matching '}', or end when the braces never
// balance.
const char* rt_name_skip_braces(const char* p, const char* end) {
    int depth = 0;
    while (p < end) {
        const char ch = *p;
        if (ch == '\\') {
            p = skip_escape(p, end);
            continue;
        }
        if (ch == '{') ++depth;
        if (ch == '}' && --depth == 0) return p + 1;
        p = next_char(p, end);
    }
    return end;
}

int rt_name_has_text(const char* p, const char* end) {
    // -1 for a null pointer or a reversed range, 1 when any non-blank byte is present, and 0 for
    // an empty or all-blank range.
    if (!p || !end || p > end) return -1;
    for (; p < end; ++p)
        if (!is_blank(*p)) return 1;
    return 0;
}

int rt_parse_light_name(const char* name, float* power, float* angle) {
    if (!name) return 0;
    const char* end = name + std::char_traits<char>::length(name);
    float p = 0.0f, a = 0.0f;
    int kind = prefix_kind(name, end, &p, &a);
    // Block forms are read only when no prefix form matches. power and angle are written only when
    // a kind is found, and either may be null.
    if (kind == 0) kind = block_kind(name, end, &p, &a);
    if (kind > 0) {
        if (power) *power = p;
        if (angle) *angle = a;
    }
    return kind;
}

// ---- collection ------------------------------------------------------------------------------

int rt_part_light(Document* doc, RtLight* lights, const int32_t* inverse,
                  const RtShadeContext* context) {
    // With lights null nothing is written and the parts are only counted; rt_collect_lights relies
    // on both passes counting alike.
    if (!inverse || !context || !context->records) return 0;
    int found = 0;
    int64_t running = 0;
    const int part_count = doc_part_count(*doc);
    for (int p = 1; p <= part_count; ++p) {
        int c = 0;
        const int* list = nullptr;
        if (!rt_part_in_scene(doc, p, &c, &list)) continue;
        const int64_t first = running;
        // running advances for every part in the scene, light or not, so first is this part's
        // offset into inverse.
        running += c;
        const char* name = doc_part_name(*doc, p);
        float power = 0.0f, angle = 0.0f;
        // Only kind 1 names become part lights here; the other kinds are skipped.
        if (!name || !*name || rt_parse_light_name(name, &power, &angle) != 1) continue;
        double total = 0.0;
        // inverse is read at first+1 to first+c, that is, with one-based offsets within the part.
        for (int j = 1; j <= c; ++j) total += triangle_area(context->records[inverse[first + j]]);
        // Without area there is nothing to sample.
        if (!(total > 0.0) || !std::isfinite(total)) continue;
        if (lights) {
            RtLight& L = lights[found];
            L = RtLight{};
            L.kind = kRtLightPart;
            for (float& r : L.radiance) r = power / kRtPartLightDivisor;
            L.triangles = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * c));
            // areas holds c+1 running shares, areas[j] being the share of the triangles before j;
            // areas of 1 and 3 give 0, 0.25, 1.
            L.areas = static_cast<float*>(std::malloc(sizeof(float) * (c + 1)));
            if (L.triangles && L.areas) {
                double sum = 0.0;
                L.areas[0] = 0.0f;
                for (int j = 0; j < c; ++j) {
                    const int32_t pos = inverse[first + j + 1];
                    L.triangles[j] = pos;
                    sum += triangle_area(context->records[pos]);
                    L.areas[j + 1] = static_cast<float>(sum / total);
                }
                // Forced to exactly 1 so that rounding never leaves the table short of the last
                // share.
                L.areas[c] = 1.0f;
                L.triangle_count = c;
            } else {
                // On failed allocation the light keeps no triangles yet is still counted, and
                // sampling it gives black.
                rt_light_free(&L);
            }
        }
        ++found;
    }
    return found;
}

int rt_collect_lights(Document* doc, RtShadeContext* context, const int32_t* inverse) {
    const RaytraceBackground& bg = doc->settings.raytrace_background;
    // An environment light exists only for an image environment that is marked for use as a light
    // and has a positive intensity.
    const bool environment = context->environment.kind == kRtEnvironmentImage &&
                             bg.use_as_ls != 0 && bg.ls_intensity > 0.0;
    const int document_lights = std::max(0, doc_light_count(doc, -1));
    const int part_lights = rt_part_light(doc, nullptr, inverse, context);
    const int count = document_lights + part_lights + (environment ? 1 : 0);
    context->lights = nullptr;
    context->light_count = 0;
    // With no lights, context->lights stays null and the call succeeds.
    if (count == 0) return 0;
    auto* lights =
        static_cast<RtLight*>(std::calloc(static_cast<std::size_t>(count), sizeof(RtLight)));
    // When the allocation fails, the context is left with no lights.
    if (!lights) return KV_FAIL;
    // Document lights are numbered from 1 and fill slots 0 onwards.
    for (int i = 1; i <= document_lights; ++i) fill_document_light(&lights[i - 1], *doc, i);
    int n = document_lights;
    n += rt_part_light(doc, lights + n, inverse, context);
    if (environment) {
        RtLight& L = lights[n++];
        L.kind = kRtLightEnvironment;
        L.environment = &context->environment;
        // The environment's strength is its intensity times 2π.
        L.strength = static_cast<float>(bg.ls_intensity * 2.0 * kPi);
    }
    context->lights = lights;
    context->light_count = n;
    return 0;
}

void rt_light_free(RtLight* light) {
    if (!light) return;
    // The pointers are nulled after freeing, so a second call frees null pointers only.
    std::free(light->triangles);
    std::free(light->areas);
    light->triangles = nullptr;
    light->areas = nullptr;
    light->triangle_count = 0;
}

// ---- sampling --------------------------------------------------------------------------------

int rt_sample_document_light(RtRay* sample, float colour[3], int* highlight, int* shadows,
                             const float point[3], std::mt19937* rng, const RtLight* light) {
    // Returns 1 only for a spread light that lit the point; a plain light returns 0, and so does a
    // point outside the cone.
    const int flags = light->flags;
    *highlight = (flags & kRtLightHighlight) ? 1 : 0;
    *shadows = (flags & kRtLightShadows) ? 1 : 0;
    float from[3] = {light->position[0], light->position[1], light->position[2]};
    if (flags & kRtLightSpread) {
        // Light points scattered around the position: a normal distribution
        // cut off at a squared length of 2.
        float g[4];
        // Draws four normal deviates, uses the first three, and draws again while their squared
        // length exceeds 2.
        do {
            normal_pair(rng, g);
            normal_pair(rng, g + 2);
        } while (g[0] * g[0] + g[1] * g[1] + g[2] * g[2] > 2.0f);
        for (int k = 0; k < 3; ++k) from[k] += g[k] * light->spread * 0.5f;
    }
    float d[3] = {point[0] - from[0], point[1] - from[1], point[2] - from[2]};
    const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // When the point coincides with the light point, the direction falls back to (0,0,-1) with
    // distance 0.
    float dir[3] = {0.0f, 0.0f, -1.0f};
    if (dist > 0.0f)
        for (int k = 0; k < 3; ++k) dir[k] = d[k] / dist;
    set_sample(sample, from, dir, dist);
    if (flags & kRtLightCone) {
        const float c = dir[0] * light->direction[0] + dir[1] * light->direction[1] +
                        dir[2] * light->direction[2];
        // With cos_half_cone 0.866, a dot product of 0.5 lies outside the cone and gives black.
        if (c < light->cos_half_cone) {
            colour[0] = colour[1] = colour[2] = 0.0f;
            return 0;
        }
    }
    for (int k = 0; k < 3; ++k) colour[k] = light->colour[k];
    // Falloff divides by the squared distance: at distance 2 a quarter remains.
    if ((flags & kRtLightFalloff) && dist > 0.0f)
        for (int k = 0; k < 3; ++k) colour[k] /= dist * dist;
    return (flags & kRtLightSpread) ? 1 : 0;
}

int rt_sample_part_light(RtRay* sample, float colour[3], const float point[3], std::mt19937* rng,
                         const RtLight* light, const RtShadeContext* context) {
    colour[0] = colour[1] = colour[2] = 0.0f;
    const int n = light->triangle_count;
    if (n <= 0 || !light->triangles || !light->areas) {
        // A light without triangles gives a zero-length ray at the point and black.
        set_sample(sample, point, point, 0.0f);
        sample->direction[0] = sample->direction[1] = 0.0f;
        sample->direction[2] = -1.0f;
        return 0;
    }
    const double u1 = rt_uniform(rng), u2 = rt_uniform(rng);
    // The last triangle whose running share is at most u1.
    const float* table = light->areas;
    // Binary search for the last j in 0..n-1 with table[j] <= u1: for table 0, 0.25, 1 and u1 =
    // 0.6 it gives j = 1.
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (table[mid] <= u1)
            lo = mid;
        else
            hi = mid - 1;
    }
    const int j = lo;
    const double width = static_cast<double>(table[j + 1]) - table[j];
    // Where u1 falls within triangle j's share is reused as a barycentric coordinate: (0.6 −
    // 0.25)/0.75 ≈ 0.467.
    double s = width > 0.0 ? (u1 - table[j]) / width : 0.0;
    double t = u2;
    s = std::clamp(s, 0.0, 1.0);
    // Folds a point from the far half of the parallelogram back into the triangle: s = 0.467 and t
    // = 0.8 become s = 0.2 and t = 0.533.
    if (s + t > 1.0) {
        const double s0 = s;
        s = 1.0 - t;
        t = 1.0 - s0;
    }
    const RtShadingRecord& r = context->records[light->triangles[j]];
    double q[3], nrm[3];
    const double w0 = 1.0 - s - t;
    for (int k = 0; k < 3; ++k) {
        q[k] = r.corner0[k] + s * r.edge1[k] + t * r.edge2[k];
        nrm[k] = w0 * r.normals[0][k] + s * r.normals[1][k] + t * r.normals[2][k];
    }
    const double d[3] = {point[0] - q[0], point[1] - q[1], point[2] - q[2]};
    const double c = d[0] * nrm[0] + d[1] * nrm[1] + d[2] * nrm[2];
    const double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    float from[3], dir[3] = {0.0f, 0.0f, -1.0f};
    for (int k = 0; k < 3; ++k) from[k] = static_cast<float>(q[k]);
    // Only a point on the side that the interpolated normal faces receives light, scaled by
    // d·nrm/len2, with nrm not normalised.
    if (c > 0.0 && len2 != 0.0) {
        const double len = std::sqrt(len2);
        for (int k = 0; k < 3; ++k) {
            dir[k] = static_cast<float>(d[k] / len);
            // Off the light's own surface, towards the point.
            from[k] = static_cast<float>(q[k] + 0.1 * d[k] / len);
            colour[k] = static_cast<float>(light->radiance[k] * c / len2);
        }
    }
    // Returns 1 even when the colour stayed black.
    set_sample(sample, from, dir, FLT_MAX);
    return 1;
}

int rt_sample_environment_light(RtRay* sample, float colour[3], const float point[3],
                                std::mt19937* rng, const RtLight* light) {
    const RtEnvironment* env = light->environment;
    const auto u1 = static_cast<float>(rt_uniform(rng));
    const auto u2 = static_cast<float>(rt_uniform(rng));
    float s = u1, t = u2;
    if (env->texture)
        rt_distribution_sample(&s, &t, u1, u2, env->texture->levels[0].width,
                               env->texture->levels[0].height, env->distribution);
    // s maps to phi in [−π, π] and t to theta, with t = 1 straight up the z axis; s = t = 0.5
    // gives w = (1,0,0).
    const double phi = (s - 0.5) * 2.0 * kPi;
    const double theta = (1.0 - t) * kPi;
    const float w[3] = {static_cast<float>(std::cos(phi) * std::sin(theta)),
                        static_cast<float>(std::sin(phi) * std::sin(theta)),
                        static_cast<float>(std::cos(theta))};
    // The ray starts 10000 units out along w and runs back towards the point.
    const float from[3] = {point[0] + 10000.0f * w[0], point[1] + 10000.0f * w[1],
                           point[2] + 10000.0f * w[2]};
    const float dir[3] = {-w[0], -w[1], -w[2]};
    set_sample(sample, from, dir, FLT_MAX);
    float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    if (env->kind == kRtEnvironmentImage && env->texture)
        rt_environment_map_color(c, w, zero, zero, env);
    // The colour is weighted by the fourth component of the map colour.
    for (int k = 0; k < 3; ++k) colour[k] = c[k] * c[3];
    const float lum = 0.2126f * colour[0] + 0.7152f * colour[1] + 0.0722f * colour[2];
    // Rescales the colour so that its Rec. 709 luminance equals strength: a luminance of 0.5 with
    // strength 2π scales by about 12.57. Zero luminance stays black.
    if (lum > 0.0f)
        for (int k = 0; k < 3; ++k) colour[k] *= light->strength / lum;
    return 1;
}
