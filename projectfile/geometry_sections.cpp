// Geometry sections: readers and writers of the point, edge, face and part
// tables, reference points, own coordinate systems and persistent ids.
#include "projectfile/geometry_sections.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "foundation/large_blocks.h"
#include "foundation/return_codes.h"
#include "model/compaction.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "projectfile/edge_attribute_sections.h"
#include "projectfile/part_attribute_sections.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/services_used.h"

namespace {

constexpr int kCoosWords = 6;

ProjfileReader* state(ProjfileReader* reader) {
    return reader ? reader : projfile_shared_state();
}

// Records what went wrong with element `index` (0-based) of a section, so
// the message can name the section and the item's place in the file.
int detail(ProjfileReader* r, int code, ProjfileFailure what, int tag, int64_t index, int size) {
    const ProjfileDirEntry& e = r->slots[tag];
    const int64_t at = e.offset > 0 ? e.offset + r->name_len + index * size : -1;
    return projfile_fail(r, code, what, tag, at);
}

template <class T>
T* fresh(size_t n) {
    return static_cast<T*>(std::calloc(n, sizeof(T)));
}

// A column of n elements that a read fills: not cleared (clearing would
// write every page of a large table once more before the read does), in
// large-block memory. The caller zeroes the entries the read leaves out.
template <class T>
T* unwritten(size_t n) {
    return static_cast<T*>(block_realloc(nullptr, n * sizeof(T)));
}

// Elements a sliced read takes at a time: a quarter megabyte, which the
// core's own cache still holds when the slice is looked at, beside the
// file's pages the read copies from and the fresh pages the system clears
// for it (a huge page at a time). A megabyte measured slower: part of the
// slice had left that cache before its check. Every read is a call into
// the system, so much smaller slices would pay for their calls.
template <class T>
constexpr int64_t kSliceElements = (int64_t{1} << 18) / static_cast<int64_t>(sizeof(T));

// Reads the n elements of section `tag` run by run and hands each run to
// take(index of its first element, values, length): for a column that the
// table keeps in another layout. A section that is missing, of another type
// or too short for n elements fails as one read of the whole column would
// (same code and detail record), before anything is handed on.
template <class T, class Take>
int read_in_runs(FILE* stream, int64_t n, int type, int tag, ProjfileReader* r, Take&& take) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    if (n < 1) return projfile_seek_section(stream, tag, r);
    if (!projfile_elements_fit(r, tag, type, n)) {
        const int rc = projfile_seek_section(stream, tag, r);
        if (rc != 0) return rc;
        if (r->slots[tag].type != type)
            return projfile_fail(r, KV_FAIL, ProjfileFailure::type_mismatch, tag, -1);
        return projfile_fail(r, KV_FAIL, ProjfileFailure::beyond_end, tag,
                             r->slots[tag].offset + r->name_len);
    }
    // A buffer that stays in the cache, in place of a copy of the whole
    // column; as large as a sliced read's slice, since every read is a call
    // into the system.
    const int64_t run_elements = std::min(n, kSliceElements<T>);
    const std::unique_ptr<T, decltype(&std::free)> run(
        static_cast<T*>(std::malloc(static_cast<size_t>(run_elements) * sizeof(T))), &std::free);
    if (!run) return projfile_fail(r, KV_FAIL, ProjfileFailure::no_memory, tag, -1);
    for (int64_t done = 0; done < n;) {
        const int64_t k = std::min(run_elements, n - done);
        const int rc = done == 0
                           ? projfile_read_section(stream, run.get(), 0, k - 1, type, tag, r)
                           : projfile_read_elements(stream, run.get(), 0, k - 1, type, tag, r);
        if (rc != 0) return rc;
        take(done, static_cast<const T*>(run.get()), k);
        done += k;
    }
    return KV_OK;
}

// Reads elements first..last of section `tag` from the stream's place on,
// straight into `into` as one projfile_read_elements would, a slice at a
// time, and hands each slice to seen(first value, count) while it is still
// in the cache: a check over a table read whole would fetch it from memory
// once more.
template <class T, class Seen>
int read_sliced(FILE* stream, T* into, int64_t first, int64_t last, int type, int tag,
                ProjfileReader* r, Seen&& seen) {
    for (int64_t at = first; at <= last;) {
        const int64_t end = std::min(last, at + kSliceElements<T> - 1);
        const int rc = projfile_read_elements(stream, into, at, end, type, tag, r);
        if (rc != 0) return rc;
        seen(static_cast<const T*>(into + at), end - at + 1);
        at = end + 1;
    }
    return KV_OK;
}

// What the checks of the slices found, over every value they saw.
struct SliceFindings {
    bool beyond = false;     // a reference beyond its table: the reader refuses the file
    bool invalid = false;    // one the consistency check would report (0, or a face below 0)
    bool negative = false;   // a negative face entry
    bool off_range = false;  // a pen or line type outside 1..20
};

// The smallest and largest value of a slice and whether it holds a 0:
// every check of a column of references asks no more than that. One pass
// without branches, so that it keeps pace with the read.
struct SliceRange {
    int32_t min = INT32_MAX;
    int32_t max = INT32_MIN;
    bool zero = false;
};

[[gnu::always_inline]] inline SliceRange slice_range_of(const int32_t* v, int64_t n) {
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    int zero = 0;
    for (int64_t i = 0; i < n; ++i) {
        lo = v[i] < lo ? v[i] : lo;
        hi = v[i] > hi ? v[i] : hi;
        zero |= v[i] == 0;
    }
    return SliceRange{lo, hi, zero != 0};
}

// The same pass in the processor's 256-bit integer instructions where it
// has them (chosen at run time): eight values a step in place of four.
[[gnu::target("avx2")]] SliceRange slice_range_avx2(const int32_t* v, int64_t n) {
    return slice_range_of(v, n);
}

#if defined(__x86_64__)
// Whether the processor has the 512-bit instructions, asked once.
bool has_avx512() {
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    return avx512;
}

// And in its 512-bit ones: sixteen values a step.
[[gnu::target("avx512f")]] SliceRange slice_range_avx512(const int32_t* v, int64_t n) {
    return slice_range_of(v, n);
}
#endif

SliceRange slice_range(const int32_t* v, int64_t n) {
#if defined(__x86_64__)
    if (has_avx512()) return slice_range_avx512(v, n);
#endif
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? slice_range_avx2(v, n) : slice_range_of(v, n);
}

// The faces' point list: beyond above P (the reader's own check), invalid
// when 0 or below -P.
auto face_entries(SliceFindings& found, int P) {
    return [&found, P](const int* v, int64_t n) {
        const SliceRange s = slice_range(v, n);
        found.beyond = found.beyond || s.max > P;
        found.invalid = found.invalid || s.zero || s.min < -P;
        found.negative = found.negative || s.min < 0;
    };
}

// Edge ends: beyond when the magnitude lies above P, invalid when 0.
auto edge_ends(SliceFindings& found, int P) {
    return [&found, P](const int* v, int64_t n) {
        const SliceRange s = slice_range(v, n);
        found.beyond = found.beyond || s.max > P || s.min < -P;
        found.invalid = found.invalid || s.zero;
    };
}

// A column of face references of edges: beyond above F, invalid below 0.
auto face_refs(SliceFindings& found, int F) {
    return [&found, F](const int* v, int64_t n) {
        const SliceRange s = slice_range(v, n);
        found.beyond = found.beyond || s.max > F;
        found.invalid = found.invalid || s.min < 0;
    };
}

// Whether a value of a slice lies outside 1..20: one compare a value.
[[gnu::always_inline]] inline bool off_pen_range_of(const int32_t* v, int64_t n) {
    int off = 0;
    for (int64_t i = 0; i < n; ++i) off |= static_cast<uint32_t>(v[i]) - 1u > 19u;
    return off != 0;
}

#if defined(__x86_64__)
[[gnu::target("avx512f")]] bool off_pen_range_avx512(const int32_t* v, int64_t n) {
    return off_pen_range_of(v, n);
}
#endif

[[gnu::target("avx2")]] bool off_pen_range_avx2(const int32_t* v, int64_t n) {
    return off_pen_range_of(v, n);
}

bool off_pen_range(const int32_t* v, int64_t n) {
#if defined(__x86_64__)
    if (has_avx512()) return off_pen_range_avx512(v, n);
#endif
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? off_pen_range_avx2(v, n) : off_pen_range_of(v, n);
}

// The largest value of a slice taken as unsigned, or `top` when that is
// larger: one pass without branches.
[[gnu::always_inline]] inline uint32_t highest_of(const int32_t* v, int64_t n, uint32_t top) {
    for (int64_t i = 0; i < n; ++i) {
        const uint32_t x = static_cast<uint32_t>(v[i]);
        top = x > top ? x : top;
    }
    return top;
}

#if defined(__x86_64__)
[[gnu::target("avx512f")]] uint32_t highest_avx512(const int32_t* v, int64_t n, uint32_t top) {
    return highest_of(v, n, top);
}
#endif

// The base instructions have no unsigned maximum: in 256-bit lanes where
// the processor has them.
[[gnu::target("avx2")]] uint32_t highest_avx2(const int32_t* v, int64_t n, uint32_t top) {
    return highest_of(v, n, top);
}

uint32_t highest(const int32_t* v, int64_t n, uint32_t top) {
#if defined(__x86_64__)
    if (has_avx512()) return highest_avx512(v, n, top);
#endif
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? highest_avx2(v, n, top) : highest_of(v, n, top);
}

// A column of pens or line types: off range outside 1..20.
auto pen_values(SliceFindings& found) {
    return [&found](const int* v, int64_t n) {
        found.off_range = found.off_range || off_pen_range(v, n);
    };
}

// Base-36 digit of a line type or pen; values outside 0..35 are cut to it.
char pen_char(int v) {
    if (v < 0) v = 0;
    if (v > 35) v = 35;
    return static_cast<char>(v <= 9 ? '0' + v : 'A' + (v - 10));
}

int from_pen_char(unsigned char c) {
    return c < 'A' ? c - 48 : c - 55;
}

// ---- reference checks after reading ----------------------------------------------

// Positive entries of the faces' point list are point numbers.
bool face_points_ok(Document* doc, ProjfileReader* r) {
    const FaceTable& f = doc->faces;
    const int P = doc->points.count;
    for (int i = 1; i <= f.index_used; ++i) {
        if (f.indices[i] > P)
            return detail(r, false, ProjfileFailure::bad_reference, kTagFlaechen, i - 1, 4), false;
    }
    return true;
}

bool edges_ok(Document* doc, ProjfileReader* r) {
    const EdgeTable& e = doc->edges;
    const int64_t P = doc->points.count, F = doc->faces.count, E = e.count;
    for (int i = 1; i <= E; ++i) {
        // Runs of E values: start, end, first face, second face.
        if (std::llabs(e.start[i]) > P)
            return detail(r, false, ProjfileFailure::bad_reference, kTagKanten1, i - 1, 4), false;
        if (std::llabs(e.end[i]) > P)
            return detail(r, false, ProjfileFailure::bad_reference, kTagKanten1, E + i - 1, 4),
                   false;
        if (e.face1[i] > F)
            return detail(r, false, ProjfileFailure::bad_reference, kTagKanten1, 2 * E + i - 1, 4),
                   false;
        if (e.face2[i] > F)
            return detail(r, false, ProjfileFailure::bad_reference, kTagKanten1, 3 * E + i - 1, 4),
                   false;
    }
    return true;
}

// A run [first, last] of a part must lie inside 1..n unless it is empty
// (last below first, or both 0 as parts without elements may store it).
bool run_ok(int64_t first, int64_t last, int64_t n) {
    if (last < first || (first == 0 && last == 0)) return true;
    return first >= 1 && last <= n;
}

// A table the file asks for cannot be allocated: the project is too large.
bool out_of_memory(ProjfileReader* r, int tag) {
    projfile_fail(r, KV_FAIL, ProjfileFailure::no_memory, tag, r->slots[tag].offset);
    return false;
}

bool parts_ok(Document* doc, ProjfileReader* r) {
    const int64_t P = doc->points.count, F = doc->faces.count, E = doc->edges.count;
    for (int p = 1; p <= doc->parts.count; ++p) {
        const PartEntry& m = doc->parts.entries[p];
        const int64_t base = 7LL * (p - 1);
        if (!run_ok(m.first_point, m.last_point, P))
            return detail(r, false, ProjfileFailure::bad_reference, kTagMakros, base + 1, 4), false;
        if (!run_ok(m.first_face, m.last_face, F))
            return detail(r, false, ProjfileFailure::bad_reference, kTagMakros, base + 3, 4), false;
        if (!run_ok(m.first_edge, m.last_edge, E))
            return detail(r, false, ProjfileFailure::bad_reference, kTagMakros, base + 5, 4), false;
    }
    return true;
}

// What the repair and the compaction after the read keep, and nothing else,
// is in the file: they drop a part whose run overlaps another's, a face
// whose run is too short, taken by another face, or whose loops are broken
// or reach points outside its part, an edge whose ends or faces lie
// outside its part, and with each dropped face the edges on it. Elements
// of no part are kept, in a part of their own, when they hang together:
// faces and edges on points of no part. Only walked when the reader's
// passes did not find the tables compact already.
bool elements_inside_parts(Document* doc, ProjfileReader* r) {
    const FaceTable& f = doc->faces;
    const EdgeTable& e = doc->edges;
    const int64_t P = doc->points.count, F = f.count, E = e.count, FI = f.index_used;
    const auto magnitude = [](int v) { return v < 0 ? -int64_t{v} : int64_t{v}; };
    const auto fault = [&](int tag, int64_t word) {
        return detail(r, false, ProjfileFailure::bad_reference, tag, word, 4), false;
    };
    const auto faces_of = [](const PartEntry& m) {
        return m.last_face >= m.first_face && m.last_face != 0;
    };
    const auto edges_of = [](const PartEntry& m) {
        return m.last_edge >= m.first_edge && !(m.first_edge == 0 && m.last_edge == 0);
    };
    // The part of every point, face and edge (0: none); a second part
    // claiming one overlaps the first.
    std::vector<int> point_part(static_cast<size_t>(P) + 1), face_part(static_cast<size_t>(F) + 1),
        edge_part(static_cast<size_t>(E) + 1);
    for (int p = 1; p <= doc->parts.count; ++p) {
        const PartEntry& m = doc->parts.entries[p];
        const int64_t base = 7LL * (p - 1);
        const struct {
            std::vector<int>& owner;
            int64_t first, last;
            bool any;
            int word;
        } runs[] = {{point_part, m.first_point, m.last_point, m.last_point >= m.first_point, 1},
                    {face_part, m.first_face, m.last_face, faces_of(m), 3},
                    {edge_part, m.first_edge, m.last_edge, edges_of(m), 5}};
        for (const auto& run : runs)
            for (int64_t i = run.first; run.any && i <= run.last; ++i) {
                if (run.owner[static_cast<size_t>(i)] != 0)
                    return fault(kTagMakros, base + run.word);
                run.owner[static_cast<size_t>(i)] = p;
            }
    }
    // An element of part p (0: of none) on a point of another part q. Where
    // p or q is none, a part's runs leave out what belongs to it; else the
    // element names the wrong point.
    const auto outside = [&](int p, int64_t point, int64_t word, int tag) {
        const int q = point_part[static_cast<size_t>(point)];
        if (p != 0 && q != 0) return fault(tag, word);
        return fault(kTagMakros, 7LL * ((p != 0 ? p : q) - 1) + 1);
    };
    // A face's points all in the part of the face (none: points of no part).
    std::vector<char> taken(static_cast<size_t>(FI) + 1, 0);
    for (int64_t i = 1; i <= F; ++i) {
        const int p = face_part[static_cast<size_t>(i)];
        const FaceRecord rec = f.records[i];
        const int64_t run = FI + 2 * (i - 1);
        if (rec.count < 3 || rec.start < 1 || int64_t{rec.start} + rec.count - 1 > FI)
            return fault(kTagFlaechen, run + 1);
        bool in_loop = false;
        int loop_points = 0;
        int64_t loop_first = 0;
        for (int64_t k = rec.start; k < int64_t{rec.start} + rec.count; ++k) {
            const int v = f.indices[k];
            if (taken[static_cast<size_t>(k)]) return fault(kTagFlaechen, run);
            taken[static_cast<size_t>(k)] = 1;
            const int64_t point = magnitude(v);
            if (v == 0 || point > P) return fault(kTagFlaechen, k - 1);
            if (point_part[static_cast<size_t>(point)] != p)
                return outside(p, point, k - 1, kTagFlaechen);
            if (v > 0) {
                if (!in_loop) {
                    loop_points = 0;
                    loop_first = point;
                }
                in_loop = true;
                ++loop_points;
            } else {
                // A loop closes on its own first point, after three.
                if (!in_loop || loop_points < 3 || point != loop_first)
                    return fault(kTagFlaechen, k - 1);
                in_loop = false;
            }
        }
        if (in_loop && loop_points < 3) return fault(kTagFlaechen, run + 1);
    }
    // An edge's ends in the part of the edge, its faces in that part too.
    for (int64_t i = 1; i <= E; ++i) {
        const int p = edge_part[static_cast<size_t>(i)];
        const int64_t words[4] = {i - 1, E + i - 1, 2 * E + i - 1, 3 * E + i - 1};
        for (int end = 0; end < 2; ++end) {
            const int64_t point = magnitude(end == 0 ? e.start[i] : e.end[i]);
            if (point < 1 || point > P) return fault(kTagKanten1, words[end]);
            if (point_part[static_cast<size_t>(point)] != p)
                return outside(p, point, words[end], kTagKanten1);
        }
        for (int side = 0; side < 2; ++side) {
            const int64_t face = side == 0 ? e.face1[i] : e.face2[i];
            if (p != 0 && face != 0 &&
                (face < 1 || face > F || face_part[static_cast<size_t>(face)] != p))
                return fault(kTagKanten1, words[2 + side]);
        }
    }
    return true;
}

// The pens and line types of the edges (TAG_KANTEN2_NEU), each slice
// checked as it comes in, else an older file's characters as
// projfile_read_edge_pens reads them.
int read_edge_pens_checked(FILE* stream, EdgeTable& e, ProjfileReader* r, SliceFindings& found) {
    const int E = e.count;
    if (projfile_seek_section(stream, kTagTagKanten2Neu, r) == 0 &&
        read_sliced(stream, e.linetype, 1, E, PROJFILE_INT32, kTagTagKanten2Neu, r,
                    pen_values(found)) == 0 &&
        read_sliced(stream, e.pen, 1, E, PROJFILE_INT32, kTagTagKanten2Neu, r, pen_values(found)) ==
            0)
        return KV_OK;
    // An older file's characters (or a failure) as the plain reader has them.
    found.off_range = true;
    return projfile_read_edge_pens(stream, E, e.linetype, e.pen, r);
}

// KANTEN1 and the pens into the table's columns as projfile_read_edges and
// projfile_read_edge_pens read them, each slice checked as it comes in. P
// and F: the counts of points and faces.
int read_edges_checked(FILE* stream, EdgeTable& e, int P, int F, ProjfileReader* r,
                       SliceFindings& found) {
    const int E = e.count;
    int rc = projfile_seek_section(stream, kTagKanten1, r);
    for (int* column : {e.start, e.end})
        if (rc == 0)
            rc = read_sliced(stream, column, 1, E, PROJFILE_INT32, kTagKanten1, r,
                             edge_ends(found, P));
    for (int* column : {e.face1, e.face2})
        if (rc == 0)
            rc = read_sliced(stream, column, 1, E, PROJFILE_INT32, kTagKanten1, r,
                             face_refs(found, F));
    if (rc != 0) return rc;
    return read_edge_pens_checked(stream, e, r, found);
}

// ---- parts read ahead of their tables --------------------------------------------

// The part table, read before the edges and faces when the file holds it
// whole and its runs follow each other as in a compact project: each
// part's points, faces and edges start where the previous part's ended, a
// part without faces or edges holds the runs (1, 0), and together they
// cover the tables. Then every slice of edges and face entries is checked
// against its parts while the read has it in the cache: the check the
// model's compaction makes of a freshly read project, which the load then
// need not make over the whole tables again. A slice that passes names
// only points and faces that exist, so the slice checks of the references
// have nothing to find in it.
struct PartsAhead {
    const PartEntry* parts = nullptr;  // null: no such part table
    int M = 0;
    bool inside = true;  // every slice so far lay inside its parts
    int edge_part = 1;   // the first part whose edges may reach the next slice
    int entry_part = 1;  // the same for face entries
};

bool parts_back_to_back(const PartEntry* parts, int M, int N, int F, int E) {
    int next_point = 1, next_face = 1, next_edge = 1;
    for (int p = 1; p <= M; ++p) {
        const PartEntry& pe = parts[p];
        if (pe.first_point != next_point || pe.last_point < pe.first_point || pe.last_point > N)
            return false;
        next_point = pe.last_point + 1;
        if (pe.last_face >= pe.first_face) {
            if (pe.first_face != next_face || pe.last_face > F) return false;
            next_face = pe.last_face + 1;
        } else if (pe.first_face != 1 || pe.last_face != 0) {
            return false;
        }
        if (pe.last_edge >= pe.first_edge && (pe.first_edge != 0 || pe.last_edge != 0)) {
            if (pe.first_edge != next_edge || pe.last_edge > E) return false;
            next_edge = pe.last_edge + 1;
        } else if (pe.first_edge != 1 || pe.last_edge != 0) {
            return false;
        }
    }
    return next_point - 1 == N && next_face - 1 == F && next_edge - 1 == E;
}

// Edges a..b against the parts whose edges they are (each part's run
// clipped to them), from the part where the last slice stopped, by the
// model's own check.
bool edges_inside_parts(PartsAhead& ahead, const EdgeTable& t, int a, int b) {
    return doc_parts_edges_compact(ahead.parts, ahead.M, &ahead.edge_part, t, a, b);
}

// Face entries a..b the same way; the faces' runs follow each other, so a
// part's entries run from its first face's start to its last face's end.
bool entries_inside_parts(PartsAhead& ahead, const FaceTable& t, int a, int b) {
    return doc_parts_entries_compact(ahead.parts, ahead.M, &ahead.entry_part, t.records, t.indices,
                                     a, b);
}

// Edges a slice at a time over the parts read ahead: the four columns of
// KANTEN1 for the same edges, checked against their parts together; a
// slice that is not inside them gets the plain slice checks. Then the
// pens. Any failure answers -1 with nothing decided: the caller reads the
// edges the plain way, which finds the same failure and records it as it
// always has.
constexpr int kEdgesAhead = 1 << 16;  // 4 x 256 kB of columns in the cache

int read_edges_ahead(FILE* stream, EdgeTable& e, int P, int F, ProjfileReader* r,
                     SliceFindings& found, PartsAhead& ahead) {
    const int E = e.count;
    if (projfile_seek_section(stream, kTagKanten1, r) != 0) return KV_FAIL;
    int* const columns[4] = {e.start, e.end, e.face1, e.face2};
    // The slices' ends in 64 bits: the last slice may end near the top of int.
    for (int64_t from = 1; from <= E; from += kEdgesAhead) {
        const int a = static_cast<int>(from);
        const int b = static_cast<int>(std::min<int64_t>(E, from + kEdgesAhead - 1));
        for (int c = 0; c < 4; ++c)
            if (projfile_seek_element(stream, kTagKanten1, PROJFILE_INT32, int64_t{c} * E + (a - 1),
                                      r) != 0 ||
                projfile_read_elements(stream, columns[c], a, b, PROJFILE_INT32, kTagKanten1, r) !=
                    0)
                return KV_FAIL;
        if (edges_inside_parts(ahead, e, a, b)) continue;
        ahead.inside = false;
        for (int c = 0; c < 4; ++c) {
            if (c < 2)
                edge_ends(found, P)(columns[c] + a, b - a + 1);
            else
                face_refs(found, F)(columns[c] + a, b - a + 1);
        }
    }
    return read_edge_pens_checked(stream, e, r, found);
}

#if defined(__x86_64__)
// One pass of extents_avx512 from the lanes in lo and hi: with
// kFiniteOnly, a value that is not finite is left out.
template <bool kFiniteOnly>
[[gnu::target("avx512f")]] inline void extents_pass(const double* v, int64_t steps,
                                                    const double* lo, const double* hi, __m512d* l,
                                                    __m512d* h) {
    const __m512d top = _mm512_set1_pd(DBL_MAX);
    for (int k = 0; k < 3; ++k) {
        l[k] = _mm512_loadu_pd(lo + 8 * k);
        h[k] = _mm512_loadu_pd(hi + 8 * k);
    }
    for (int64_t s = 0; s < steps; ++s)
        for (int k = 0; k < 3; ++k) {
            const __m512d x = _mm512_loadu_pd(v + 24 * s + 8 * k);
            const __mmask8 taken =
                kFiniteOnly ? _mm512_cmp_pd_mask(_mm512_abs_pd(x), top, _CMP_LE_OQ) : 0xFF;
            l[k] = _mm512_mask_min_pd(l[k], taken, x, l[k]);
            h[k] = _mm512_mask_max_pd(h[k], taken, x, h[k]);
        }
}

// Eight points a step in 512-bit lanes (chosen at run time): lanes 0..23 of
// lo and hi hold x, y, z of eight points in turn. min and max answer
// x < l ? x : l (x > h ? x : h) as below, and the lane so far where x is
// NaN, which is thus left out without a test. An infinity is not: but -inf
// can only reach a low lane and +inf a high one (the lanes hold finite
// values), where it shows after the pass, which then goes again with the
// test.
[[gnu::target("avx512f")]] void extents_avx512(const double* v, int64_t steps, double* lo,
                                               double* hi) {
    __m512d l[3], h[3];
    extents_pass<false>(v, steps, lo, hi, l, h);
    const __m512d top = _mm512_set1_pd(DBL_MAX);
    __mmask8 infinite = 0;
    for (int k = 0; k < 3; ++k)
        infinite |= _mm512_cmp_pd_mask(_mm512_abs_pd(l[k]), top, _CMP_GT_OQ) |
                    _mm512_cmp_pd_mask(_mm512_abs_pd(h[k]), top, _CMP_GT_OQ);
    if (infinite != 0) extents_pass<true>(v, steps, lo, hi, l, h);
    for (int k = 0; k < 3; ++k) {
        _mm512_storeu_pd(lo + 8 * k, l[k]);
        _mm512_storeu_pd(hi + 8 * k, h[k]);
    }
}

#endif

// The extents of finite point coordinates, taken slice by slice (each slice
// whole points), as geom_points_min_max takes them: two points at a time
// (eight where extents_avx512 runs), a lane per coordinate, without
// branches; the lanes of an axis are joined at the end.
class PointExtents {
public:
    void take(const double* v, int64_t count) {
        int64_t i = 0;
#if defined(__x86_64__)
        if (has_avx512()) {
            i = count / 24 * 24;
            extents_avx512(v, count / 24, wide_lo_, wide_hi_);
        }
#endif
#if defined(__SSE2__)
        const __m128d abs_mask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
        const __m128d top = _mm_set1_pd(DBL_MAX), bottom = _mm_set1_pd(-DBL_MAX);
        __m128d lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = _mm_loadu_pd(lo_ + 2 * k);
            hi[k] = _mm_loadu_pd(hi_ + 2 * k);
        }
        for (; i + 6 <= count; i += 6)
            for (int k = 0; k < 3; ++k) {
                const __m128d x = _mm_loadu_pd(v + i + 2 * k);
                // A value that is not finite (NaN compares false) is left out.
                const __m128d finite = _mm_cmple_pd(_mm_and_pd(x, abs_mask), top);
                const __m128d low = _mm_or_pd(_mm_and_pd(finite, x), _mm_andnot_pd(finite, top));
                const __m128d high =
                    _mm_or_pd(_mm_and_pd(finite, x), _mm_andnot_pd(finite, bottom));
                // minpd/maxpd answer the first operand when it is the smaller
                // (larger), else the second: x < lo ? x : lo.
                lo[k] = _mm_min_pd(low, lo[k]);
                hi[k] = _mm_max_pd(high, hi[k]);
            }
        for (int k = 0; k < 3; ++k) {
            _mm_storeu_pd(lo_ + 2 * k, lo[k]);
            _mm_storeu_pd(hi_ + 2 * k, hi[k]);
        }
#endif
        for (; i < count; ++i) {
            const int lane = static_cast<int>(i % 6);
            const double x = v[i];
            if (!std::isfinite(x)) continue;
            lo_[lane] = x < lo_[lane] ? x : lo_[lane];
            hi_[lane] = x > hi_[lane] ? x : hi_[lane];
        }
    }
    // Lanes 0..5 hold x, y, z of the first point of a pair and x, y, z of
    // the second. `v` holds all `count` coordinates taken.
    void give(const double* v, int64_t count, double min[3], double max[3]) {
        // The wide lanes join the six: lane j holds axis j % 3, as lane j % 6.
        for (int j = 0; j < 24; ++j) {
            lo_[j % 6] = wide_lo_[j] < lo_[j % 6] ? wide_lo_[j] : lo_[j % 6];
            hi_[j % 6] = wide_hi_[j] > hi_[j % 6] ? wide_hi_[j] : hi_[j % 6];
        }
        for (int a = 0; a < 3; ++a) {
            min[a] = lo_[a + 3] < lo_[a] ? lo_[a + 3] : lo_[a];
            max[a] = hi_[a + 3] > hi_[a] ? hi_[a + 3] : hi_[a];
        }
        // A lane keeps the first of equal values it sees, but the lanes see
        // the points interleaved, so where an extent is zero the join may
        // have kept a later zero of the other sign. A walk point by point
        // keeps the first zero of the axis: find it (only then, and only up
        // to it).
        for (int a = 0; a < 3; ++a) {
            if (min[a] != 0 && max[a] != 0) continue;
            int64_t i = a;
            while (i < count && v[i] != 0) i += 3;
            if (i >= count) continue;
            if (min[a] == 0) min[a] = v[i];
            if (max[a] == 0) max[a] = v[i];
        }
    }

private:
    double lo_[6] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
    double hi_[6] = {-DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
    double wide_lo_[24] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX,
                           DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX,
                           DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
    double wide_hi_[24] = {-DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX,
                           -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX,
                           -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX,
                           -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
};

// PUNKTE as projfile_read_points reads it, a slice of whole points at a
// time, and the extents of the finite coordinates while each slice is in
// the cache: the load asks for them to choose the view.
int read_points_measured(FILE* stream, int P, double* coords, ProjfileReader* r) {
    const int64_t n = 3LL * P;
    // A column the section cannot hold fails as the plain read fails.
    if (!projfile_elements_fit(r, kTagPunkte, PROJFILE_DOUBLE, n))
        return projfile_read_points(stream, P, coords, r);
    const int rc = projfile_seek_section(stream, kTagPunkte, r);
    if (rc != 0) return rc;
    PointExtents extents;
    // Whole pairs of points, so that every slice starts with lane 0.
    constexpr int64_t kSlice = kSliceElements<double> / 6 * 6;
    // Point 1's x sits at coords[4].
    double* const column = coords + 4;
    for (int64_t at = 0; at < n; at += kSlice) {
        const int64_t count = std::min(kSlice, n - at);
        const int read = projfile_read_elements(stream, column, at, at + count - 1, PROJFILE_DOUBLE,
                                                kTagPunkte, r);
        if (read != 0) return read;
        extents.take(column + at, count);
    }
    ProjfileGeometryFacts& facts = r->geometry;
    facts.point_extents_known = true;
    extents.give(column, n, facts.point_min, facts.point_max);
    return KV_OK;
}

// What the pass over a slice of the faces' runs found, or-ed over the
// slices.
struct RunFindings {
    // A run that leaves the point list: start or count below 0, or start +
    // count above the limit.
    int bad = 0;
    // A run without entries, or starting below entry 1.
    int empty = 0;
    // A run of fewer than three entries or starting below entry 1, or one
    // that does not start where the run before it in the slice ended: the
    // runs do not follow each other as a compact table's do.
    int apart = 0;
};

// The file's pairs {first index, count} of n / 2 faces turned round in
// place into records {count, start}, and what they hold, in one pass.
void turn_runs(int32_t* w, int64_t n, uint32_t limit, RunFindings& found) {
    int b = 0, e = 0, a = 0;
    for (int64_t i = 0; i < n; i += 2) {
        const int32_t start = w[i], count = w[i + 1];
        const uint32_t end = static_cast<uint32_t>(start) + static_cast<uint32_t>(count);
        b |= ((start | count) < 0) | (end > limit);
        e |= (count < 1) | (start < 1);
        a |= (count < 3) | (start < 1);
        if (i + 2 < n) a |= end != static_cast<uint32_t>(w[i + 2]);
        w[i] = count;
        w[i + 1] = start;
    }
    found.bad |= b;
    found.empty |= e;
    found.apart |= a;
}

#if defined(__x86_64__)
// The same eight faces a step in 512-bit lanes (chosen at run time): the
// runs' starts in the even lanes, their counts in the odd ones. A run's end
// is set beside the next run's start, two words on, read before the step
// turns the words round; the last step is masked to the last face.
[[gnu::target("avx512f")]] void turn_runs_avx512(int32_t* w, int64_t n, uint32_t limit,
                                                 RunFindings& found) {
    constexpr __mmask16 kStarts = 0x5555, kCounts = 0xAAAA;
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1),
                  three = _mm512_set1_epi32(3);
    const __m512i top = _mm512_set1_epi32(static_cast<int>(limit));
    __mmask16 b = 0, e = 0, a = 0;
    auto step = [&](int64_t i, __mmask16 m, __mmask16 followed) __attribute__((target("avx512f"))) {
        const __m512i v = _mm512_maskz_loadu_epi32(m, w + i);
        const __m512i next = _mm512_maskz_loadu_epi32(followed, w + i + 2);
        // (The mask keeps GCC from warning of the unmasked form's unset source.)
        const __m512i turned = _mm512_maskz_shuffle_epi32(0xFFFF, v, _MM_PERM_CDAB);
        const __m512i end = _mm512_add_epi32(v, turned);
        b = _kor_mask16(b, _kor_mask16(_mm512_mask_cmplt_epi32_mask(
                                           m & kStarts, _mm512_or_si512(v, turned), zero),
                                       _mm512_mask_cmpgt_epu32_mask(m & kStarts, end, top)));
        e = _kor_mask16(e, _mm512_mask_cmplt_epi32_mask(m, v, one));
        a = _kor_mask16(a, _kor_mask16(_mm512_mask_cmplt_epi32_mask(m & kCounts, v, three),
                                       _mm512_mask_cmpneq_epi32_mask(followed, end, next)));
        _mm512_mask_storeu_epi32(w + i, m, turned);
    };
    int64_t i = 0;
    // Whole steps whose every run has its next run in the slice.
    for (; i + 18 <= n; i += 16) step(i, 0xFFFF, kStarts);
    for (; i < n; i += 16) {
        const int64_t left = n - i;
        const __mmask16 m = static_cast<__mmask16>((1u << std::min<int64_t>(left, 16)) - 1);
        step(i, m, static_cast<__mmask16>(((1u << std::min<int64_t>(left - 2, 16)) - 1) & kStarts));
    }
    found.bad |= b != 0;
    found.empty |= e != 0;
    // A start below 1 is among the empty lanes.
    found.apart |= (a | e) != 0;
}
#endif

void turn_runs_fast(int32_t* w, int64_t n, uint32_t limit, RunFindings& found) {
#if defined(__x86_64__)
    if (has_avx512()) return turn_runs_avx512(w, n, limit, found);
#endif
    turn_runs(w, n, limit, found);
}

// FLAECHEN as projfile_read_faces reads it (same codes and detail records),
// each slice checked as it comes in; *runs_filled tells whether every face's
// run holds an entry and starts at entry 1 or later.
int read_faces_checked(FILE* stream, FaceTable& t, int P, ProjfileReader* r, SliceFindings& found,
                       bool* runs_filled) {
    static_assert(sizeof(FaceRecord) == 2 * sizeof(int32_t) && offsetof(FaceRecord, count) == 0);
    static_assert(kSliceElements<int32_t> % 2 == 0, "slices hold whole records");
    const int F = t.count, FI = t.index_used;
    std::free(t.indices);
    std::free(t.records);
    t.indices = unwritten<int>(static_cast<size_t>(FI) + 1);
    t.records = unwritten<FaceRecord>(static_cast<size_t>(F) + 3);
    if (!t.indices || !t.records)
        return projfile_fail(r, KV_FAIL, ProjfileFailure::no_memory, kTagFlaechen, -1);
    t.indices[0] = 0;
    t.records[0] = t.records[F + 1] = t.records[F + 2] = FaceRecord{0, 0};
    if (projfile_seek_section(stream, kTagFlaechen, r) != 0) return KV_FAIL;
    if (FI > 0 && read_sliced(stream, t.indices, 1, FI, PROJFILE_INT32, kTagFlaechen, r,
                              face_entries(found, P)) != 0)
        return KV_FAIL;
    // The file holds {first index, count} per face, the record {count, start}:
    // the pairs are read into the records' own place and turned round there.
    auto* words = reinterpret_cast<int32_t*>(t.records);
    int bad_face = 0;
    RunFindings runs;
    // A run that leaves the point list would send every face walk outside it:
    // start or count below 0, or start + count - 1 above FI.
    const uint32_t limit = static_cast<uint32_t>(FI) + 1;
    auto bad_run = [limit](int32_t start, int32_t count) {
        return ((start | count) < 0) |
               (static_cast<uint32_t>(start) + static_cast<uint32_t>(count) > limit);
    };
    const int rc = read_sliced(stream, words, 2, 2LL * F + 1, PROJFILE_INT32, kTagFlaechen, r,
                               [&](const int32_t* v, int64_t n) {
                                   if (bad_face != 0) return;
                                   int32_t* w = words + (v - words);
                                   // Checked and turned round in one pass without branches.
                                   RunFindings slice;
                                   turn_runs_fast(w, n, limit, slice);
                                   if (slice.bad == 0) {
                                       runs.empty |= slice.empty;
                                       return;
                                   }
                                   // The first bad face, and those after it as read.
                                   int64_t i = 0;
                                   while (!bad_run(w[i + 1], w[i])) i += 2;
                                   bad_face = static_cast<int>((v - words) / 2 + i / 2);
                                   for (; i < n; i += 2) std::swap(w[i], w[i + 1]);
                               });
    if (rc != 0) return KV_FAIL;
    if (bad_face != 0) {
        const int32_t start = t.records[bad_face].count;
        const int64_t at = int64_t{FI} + 2LL * (bad_face - 1) + (start < 0 ? 0 : 1);
        return detail(r, -5, ProjfileFailure::bad_reference, kTagFlaechen, at, 4);
    }
    *runs_filled = runs.empty == 0;
    return KV_OK;
}

// FLAECHEN over the parts read ahead: the faces' runs first (turned round
// and checked as read_faces_checked does), then the entries a slice at a
// time, each checked against its parts when the runs follow each other
// from entry 1 with three entries or more each; a slice that is not inside
// its parts gets the plain slice check. Any failure answers -1 with nothing
// decided: the caller reads the faces the plain way, which finds the same
// failure and records it as it always has.
int read_faces_ahead(FILE* stream, FaceTable& t, int P, ProjfileReader* r, SliceFindings& found,
                     bool* runs_filled, PartsAhead& ahead) {
    const int F = t.count, FI = t.index_used;
    std::free(t.indices);
    std::free(t.records);
    t.indices = unwritten<int>(static_cast<size_t>(FI) + 1);
    t.records = unwritten<FaceRecord>(static_cast<size_t>(F) + 3);
    if (!t.indices || !t.records) return KV_FAIL;
    t.indices[0] = 0;
    t.records[0] = t.records[F + 1] = t.records[F + 2] = FaceRecord{0, 0};
    if (projfile_seek_section(stream, kTagFlaechen, r) != 0 ||
        projfile_seek_element(stream, kTagFlaechen, PROJFILE_INT32, FI, r) != 0)
        return KV_FAIL;
    auto* words = reinterpret_cast<int32_t*>(t.records);
    const FaceRecord* rec = t.records;
    const uint32_t limit = static_cast<uint32_t>(FI) + 1;
    // The runs are turned round and checked in the same pass; whether they
    // follow each other also across a slice's start, against the previous
    // slice's last run.
    RunFindings runs;
    if (read_sliced(stream, words, 2, 2LL * F + 1, PROJFILE_INT32, kTagFlaechen, r,
                    [&](const int32_t* v, int64_t n) {
                        turn_runs_fast(words + (v - words), n, limit, runs);
                        const int first = static_cast<int>((v - words) / 2);
                        if (first > 1)
                            runs.apart |= static_cast<uint32_t>(rec[first - 1].start) +
                                              static_cast<uint32_t>(rec[first - 1].count) !=
                                          static_cast<uint32_t>(rec[first].start);
                    }) != 0 ||
        runs.bad != 0)
        return KV_FAIL;
    *runs_filled = runs.empty == 0;
    // Every run inside 1..FI (the check above): the last end is in range.
    // The walk of a compact table steps one entry past the last: FI must
    // leave room for it.
    if (runs.apart != 0 || FI == INT32_MAX || rec[1].start != 1 ||
        int64_t{rec[F].start} + rec[F].count - 1 != FI)
        ahead.inside = false;
    if (projfile_seek_element(stream, kTagFlaechen, PROJFILE_INT32, 0, r) != 0) return KV_FAIL;
    return read_sliced(
        stream, t.indices, 1, FI, PROJFILE_INT32, kTagFlaechen, r, [&](const int* v, int64_t n) {
            const int a = static_cast<int>(v - t.indices);
            if (ahead.inside && entries_inside_parts(ahead, t, a, a + static_cast<int>(n) - 1))
                return;
            ahead.inside = false;
            face_entries(found, P)(v, n);
        });
}

}  // namespace

// =============================================================================
// Reading
// =============================================================================

int projfile_read_points(FILE* stream, int P, double* coords, ProjfileReader* reader) {
    if (P < 1) return KV_OK;
    if (!coords) return KV_FAIL;
    // Point 1's x sits at coords[4].
    return projfile_read_section(stream, coords + 4, 0, 3LL * P - 1, PROJFILE_DOUBLE, kTagPunkte,
                                 state(reader));
}

int projfile_read_edge_points(FILE* stream, int E, int* start, int* end, ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    if (E < 1) return KV_OK;
    int rc = projfile_read_section(stream, start, 1, E, PROJFILE_INT32, kTagKanten1, r);
    if (rc == 0) rc = projfile_read_elements(stream, end, 1, E, PROJFILE_INT32, kTagKanten1, r);
    return rc;
}

int projfile_read_edges(FILE* stream, int E, int* start, int* end, int* face1, int* face2,
                        ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    if (E < 1) return KV_OK;
    int rc = projfile_read_edge_points(stream, E, start, end, r);
    if (rc == 0) rc = projfile_read_elements(stream, face1, 1, E, PROJFILE_INT32, kTagKanten1, r);
    if (rc == 0) rc = projfile_read_elements(stream, face2, 1, E, PROJFILE_INT32, kTagKanten1, r);
    return rc;
}

int projfile_read_edge_pens(FILE* stream, int E, int* linetypes, int* pens,
                            ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    if (E < 1) return KV_OK;
    int rc = projfile_read_section(stream, linetypes, 1, E, PROJFILE_INT32, kTagTagKanten2Neu, r);
    if (rc == 0)
        rc = projfile_read_elements(stream, pens, 1, E, PROJFILE_INT32, kTagTagKanten2Neu, r);
    if (rc == 0) return KV_OK;
    // Older files: one base-36 character per value.
    std::vector<unsigned char> chars(2 * static_cast<size_t>(E));
    rc = projfile_read_section(stream, chars.data(), 0, 2LL * E - 1, PROJFILE_CHAR, kTagKanten2, r);
    if (rc != 0) return rc;
    for (int i = 1; i <= E; ++i) {
        linetypes[i] = from_pen_char(chars[i - 1]);
        pens[i] = from_pen_char(chars[E + i - 1]);
    }
    return KV_OK;
}

int projfile_read_faces(FILE* stream, int F, int FI, int** point_list, FaceRecord** records,
                        ProjfileReader* reader) {
    static_assert(sizeof(FaceRecord) == 2 * sizeof(int32_t) && offsetof(FaceRecord, count) == 0);
    ProjfileReader* r = state(reader);
    if (F < 0 || FI < 0) return KV_FAIL;
    std::free(*point_list);
    std::free(*records);
    *point_list = unwritten<int>(static_cast<size_t>(FI) + 1);
    *records = unwritten<FaceRecord>(static_cast<size_t>(F) + 3);
    if (!*point_list || !*records)
        return projfile_fail(r, KV_FAIL, ProjfileFailure::no_memory, kTagFlaechen, -1);
    // Entry 0 and the spare records stay zero; the read fills the rest.
    (*point_list)[0] = 0;
    (*records)[0] = (*records)[F + 1] = (*records)[F + 2] = FaceRecord{0, 0};
    if (F == 0) return KV_OK;
    if (projfile_seek_section(stream, kTagFlaechen, r) != 0) return KV_FAIL;
    if (FI > 0 &&
        projfile_read_elements(stream, *point_list, 1, FI, PROJFILE_INT32, kTagFlaechen, r) != 0)
        return KV_FAIL;
    // The file holds {first index, count} per face, the record {count, start}:
    // the pairs are read into the records' own place and turned round there.
    if (projfile_read_elements(stream, *records, 2, 2LL * F + 1, PROJFILE_INT32, kTagFlaechen, r) !=
        0)
        return KV_FAIL;
    for (int f = 1; f <= F; ++f) {
        FaceRecord& rec = (*records)[f];
        const int32_t start = rec.count, count = rec.start;
        // A run that leaves the point list would send every face walk outside it.
        if (start < 0 || count < 0 || static_cast<int64_t>(start) + count - 1 > FI) {
            const int64_t at = int64_t{FI} + 2LL * (f - 1) + (start < 0 ? 0 : 1);
            return detail(r, -5, ProjfileFailure::bad_reference, kTagFlaechen, at, 4);
        }
        rec = FaceRecord{count, start};
    }
    return KV_OK;
}

int projfile_read_macros(FILE* stream, int M, PartEntry** parts, ProjfileReader* reader) {
    if (M < 0) return KV_FAIL;
    std::free(*parts);
    *parts = unwritten<PartEntry>(static_cast<size_t>(M) + 2);
    if (!*parts) return projfile_fail(reader, KV_FAIL, ProjfileFailure::no_memory, kTagMakros, -1);
    // Entries 0 and M + 1 stay zero; the read fills 1..M.
    std::memset(static_cast<void*>(*parts), 0, sizeof(PartEntry));
    std::memset(static_cast<void*>(*parts + M + 1), 0, sizeof(PartEntry));
    if (M == 0) return KV_OK;
    // The entries are seven packed int32 words, read as one run from entry 1.
    return projfile_read_section(stream, reinterpret_cast<int32_t*>(*parts) + 7, 0, 7LL * M - 1,
                                 PROJFILE_INT32, kTagMakros, state(reader)) == 0
               ? KV_OK
               : KV_FAIL;
}

int projfile_read_reference_points(FILE* stream, Document* doc, ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    const int M = doc->parts.count;
    RefPointTable& t = doc->part_refpts;
    // The counts are read into the table, and the pool gives every item its
    // arrays: nothing is cleared first. Until then a failure leaves every
    // item empty.
    if (doc_refpts_alloc_table_for_reading(M, &t) < 0) return KV_FAIL;
    if (M < 1) return KV_OK;
    if (projfile_read_section(stream, t.counts, 1, M, PROJFILE_INT32, kTagRefPunkte1, r) != 0) {
        doc_refpts_forget_items(M, &t);
        return KV_FAIL;
    }
    // The sum and whether any count is negative in one pass without
    // branches; the first negative count is looked for only when there is one.
    int64_t RP = 0;
    int negative = 0;
    for (int p = 1; p <= M; ++p) {
        RP += t.counts[p];
        negative |= t.counts[p] < 0;
    }
    if (negative != 0) {
        int bad = 1;
        while (t.counts[bad] >= 0) ++bad;
        doc_refpts_forget_items(M, &t);
        return detail(r, KV_FAIL, ProjfileFailure::bad_count, kTagRefPunkte1, bad - 1, 4);
    }
    // The current runs exist when their coordinates were written; they hold
    // exactly the counted points, checked before anything is allocated from
    // the counts: counts lowered below the runs would leave points out.
    const bool current = projfile_any_data(r, {kTagPartRefpunkteKoos});
    if (current &&
        projfile_elements_in_block(r, kTagPartRefpunkteKoos, PROJFILE_DOUBLE) != 3 * RP) {
        doc_refpts_forget_items(M, &t);
        return detail(r, KV_FAIL, ProjfileFailure::bad_count, kTagPartRefpunkteKoos, 0, 8);
    }
    for (int tag : {kTagPartRefpunkteTyp, kTagPartRefpunktePid})
        if (projfile_any_data(r, {tag}) &&
            (!current || projfile_elements_in_block(r, tag, PROJFILE_INT32) != RP)) {
            doc_refpts_forget_items(M, &t);
            return detail(r, KV_FAIL, ProjfileFailure::bad_count, tag, 0, 4);
        }
    if (!current) {
        // The old form keeps at most four points per part.
        for (int p = 1; p <= M; ++p)
            if (t.counts[p] > 4) t.counts[p] = 4;
    }
    // Every part's arrays in the table's own item layout, all in one block:
    // one allocation per read in place of three per part, and a load hands
    // the block on with the table. The current form's columns write every
    // point, so its pool is not cleared first (that would write each page of
    // it twice); whatever a column leaves out is cleared below.
    if (doc_refpts_alloc_pool_for_reading(M, &t, current ? 0 : 1) < 0) {
        doc_refpts_forget_items(M, &t);
        out_of_memory(r, kTagRefPunkte1);
        return KV_FAIL;
    }
    // The highest id the parts' points were given, as the reader saw them.
    uint32_t top = 0;
    auto known_highest = [r](uint32_t id) {
        r->geometry.ref_point_ids_known = true;
        r->geometry.ref_point_id_max = id;
    };
    if (RP == 0) {
        known_highest(0);
        return KV_OK;
    }

    if (current) {
        // The pool holds the points of parts 1..M back to back, as the three
        // columns run over them: each column is read straight into its run.
        int first = 1;
        while (t.counts[first] < 1) ++first;
        double* const coords = t.coords[first] + 4;
        if (projfile_read_section(stream, coords, 0, 3 * RP - 1, PROJFILE_DOUBLE,
                                  kTagPartRefpunkteKoos, r) != 0) {
            std::fill(coords, coords + 3 * RP, 0.0);
            return KV_FAIL;
        }
        // Either of the other columns may be missing: its values stay 0.
        int* const types = t.types[first] + 1;
        if (projfile_read_section(stream, types, 0, RP - 1, PROJFILE_INT32, kTagPartRefpunkteTyp,
                                  r) != 0)
            std::fill(types, types + RP, 0);
        int* const ids = t.ids[first] + 1;
        const bool ids_read =
            projfile_seek_section(stream, kTagPartRefpunktePid, r) == 0 &&
            read_sliced(stream, ids, 0, RP - 1, PROJFILE_INT32, kTagPartRefpunktePid, r,
                        [&top](const int32_t* v, int64_t k) { top = highest(v, k, top); }) == 0;
        if (!ids_read) {
            std::fill(ids, ids + RP, 0);
            top = 0;
        }
        r->error = ProjfileError{};
        known_highest(top);
        return KV_OK;
    }

    // Old form: each part's block of four points (twelve doubles); ids
    // numbered over all parts.
    const int rc = read_in_runs<double>(stream, 12LL * M, PROJFILE_DOUBLE, kTagRefPunkte2, r,
                                        [&](int64_t first, const double* v, int64_t k) {
                                            for (int64_t i = 0; i < k; ++i) {
                                                const int64_t at = first + i;
                                                const int p = static_cast<int>(at / 12) + 1;
                                                const int j = static_cast<int>(at % 12) / 3 + 1;
                                                if (j <= t.counts[p])
                                                    t.coords[p][3 * j + 1 + at % 3] = v[i];
                                            }
                                        });
    if (rc != 0) return rc;
    int id = 0;
    for (int p = 1; p <= M; ++p)
        for (int j = 1; j <= t.counts[p]; ++j) t.ids[p][j] = ++id;
    known_highest(static_cast<uint32_t>(id));
    return KV_OK;
}

int projfile_read_int_column(FILE* stream, int n, int** array, int tag, ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    std::free(*array);
    *array = nullptr;
    if (n < 1 || !projfile_count_fits(r, tag, PROJFILE_INT32, n)) return KV_FAIL;
    int* column = fresh<int>(static_cast<size_t>(n) + 1);
    if (!column) return KV_FAIL;
    if (projfile_read_section(stream, column, 1, n, PROJFILE_INT32, tag, r) != 0) {
        std::free(column);
        return KV_FAIL;
    }
    *array = column;
    return KV_OK;
}

int projfile_read_int_pair_columns(FILE* stream, int n, AssocRecord** array, int first_tag,
                                   int second_tag, ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    std::free(*array);
    *array = nullptr;
    if (n < 1 || !projfile_count_fits(r, first_tag, PROJFILE_INT32, n) ||
        !projfile_count_fits(r, second_tag, PROJFILE_INT32, n))
        return KV_FAIL;
    std::vector<uint32_t> keys(static_cast<size_t>(n) + 1);
    std::vector<int32_t> types(static_cast<size_t>(n) + 1);
    if (projfile_read_section(stream, keys.data(), 1, n, PROJFILE_INT32, first_tag, r) != 0 ||
        projfile_read_section(stream, types.data(), 1, n, PROJFILE_INT32, second_tag, r) != 0)
        return KV_FAIL;
    AssocRecord* column = fresh<AssocRecord>(static_cast<size_t>(n) + 1);
    if (!column) return KV_FAIL;
    for (int i = 1; i <= n; ++i) column[i] = AssocRecord{keys[i], types[i]};
    *array = column;
    return KV_OK;
}

int projfile_read_own_coos(FILE* stream, int n, double** systems, int tag, ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    if (n < 1 || !projfile_count_fits(r, tag, PROJFILE_DOUBLE, int64_t{kCoosWords} * n))
        return KV_FAIL;
    // The read fills every record but record 0: the column is not cleared
    // first (that would write every page of it twice).
    double* column = unwritten<double>(kCoosWords * (static_cast<size_t>(n) + 1));
    if (!column) return KV_FAIL;
    std::fill(column, column + kCoosWords, 0.0);
    if (projfile_read_section(stream, column + kCoosWords, 0, int64_t{kCoosWords} * n - 1,
                              PROJFILE_DOUBLE, tag, r) != 0) {
        std::free(column);
        return KV_FAIL;
    }
    std::free(*systems);
    *systems = column;
    return KV_OK;
}

bool projfile_read_geometry(FILE* stream, Document* doc, ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    const int P = doc->points.count, E = doc->edges.count, F = doc->faces.count,
              M = doc->parts.count;
    r->geometry = ProjfileGeometryFacts{};

    if (P > 0) {
        if (doc_alloc_points_for_reading(doc) != 0) return out_of_memory(r, kTagPunkte);
        const int read = read_points_measured(stream, P, doc->points.coords, r);
        doc_points_set_unread(doc);
        if (read != 0) return false;
        projfile_read_int_column(stream, P, &doc->points.ids, kTagPointPid, r);
        projfile_read_int_pair_columns(stream, P, &doc->points.assoc, kTagPointAssPidUint,
                                       kTagPointAssPidInt, r);
    }
    // The part table ahead of the edges and faces, so that they are checked
    // against their parts as they come in. Reading it early decides nothing:
    // a failure leaves no record and the table is read at its place below.
    PartsAhead ahead;
    bool parts_read = false;
    if (M > 0) {
        const ProjfileError error = r->error, damage = r->damage;
        parts_read = projfile_read_macros(stream, M, &doc->parts.entries, r) == 0;
        if (!parts_read) {
            r->error = error;
            r->damage = damage;
        }
        if (parts_read && parts_back_to_back(doc->parts.entries, M, P, F, E)) {
            ahead.parts = doc->parts.entries;
            ahead.M = M;
        }
    }
    // The references are checked slice by slice as they come in; only a
    // file that fails is walked again, for the place of the first fault.
    SliceFindings edges_found, faces_found;
    bool runs_filled = true;
    if (E > 0) {
        EdgeTable& e = doc->edges;
        if (doc_alloc_edges_for_reading(doc) != 0) return out_of_memory(r, kTagKanten1);
        const ProjfileError error = r->error, damage = r->damage;
        bool read = ahead.parts && read_edges_ahead(stream, e, P, F, r, edges_found, ahead) == 0;
        if (ahead.parts && !read) {
            r->error = error;
            r->damage = damage;
            edges_found = SliceFindings{};
            ahead.parts = nullptr;
        }
        if (!read && read_edges_checked(stream, e, P, F, r, edges_found) != 0) {
            doc_edges_set_unread(doc);
            return false;
        }
        doc_edges_set_unread(doc);
        projfile_read_int_column(stream, E, &e.ids, kTagEdgePid, r);
        projfile_read_int_pair_columns(stream, E, &e.assoc, kTagEdgeAssPidUint, kTagEdgeAssPidInt,
                                       r);
    }
    if (F > 0) {
        FaceTable& f = doc->faces;
        const ProjfileError error = r->error, damage = r->damage;
        const bool read =
            ahead.parts && read_faces_ahead(stream, f, P, r, faces_found, &runs_filled, ahead) == 0;
        if (ahead.parts && !read) {
            r->error = error;
            r->damage = damage;
            faces_found = SliceFindings{};
            runs_filled = true;
            ahead.parts = nullptr;
        }
        if (!read && read_faces_checked(stream, f, P, r, faces_found, &runs_filled) != 0)
            return false;
        f.capacity = F;
        f.index_capacity = f.index_used;
        projfile_read_int_column(stream, F, &f.ids, kTagFacePid, r);
        projfile_read_int_pair_columns(stream, F, &f.assoc, kTagFaceAssPidUint, kTagFaceAssPidInt,
                                       r);
    }
    // Stored references must stay inside the tables they point into.
    if (faces_found.beyond && !face_points_ok(doc, r)) return false;
    if (edges_found.beyond && !edges_ok(doc, r)) return false;
    ProjfileGeometryFacts& facts = r->geometry;
    facts.references_valid = !faces_found.invalid && !edges_found.invalid;
    facts.face_runs_valid = runs_filled;
    facts.face_entries_positive = !faces_found.negative;
    facts.edge_pens_in_range = !edges_found.off_range;
    if (M < 1) {
        r->error = ProjfileError{};
        return true;
    }
    if (!parts_read && projfile_read_macros(stream, M, &doc->parts.entries, r) != 0) return false;
    doc->parts.capacity = M;
    // Parts found back to back over the tables hold every run inside them.
    if (!ahead.parts && !parts_ok(doc, r)) return false;
    if (!(ahead.parts && ahead.inside) && !elements_inside_parts(doc, r)) return false;
    if (projfile_read_reference_points(stream, doc, r) != 0) return false;
    projfile_read_own_coos(stream, M, &doc->own_coos, kTagPartOwnCoos, r);
    facts.parts_compact = ahead.parts != nullptr && ahead.inside;
    // Missing optional columns leave their failure behind: forget it.
    r->error = ProjfileError{};
    return true;
}

// =============================================================================
// Writing
// =============================================================================

int projfile_write_id_column(FILE* stream, int n, const int* ids, int tag) {
    if (!ids) return KV_OK;
    if (projfile_write_section(stream, n > 0 ? ids + 1 : nullptr, n, PROJFILE_INT32, tag) != 0)
        return KV_FAIL;
    return projfile_end_section(stream, PROJFILE_INT32, tag) < 0 ? KV_FAIL : KV_OK;
}

int projfile_write_id_pairs(FILE* stream, int n, const AssocRecord* pairs, int first_tag,
                            int second_tag) {
    if (!pairs) return KV_OK;
    std::vector<int32_t> words;
    try {
        words.resize(static_cast<size_t>(n > 0 ? n : 0) + 1);
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
    for (int i = 1; i <= n; ++i) words[i] = static_cast<int32_t>(pairs[i].key);
    if (projfile_write_section(stream, n > 0 ? words.data() + 1 : nullptr, n, PROJFILE_INT32,
                               first_tag) != 0 ||
        projfile_end_section(stream, PROJFILE_INT32, first_tag) < 0)
        return KV_FAIL;
    for (int i = 1; i <= n; ++i) words[i] = pairs[i].type;
    if (projfile_write_section(stream, n > 0 ? words.data() + 1 : nullptr, n, PROJFILE_INT32,
                               second_tag) != 0 ||
        projfile_end_section(stream, PROJFILE_INT32, second_tag) < 0)
        return KV_FAIL;
    return KV_OK;
}

int projfile_write_own_coordinate_systems(FILE* stream, int count, const double* systems, int tag) {
    if (count <= 0 || !systems) return KV_FAIL;
    return projfile_write_section(stream, systems + kCoosWords, int64_t{kCoosWords} * count,
                                  PROJFILE_DOUBLE, tag) == 0
               ? KV_OK
               : KV_FAIL;
}

int projfile_edge_pen_chars(int E, const int* linetypes, const int* pens, char** linetype_chars,
                            char** pen_chars) {
    *linetype_chars = nullptr;
    *pen_chars = nullptr;
    const size_t n = static_cast<size_t>(E > 0 ? E : 0) + 3;
    char* a = fresh<char>(n);
    char* b = fresh<char>(n);
    if (!a || !b) {
        std::free(a);
        std::free(b);
        return KV_FAIL;
    }
    a[0] = b[0] = ' ';
    for (int i = 1; i <= E; ++i) {
        a[i] = pen_char(linetypes ? linetypes[i] : 0);
        b[i] = pen_char(pens ? pens[i] : 0);
    }
    *linetype_chars = a;
    *pen_chars = b;
    return KV_OK;
}

int projfile_write_points(FILE* stream, Document* doc) {
    const int P = doc_point_count(doc, -1);
    const PointTable& t = doc->points;
    if (projfile_write_section(stream, P > 0 && t.coords ? t.coords + 4 : nullptr, 3LL * P,
                               PROJFILE_DOUBLE, kTagPunkte) != 0)
        return -6;
    // The id columns are optional: the reader leaves them absent when missing.
    projfile_write_id_column(stream, P, t.ids, kTagPointPid);
    projfile_write_id_pairs(stream, P, t.assoc, kTagPointAssPidUint, kTagPointAssPidInt);
    return KV_OK;
}

int projfile_write_edges(FILE* stream, Document* doc, int edge_attributes) {
    const int E = doc_edge_count(doc, -1);
    const EdgeTable& t = doc->edges;
    const bool have = E > 0 && t.start;
    if (projfile_begin_section(stream, 4LL * E, PROJFILE_INT32, kTagKanten1) != 0) return -7;
    if (have) {
        if (projfile_write_elements(stream, t.start + 1, E, PROJFILE_INT32, kTagKanten1) != 0)
            return -7;
        if (projfile_write_elements(stream, t.end + 1, E, PROJFILE_INT32, kTagKanten1) != 0)
            return -8;
        if (projfile_write_elements(stream, t.face1 + 1, E, PROJFILE_INT32, kTagKanten1) != 0)
            return -9;
        if (projfile_write_elements(stream, t.face2 + 1, E, PROJFILE_INT32, kTagKanten1) != 0)
            return -10;
    }
    char* lt_chars = nullptr;
    char* pen_chars = nullptr;
    if (projfile_edge_pen_chars(E, have ? t.linetype : nullptr, have ? t.pen : nullptr, &lt_chars,
                                &pen_chars) == 0) {
        int rc = 0;
        if (projfile_begin_section(stream, 2LL * E, PROJFILE_CHAR, kTagKanten2) != 0 ||
            (E > 0 &&
             projfile_write_elements(stream, lt_chars + 1, E, PROJFILE_CHAR, kTagKanten2) != 0))
            rc = -11;
        else if (E > 0 &&
                 projfile_write_elements(stream, pen_chars + 1, E, PROJFILE_CHAR, kTagKanten2) != 0)
            rc = -12;
        std::free(lt_chars);
        std::free(pen_chars);
        if (rc != 0) return rc;
    }
    if (projfile_begin_section(stream, 2LL * E, PROJFILE_INT32, kTagTagKanten2Neu) != 0) return -11;
    if (have) {
        if (projfile_write_elements(stream, t.linetype + 1, E, PROJFILE_INT32, kTagTagKanten2Neu) !=
            0)
            return -11;
        if (projfile_write_elements(stream, t.pen + 1, E, PROJFILE_INT32, kTagTagKanten2Neu) != 0)
            return -12;
    }
    if (edge_attributes == 1) {
        if (projfile_write_edge_attributes(stream, E, t.attributes) != 0) return -13;
        if (projfile_write_face_coatings(doc, stream) != 0) return -14;
    }
    projfile_write_id_column(stream, E, t.ids, kTagEdgePid);
    projfile_write_id_pairs(stream, E, t.assoc, kTagEdgeAssPidUint, kTagEdgeAssPidInt);
    return KV_OK;
}

int projfile_write_faces(FILE* stream, Document* doc) {
    const int F = doc_face_count(doc, -1);
    const int FI = doc_face_index_used(doc, -1);
    const FaceTable& t = doc->faces;
    std::vector<int32_t> values;
    try {
        values.resize(2 * static_cast<size_t>(F > 0 ? F : 0) + 2);
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
    if (projfile_begin_section(stream, int64_t{FI} + 2LL * F, PROJFILE_INT32, kTagFlaechen) != 0)
        return -15;
    if (FI > 0 && t.indices &&
        projfile_write_elements(stream, t.indices + 1, FI, PROJFILE_INT32, kTagFlaechen) != 0)
        return -15;
    if (F > 0 && t.records) {
        for (int f = 1; f <= F; ++f) {
            values[2 * (f - 1)] = t.records[f].start;
            values[2 * (f - 1) + 1] = t.records[f].count;
        }
        if (projfile_write_elements(stream, values.data(), 2LL * F, PROJFILE_INT32, kTagFlaechen) !=
            0)
            return -16;
    }
    // Hatch keys and coating ids, face by face, 1-based.
    for (int f = 1; f <= F; ++f) values[f] = t.hatch ? t.hatch[f].hatchKey : 0;
    hatch_write_face_hatch_keys(values.data(), F, stream);
    for (int f = 1; f <= F; ++f) values[f] = t.hatch ? t.hatch[f].coveringId : 0;
    hatch_write_face_covering_ids(values.data(), F, stream);
    projfile_write_id_column(stream, F, t.ids, kTagFacePid);
    projfile_write_id_pairs(stream, F, t.assoc, kTagFaceAssPidUint, kTagFaceAssPidInt);
    return KV_OK;
}

int projfile_write_macros_refpoints(FILE* stream, Document* doc, const int column_flags[38]) {
    const int M = doc_part_count(doc, -1);
    const bool have = M > 0 && doc->parts.entries;
    if (projfile_write_section(
            stream, have ? reinterpret_cast<const int32_t*>(doc->parts.entries) + 7 : nullptr,
            7LL * M, PROJFILE_INT32, kTagMakros) != 0)
        return -17;
    std::vector<int32_t> counts(static_cast<size_t>(M > 0 ? M : 0) + 1);
    for (int p = 1; p <= M; ++p) counts[p] = doc_part_ref_point_count(*doc, p);
    if (projfile_write_section(stream, M > 0 ? counts.data() + 1 : nullptr, M, PROJFILE_INT32,
                               kTagRefPunkte1) != 0)
        return -18;
    unsigned char* firsts = nullptr;
    if (projfile_collect_part_ref_points(*doc, &firsts) != 0) return -19;
    // Part 1's block of twelve doubles starts at byte 128.
    const int rc2 = projfile_write_section(stream, M > 0 ? firsts + 128 : nullptr, 12LL * M,
                                           PROJFILE_DOUBLE, kTagRefPunkte2);
    std::free(firsts);
    if (rc2 != 0) return -19;

    int64_t RP = 0;
    for (int p = 1; p <= M; ++p) RP += counts[p];
    if (RP > 0) {
        std::vector<double> koos;
        std::vector<int32_t> types, ids;
        try {
            koos.reserve(3 * static_cast<size_t>(RP));
            types.reserve(static_cast<size_t>(RP));
            ids.reserve(static_cast<size_t>(RP));
        } catch (const std::bad_alloc&) {
            return -19;
        }
        const RefPointTable& t = doc->part_refpts;
        for (int p = 1; p <= M; ++p) {
            for (int j = 1; j <= counts[p]; ++j) {
                const double* c = t.coords[p] ? t.coords[p] + 3 * j + 1 : nullptr;
                koos.push_back(c ? c[0] : 0.0);
                koos.push_back(c ? c[1] : 0.0);
                koos.push_back(c ? c[2] : 0.0);
                types.push_back(t.types[p] ? t.types[p][j] : 0);
                ids.push_back(t.ids[p] ? t.ids[p][j] : 0);
            }
        }
        if (projfile_write_section(stream, koos.data(), 3 * RP, PROJFILE_DOUBLE,
                                   kTagPartRefpunkteKoos) != 0 ||
            projfile_write_section(stream, types.data(), RP, PROJFILE_INT32,
                                   kTagPartRefpunkteTyp) != 0 ||
            projfile_write_section(stream, ids.data(), RP, PROJFILE_INT32, kTagPartRefpunktePid) !=
                0)
            return -19;
    }
    // Parts without their own systems write none; the reader leaves them unset.
    projfile_write_own_coordinate_systems(stream, M, doc->own_coos, kTagPartOwnCoos);
    const int rc = projfile_write_part_attributes(stream, M, 1, &doc->part_info,
                                                  &doc->part_attributes, column_flags);
    if (rc != 0) return rc;
    if (doc->triangles && doc->normals)
        projfile_write_part_triangulation(stream, M, &doc->parts, doc->triangles, doc->normals);
    return KV_OK;
}
