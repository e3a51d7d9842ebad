// Compaction and repair of the geometry tables.
#include "model/compaction.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "model/change_notify.h"
#include "model/element_moves.h"
#include "model/geometry_tables.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/services_used.h"

namespace {

int sign_of(int v) {
    return v < 0 ? -1 : 1;
}
int magnitude(int v) {
    return v < 0 ? -v : v;
}

bool faces_absent(const PartEntry& e) {
    return e.last_face < e.first_face;
}
bool edges_absent(const PartEntry& e) {
    return e.last_edge < e.first_edge || (e.first_edge == 0 && e.last_edge == 0);
}

// Follows the cycles of a renumbering map (old number -> new number, -1
// dropped, 0 unassigned) with one carried element, so that each element
// lands at its new number; a chain ends at a dropped or unassigned slot or
// back at its start. The map is consumed.
template <class Get, class Put>
void permute(int count, int* map, Get get, Put put) {
    for (int i = 1; i <= count; ++i) {
        if (map[i] == i || map[i] <= 0) continue;
        auto carried = get(i);
        int b = map[i];
        map[i] = 0;
        while (b >= 1) {
            auto next = get(b);
            put(b, carried);
            carried = next;
            const int nb = map[b];
            map[b] = b;
            b = nb;
        }
    }
}

// Copies `len` elements of one column from slot `from` to slot `to`; the
// two runs may overlap. A null column is left alone.
template <class T>
void move_column(T* column, int to, int from, int len, int width = 1) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (column == nullptr || len <= 0) return;
    std::memmove(column + static_cast<std::size_t>(to) * width,
                 column + static_cast<std::size_t>(from) * width,
                 static_cast<std::size_t>(len) * width * sizeof(T));
}

// The same move without the cycles, for new numbers 1..k that follow each
// other without holes. The few elements that move up are copied aside
// first. Then, in the order of the old numbers, every element that moves
// down finds its new slot free: that slot's old element has a lower number,
// so it has already moved down, been copied aside or been dropped, and no
// write so far reached the element's own slot (each went below its
// source). A run of such elements with consecutive numbers moves with one
// memmove per column (move_run(to, from, len)); the elements copied aside
// go to their slots last. No work array as large as the table is needed;
// a compacted table is mostly such runs. Falls back to the cycles when the
// copies cannot be had or the new numbers leave a hole. The map is left as
// it was unless the fallback ran.
template <class Element, class Get, class Put, class MoveRun>
void permute_runs(int count, int* map, Get get, Put put, MoveRun move_run) {
    int top = 0, kept = 0;
    std::size_t up = 0;
    for (int i = 1; i <= count; ++i) {
        const int to = map[i];
        if (to < 1) continue;
        ++kept;
        top = std::max(top, to);
        if (to > i) ++up;
    }
    if (top == 0) return;
    std::unique_ptr<Element[]> saved(up > 0 ? new (std::nothrow) Element[up] : nullptr);
    if (kept != top || (up > 0 && !saved)) {
        permute(count, map, get, put);
        return;
    }
    std::size_t s = 0;
    for (int i = 1; i <= count; ++i)
        if (map[i] > i) saved[s++] = get(i);
    for (int i = 1; i <= count;) {
        const int to = map[i];
        if (to < 1 || to >= i) {
            ++i;
            continue;
        }
        int len = 1;
        while (i + len <= count && map[i + len] == to + len) ++len;
        move_run(to, i, len);
        i += len;
    }
    s = 0;
    for (int i = 1; i <= count; ++i)
        if (map[i] > i) put(map[i], saved[s++]);
}

// The loops of a face's run: a positive entry after a negative one (or at
// the start) opens a loop.
int loop_count(const int* idx, const FaceRecord& r) {
    int loops = 0;
    bool in_loop = false;
    for (int k = r.start; k < r.start + r.count; ++k) {
        if (idx[k] > 0 && !in_loop) ++loops;
        in_loop = idx[k] > 0;
    }
    return loops;
}

// The entries of a face's run, scanned in order: none is 0 or the one
// value without a magnitude, each passes entry_ok (position, value), every
// negative entry comes after at least three points of its loop, and the last
// loop has at least three points.
template <class EntryOk>
bool loops_valid(const int* idx, const FaceRecord& r, EntryOk entry_ok) {
    bool in_loop = false;
    int loop_points = 0;
    for (int k = r.start; k < r.start + r.count; ++k) {
        const int v = idx[k];
        if (v == 0 || v == INT32_MIN || !entry_ok(k, v)) return false;
        if (v > 0) {
            if (!in_loop) loop_points = 0;
            in_loop = true;
            ++loop_points;
        } else {
            if (!in_loop || loop_points < 3) return false;
            in_loop = false;
        }
    }
    return !in_loop || loop_points >= 3;
}

// The entries of a face's run in order, each with the first point of its
// loop (a closing entry: of the loop it closes): entry(position, closing,
// loop's first point). Stops and answers true when entry does.
template <class Entry>
bool each_loop_entry(const int* idx, const FaceRecord& r, Entry entry) {
    int loop_first = 0;
    bool in_loop = false;
    for (int k = r.start; k < r.start + r.count; ++k) {
        const bool closing = idx[k] <= 0;
        if (!closing && !in_loop) loop_first = idx[k];
        in_loop = !closing;
        if (entry(k, closing, loop_first)) return true;
    }
    return false;
}

// An edge's two faces with those that `keep` refuses taken out; a lone face
// sits in the first slot.
template <class Keep>
std::pair<int, int> kept_faces(int f1, int f2, Keep keep) {
    if (f1 != 0 && !keep(f1)) f1 = 0;
    if (f2 != 0 && !keep(f2)) f2 = 0;
    return f1 == 0 ? std::pair{f2, 0} : std::pair{f1, f2};
}

// A renumbering map that starts all zero. calloc gives a large block as
// fresh pages that the system hands out zeroed, so nothing is written up
// front and each page is touched first when numbering reaches it.
class ZeroMap {
public:
    bool make(std::size_t n) {
        block_.reset(static_cast<int*>(std::calloc(n, sizeof(int))));
        return block_ != nullptr;
    }
    int& operator[](std::size_t i) { return block_[i]; }
    int operator[](std::size_t i) const { return block_[i]; }
    int* data() { return block_.get(); }

private:
    struct Free {
        void operator()(int* p) const { std::free(p); }
    };
    std::unique_ptr<int[], Free> block_;
};

struct Compactor {
    Document* doc;
    int P, N, F, U, E;
    ZeroMap pmap, nmap, fmap, emap, imap;
    int next_part = 1, next_point = 1, next_face = 1, next_edge = 1, next_index = 1;

    // A face is valid when its run lies in the used entries, it has at least
    // three entries not taken by an earlier face, every entry names a point
    // the predicate accepts, and every loop has at least three points
    // before its closing negative entry.
    template <class Accept>
    bool face_valid(int f, Accept accept) const {
        const FaceRecord r = doc->faces.records[f];
        if (r.start < 1 || r.count < 3 || static_cast<long long>(r.start) + r.count - 1 > U)
            return false;
        return loops_valid(doc->faces.indices, r,
                           [&](int k, int v) { return imap[k] == 0 && accept(magnitude(v)); });
    }

    // Closing entries become minus their loop's first point; a face of one
    // loop loses them. Kept entries get the next index numbers.
    void take_face(int f) {
        FaceRecord& r = doc->faces.records[f];
        int* idx = doc->faces.indices;
        const int loops = loop_count(idx, r);
        const int first_new = next_index;
        each_loop_entry(idx, r, [&](int k, bool closing, int loop_first) {
            if (closing && loops == 1) {
                imap[k] = -1;
                return false;
            }
            if (closing) idx[k] = -loop_first;
            imap[k] = next_index++;
            return false;
        });
        r.start = first_new;
        r.count = next_index - first_new;
        fmap[f] = next_face++;
    }

    // Keeps an edge's faces that pass; a lone face sits in the first slot.
    template <class Keep>
    void take_edge(int e, Keep keep) {
        EdgeTable& t = doc->edges;
        std::tie(t.face1[e], t.face2[e]) = kept_faces(t.face1[e], t.face2[e], keep);
        emap[e] = next_edge++;
    }

    bool overlaps(const PartEntry& pe) const {
        for (int i = pe.first_point; i <= pe.last_point; ++i)
            if (nmap[i] != 0) return true;
        if (!faces_absent(pe))
            for (int f = pe.first_face; f <= pe.last_face; ++f)
                if (fmap[f] != 0) return true;
        if (!edges_absent(pe))
            for (int e = pe.first_edge; e <= pe.last_edge; ++e)
                if (emap[e] != 0) return true;
        return false;
    }

    void number_parts() {
        for (int p = 1; p <= P; ++p) {
            PartEntry& pe = doc->parts.entries[p];
            const bool ok = 1 <= pe.first_point && pe.first_point <= pe.last_point &&
                            pe.last_point <= N &&
                            (faces_absent(pe) || (1 <= pe.first_face && pe.last_face <= F)) &&
                            (edges_absent(pe) || (1 <= pe.first_edge && pe.last_edge <= E));
            if (!ok || overlaps(pe)) {
                pmap[p] = -1;
                continue;
            }
            const int fp = pe.first_point, lp = pe.last_point;
            const int new_fp = next_point;
            for (int i = fp; i <= lp; ++i) nmap[i] = next_point++;
            const int new_ff = next_face;
            if (!faces_absent(pe)) {
                for (int f = pe.first_face; f <= pe.last_face; ++f) {
                    if (face_valid(f, [fp, lp](int v) { return v >= fp && v <= lp; }))
                        take_face(f);
                    else
                        fmap[f] = -1;
                }
            }
            const int new_fe = next_edge;
            if (!edges_absent(pe)) {
                const int ff = pe.first_face, lf = pe.last_face;
                for (int e = pe.first_edge; e <= pe.last_edge; ++e) {
                    const int s = magnitude(doc->edges.start[e]), t = magnitude(doc->edges.end[e]);
                    if (s < fp || s > lp || t < fp || t > lp) {
                        emap[e] = -1;
                        continue;
                    }
                    take_edge(e, [&](int f) { return f >= ff && f <= lf && fmap[f] != -1; });
                }
            }
            pe.first_point = new_fp;
            pe.last_point = next_point - 1;
            pe.first_face = next_face > new_ff ? new_ff : 1;
            pe.last_face = next_face > new_ff ? next_face - 1 : 0;
            pe.first_edge = next_edge > new_fe ? new_fe : 1;
            pe.last_edge = next_edge > new_fe ? next_edge - 1 : 0;
            pmap[p] = next_part++;
        }
    }

    // Elements of no kept part; answers the number of leftover points.
    int number_leftovers(int* first_point, int* first_face, int* first_edge) {
        *first_point = next_point;
        for (int i = 1; i <= N; ++i)
            if (nmap[i] == 0) nmap[i] = next_point++;
        const int lp0 = *first_point;
        auto leftover_point = [&](int v) { return v >= 1 && v <= N && nmap[v] >= lp0; };
        *first_face = next_face;
        for (int f = 1; f <= F; ++f) {
            if (fmap[f] != 0) continue;
            if (face_valid(f, leftover_point))
                take_face(f);
            else
                fmap[f] = -1;
        }
        const int lf0 = *first_face;
        *first_edge = next_edge;
        for (int e = 1; e <= E; ++e) {
            if (emap[e] != 0) continue;
            if (!leftover_point(magnitude(doc->edges.start[e])) ||
                !leftover_point(magnitude(doc->edges.end[e]))) {
                emap[e] = -1;
                continue;
            }
            take_edge(e, [&](int f) { return f >= 1 && f <= F && fmap[f] >= lf0; });
        }
        return next_point - *first_point;
    }

    // True when every kept element keeps its number and nothing is dropped:
    // the tables are already compact and no move or renumbering is needed.
    bool is_identity() const {
        if (next_part - 1 != P || next_point - 1 != N || next_face - 1 != F || next_edge - 1 != E ||
            next_index - 1 != U)
            return false;
        auto same = [](const ZeroMap& map, int n) {
            for (int i = 1; i <= n; ++i)
                if (map[static_cast<std::size_t>(i)] != i) return false;
            return true;
        };
        return same(pmap, P) && same(nmap, N) && same(fmap, F) && same(emap, E) && same(imap, U);
    }
};

// The one walk over part p's faces and edges that both the check and the
// repair make. What it puts right: a closing entry of a face of several
// loops that does not repeat its loop's first point; an edge face outside
// the part, or a face only in the second place; the ranges of an absent face
// or edge run not in their empty form. With a const Document it only looks
// and answers at the first thing it would write; with a Document it writes
// them all and answers whether a face entry or an edge's faces changed (the
// empty ranges are not counted).
template <typename Doc>
bool normalise_walk(Doc* doc, int p) {
    constexpr bool kRepair = !std::is_const_v<Doc>;
    using Int = std::conditional_t<kRepair, int, const int>;
    Int* idx = doc->faces.indices;
    Int* face1 = doc->edges.face1;
    Int* face2 = doc->edges.face2;
    auto& pe = doc->parts.entries[p];
    bool changed = false;
    // A value the walk wants: true when it differs (then the repair writes it).
    auto put = [](auto& at, int v) {
        if (at == v) return false;
        if constexpr (kRepair) at = v;
        return true;
    };
    if (!faces_absent(pe)) {
        for (int f = pe.first_face; f <= pe.last_face; ++f) {
            const FaceRecord r = doc->faces.records[f];
            if (loop_count(idx, r) < 2) continue;
            const bool stop = each_loop_entry(idx, r, [&](int k, bool closing, int loop_first) {
                if (!closing || !put(idx[k], -loop_first)) return false;
                changed = true;
                return !kRepair;
            });
            if (stop) return true;
        }
    }
    if (!edges_absent(pe)) {
        const int ff = pe.first_face, lf = pe.last_face;
        auto keep = [ff, lf](int f) { return f >= ff && f <= lf; };
        for (int e = pe.first_edge; e <= pe.last_edge; ++e) {
            const auto [f1, f2] = kept_faces(face1[e], face2[e], keep);
            // Both are put: the check must not stop before the second differs.
            const bool first = put(face1[e], f1);
            if (put(face2[e], f2) || first) {
                if (!kRepair) return true;
                changed = true;
            }
        }
    } else if (put(pe.first_edge, 1) | put(pe.last_edge, 0)) {
        if (!kRepair) return true;
    }
    if (faces_absent(pe) && (put(pe.first_face, 1) | put(pe.last_face, 0))) {
        if (!kRepair) return true;
    }
    return changed;
}

// Whether normalise_part would write anything for part p. Reads only.
bool normalise_needed(const Document* doc, int p) {
    return normalise_walk(doc, p);
}

// What the walk of one part's entries and edges found.
enum class PartCheck { compact, rewrite, not_compact, slow };

// What the passes over a part's face entries and edges find; several at
// once are or-ed together.
enum : unsigned {
    kEntryNegative = 1,    // a negative entry: a face of several loops, or a closed one
    kEntryOutside = 2,     // an entry (as unsigned) that is not a point of the part
    kEdgeEndOutside = 4,   // an edge end whose magnitude is not a point of the part
    kEdgeFaceOutside = 8,  // an edge face not 0 and not a face of the part
    kEdgeLoneSecond = 16,  // a second face without a first
};

// Part pe's face entries lo..hi and edges lo..hi, straight passes without
// early exits, which keep pace with the memory holding the tables.
unsigned entries_findings(const PartEntry& pe, const int* idx, int lo, int hi) {
    const uint32_t fp = static_cast<uint32_t>(pe.first_point);
    const uint32_t span = static_cast<uint32_t>(pe.last_point) - fp;
    int outside = 0, negative = 0;
    // 64-bit steps: a run may end near the top of int.
    for (int64_t k = lo; k <= hi; ++k) {
        const int v = idx[k];
        negative |= v < 0;
        outside |= static_cast<uint32_t>(v) - fp > span;
    }
    return (negative ? kEntryNegative : 0u) | (outside ? kEntryOutside : 0u);
}

unsigned edges_findings(const PartEntry& pe, const EdgeTable& t, int lo, int hi) {
    const uint32_t fp = static_cast<uint32_t>(pe.first_point);
    const uint32_t span = static_cast<uint32_t>(pe.last_point) - fp;
    // With faces absent every face is outside: first face 0 and span 0
    // leave only 0 inside, and 0 is not looked at.
    const bool none = faces_absent(pe);
    const uint32_t ff = none ? 0u : static_cast<uint32_t>(pe.first_face);
    const uint32_t fspan = none ? 0u : static_cast<uint32_t>(pe.last_face) - ff;
    int ends_outside = 0, faces_outside = 0, lone_second = 0;
    for (int64_t e = lo; e <= hi; ++e) {
        const int a = t.start[e], b = t.end[e], f1 = t.face1[e], f2 = t.face2[e];
        const uint32_t ma = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
        const uint32_t mb = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
        ends_outside |= (ma - fp > span) | (mb - fp > span);
        faces_outside |= ((f1 != 0) & (static_cast<uint32_t>(f1) - ff > fspan)) |
                         ((f2 != 0) & (static_cast<uint32_t>(f2) - ff > fspan));
        lone_second |= (f1 == 0) & (f2 != 0);
    }
    return (ends_outside ? kEdgeEndOutside : 0u) | (faces_outside ? kEdgeFaceOutside : 0u) |
           (lone_second ? kEdgeLoneSecond : 0u);
}

// The same passes in the processor's 512-bit instructions (chosen at run
// time): sixteen entries or edges a step, the last step of a run masked to
// its end, so that a part of a few faces costs a step or two per column
// instead of a loop with its tail. Same answers.
#if defined(__x86_64__)
[[gnu::target("avx512f")]] inline __mmask16 lanes_left(int left) {
    return left >= 16 ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << left) - 1);
}

// What the passes find, as masks of lanes or-ed over the steps (and over
// several parts when one call checks many).
struct EntryMasks {
    __mmask16 outside = 0, negative = 0;
};
struct EdgeMasks {
    __mmask16 ends_outside = 0, faces_outside = 0, lone_second = 0;
};

[[gnu::target("avx512f")]] inline void entries_masks_avx512(const PartEntry& pe, const int* idx,
                                                            int lo, int hi, EntryMasks& found) {
    const __m512i first_point = _mm512_set1_epi32(pe.first_point);
    const __m512i span = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(pe.last_point) -
                                                            static_cast<uint32_t>(pe.first_point)));
    for (int64_t k = lo; k <= hi; k += 16) {
        const __mmask16 m = lanes_left(static_cast<int>(hi - k + 1));
        const __m512i v = _mm512_maskz_loadu_epi32(m, idx + k);
        found.negative |= _mm512_mask_cmplt_epi32_mask(m, v, _mm512_setzero_si512());
        found.outside |= _mm512_mask_cmpgt_epu32_mask(m, _mm512_sub_epi32(v, first_point), span);
    }
}

[[gnu::target("avx512f")]] inline void edges_masks_avx512(const PartEntry& pe, const EdgeTable& t,
                                                          int lo, int hi, EdgeMasks& found) {
    const __m512i first_point = _mm512_set1_epi32(pe.first_point);
    const __m512i span = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(pe.last_point) -
                                                            static_cast<uint32_t>(pe.first_point)));
    const bool none = faces_absent(pe);
    const __m512i first_face = _mm512_set1_epi32(none ? 0 : pe.first_face);
    const __m512i face_span =
        _mm512_set1_epi32(none ? 0
                               : static_cast<int>(static_cast<uint32_t>(pe.last_face) -
                                                  static_cast<uint32_t>(pe.first_face)));
    for (int64_t e = lo; e <= hi; e += 16) {
        const __mmask16 m = lanes_left(static_cast<int>(hi - e + 1));
        const __m512i a = _mm512_maskz_abs_epi32(m, _mm512_maskz_loadu_epi32(m, t.start + e));
        const __m512i b = _mm512_maskz_abs_epi32(m, _mm512_maskz_loadu_epi32(m, t.end + e));
        found.ends_outside = _kor_mask16(
            found.ends_outside,
            _kor_mask16(_mm512_mask_cmpgt_epu32_mask(m, _mm512_sub_epi32(a, first_point), span),
                        _mm512_mask_cmpgt_epu32_mask(m, _mm512_sub_epi32(b, first_point), span)));
        const __m512i f1 = _mm512_maskz_loadu_epi32(m, t.face1 + e);
        const __m512i f2 = _mm512_maskz_loadu_epi32(m, t.face2 + e);
        const __mmask16 has1 = _mm512_test_epi32_mask(f1, f1);
        const __mmask16 has2 = _mm512_test_epi32_mask(f2, f2);
        found.faces_outside = _kor_mask16(
            found.faces_outside,
            _kor_mask16(
                _mm512_mask_cmpgt_epu32_mask(has1, _mm512_sub_epi32(f1, first_face), face_span),
                _mm512_mask_cmpgt_epu32_mask(has2, _mm512_sub_epi32(f2, first_face), face_span)));
        found.lone_second = _kor_mask16(found.lone_second, _kandn_mask16(has1, has2));
    }
}

[[gnu::target("avx512f")]] inline unsigned entries_findings_avx512(const PartEntry& pe,
                                                                   const int* idx, int lo, int hi) {
    EntryMasks found;
    entries_masks_avx512(pe, idx, lo, hi, found);
    return (found.negative ? kEntryNegative : 0u) | (found.outside ? kEntryOutside : 0u);
}

[[gnu::target("avx512f")]] inline unsigned edges_findings_avx512(const PartEntry& pe,
                                                                 const EdgeTable& t, int lo,
                                                                 int hi) {
    EdgeMasks found;
    edges_masks_avx512(pe, t, lo, hi, found);
    return (found.ends_outside ? kEdgeEndOutside : 0u) |
           (found.faces_outside ? kEdgeFaceOutside : 0u) |
           (found.lone_second ? kEdgeLoneSecond : 0u);
}
#endif

// The check of one part whose faces' runs follow each other from entry
// `first_index` to `end_index` (exclusive), by the passes above. Answers
// slow for a part whose entries hold a negative value (a face of several
// loops, or a closed one): the walk face by face decides it.
template <class Entries, class Edges>
[[gnu::always_inline]] inline PartCheck check_part_with(const Document* doc, const PartEntry& pe,
                                                        int first_index, int end_index,
                                                        bool edge_faces, Entries entries,
                                                        Edges edges) {
    bool rewrite = false;
    if (!faces_absent(pe)) {
        const unsigned found = entries(pe, doc->faces.indices, first_index, end_index - 1);
        if (found & kEntryNegative) return PartCheck::slow;
        // Entries all positive: each face is one loop of at least three points
        // (the runs were checked), valid when its points lie in the part.
        if (found & kEntryOutside) return PartCheck::not_compact;
    } else {
        rewrite = pe.first_face != 1 || pe.last_face != 0;
    }
    if (!edges_absent(pe)) {
        const unsigned found = edges(pe, doc->edges, pe.first_edge, pe.last_edge);
        if ((found & kEdgeEndOutside) || (edge_faces && (found & kEdgeFaceOutside)))
            return PartCheck::not_compact;
        // The walk drops the faces outside the part and moves a lone second
        // face to the first slot.
        rewrite = rewrite || (found & (kEdgeFaceOutside | kEdgeLoneSecond)) != 0;
    } else {
        rewrite = rewrite || pe.first_edge != 1 || pe.last_edge != 0;
    }
    return rewrite ? PartCheck::rewrite : PartCheck::compact;
}

PartCheck check_part_fast(const Document* doc, const PartEntry& pe, int first_index, int end_index,
                          bool edge_faces) {
    return check_part_with(
        doc, pe, first_index, end_index, edge_faces,
        [](const PartEntry& p, const int* idx, int lo, int hi) {
            return entries_findings(p, idx, lo, hi);
        },
        [](const PartEntry& p, const EdgeTable& t, int lo, int hi) {
            return edges_findings(p, t, lo, hi);
        });
}

#if defined(__x86_64__)
[[gnu::target("avx512f")]] inline PartCheck check_part_avx512(const Document* doc,
                                                              const PartEntry& pe, int first_index,
                                                              int end_index, bool edge_faces) {
    struct Entries {
        [[gnu::target("avx512f")]] unsigned operator()(const PartEntry& p, const int* idx, int lo,
                                                       int hi) const {
            return entries_findings_avx512(p, idx, lo, hi);
        }
    };
    struct Edges {
        [[gnu::target("avx512f")]] unsigned operator()(const PartEntry& p, const EdgeTable& t,
                                                       int lo, int hi) const {
            return edges_findings_avx512(p, t, lo, hi);
        }
    };
    return check_part_with(doc, pe, first_index, end_index, edge_faces, Entries{}, Edges{});
}

bool has_avx512() {
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    return avx512;
}
#endif

// Whether the runs of faces first..last each hold at least three entries,
// all of them in 1..U, and each (after the first) starts where the previous
// one ended; one pass without branches.
bool runs_follow_on(const FaceRecord* records, int first, int last, int U) {
    int bad = 0;
    for (int64_t f = first; f <= last; ++f) {
        const int32_t start = records[f].start, count = records[f].count;
        // In 64 bits: every term is evaluated, also for a count far below 3.
        bad |= (count < 3) | (start < 1) | (int64_t{start} + count - 1 > U);
    }
    // With every run inside 1..U, start + count stays at most U + 1; a start
    // is at least 1, so the sum compares unsigned without wrapping.
    for (int64_t f = first; f < last; ++f)
        bad |= static_cast<uint32_t>(records[f].start) + static_cast<uint32_t>(records[f].count) !=
               static_cast<uint32_t>(records[f + 1].start);
    return bad == 0;
}

#if defined(__x86_64__)
// The same pass eight records a step in 512-bit lanes (chosen at run
// time), a record's count in an even lane and its start in the odd lane
// above it, the last step masked to the last record. Same answer: with
// counts of at least 3 and starts of at least 1, start + count - 1 stays
// below 2^32 and compares unsigned with U, and start + count compares with
// the next start without wrapping (a count or start below those bounds
// fails the run on its own).
[[gnu::target("avx512f")]] bool runs_follow_on_avx512(const FaceRecord* records, int first,
                                                      int last, int U) {
    static_assert(sizeof(FaceRecord) == 8 && offsetof(FaceRecord, count) == 0);
    const auto* words = reinterpret_cast<const int32_t*>(records);
    constexpr __mmask16 kCounts = 0x5555, kStarts = 0xAAAA;
    const __m512i three = _mm512_set1_epi32(3), one = _mm512_set1_epi32(1);
    // Below 0, U leaves no room for a run.
    if (U < 0) return last < first;
    const __m512i top = _mm512_set1_epi32(U);
    __mmask16 bad = 0;
    for (int64_t f = first; f <= last; f += 8) {
        const int64_t left = last - f + 1;
        const __mmask16 m = left >= 8 ? static_cast<__mmask16>(0xFFFF)
                                      : static_cast<__mmask16>((1u << (2 * left)) - 1);
        const __m512i v = _mm512_maskz_loadu_epi32(m, words + 2 * f);
        // Each lane pair's sum start + count, in both lanes.
        const __m512i sum =
            _mm512_add_epi32(v, _mm512_maskz_shuffle_epi32(0xFFFF, v, _MM_PERM_CDAB));
        bad |= _mm512_mask_cmplt_epi32_mask(m & kCounts, v, three) |
               _mm512_mask_cmplt_epi32_mask(m & kStarts, v, one) |
               _mm512_mask_cmpgt_epu32_mask(m & kStarts, _mm512_sub_epi32(sum, one), top);
        // The next record's start: the start lanes two words on, up to the
        // start of record `last`.
        const int64_t follow = std::min<int64_t>(left - 1, 8);
        const __mmask16 fm = static_cast<__mmask16>(((1u << (2 * follow)) - 1) & kStarts);
        const __m512i next = _mm512_maskz_loadu_epi32(fm, words + 2 * f + 2);
        bad |= _mm512_mask_cmpneq_epi32_mask(fm, sum, next);
    }
    return bad == 0;
}
#endif

// Whether the runs of faces 1..F follow each other from entry 1 on and
// together hold entries 1..U, ahead of the walk of the parts.
bool runs_back_to_back(const FaceRecord* records, int F, int U) {
    // U + 1 must be a position: the walk adds a run's count to its start.
    if (F < 1) return U == 0;
    if (U == INT32_MAX) return false;
    const int64_t last_end = int64_t{records[F].start} + records[F].count - 1;
    return records[1].start == 1 && doc_face_runs_follow_on(records, 1, F, U) && last_end == U;
}

// Whether the maps of the Compactor would all come out as the identity,
// decided without building them: the parts follow each other in order, each
// one's points, faces and edges in one run starting where the previous
// part's ended; every face is valid for its part and keeps all its entries,
// starting where the previous face ended; every edge's ends lie in its
// part; and nothing is left over. With `edge_faces` every edge's faces must
// also lie in its part, so that the range repair has nothing to remove.
// `rewrite` gets the parts that normalise_part would change. Reads only.
// `check_part` is check_part_fast or its wider form.
template <class CheckPart>
[[gnu::always_inline]] inline bool already_compact_with(const Document* doc, int P, int N, int F,
                                                        int U, int E, bool edge_faces,
                                                        std::vector<int>* rewrite,
                                                        CheckPart check_part) {
    const int* idx = doc->faces.indices;
    const FaceRecord* records = doc->faces.records;
    rewrite->clear();
    // The face runs once for all faces: the parts must then cover faces 1..F
    // in order, and a part's entries run from its first face's start to
    // where its last face's run ends.
    if (!runs_back_to_back(records, F, U)) return false;
    int next_point = 1, next_face = 1, next_edge = 1, next_index = 1;
    for (int p = 1; p <= P; ++p) {
        const PartEntry& pe = doc->parts.entries[p];
        const int fp = pe.first_point, lp = pe.last_point;
        if (fp != next_point || lp < fp || lp > N) return false;
        next_point = lp + 1;
        const int first_index = next_index;
        if (!faces_absent(pe)) {
            if (pe.first_face != next_face || pe.last_face > F) return false;
            const FaceRecord last = records[pe.last_face];
            next_index = last.start + last.count;
            next_face = pe.last_face + 1;
        }
        if (!edges_absent(pe)) {
            if (pe.first_edge != next_edge || pe.last_edge > E) return false;
            next_edge = pe.last_edge + 1;
        }
        switch (check_part(doc, pe, first_index, next_index, edge_faces)) {
            case PartCheck::compact:
                continue;
            case PartCheck::rewrite:
                rewrite->push_back(p);
                continue;
            case PartCheck::not_compact:
                return false;
            case PartCheck::slow:
                break;
        }
        // A part with negative entries: its faces one by one.
        for (int f = pe.first_face; f <= pe.last_face; ++f) {
            const FaceRecord r = records[f];
            bool closed = false;
            const bool valid = loops_valid(idx, r, [&](int, int v) {
                closed = closed || v < 0;
                return magnitude(v) >= fp && magnitude(v) <= lp;
            });
            // A face of one loop would lose its closing entry.
            if (!valid || (closed && loop_count(idx, r) == 1)) return false;
        }
        if (!edges_absent(pe))
            for (int e = pe.first_edge; e <= pe.last_edge; ++e) {
                const int a = magnitude(doc->edges.start[e]), b = magnitude(doc->edges.end[e]);
                if (a < fp || a > lp || b < fp || b > lp) return false;
                if (!edge_faces) continue;
                for (int f : {doc->edges.face1[e], doc->edges.face2[e]})
                    if (f != 0 && (faces_absent(pe) || f < pe.first_face || f > pe.last_face))
                        return false;
            }
        // The part's elements are still in the cache: this costs little here.
        if (normalise_needed(doc, p)) rewrite->push_back(p);
    }
    return next_point - 1 == N && next_face - 1 == F && next_edge - 1 == E && next_index - 1 == U;
}

#if defined(__x86_64__)
[[gnu::target("avx512f")]] bool already_compact_avx512(const Document* doc, int P, int N, int F,
                                                       int U, int E, bool edge_faces,
                                                       std::vector<int>* rewrite) {
    struct Wide {
        [[gnu::target("avx512f")]] PartCheck operator()(const Document* d, const PartEntry& pe,
                                                        int first, int end, bool faces) const {
            return check_part_avx512(d, pe, first, end, faces);
        }
    };
    return already_compact_with(doc, P, N, F, U, E, edge_faces, rewrite, Wide{});
}
#endif

bool already_compact(const Document* doc, int P, int N, int F, int U, int E, bool edge_faces,
                     std::vector<int>* rewrite) {
#if defined(__x86_64__)
    if (has_avx512()) return already_compact_avx512(doc, P, N, F, U, E, edge_faces, rewrite);
#endif
    return already_compact_with(doc, P, N, F, U, E, edge_faces, rewrite, check_part_fast);
}

bool normalise_part(Document* doc, int p) {
    return normalise_walk(doc, p);
}

}  // namespace

namespace {

// The parts from *part on whose edges (face entries) meet lo..hi, each
// checked over its elements among them by `findings`; *part is left at the
// first part whose elements may reach past hi. One loop without calls, so
// that parts of a few elements each cost little more than their elements.
template <class Findings>
[[gnu::always_inline]] inline bool parts_edges_with(const PartEntry* parts, int count, int* part,
                                                    const EdgeTable& t, int lo, int hi,
                                                    Findings findings) {
    unsigned found = 0;
    int p = *part;
    for (; p <= count; ++p) {
        const PartEntry& pe = parts[p];
        if (pe.last_edge < pe.first_edge) continue;
        if (pe.first_edge > hi) break;
        found |= findings(pe, t, std::max(pe.first_edge, lo), std::min(pe.last_edge, hi));
        if (pe.last_edge > hi) break;
    }
    *part = p;
    return found == 0;
}

template <class Findings>
[[gnu::always_inline]] inline bool parts_entries_with(const PartEntry* parts, int count, int* part,
                                                      const FaceRecord* records, const int* indices,
                                                      int lo, int hi, Findings findings) {
    unsigned found = 0;
    int p = *part;
    for (; p <= count; ++p) {
        const PartEntry& pe = parts[p];
        if (pe.last_face < pe.first_face) continue;
        const int first = records[pe.first_face].start;
        const FaceRecord last = records[pe.last_face];
        const int end = last.start + last.count - 1;
        if (first > hi) break;
        found |= findings(pe, indices, std::max(first, lo), std::min(end, hi));
        if (end > hi) break;
    }
    *part = p;
    return found == 0;
}

#if defined(__x86_64__)
// The masks gather over all the parts and are told apart once at the end,
// in place of each part's findings (the loop's own answer stays true).
[[gnu::target("avx512f")]] bool parts_edges_avx512(const PartEntry* parts, int count, int* part,
                                                   const EdgeTable& t, int lo, int hi) {
    EdgeMasks found;
    parts_edges_with(
        parts, count, part, t, lo, hi,
        [&found](const PartEntry& pe, const EdgeTable& e, int a, int b)
            __attribute__((target("avx512f"))) {
                edges_masks_avx512(pe, e, a, b, found);
                return 0u;
            });
    return (found.ends_outside | found.faces_outside | found.lone_second) == 0;
}

[[gnu::target("avx512f")]] bool parts_entries_avx512(const PartEntry* parts, int count, int* part,
                                                     const FaceRecord* records, const int* indices,
                                                     int lo, int hi) {
    EntryMasks found;
    parts_entries_with(
        parts, count, part, records, indices, lo, hi,
        [&found](const PartEntry& pe, const int* idx, int a, int b)
            __attribute__((target("avx512f"))) {
                entries_masks_avx512(pe, idx, a, b, found);
                return 0u;
            });
    return (found.outside | found.negative) == 0;
}
#endif

}  // namespace

bool doc_parts_edges_compact(const PartEntry* parts, int count, int* part, const EdgeTable& edges,
                             int lo, int hi) {
#if defined(__x86_64__)
    if (has_avx512()) return parts_edges_avx512(parts, count, part, edges, lo, hi);
#endif
    return parts_edges_with(parts, count, part, edges, lo, hi, edges_findings);
}

bool doc_parts_entries_compact(const PartEntry* parts, int count, int* part,
                               const FaceRecord* records, const int* indices, int lo, int hi) {
#if defined(__x86_64__)
    if (has_avx512()) return parts_entries_avx512(parts, count, part, records, indices, lo, hi);
#endif
    return parts_entries_with(parts, count, part, records, indices, lo, hi, entries_findings);
}

bool doc_part_entries_compact(const PartEntry& pe, const int* indices, int lo, int hi) {
#if defined(__x86_64__)
    if (has_avx512()) return entries_findings_avx512(pe, indices, lo, hi) == 0;
#endif
    return entries_findings(pe, indices, lo, hi) == 0;
}

bool doc_part_edges_compact(const PartEntry& pe, const EdgeTable& edges, int lo, int hi) {
#if defined(__x86_64__)
    if (has_avx512()) return edges_findings_avx512(pe, edges, lo, hi) == 0;
#endif
    return edges_findings(pe, edges, lo, hi) == 0;
}

bool doc_face_runs_follow_on(const FaceRecord* records, int first, int last, int U) {
    if (U == INT32_MAX) return false;
#if defined(__x86_64__)
    if (has_avx512()) return runs_follow_on_avx512(records, first, last, U);
#endif
    return runs_follow_on(records, first, last, U);
}

// =============================================================================
// Renumbering
// =============================================================================

void doc_compact_renumber_dim_parts(Document* doc, const int* part_map) {
    const int P = doc->parts.count;
    for (int d = 1; d <= doc->dims.count; ++d) {
        const int type = dim_type(doc, d, 0);
        if (type < 0 || type == 3 || type == 4) continue;
        DimensionRef r[2];
        dim_get_refs(doc, d, &r[0], &r[1], 0);
        bool dropped = false, changed = false;
        for (DimensionRef& ref : r) {
            if (ref.kind != 2) continue;
            const int p = ref.part;
            const int to = p >= 1 && p <= P ? part_map[p] : -1;
            if (to < 1)
                dropped = true;
            else if (to != p) {
                ref.part = to;
                changed = true;
            }
        }
        if (dropped)
            dim_delete(doc, d);
        else if (changed)
            dim_set_refs(doc, d, &r[0], &r[1], 0);
    }
}

void doc_compact_renumber_points(Document* doc, const int* point_map) {
    const int N = doc->points.count;
    auto mapped = [&](int v) {
        const int a = magnitude(v);
        return a >= 1 && a <= N && point_map[a] > 0 ? sign_of(v) * point_map[a] : v;
    };
    FaceTable& ft = doc->faces;
    for (int k = 1; ft.indices && k <= ft.index_used; ++k) ft.indices[k] = mapped(ft.indices[k]);
    EdgeTable& et = doc->edges;
    for (int e = 1; e <= et.count; ++e) {
        et.start[e] = mapped(et.start[e]);
        et.end[e] = mapped(et.end[e]);
    }
    // Dimensions of a section name points of the section's own drawing, not
    // of these tables.
    for (int d = 1; d <= doc->dims.count; ++d) {
        const int type = dim_type(doc, d, 0);
        if (type < 0 || type == 3 || dim_section_key(doc, d) != 0) continue;
        if (type == 4) {
            int p[3] = {};
            dim_get_radial_points(doc, d, &p[0], &p[1], &p[2], 0);
            dim_set_radial_points(doc, d, mapped(p[0]), mapped(p[1]), mapped(p[2]), 0);
        }
        // Both reference pairs: the measured one and, from type 2 on, the
        // one that gives the direction.
        DimensionRef r[2];
        dim_get_refs(doc, d, &r[0], &r[1], 0);
        for (DimensionRef& ref : r)
            if (ref.kind == 1) ref.point = mapped(ref.point);
        dim_set_refs(doc, d, &r[0], &r[1], 0);
        if (type >= 2) {
            dim_get_ref3(doc, d, &r[0], &r[1], 0);
            for (DimensionRef& ref : r)
                if (ref.kind == 1) ref.point = mapped(ref.point);
            dim_set_ref3(doc, d, &r[0], &r[1], 0);
        }
        if (type == 5) {
            int a = 0, b = 0;
            dim_get_index_pair(doc, d, &a, &b, 0);
            dim_set_index_pair(doc, d, mapped(a), mapped(b), 0);
        }
    }
}

void doc_compact_renumber_edge_faces(Document* doc, const int* face_map) {
    EdgeTable& et = doc->edges;
    const int F = doc->faces.count;
    auto mapped = [&](int f) { return f >= 1 && f <= F && face_map[f] > 0 ? face_map[f] : 0; };
    for (int e = 1; e <= et.count; ++e) {
        et.face1[e] = mapped(et.face1[e]);
        et.face2[e] = mapped(et.face2[e]);
        if (et.face1[e] == 0) {
            et.face1[e] = et.face2[e];
            et.face2[e] = 0;
        }
    }
}

void doc_compact_renumber_dim_edges(Document* doc, const int* edge_map) {
    const int E = doc->edges.count;
    for (int d = 1; d <= doc->dims.count; ++d) {
        if (dim_type(doc, d, 0) != 3 || dim_section_key(doc, d) != 0) continue;
        int a = 0, b = 0;
        dim_get_angle_refs(doc, d, &a, &b, 0);
        const int na = a >= 1 && a <= E ? edge_map[a] : -1;
        const int nb = b >= 1 && b <= E ? edge_map[b] : -1;
        if (na < 1 || nb < 1)
            dim_delete(doc, d);
        else
            dim_set_angle_refs(doc, d, na, nb, 0);
    }
}

// =============================================================================
// Permutations
// =============================================================================

void doc_compact_apply_point_perm(Document* doc, int* point_map) {
    struct Element {
        double xyz[3];
        int id;
        AssocRecord assoc;
    };
    PointTable& t = doc->points;
    permute_runs<Element>(
        t.count, point_map,
        [&t](int i) {
            Element e{{t.coords[3 * i + 1], t.coords[3 * i + 2], t.coords[3 * i + 3]},
                      t.ids ? t.ids[i] : 0,
                      t.assoc ? t.assoc[i] : AssocRecord{0, 0}};
            return e;
        },
        [&t](int i, const Element& e) {
            for (int k = 0; k < 3; ++k) t.coords[3 * i + 1 + k] = e.xyz[k];
            if (t.ids) t.ids[i] = e.id;
            if (t.assoc) t.assoc[i] = e.assoc;
        },
        [&t](int to, int from, int len) {
            // Point i's coordinates are coords[3i+1..3i+3].
            move_column(t.coords + 1, to, from, len, 3);
            move_column(t.ids, to, from, len);
            move_column(t.assoc, to, from, len);
        });
    section_model_changed(1);
}

void doc_compact_apply_index_perm(Document* doc, int* index_map) {
    int* idx = doc->faces.indices;
    if (idx == nullptr) return;
    permute_runs<int>(
        doc->faces.index_used, index_map, [idx](int i) { return idx[i]; },
        [idx](int i, int v) { idx[i] = v; },
        [idx](int to, int from, int len) { move_column(idx, to, from, len); });
}

void doc_compact_apply_face_perm(Document* doc, int* face_map) {
    struct Element {
        FaceRecord record;
        FaceHatchEntry hatch;
        int id;
        AssocRecord assoc;
    };
    FaceTable& t = doc->faces;
    int top = 0;
    for (int i = 1; i <= t.count; ++i) top = std::max(top, face_map[i]);
    permute_runs<Element>(
        t.count, face_map,
        [&t](int i) {
            return Element{t.records[i], t.hatch ? t.hatch[i] : FaceHatchEntry{},
                           t.ids ? t.ids[i] : 0, t.assoc ? t.assoc[i] : AssocRecord{0, 0}};
        },
        [&t](int i, const Element& e) {
            t.records[i] = e.record;
            if (t.hatch) t.hatch[i] = e.hatch;
            if (t.ids) t.ids[i] = e.id;
            if (t.assoc) t.assoc[i] = e.assoc;
        },
        [&t](int to, int from, int len) {
            move_column(t.records, to, from, len);
            move_column(t.hatch, to, from, len);
            move_column(t.ids, to, from, len);
            move_column(t.assoc, to, from, len);
        });
    // A face keeps its hatch and covering; the looked-up slots (the longest
    // edge among them) are looked up again for the new numbering.
    if (t.hatch)
        for (int j = 1; j <= top; ++j) {
            FaceHatchEntry& h = t.hatch[j];
            h = FaceHatchEntry{h.hatchKey, h.coveringId, 0, 0, 0};
        }
}

void doc_compact_apply_edge_perm(Document* doc, int* edge_map) {
    struct Element {
        int start, end, face1, face2, pen, linetype, id;
        AssocRecord assoc;
    };
    EdgeTable& t = doc->edges;
    auto get = [&t](int i) {
        return Element{t.start[i],           t.end[i],
                       t.face1[i],           t.face2[i],
                       t.pen ? t.pen[i] : 0, t.linetype ? t.linetype[i] : 0,
                       t.ids ? t.ids[i] : 0, t.assoc ? t.assoc[i] : AssocRecord{0, 0}};
    };
    auto set = [&t](int i, const Element& e) {
        t.start[i] = e.start;
        t.end[i] = e.end;
        t.face1[i] = e.face1;
        t.face2[i] = e.face2;
        if (t.pen) t.pen[i] = e.pen;
        if (t.linetype) t.linetype[i] = e.linetype;
        if (t.ids) t.ids[i] = e.id;
        if (t.assoc) t.assoc[i] = e.assoc;
    };
    // The large attribute records move on their own, on a copy of the map.
    if (t.attributes) {
        std::vector<int> map_copy;
        try {
            map_copy.assign(edge_map, edge_map + t.count + 1);
        } catch (const std::bad_alloc&) {
            map_copy.clear();
        }
        EdgeAttributes* a = t.attributes;
        if (map_copy.empty()) {
            // No room for a copy of the map: every column follows the cycles together.
            struct Whole {
                Element element;
                EdgeAttributes attributes;
            };
            permute(
                t.count, edge_map,
                [&](int i) {
                    return Whole{get(i), a[i]};
                },
                [&](int i, const Whole& w) {
                    set(i, w.element);
                    a[i] = w.attributes;
                });
            section_model_changed(1);
            return;
        }
        permute_runs<EdgeAttributes>(
            t.count, map_copy.data(), [a](int i) { return a[i]; },
            [a](int i, const EdgeAttributes& v) { a[i] = v; },
            [a](int to, int from, int len) { move_column(a, to, from, len); });
    }
    permute_runs<Element>(t.count, edge_map, get, set, [&t](int to, int from, int len) {
        move_column(t.start, to, from, len);
        move_column(t.end, to, from, len);
        move_column(t.face1, to, from, len);
        move_column(t.face2, to, from, len);
        move_column(t.pen, to, from, len);
        move_column(t.linetype, to, from, len);
        move_column(t.ids, to, from, len);
        move_column(t.assoc, to, from, len);
    });
    section_model_changed(1);
}

void doc_compact_apply_part_perm(Document* doc, int* part_map) {
    const int P = doc->parts.count;
    // Kept parts are numbered in their old order, so every part moves down
    // (or stays): in one pass in order, a dropped part is released before a
    // later part moves onto its slot, and no move overwrites a part still to
    // move.
    for (int p = 1; p <= P; ++p) {
        const int to = part_map[p];
        if (to < 0) {
            doc_part_release(doc, p);
        } else if (to >= 1) {
            if (to != p) {
                doc->parts.entries[to] = doc->parts.entries[p];
                doc_part_move(doc, to, p);
            }
            part_map[p] = 0;
        }
    }
}

// =============================================================================
// Compaction
// =============================================================================

namespace {

// The compaction of tables that are already compact: no maps, no moves. No
// part moves either, so only a part whose faces or edges were rewritten is
// announced; the caches of the others stay as they are (after a load,
// untouched). False, with nothing changed, when the tables are not compact
// (or, with `edge_faces`, an edge's face lies outside its part).
bool compact_in_place(Document* doc, int P, int N, int F, int U, int E, bool edge_faces) {
    std::vector<int> rewrite;
    try {
        if (!already_compact(doc, P, N, F, U, E, edge_faces, &rewrite)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int p : rewrite)
        if (normalise_part(doc, p)) doc_part_update_and_notify(doc, p, 0x27FF, 0, 0, 0, 0, 0, 0);
    return true;
}

// Every part changed: each is announced as before, but the dimensions that
// depend on parts are marked in one pass, not in one pass per part (with
// many parts and many dimensions that was most of the compaction).
void announce_all_parts(Document* doc) {
    dim_invalidate_all_parts_display(doc);
    for (int p = 1; p <= doc->parts.count; ++p)
        doc_part_update_and_notify(doc, p, 0x27FF, 0, 0, 0, 0, /*skip_dimensions=*/1, 0);
}

}  // namespace

int doc_compact(Document* doc) {
    Compactor c{doc,
                doc->parts.count,
                doc->points.count,
                doc->faces.count,
                doc->faces.index_used,
                doc->edges.count,
                {},
                {},
                {},
                {},
                {}};
    if (c.P == 0 && c.N == 0 && c.F == 0 && c.U == 0 && c.E == 0) return 0;
    if (c.F == 0)
        c.U = 0;
    else if (c.U < 0)
        return 0;
    if (c.P < 0 || c.N < 0 || c.E < 0) return 0;
    if (compact_in_place(doc, c.P, c.N, c.F, c.U, c.E, false)) return 0;
    if (!c.pmap.make(static_cast<std::size_t>(c.P) + 2) ||
        !c.nmap.make(static_cast<std::size_t>(c.N) + 1) ||
        !c.fmap.make(static_cast<std::size_t>(c.F) + 1) ||
        !c.emap.make(static_cast<std::size_t>(c.E) + 1) ||
        !c.imap.make(static_cast<std::size_t>(c.U) + 1))
        return -1;
    c.number_parts();
    int first_point = 0, first_face = 0, first_edge = 0;
    const int leftovers = c.number_leftovers(&first_point, &first_face, &first_edge);
    if (leftovers > 0) {
        // Elements of no part go into one new part; it gets no reference points.
        const bool faces = c.next_face > first_face, edges = c.next_edge > first_edge;
        const int part = doc_add_part_with_entry(
            doc, 1, 67, first_point, c.next_point - 1, faces ? first_face : 1,
            faces ? c.next_face - 1 : 0, edges ? first_edge : 1, edges ? c.next_edge - 1 : 0);
        if (part >= 1) c.pmap[static_cast<std::size_t>(part)] = c.next_part++;
    }
    if (leftovers == 0 && c.is_identity()) {
        // A freshly read project is usually compact already: skip the moves.
        announce_all_parts(doc);
        return 0;
    }
    doc_compact_renumber_dim_parts(doc, c.pmap.data());
    doc_compact_renumber_points(doc, c.nmap.data());
    doc_compact_renumber_edge_faces(doc, c.fmap.data());
    doc_compact_renumber_dim_edges(doc, c.emap.data());
    // The face index count may have been 0 with entries left behind.
    const int used = doc->faces.index_used;
    doc->faces.index_used = c.U;
    doc_compact_apply_point_perm(doc, c.nmap.data());
    doc_compact_apply_index_perm(doc, c.imap.data());
    doc->faces.index_used = used;
    doc_compact_apply_face_perm(doc, c.fmap.data());
    doc_compact_apply_edge_perm(doc, c.emap.data());
    const int old_parts = doc->parts.count;
    doc_compact_apply_part_perm(doc, c.pmap.data());
    doc->points.count = c.next_point - 1;
    doc->faces.count = c.next_face - 1;
    doc->faces.index_used = c.next_index - 1;
    for (int e = c.next_edge; e <= c.E; ++e) doc_edge_reset_slot(doc, e);
    doc->edges.count = c.next_edge - 1;
    doc->parts.count = c.next_part - 1;
    (void)old_parts;
    announce_all_parts(doc);
    return 0;
}

// =============================================================================
// Repair
// =============================================================================

namespace {

// The walk of the range repair over one part: the faces of its face run
// that name a point outside its point run, and the edges of its edge run
// that end outside it or name a face outside the part (their faces too).
// Without flags it answers at the first such element (the check whether the
// repair has anything to do); with them it flags every one. True when it
// found any. Reads the Document only.
bool flag_outside(const Document* doc, const PartEntry& pe, int F, int E,
                  std::vector<char>* face_flag, std::vector<char>* edge_flag) {
    const bool flag_all = face_flag && edge_flag;
    const int fp = pe.first_point, lp = pe.last_point;
    bool found = false;
    if (!faces_absent(pe)) {
        for (int f = std::max(1, pe.first_face); f <= std::min(F, pe.last_face); ++f) {
            int n = 0;
            const int* list = doc_face_index_list_and_count(*doc, 0, f, &n);
            for (int k = 0; list && k < n; ++k) {
                const int v = magnitude(list[k]);
                if (v >= fp && v <= lp) continue;
                if (!flag_all) return true;
                found = true;
                (*face_flag)[static_cast<std::size_t>(f)] = 1;
                break;
            }
        }
    }
    if (edges_absent(pe)) return found;
    for (int e = std::max(1, pe.first_edge); e <= std::min(E, pe.last_edge); ++e) {
        const int s = magnitude(doc->edges.start[e]), t = magnitude(doc->edges.end[e]);
        bool bad = s < fp || s > lp || t < fp || t > lp;
        for (int f : {doc->edges.face1[e], doc->edges.face2[e]})
            if (f != 0 && (faces_absent(pe) || f < pe.first_face || f > pe.last_face)) bad = true;
        if (!bad) continue;
        if (!flag_all) return true;
        found = true;
        (*edge_flag)[static_cast<std::size_t>(e)] = 1;
        for (int f : {doc->edges.face1[e], doc->edges.face2[e]})
            if (f >= 1 && f <= F) (*face_flag)[static_cast<std::size_t>(f)] = 1;
    }
    return found;
}

}  // namespace

void doc_repair_part_ranges(Document* doc) {
    const int F = doc->faces.count, E = doc->edges.count, P = doc->parts.count;
    // Usually nothing reaches outside its part: find that out before making
    // the work arrays.
    bool outside = false;
    for (int p = P; p >= 1 && !outside; --p)
        outside = flag_outside(doc, doc->parts.entries[p], F, E, nullptr, nullptr);
    if (!outside) return;
    std::vector<char> face_flag, edge_flag;
    std::vector<int> face_removed, edge_removed;
    try {
        face_flag.assign(static_cast<std::size_t>(F) + 1, 0);
        edge_flag.assign(static_cast<std::size_t>(E) + 1, 0);
        face_removed.assign(static_cast<std::size_t>(F) + 1, 0);
        edge_removed.assign(static_cast<std::size_t>(E) + 1, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int p = P; p >= 1; --p)
        flag_outside(doc, doc->parts.entries[p], F, E, &face_flag, &edge_flag);
    int removed_faces = 0;
    for (int f = 1; f <= F; ++f) {
        if (face_flag[f]) {
            ++removed_faces;
        } else if (removed_faces > 0) {
            doc_face_carry(doc, f - removed_faces, f);
        }
        face_removed[f] = removed_faces;
    }
    auto face_flagged = [&](int f) { return f >= 1 && f <= F && face_flag[f]; };
    int removed_edges = 0;
    for (int e = 1; e <= E; ++e) {
        if (edge_flag[e] || face_flagged(doc->edges.face1[e]) ||
            face_flagged(doc->edges.face2[e])) {
            edge_flag[e] = 1;
            ++removed_edges;
        } else if (removed_edges > 0) {
            doc_edge_carry(doc, e - removed_edges, e);
        }
        edge_removed[e] = removed_edges;
    }
    auto new_face = [&](int f) { return f >= 1 && f <= F ? f - face_removed[f] : f; };
    for (int p = 1; p <= P; ++p) {
        PartEntry& pe = doc->parts.entries[p];
        int first = 0, last = -1;
        if (!faces_absent(pe))
            for (int f = std::max(1, pe.first_face); f <= std::min(F, pe.last_face); ++f)
                if (!face_flag[f]) {
                    if (first == 0) first = new_face(f);
                    last = new_face(f);
                }
        const bool has_faces = first != 0;
        pe.first_face = has_faces ? first : 1;
        pe.last_face = has_faces ? last : 0;
        int efirst = 0, elast = 0;
        if (!edges_absent(pe))
            for (int e = std::max(1, pe.first_edge); e <= std::min(E, pe.last_edge); ++e)
                if (!edge_flag[e]) {
                    if (efirst == 0) efirst = e - edge_removed[e];
                    elast = e - edge_removed[e];
                }
        pe.first_edge = efirst;
        pe.last_edge = efirst != 0 ? elast : 0;
        for (int e = efirst; efirst != 0 && e <= elast; ++e) {
            int& f1 = doc->edges.face1[e];
            int& f2 = doc->edges.face2[e];
            if (!has_faces) {
                f1 = f2 = 0;
                continue;
            }
            f1 = f1 != 0 ? new_face(f1) : 0;
            f2 = f2 != 0 ? new_face(f2) : 0;
            if (f1 == 0) {
                f1 = f2;
                f2 = 0;
            }
        }
    }
    doc->faces.count = F - removed_faces;
    for (int e = E - removed_edges + 1; e <= E; ++e) doc_edge_reset_slot(doc, e);
    doc->edges.count = E - removed_edges;
}

void doc_repair_and_compact(Document* doc) {
    const int P = doc->parts.count, N = doc->points.count, F = doc->faces.count,
              E = doc->edges.count;
    const int U = F == 0 ? 0 : doc->faces.index_used;
    // Tables that are compact, with every edge's faces in its part, give the
    // repair nothing to remove: one pass decides both.
    if (P > 0 && N >= 0 && E >= 0 && U >= 0 && compact_in_place(doc, P, N, F, U, E, true)) return;
    doc_repair_part_ranges(doc);
    doc_compact(doc);
}
