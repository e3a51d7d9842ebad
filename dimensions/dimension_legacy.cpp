// Import of old dimension records: files written before the current
// dimension sections store one record of 25 doubles per dimension, with a
// block of part reference points and a text. A linear old record may hold a
// whole chain of dimensions along one dimension line; each link becomes a
// dimension of its own. Style values the old records lack come from the
// stored copy of the model's dimension style.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dimensions/dimension_legacy.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_sections.h"
#include "dimensions/dimension_table.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/return_codes.h"
#include "foundation/string_utils.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "projectfile/services_used.h"

namespace {

using OldRecord = double[25];
using RefBlock = int32_t[38];
using TextRow = char[60];

// The work arrays between reading and converting (1-based).
struct LegacyWork {
    std::vector<std::array<double, 25>> records;
    std::vector<std::array<int32_t, 38>> blocks;
    std::vector<std::array<char, 60>> texts;
    std::vector<std::array<int, 2>> pairs;
    ProjfileOldDimensionStyle style{};
    int count = 0;
};

LegacyWork& work() {
    static LegacyWork w;
    return w;
}

void free_work() {
    LegacyWork& w = work();
    std::vector<std::array<double, 25>>().swap(w.records);
    std::vector<std::array<int32_t, 38>>().swap(w.blocks);
    std::vector<std::array<char, 60>>().swap(w.texts);
    std::vector<std::array<int, 2>>().swap(w.pairs);
    w.count = 0;
}

// D1..D25 of record i.
double D(int i, int k) {
    return work().records[static_cast<size_t>(i)][static_cast<size_t>(k - 1)];
}
void set_D(int i, int k, double v) {
    work().records[static_cast<size_t>(i)][static_cast<size_t>(k - 1)] = v;
}

// Whole numbers stored as doubles: truncated, and kept inside int's range
// whatever the file holds.
int as_int(double v) {
    if (!(v == v)) return 0;
    if (v > 2e9) return 2000000000;
    if (v < -2e9) return -2000000000;
    return static_cast<int>(v);
}

int old_type(int i) {
    return as_int(std::fabs(D(i, 4)));
}
// Old type 5 keeps two more values before its chain.
int shift_of(int type) {
    return type == 5 ? 2 : 0;
}
bool is_chain_type(int type) {
    return type == 0 || type == 1 || type == 2 || type == 5;
}

// Pair k (0-based) of the record's reference block: part and its reference point.
void block_pair(int i, int k, int* part, int* point) {
    const auto& b = work().blocks[static_cast<size_t>(i)];
    *part = b[static_cast<size_t>(2 * k)];
    *point = b[static_cast<size_t>(2 * k + 1)];
}

bool block_set(int i) {
    for (int32_t v : work().blocks[static_cast<size_t>(i)])
        if (v != 0) return true;
    return false;
}

// The two record numbers packed into the decimals of a value: three digits
// each after the decimal point.
void decode_records(double value, int* first, int* second) {
    const double a = std::fabs(value);
    const double x = (a - std::floor(a)) * 1000.0;
    // The first number is the whole part (less a hair of rounding noise),
    // the second the three digits after it: rounding the first to the
    // nearest would turn a second number of 500 or more into a carry.
    *first = as_int(std::trunc(x + 1e-6));
    *second = as_int(std::round((x - *first) * 1000.0));
}

struct Context {
    Document* doc;
    const unsigned char* part_points;  // the parts' first reference points, 96 bytes a part
    int N;
};

Point3 point_of(const Context& c, int number) {
    Point3 p{0, 0, 0};
    if (number >= 1 && number <= c.doc->points.count)
        doc_point(*c.doc, 0, number, &p.x, &p.y, &p.z);
    return p;
}

Point3 part_point_of(const Context& c, int part, int point) {
    Point3 p{0, 0, 0};
    if (c.part_points && part >= 1 && part <= c.doc->parts.count && point >= 1 && point <= 4)
        std::memcpy(&p,
                    c.part_points + 32 + 96 * static_cast<size_t>(part) +
                        24 * static_cast<size_t>(point - 1),
                    sizeof p);
    return p;
}

// The centre of the circle through the three arc points of an old radial
// record; its first point when the three lie on a line.
Point3 arc_centre(const Context& c, int record) {
    if (record < 1 || record > c.N) return Point3{0, 0, 0};
    const Point3 p1 = point_of(c, as_int(std::fabs(D(record, 6))));
    const Point3 p2 = point_of(c, as_int(std::fabs(D(record, 7))));
    const Point3 p3 = point_of(c, as_int(std::fabs(D(record, 8))));
    const Point3 a{p1.x - p3.x, p1.y - p3.y, p1.z - p3.z}, b{p2.x - p3.x, p2.y - p3.y, p2.z - p3.z};
    Point3 axb;
    vec_cross(&axb, &a, &b);
    const double n2 = axb.x * axb.x + axb.y * axb.y + axb.z * axb.z;
    if (n2 < 1e-18) return p1;
    const double a2 = a.x * a.x + a.y * a.y + a.z * a.z, b2 = b.x * b.x + b.y * b.y + b.z * b.z;
    const Point3 w{a2 * b.x - b2 * a.x, a2 * b.y - b2 * a.y, a2 * b.z - b2 * a.z};
    Point3 num;
    vec_cross(&num, &w, &axb);
    return Point3{p3.x + num.x / (2 * n2), p3.y + num.y / (2 * n2), p3.z + num.z / (2 * n2)};
}

// Plane coordinates: the two axes of the plane code; old type 5 measured in
// the axonometric view of pitch 50 and yaw 23 degrees, projected as the
// views project it.
struct Plane2 {
    double u, v;
};
Plane2 project(const Point3& p, int plane, int type) {
    if (type == 5) {
        const double sp = math_sin_deg(50.0), cp = math_cos_deg(50.0);
        const double sy = math_sin_deg(23.0), cy = math_cos_deg(23.0);
        return {cy * p.x - sy * p.y, sp * sy * p.x + sp * cy * p.y + cp * p.z};
    }
    int a = 1, b = 2, n = 3;
    geom_plane_axes(plane, &a, &b, &n);
    const double xyz[4] = {0, p.x, p.y, p.z};
    return {xyz[a], xyz[b]};
}

// The plane code in the fraction of D4 (2.01: plane 1).
int plane_of(int i) {
    const double a = std::fabs(D(i, 4));
    return as_int(std::round((a - std::floor(a)) * 100.0));
}

// Direction of a line in degrees, folded into 0..180.
double direction_mod180(const Plane2& from, const Plane2& to) {
    double a = std::atan2(to.v - from.v, to.u - from.u) * 180.0 / M_PI;
    a = std::fmod(a, 180.0);
    if (a < 0) a += 180.0;
    return a;
}

// One end of a chain link.
struct End {
    DimensionRef ref;  // kind 1 point, 2 part reference point, 3 an old record's centre
    Point3 at;
};

// The two ends of link h of record i; false when the link has no first point.
bool link_ends(const Context& c, int i, int h, End* e1, End* e2) {
    const int t = shift_of(old_type(i));
    const double f = D(i, 2 * h + 4 + t), s = D(i, 2 * h + 5 + t);
    if (as_int(std::fabs(f)) == 0) return false;
    int rec1 = 0, rec2 = 0;
    if (s < 0) decode_records(s, &rec1, &rec2);
    const int numbers[2] = {as_int(std::fabs(f)), as_int(std::fabs(s))};
    const int records[2] = {rec1, rec2};
    End* ends[2] = {e1, e2};
    for (int k = 0; k < 2; ++k) {
        End& e = *ends[k];
        e = End{};
        int part = 0, point = 0;
        block_pair(i, 2 * h - 2 + t + k, &part, &point);
        if (part != 0) {
            e.ref = DimensionRef{2, 0, part, point, 0};
            e.at = part_point_of(c, part, point);
        } else if (records[k] != 0) {
            e.ref = DimensionRef{3, 0, 0, 0, records[k]};
            e.at = arc_centre(c, records[k]);
        } else {
            e.ref = DimensionRef{1, numbers[k], 0, 0, 0};
            e.at = point_of(c, numbers[k]);
        }
    }
    return true;
}

// Measuring and offset directions of record i, from its pair or from the
// first link's two points.
void directions(const Context& c, int i, const Plane2& p1, const Plane2& p2, double* measure,
                double* offset) {
    const int type = old_type(i);
    const int plane = plane_of(i);
    if (type == 0) {
        *measure = 90.0;
        *offset = 180.0;
        return;
    }
    if (type == 1) {
        *measure = 0.0;
        *offset = 90.0;
        return;
    }
    const auto& pair = work().pairs[static_cast<size_t>(i)];
    if (pair[0] > 0)
        *measure = direction_mod180(project(point_of(c, pair[0]), plane, type),
                                    project(point_of(c, pair[1]), plane, type));
    else
        *measure = direction_mod180(p1, p2);
    *offset = *measure + 90.0;
    if (type == 5) {
        const double o =
            direction_mod180(project(point_of(c, as_int(std::fabs(D(i, 6)))), plane, type),
                             project(point_of(c, as_int(std::fabs(D(i, 7)))), plane, type));
        *offset = std::fabs(o - *measure) < 1e-9 ? *measure - 90.0 : o;
    }
}

// A new dimension for old record i with the defaults of the stored style.
int new_record(Document* doc, int i, std::vector<int>* origin) {
    const int n = ++doc->dims.count;
    origin->push_back(i);
    Dimension& d = doc->dims.records[n];
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    const DimensionSettings& s = doc->settings.dim_model_stored;
    d.type = old_type(i);
    d.plane = plane_of(i);
    d.layer = 1;
    d.text_pen = s.text_pen;
    d.line_pen = s.line_pen;
    d.extension_pen = s.extension_pen;
    d.terminator_pen = s.terminator_pen;
    d.terminator_kind = s.terminator_kind;
    d.extension_linetype = s.extension_kind;
    d.text_height = s.text_height;
    d.text_width_ratio = s.text_bzuh;
    d.text_offset = s.text_distance;
    d.terminator_size = s.terminator_size;
    d.extension_length_kind = s.length_offset_kind;
    d.text_position = s.position;
    string_copy_bounded(d.font_name, s.font_name, sizeof d.font_name);
    d.decimals = std::abs(s.decimals);
    d.architectural = s.decimals < 0 ? 1 : 0;
    d.extension_length1 = d.extension_length2 = std::fabs(s.length_offset);
    d.text_ratio = D(i, 5);
    char name[61] = {};
    std::memcpy(name, work().texts[static_cast<size_t>(i)].data(), 60);
    string_copy_bounded(d.name, string_passthrough(name), sizeof d.name);
    d.architectural_factor = 0.8;
    d.tolerance_factor1 = 0.8;
    d.tolerance_factor2 = 0.7;
    return n;
}

// A chain record: one dimension per link.
void convert_chain(const Context& c, int i, int first, std::vector<int>* origin) {
    Document* doc = c.doc;
    const int type = old_type(i), t = shift_of(type), plane = plane_of(i);
    const int links = type == 5 ? 8 : 9;
    const auto& pair = work().pairs[static_cast<size_t>(i)];
    double measure = 0, offset = 0;
    Plane2 base{0, 0};
    DimensionRef first_refs[2]{};
    for (int h = 1; h <= links; ++h) {
        End e1, e2;
        if (!link_ends(c, i, h, &e1, &e2)) {
            if (h == 1) doc->dims.records[first].type = kDimFree;
            break;
        }
        const int n = h == 1 ? first : new_record(doc, i, origin);
        Dimension& d = doc->dims.records[n];
        d.diameter_prefix = D(i, 2 * h + 2 + t) < 0 ? 1 : 0;
        const Plane2 p1 = project(e1.at, plane, type), p2 = project(e2.at, plane, type);
        if (h == 1) {
            directions(c, i, p1, p2, &measure, &offset);
            d.line_distance = D(i, 2);
            base = {p1.u + D(i, 2) * math_cos_deg(offset), p1.v + D(i, 2) * math_sin_deg(offset)};
            first_refs[0] = e1.ref;
            first_refs[1] = e2.ref;
        } else {
            // Where the line through p1 along the offset direction meets the
            // first link's dimension line.
            d.line_distance =
                (base.u - p1.u) * math_cos_deg(offset) + (base.v - p1.v) * math_sin_deg(offset);
        }
        d.ref1 = e1.ref;
        d.ref2 = e2.ref;
        if (d.type == 2 || d.type == 5 || d.type == 18) {
            if (pair[0] == -1) {
                d.ref3 = first_refs[0];
                d.ref4 = first_refs[1];
            } else {
                d.ref3 = DimensionRef{1, pair[0], 0, 0, 0};
                d.ref4 = DimensionRef{1, pair[1], 0, 0, 0};
            }
        }
        if (d.type == 5) {
            d.direction_points[0] = as_int(D(i, 6));
            d.direction_points[1] = as_int(D(i, 7));
        }
    }
}

}  // namespace

void dim_legacy_split_values(int N) {
    LegacyWork& w = work();
    for (int i = 1; i <= N; ++i) {
        const int type = old_type(i);
        auto& pair = w.pairs[static_cast<size_t>(i)];
        const double d1 = D(i, 1);
        if ((type != 2 && type != 5) || pair[0] != 0 || pair[1] != 0 || d1 == 0.0) continue;
        const double whole = std::trunc(d1);
        pair[0] = as_int(whole);
        pair[1] = as_int(std::round((d1 - whole) * 1000000.0));
        set_D(i, 1, 0.0);
    }
}

void dim_legacy_convert_range(Document* doc, const unsigned char* part_points, int first, int N) {
    const Context c{doc, part_points, N};
    for (int i = first; i <= N; ++i) {
        const int type = old_type(i);
        const double d2 = D(i, 2), d3 = D(i, 3);
        if (std::fabs(d3) <= 0.0001) continue;
        if (type == 1) {
            set_D(i, 2, -d3);
            set_D(i, 3, 0.0);
        } else if (type == 2) {
            End e1, e2;
            if (!link_ends(c, i, 1, &e1, &e2)) continue;
            const int plane = plane_of(i);
            double measure = 0, offset = 0;
            directions(c, i, project(e1.at, plane, type), project(e2.at, plane, type), &measure,
                       &offset);
            const double e = std::atan2(d3, d2) * 180.0 / M_PI;
            set_D(i, 2, -math_cos_deg(e - offset) * std::hypot(d2, d3));
            set_D(i, 3, 0.0);
        }
    }
}

int dim_legacy_read(FILE* stream, Document* /*doc*/, const int info[22], int* count,
                    ProjfileReader* reader) {
    free_work();
    LegacyWork& w = work();
    int N = *count;
    if (N < 1) return 0;
    try {
        const size_t slots = static_cast<size_t>(N) + 1;
        w.records.assign(slots, {});
        w.blocks.assign(slots, {});
        w.texts.assign(slots, {});
        w.pairs.assign(slots, {});
    } catch (const std::bad_alloc&) {
        free_work();
        *count = 0;
        return 0;
    }
    static_assert(sizeof(std::array<double, 25>) == sizeof(OldRecord));
    static_assert(sizeof(std::array<int32_t, 38>) == sizeof(RefBlock));
    static_assert(sizeof(std::array<char, 60>) == sizeof(TextRow));
    const int rc = projfile_read_dimensions5(stream, N, info, &w.style,
                                             reinterpret_cast<OldRecord*>(w.records.data()),
                                             reinterpret_cast<RefBlock*>(w.blocks.data()),
                                             reinterpret_cast<TextRow*>(w.texts.data()), reader);
    if (rc != 0) {
        free_work();
        *count = 0;
        return 0;
    }
    // Trailing records that hold nothing are dropped.
    while (N > 0) {
        const int type = old_type(N);
        if (block_set(N) || type == kDimAngular || type == kDimRadial ||
            (is_chain_type(type) && D(N, 6 + shift_of(type)) != 0.0))
            break;
        --N;
    }
    w.count = N;
    *count = N;
    if (N == 0) free_work();
    return N > 0 ? 1 : 0;
}

int dim_legacy_import(FILE* stream, Document* doc, const unsigned char* part_ref_points,
                      ProjfileReader* reader) {
    LegacyWork& w = work();
    const int N = w.count;
    if (N < 1) {
        free_work();
        return 0;
    }
    if (projfile_read_neumass1(stream, N, reinterpret_cast<int(*)[2]>(w.pairs.data()), reader) !=
        0) {
        dim_legacy_split_values(N);
        dim_legacy_convert_range(doc, part_ref_points, 1, N);
    }
    const size_t capacity = 25 * static_cast<size_t>(N);
    auto* records = static_cast<Dimension*>(std::calloc(capacity + 2, sizeof(Dimension)));
    // Every slot has its display cache at the same index.
    DimensionDisplayCache* caches =
        records ? dim_display_alloc_array(static_cast<int>(capacity) + 2) : nullptr;
    if (!caches) {
        std::free(records);
        free_work();
        dim_count(doc, 0);
        return 0;
    }
    std::free(doc->dims.records);
    dim_display_free(doc->dims.display);
    doc->dims.records = records;
    doc->dims.display = caches;
    doc->dims.count = 0;
    doc->dims.capacity = static_cast<int>(capacity);

    const Context c{doc, part_ref_points, N};
    std::vector<int> origin{0};  // origin[n]: the old record dimension n came from
    std::vector<int> first_of(static_cast<size_t>(N) + 1, 0);
    for (int i = 1; i <= N; ++i) {
        const int n = new_record(doc, i, &origin);
        first_of[static_cast<size_t>(i)] = n;
        Dimension& d = doc->dims.records[n];
        const int type = old_type(i);
        if (type == kDimRadial) {
            d.arc_factor = std::fabs(D(i, 1));
            d.leader_angle = D(i, 9);
            d.arc_variant = as_int(D(i, 10));
            d.arc_end_mode = D(i, 1) < 0 ? 3 : D(i, 2) == 1.0 ? 2 : 1;
            for (int k = 0; k < 3; ++k) d.arc_points[k] = as_int(std::fabs(D(i, 6 + k)));
        } else if (type == kDimAngular) {
            d.arc_radius = D(i, 1);
            d.angle_edges[0] = as_int(D(i, 2));
            d.angle_edges[1] = as_int(D(i, 3));
            d.angle_variant = as_int(D(i, 6));
        } else {
            convert_chain(c, i, n, &origin);
        }
    }
    // Centre references named old records: they now name the first dimension
    // made from that record.
    const int count = doc->dims.count;
    for (int n = 1; n <= count; ++n) {
        Dimension& d = doc->dims.records[n];
        if (!(d.type == 0 || d.type == 1 || d.type == 2 || d.type == 5)) continue;
        for (DimensionRef* ref : {&d.ref1, &d.ref2}) {
            if (ref->kind != 3) continue;
            const int old = ref->dimension;
            ref->dimension = old >= 1 && old <= N && first_of[static_cast<size_t>(old)] > 0
                                 ? first_of[static_cast<size_t>(old)]
                                 : count;
            doc->dims.records[ref->dimension].referenced = 1;
        }
    }
    free_work();
    return count;
}
