// Stretch at division positions (see dimension_stretch.h).
#include "dimensions/dimension_stretch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_names.h"
#include "dimensions/dimension_table.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/grow_array.h"
#include "foundation/pick_records.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "input/pick_loops.h"
#include "input/prompts.h"
#include "model/document.h"
#include "model/geometry_edits.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"
#include "views/overlay_state.h"
#include "views/view_services.h"

namespace {

// The tolerance below which a length, a zone width, a gap between sections or a move counts as
// zero.
constexpr double kTol = geom_tolerance;

// Axes are numbered from 1 as in the plane axes: 1 is x, 2 is y, and any other number is z.
double coord(const AnnotationPoint& p, int axis) {
    return axis == 1 ? p.x : axis == 2 ? p.y : p.z;
}

// The dimension's linear geometry in the model, with the plane frame thrown away; callers skip a
// dimension for which this returns nonzero.
int geometry_of(Document* doc, int index, const ViewTransform* camera, DimensionGeometry* g) {
    PlaneFrame frame{};
    return dim_linear_geometry(doc, DimensionKey{0, 0, index, 0}, camera, &frame, g, 1, 0);
}

// Unsigned distance from S of a point's foot on the stretch line.
double zone_distance(const StretchLine& line, const AnnotationPoint& p) {
    // Because the distance is unsigned, a point lying behind S at 10 gives the same distance as a
    // point 10 ahead of S.
    return std::fabs(dim_stretch_item(line, coord(p, line.i), coord(p, line.j)));
}

// The zones of the other dimensions above first_new whose names are of
// the kind and contain `name`; a zone drawn from its far end is left out.
template <class IsKind, class Keep>
std::vector<StretchZone> named_zones(Document* doc, int index, const ViewTransform* camera,
                                     const char* name, int first_new, const StretchLine& line,
                                     IsKind is_kind, Keep keep) {
    std::vector<StretchZone> zones;
    // A null or empty name matches nothing, so no zones are returned.
    if (!name || !*name) return zones;
    const int count = dim_count(doc, -1);
    // Only dimensions numbered above first_new are searched, and never below 1.
    for (int k = std::max(first_new + 1, 1); k <= count; ++k) {
        if (k == index || !is_kind(k)) continue;
        const Dimension* r = dim_record(doc, k, 0);
        if (!r) continue;
        // The buffer is one byte longer than the stored name field and zero-filled, so the copy is
        // terminated even when the name fills the whole field.
        char other[sizeof r->name + 1] = {};
        std::copy(r->name, r->name + sizeof r->name, other);
        // A found position of 0 counts as no match.
        if (string_find_pos(other, name) == 0) continue;
        DimensionGeometry g{};
        if (geometry_of(doc, k, camera, &g) != 0) continue;
        const StretchZone z{zone_distance(line, g.p1), zone_distance(line, g.p2)};
        // Example: an end at 40 and an end at 10 give the zone {40, 10}, which is dropped as drawn
        // from its far end.
        if (z.start > z.end) continue;
        if (keep(z)) zones.push_back(z);
    }
    return zones;
}

// Sorted by start; overlaps cut back; empty zones removed.
void tidy_zones(std::vector<StretchZone>* zones) {
    // Each zone is clipped against the zone before it after that one has been clipped. Example:
    // {0,10}, {5,8}, {7,20} become {0,10}, {10,10}, {10,20}. The empty {10,10} is then erased.
    std::sort(zones->begin(), zones->end(),
              [](const StretchZone& a, const StretchZone& b) { return a.start < b.start; });
    for (std::size_t k = 1; k < zones->size(); ++k) {
        const StretchZone& prev = (*zones)[k - 1];
        StretchZone& z = (*zones)[k];
        if (prev.end > z.start) z.start = prev.end;
        if (prev.end >= z.end) z.end = z.start;
    }
    zones->erase(
        std::remove_if(zones->begin(), zones->end(),
                       [](const StretchZone& z) { return std::fabs(z.end - z.start) < kTol; }),
        zones->end());
}

// The list code matches dim_apply_section_moves: 0 moves a model point by its number. 1 and 2 read
// a part's or a group's reference point and write it back shifted by m. A failed read leaves the
// reference point where it is.
void move_item(Document* doc, int list, const StretchItem& item, const double m[3]) {
    if (list == 0) {
        doc_point_move(doc, item.number, m[0], m[1], m[2], 1);
        return;
    }
    double x = 0, y = 0, z = 0;
    if (list == 1) {
        if (doc_part_ref_point_ucs(doc, item.owner, item.number, &x, &y, &z) >= 0)
            doc_part_set_ref_point(doc, item.owner, item.number, x + m[0], y + m[1], z + m[2], 1);
    } else {
        if (doc_group_ref_point_ucs(doc, item.owner, item.number, &x, &y, &z) >= 0)
            doc_group_set_ref_point(doc, item.owner, item.number, x + m[0], y + m[1], z + m[2], 1);
    }
}

}  // namespace

void dim_stretch_axes(Document* doc, int index, int* i, int* j) {
    // The axes start as 1, 2, 3 before the plane sets them. Only the two in-plane axes are
    // returned; the normal is discarded.
    int a = 1, b = 2, n = 3;
    geom_plane_axes(dim_plane(doc, index, 0), &a, &b, &n);
    *i = a;
    *j = b;
}

// Example: with S at (10, 5) and an angle of 90, the point (25, 40) gives 15·0 + 35·1 = 35, and
// the point (25, 0) gives -5.
double dim_stretch_item(const StretchLine& line, double ci, double cj) {
    // The foot of the point on the line lies at S + g (cos a, sin a): g is
    // the projection on the line's direction, negative behind S.
    return (ci - line.start[0]) * math_cos_deg(line.angle) +
           (cj - line.start[1]) * math_sin_deg(line.angle);
}

int dim_runs_backwards(Document* doc, int index, const ViewTransform* camera, int i, int j) {
    DimensionGeometry g{};
    // When the dimension has no geometry, the answer is 0, not backwards.
    if (geometry_of(doc, index, camera, &g) != 0) return 0;
    const int type = dim_type(doc, index, 0);
    // Type 0 measures along j and type 1 along i. Each is backwards when the second point lies
    // lower on that axis, which is the same choice dim_division_line makes with from_second.
    if (type == 0) return coord(g.p2, j) < coord(g.p1, j) ? 1 : 0;
    if (type == 1) return coord(g.p2, i) < coord(g.p1, i) ? 1 : 0;
    const double wi = coord(g.p2, i) - coord(g.p1, i), wj = coord(g.p2, j) - coord(g.p1, j);
    // For other types, a zero-length dimension is never backwards. Otherwise it is backwards when
    // the direction from p1 to p2 is at 180 degrees or more.
    if (std::hypot(wi, wj) < kTol) return 0;
    return math_atan2_deg(wi, wj) >= 180.0 ? 1 : 0;
}

int dim_division_line(Document* doc, int index, const ViewTransform* camera, const char* name,
                      int first_new, StretchLine* line, std::vector<StretchZone>* fix_zones) {
    DimensionGeometry g{};
    if (geometry_of(doc, index, camera, &g) != 0) return -1;
    StretchLine l;
    int n = 3;
    // l.i and l.j receive the plane's in-plane axes, and n its normal, so every later coordinate
    // is taken in the dimension's plane.
    geom_plane_axes(dim_plane(doc, index, 0), &l.i, &l.j, &n);
    l.normal = n;
    const double p1[2] = {coord(g.p1, l.i), coord(g.p1, l.j)};
    const double p2[2] = {coord(g.p2, l.i), coord(g.p2, l.j)};
    const double wi = p2[0] - p1[0], wj = p2[1] - p1[1];
    // When both ends coincide within the tolerance, the angle is set to 0 instead of an undefined
    // direction.
    const double a0 = std::hypot(wi, wj) < kTol ? 0.0 : math_atan2_deg(wi, wj);
    const int type = dim_type(doc, index, 0);
    bool from_second = false;
    // Type 0 runs along j at 90 degrees and type 1 along i at 0 degrees. Each starts at whichever
    // end is lower on its axis. Other types run from p1 along the direction to p2.
    if (type == 0) {
        l.angle = 90.0;
        from_second = p2[1] < p1[1];
    } else if (type == 1) {
        l.angle = 0.0;
        from_second = p2[0] < p1[0];
    } else {
        l.angle = a0;
    }
    const double* s = from_second ? p2 : p1;
    l.start[0] = s[0];
    l.start[1] = s[1];
    // Sigma records which end S sits at. dim_stretch_divided uses it to mirror the picked
    // positions and to sign the share.
    l.sigma = from_second ? -1 : 1;
    double fx = 0, fy = 0;
    // The length is the span of p2's foot from p1 along the line. Example: type 0 with p1 (0,0)
    // and p2 (30,40) has angle 90, foot (0,40) and length 40.
    geom_project_point_on_line_deg(p2[0], p2[1], &fx, &fy, p1[0], p1[1], l.angle);
    l.length = std::hypot(fx - p1[0], fy - p1[1]);
    // This matches dim_runs_backwards for all types.
    l.backwards = type == 0 || type == 1 ? (from_second ? 1 : 0)
                                         : (std::hypot(wi, wj) >= kTol && a0 >= 180.0 ? 1 : 0);
    *line = l;
    // The zones of fixed-name dimensions are built only when the caller asks for them. All such
    // zones are kept, then sorted and their overlaps cut.
    if (fix_zones) {
        *fix_zones = named_zones(
            doc, index, camera, name, first_new, l,
            [&](int k) { return projfile_dimension_name_is_fixed(doc, k) != 0; },
            [](const StretchZone&) { return true; });
        tidy_zones(fix_zones);
    }
    return 0;
}

void dim_arc_zones(Document* doc, int index, const ViewTransform* camera, const char* name,
                   int first_new, const StretchLine& line, const std::vector<double>& positions,
                   std::vector<StretchZone>* arc_zones) {
    // Cleared first, so every early return leaves no arc zones.
    arc_zones->clear();
    DimensionGeometry g{};
    if (geometry_of(doc, index, camera, &g) != 0) return;
    // No arc zones are built when p1 and p2 differ on all three axes, or when they coincide in the
    // plane.
    bool differs_on_all = true;
    for (int a = 1; a <= 3; ++a)
        if (std::fabs(coord(g.p2, a) - coord(g.p1, a)) <= kTol) differs_on_all = false;
    const double wi = coord(g.p2, line.i) - coord(g.p1, line.i);
    const double wj = coord(g.p2, line.j) - coord(g.p1, line.j);
    if (differs_on_all || std::hypot(wi, wj) < kTol) return;
    *arc_zones = named_zones(
        doc, index, camera, name, first_new, line,
        [&](int k) { return projfile_dimension_name_is_arc(doc, k) != 0; },
        [&](const StretchZone& z) {
            // An arc zone is kept only when some position lies strictly inside it. Example: the
            // zone {20,50} is kept for the positions {10,35} but not for {20,50}.
            return std::any_of(positions.begin(), positions.end(),
                               [&](double v) { return z.start < v && v < z.end; });
        });
    tidy_zones(arc_zones);
}

void dim_drop_positions_in_zones(std::vector<double>* positions,
                                 const std::vector<StretchZone>& fix_zones) {
    // A position is dropped when it lies in the half-open range (start, end] of any fixed zone.
    // For the zone {20,50}, 20 stays while 30 and 50 go.
    positions->erase(std::remove_if(positions->begin(), positions->end(),
                                    [&](double v) {
                                        return std::any_of(fix_zones.begin(), fix_zones.end(),
                                                           [&](const StretchZone& z) {
                                                               return z.start < v && v <= z.end;
                                                           });
                                    }),
                     positions->end());
}

void dim_clip_arc_zones(int n, const std::vector<StretchZone>& fix_zones,
                        std::vector<StretchZone>* arc_zones) {
    // The clipping is skipped when no positions are left, or when either zone list is empty.
    if (n <= 0 || fix_zones.empty() || arc_zones->empty()) return;
    for (auto f = fix_zones.rbegin(); f != fix_zones.rend(); ++f) {
        // Walking the arc zones from the back lets an erase at k leave the indices still to be
        // visited unchanged.
        for (std::size_t k = arc_zones->size(); k-- > 0;) {
            StretchZone& z = (*arc_zones)[k];
            // Example with the fixed zone {10,30}: {12,28} is erased, {25,40} becomes {30,40}, and
            // {5,15} becomes {5,10}.
            if (z.start >= f->start && z.start <= f->end) {
                if (z.end <= f->end)
                    arc_zones->erase(arc_zones->begin() + static_cast<std::ptrdiff_t>(k));
                else
                    z.start = f->end;
            } else if (z.end > f->start && z.end <= f->end) {
                z.end = f->start;
            }
        }
    }
}

void dim_build_sections(const std::vector<StretchZone>& fix_zones,
                        const std::vector<StretchZone>& arc_zones, double line_length,
                        std::vector<StretchSection>* sections) {
    sections->clear();
    std::vector<StretchSection> zones;
    // Both zone kinds become sections: fixed zones as kind 0 and arc zones as kind 1, with nothing
    // consumed yet.
    for (const StretchZone& z : fix_zones) zones.push_back({z.start, z.end, 0, 0});
    for (const StretchZone& z : arc_zones) zones.push_back({z.start, z.end, 1, 0});
    // The stable sort keeps a fixed zone ahead of an arc zone that starts at the same distance.
    std::stable_sort(
        zones.begin(), zones.end(),
        [](const StretchSection& a, const StretchSection& b) { return a.start < b.start; });
    double e = 0.0;
    for (const StretchSection& z : zones) {
        // Each gap wider than the tolerance before a zone becomes a plain section. Example: length
        // 100, fixed {20,30} and arc {50,70} give [0,20], [20,30], [30,50], [50,70] as kind 1, and
        // [70,100].
        if (z.start > e + kTol) sections->push_back({e, z.start, 0, 0});
        sections->push_back(z);
        e = z.end;
    }
    // With no zones at all, the whole line is one plain section.
    if (zones.empty())
        sections->push_back({0.0, line_length, 0, 0});
    else if (e < line_length - kTol)
        sections->push_back({e, line_length, 0, 0});
}

void dim_split_sections(std::vector<StretchSection>* sections,
                        const std::vector<double>& positions) {
    const std::size_t n = positions.size();
    std::size_t k = 0;
    for (std::size_t x = 0; x < sections->size(); ++x) {
        StretchSection& s = (*sections)[x];
        // Consumed is the number of positions lying before the section. Each of these shifts
        // everything in the section by one full share.
        s.consumed = static_cast<double>(k);
        // Once every position is used, later sections, arc sections included, get no spread.
        if (k >= n) {
            s.kind_or_count = 0;
            continue;
        }
        // An arc section absorbs every position below its end, and its kind becomes that count, so
        // its items are spread gradually. Example: [50,70] with the position 60 gets count 1 and
        // consumed 0.
        if (s.kind_or_count == 1) {
            std::size_t count = 0;
            while (k + count < n && positions[k + count] < s.end) ++count;
            s.kind_or_count = static_cast<double>(count);
            k += count;
        } else if (positions[k] < s.end) {
            const StretchSection rest{positions[k], s.end, 0, 0};
            s.end = positions[k];
            ++k;
            sections->insert(sections->begin() + static_cast<std::ptrdiff_t>(x) + 1, rest);
        }
    }
}

namespace {

// A stretch item at q, measured from S along the line: ca and sa are the
// cosine and sine of the line's angle.
StretchItem item_at(const StretchLine& line, double ca, double sa, int number, int owner,
                    const double q[3]) {
    // This is the signed distance along the line, as in dim_stretch_item, taken from q by the
    // 1-based axes. The section fields start at zero until take_section fills them.
    const double g = (q[line.i - 1] - line.start[0]) * ca + (q[line.j - 1] - line.start[1]) * sa;
    return StretchItem{number, owner, g, 0, 0, 0, 0};
}

// The reference points of the parts and of the groups, as items.
void collect_ref_items(Document* doc, const IntList* parts, const IntList* groups,
                       const StretchLine& line, std::vector<StretchItem>* part_refs,
                       std::vector<StretchItem>* group_refs) {
    const double ca = math_cos_deg(line.angle), sa = math_sin_deg(line.angle);
    for (int k = 1; parts && k <= parts->count; ++k) {
        const int part = parts->items[k];
        // Part numbers outside 1..parts.count are skipped. For each part and group, the item's
        // number is the reference point's index within it.
        if (part < 1 || part > doc->parts.count) continue;
        const int n = doc_part_ref_point_count(*doc, part);
        for (int j = 1; j <= n; ++j) {
            double q[3];
            if (doc_part_ref_point_ucs(doc, part, j, &q[0], &q[1], &q[2]) >= 0)
                part_refs->push_back(item_at(line, ca, sa, j, part, q));
        }
    }
    for (int k = 1; groups && k <= groups->count; ++k) {
        const int group = groups->items[k];
        const int n = doc_group_ref_point_count(doc, group, -1);
        for (int j = 1; j <= n; ++j) {
            double q[3];
            if (doc_group_ref_point_ucs(doc, group, j, &q[0], &q[1], &q[2]) >= 0)
                group_refs->push_back(item_at(line, ca, sa, j, group, q));
        }
    }
}

// Finds an item's section: sections run in ascending order and their ends
// with them, and an item belongs to the first section whose end is at
// least its distance. The items come in model order, not by distance, so
// a search that branches on its comparisons guesses wrong about every
// second one. With a few sections whose ends ascend, the section is the
// number of ends below the distance, counted without a branch and without
// one comparison waiting for another; else the search halves as
// std::lower_bound does.
class SectionFinder {
public:
    // The sections are referenced, not copied, so they must outlive the finder and must not change
    // after it is built. The ends are copied only for at most kCounted sections whose ends do not
    // descend. The negated <= also turns away a NaN end.
    explicit SectionFinder(const std::vector<StretchSection>& sections) : sections_(sections) {
        if (sections.size() > kCounted) return;
        for (std::size_t k = 1; k < sections.size(); ++k)
            if (!(sections[k - 1].end <= sections[k].end)) return;
        for (const StretchSection& s : sections) ends_.push_back(s.end);
    }

    // The item's section, sections.size() when it lies beyond the last.
    std::size_t operator()(double distance) const {
        // Example: with the ends {30,60,100}, the distance 60 has one end below it, so it belongs
        // to [30,60]. The distance 150 gives 3, which lies beyond the last section. With no
        // sections, the count is 0, which equals the size.
        if (!ends_.empty() || sections_.empty()) {
            std::size_t below = 0;
            for (const double end : ends_) below += end < distance ? 1 : 0;
            return below;
        }
        // For a sorted list, the first section whose end is not below the distance gives the same
        // index as the count.
        return std::lower_bound(sections_.begin(), sections_.end(), distance,
                                [](const StretchSection& s, double d) { return s.end < d; }) -
               sections_.begin();
    }

private:
    static constexpr std::size_t kCounted = 64;
    const std::vector<StretchSection>& sections_;
    std::vector<double> ends_;  // empty unless counted
};

void take_section(StretchItem* it, const std::vector<StretchSection>& sections,
                  const SectionFinder& find) {
    const std::size_t k = find(it->distance);
    if (k != sections.size()) {
        const StretchSection& x = sections[k];
        it->consumed = x.consumed;
        it->count = x.kind_or_count;
        // The offset from the section's start and the section's length give the item's fraction of
        // the gradual spread in an arc section.
        it->offset = it->distance - x.start;
        it->length = x.end - x.start;
    } else {
        const StretchSection* last = sections.empty() ? nullptr : &sections.back();
        // An item beyond the last section takes every share that section had, both consumed and
        // spread, and moves rigidly. Example: after the split above, the last section [60,100]
        // hands on 2 shares.
        it->consumed = last ? last->consumed + last->kind_or_count : 0.0;
        it->count = it->offset = it->length = 0.0;
    }
}

// Each position's share along the line's direction.
struct SectionMoves {
    double d;
    double unit[3];
};

SectionMoves section_moves(const StretchLine& line, double share) {
    // The angle is folded into [0,180). The sign of the share then carries the direction for lines
    // marked backwards.
    double b = std::fmod(line.angle, 180.0);
    if (b < 0) b += 180.0;
    SectionMoves moves{line.backwards ? -share : share, {0, 0, 0}};
    moves.unit[line.i - 1] = math_cos_deg(b);
    moves.unit[line.j - 1] = math_sin_deg(b);
    return moves;
}

// The move of an item in its section; false when it stays.
bool item_move(const SectionMoves& moves, const StretchItem& it, double m[3]) {
    // Example: with consumed 1, count 2, offset 5, length 20 and d 4, the move is 4 + 2·5/20·4 = 6
    // along the unit vector.
    double g = it.consumed * moves.d;
    // A zero-length section contributes no spread, which also avoids dividing by zero.
    if (it.count > 0 && std::fabs(it.length) > kTol)
        g += it.count * it.offset / it.length * moves.d;
    if (std::fabs(g) <= kTol) return false;
    for (int a = 0; a < 3; ++a) m[a] = g * moves.unit[a];
    return true;
}

// True when no point lies in two of the parts' point ranges (a part listed
// twice included): then moving one point leaves the distance of every
// other as it was, and each can be measured just before it moves.
bool point_ranges_disjoint(const Document& doc, const IntList* parts) {
    std::vector<std::pair<int, int>> ranges;
    for (int k = 1; parts && k <= parts->count; ++k) {
        const int part = parts->items[k];
        if (part < 1 || part > doc.parts.count) continue;
        const int first = doc_part_first_point(doc, part), last = doc_part_last_point(doc, part);
        // Parts whose point range is empty or starts below 1 add no range.
        if (first >= 1 && last >= first) ranges.emplace_back(first, last);
    }
    std::sort(ranges.begin(), ranges.end());
    // After sorting, an overlap can only occur between neighbours. A part listed twice gives two
    // equal ranges, so the result is false.
    for (std::size_t k = 1; k < ranges.size(); ++k)
        if (ranges[k].first <= ranges[k - 1].second) return false;
    return true;
}

// The parts' points measured, put in their sections and moved, one point
// at a time: the same moves as dim_apply_section_moves makes from the
// collected items, without a table of all of them, which at 48 bytes a
// point is twice the size of the coordinates and was written once and
// read twice beside them.
void move_points_in_sections(Document* doc, const IntList* parts, const StretchLine& line,
                             const std::vector<StretchSection>& sections,
                             const SectionMoves& moves) {
    const double ca = math_cos_deg(line.angle), sa = math_sin_deg(line.angle);
    const SectionFinder find(sections);
    for (int k = 1; parts && k <= parts->count; ++k) {
        const int part = parts->items[k];
        if (part < 1 || part > doc->parts.count) continue;
        const int first = doc_part_first_point(*doc, part), last = doc_part_last_point(*doc, part);
        // Without a user system the points are measured straight from the
        // point table, as the moves leave it off again each time.
        const double* coords = doc->points.coords;
        // Point p's coordinates are read at 3p+1 to 3p+3 of the table. This read is used only when
        // no user system is on and the range fits inside the table. Otherwise doc_point_ucs
        // measures the point.
        const bool direct = coords && !doc->ucs.on && last <= doc->points.count;
        for (int p = first; p >= 1 && p <= last; ++p) {
            double q[3];
            if (direct) {
                for (int a = 0; a < 3; ++a) q[a] = coords[3 * p + 1 + a];
            } else {
                doc_point_ucs(*doc, 0, p, &q[0], &q[1], &q[2]);
            }
            // Each point is measured just before it moves. This is sound only because the caller
            // has checked that the point ranges are disjoint.
            StretchItem it = item_at(line, ca, sa, p, part, q);
            take_section(&it, sections, find);
            double m[3];
            if (item_move(moves, it, m)) doc_point_move(doc, p, m[0], m[1], m[2], 1);
        }
    }
}

}  // namespace

void dim_collect_stretch_items(Document* doc, const IntList* parts, const IntList* groups,
                               const StretchLine& line, std::vector<StretchItem>* points,
                               std::vector<StretchItem>* part_refs,
                               std::vector<StretchItem>* group_refs) {
    // All three lists are cleared, so the items always describe the current call.
    points->clear();
    part_refs->clear();
    group_refs->clear();
    const double ca = math_cos_deg(line.angle), sa = math_sin_deg(line.angle);
    for (int k = 1; parts && k <= parts->count; ++k) {
        const int part = parts->items[k];
        if (part < 1 || part > doc->parts.count) continue;
        const int first = doc_part_first_point(*doc, part), last = doc_part_last_point(*doc, part);
        if (first >= 1 && last >= first)
            points->reserve(points->size() + static_cast<std::size_t>(last - first + 1));
        for (int p = first; p >= 1 && p <= last; ++p) {
            double q[3];
            // Every point is measured before any point moves. This keeps points shared by two
            // parts at their distances from before the stretch.
            doc_point_ucs(*doc, 0, p, &q[0], &q[1], &q[2]);
            points->push_back(item_at(line, ca, sa, p, part, q));
        }
    }
    collect_ref_items(doc, parts, groups, line, part_refs, group_refs);
}

void dim_assign_sections(std::vector<StretchItem>* items,
                         const std::vector<StretchSection>& sections) {
    const SectionFinder find(sections);
    // One finder serves every item, because the sections do not change during the loop.
    for (StretchItem& it : *items) take_section(&it, sections, find);
}

void dim_apply_section_moves(Document* doc, const StretchLine& line, double share,
                             const std::vector<StretchItem>& points,
                             const std::vector<StretchItem>& part_refs,
                             const std::vector<StretchItem>& group_refs) {
    const SectionMoves moves = section_moves(line, share);
    // The list index is also move_item's list code, so points move first, then the parts'
    // reference points, then the groups' reference points.
    const std::vector<StretchItem>* lists[3] = {&points, &part_refs, &group_refs};
    for (int list = 0; list < 3; ++list) {
        for (const StretchItem& it : *lists[list]) {
            double m[3];
            if (item_move(moves, it, m)) move_item(doc, list, it, m);
        }
    }
}

int dim_stretch_divided(Document* doc, int index, const ViewTransform* camera, const char* name,
                        int first_new, const IntList* parts, const IntList* groups, double length,
                        double value, std::vector<double>* positions) {
    StretchLine line;
    std::vector<StretchZone> fix_zones, arc_zones;
    if (dim_division_line(doc, index, camera, name, first_new, &line, &fix_zones) != 0) return -1;
    // When the line starts at p2, the positions are mirrored onto it and sorted again. Example:
    // length 100 with {30,80} becomes {20,70}.
    if (line.sigma == -1) {
        for (double& p : *positions) p = length - p;
        std::sort(positions->begin(), positions->end());
    }
    // The arc zones are chosen by the positions before those inside fixed zones are dropped.
    dim_arc_zones(doc, index, camera, name, first_new, line, *positions, &arc_zones);
    dim_drop_positions_in_zones(positions, fix_zones);
    const int n = static_cast<int>(positions->size());
    dim_clip_arc_zones(n, fix_zones, &arc_zones);
    std::vector<StretchSection> sections;
    dim_build_sections(fix_zones, arc_zones, line.length, &sections);
    dim_split_sections(&sections, *positions);
    // Without positions, the sections are still built, but nothing moves.
    if (n == 0) return 0;
    // Each remaining position carries an equal share of the change. Example: length 100, value 130
    // and 2 positions with sigma 1 give 15 each, so items beyond both positions move 30.
    const double share = (value - length) * line.sigma / n;
    std::vector<StretchItem> points, part_refs, group_refs;
    if (!point_ranges_disjoint(*doc, parts)) {
        // A point in two ranges moves once for each, by the distance it had
        // before the stretch: every item is measured before any moves.
        dim_collect_stretch_items(doc, parts, groups, line, &points, &part_refs, &group_refs);
        dim_assign_sections(&points, sections);
        dim_assign_sections(&part_refs, sections);
        dim_assign_sections(&group_refs, sections);
        dim_apply_section_moves(doc, line, share, points, part_refs, group_refs);
        return 0;
    }
    // The reference points are measured before the points move, and move
    // after them, as in the stretch above.
    collect_ref_items(doc, parts, groups, line, &part_refs, &group_refs);
    dim_assign_sections(&part_refs, sections);
    dim_assign_sections(&group_refs, sections);
    move_points_in_sections(doc, parts, line, sections, section_moves(line, share));
    // The points list is empty on this path, so only the reference points move here.
    dim_apply_section_moves(doc, line, share, points, part_refs, group_refs);
    return 0;
}

// ---- picking the division points -------------------------------------------------------

int dim_pick_divisions(Document* doc, int index, std::vector<double>* positions,
                       const ViewTransform* camera) {
    // The positions are cleared on entry. If the dimension has no geometry, the function returns
    // -1 before any prompt appears.
    positions->clear();
    {
        DimensionGeometry g{};
        PlaneFrame frame{};
        if (dim_linear_geometry(doc, DimensionKey{0, 0, index, 0}, camera, &frame, &g, 0, 0) != 0)
            return -1;
    }
    int pens[3] = {1, 1, 1};
    // Only the first axis pen is used, as the colour of the markers.
    view_axis_pens(*doc, pens);
    const std::string prompt = string_load_resource(23739, nullptr, 0);
    int result = -1;
    for (;;) {
        PickContext pick{};
        const int picked = pick_dimension(doc, &pick, 1, prompt.c_str());
        // An abort, or a negative pick, leaves the result at -1, so the positions are cleared
        // after the loop.
        if (ui2_abort_flag(-1) != 0 || picked < 0) break;
        // A pick loop that ends without a dimension was ended by the OK key.
        if (picked == 0) {
            result = 1;
            break;
        }
        // Picks of another dimension, or of a dimension that is not linear, are ignored. Another
        // dimension is also unhighlighted.
        if (picked != index || !dim_is_linear_type(doc, index, 0)) {
            if (picked != index) dim_set_highlight(doc, picked, 0);
            continue;
        }
        // The line's start and the picked point in the pane the pick came from.
        const ViewTransform* view = pick.camera ? pick.camera : camera;
        DimensionGeometry g{};
        PlaneFrame frame{};
        if (dim_linear_geometry(doc, DimensionKey{0, 0, index, 0}, view, &frame, &g, 0, 0) != 0)
            continue;
        double qx = 0, qy = 0;
        // q is the start of the dimension line in the picked pane. The snapped point's foot on
        // that line, at the distance r from q, becomes the position.
        dim_point_on_circle(doc, index, g.p1, g.extension_angle, &qx, &qy, 0);
        double fx = 0, fy = 0;
        geom_project_point_on_line_deg(pick.snapped_x, pick.snapped_y, &fx, &fy, qx, qy,
                                       g.line_angle_180);
        const double r = std::hypot(fx - qx, fy - qy);
        // A pick at the line's start gives no position.
        if (r < kTol) continue;
        const double aperture = pick.pick_radius;
        // A pick within the pick radius of an existing position removes that position. Example:
        // with a radius of 2, the distance 31 removes 30; otherwise the distance is added.
        const auto near = std::find_if(positions->begin(), positions->end(),
                                       [&](double p) { return std::fabs(p - r) <= aperture; });
        if (near != positions->end()) {
            // Markers and distances are kept in the same order.
            const auto k = near - positions->begin();
            positions->erase(near);
            // Markers are numbered from 1, so the marker for position k is removed as k + 1.
            view_pending_points_remove(static_cast<int>(k) + 1);
        } else {
            view_pending_points_add(fx, fy, 1, 1.0, pens[0]);
            positions->push_back(r);
        }
        view_redraw_all(doc);
    }
    // Only an end by the OK key keeps the picked positions. They stay in pick order, not sorted.
    // The markers and the edit text are cleared on every exit.
    if (result != 1) positions->clear();
    view_pending_points_clear();
    view_redraw_all(doc);
    input_clear_edit_text();
    return result;
}
