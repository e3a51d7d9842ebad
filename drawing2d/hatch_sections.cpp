// Hatches in the project file. The current sections keep the style table,
// the pattern table and two keys per face; two older generations kept
// values per face and are turned into styles, patterns and face keys while
// they are read. Every count read from a file is checked against the
// section that holds its items before anything is allocated.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "foundation/degree_math.h"
#include "foundation/large_blocks.h"
#include "foundation/program_log.h"
#include "model/document.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "projectfile/services_used.h"

namespace {

// Bytes per pattern file name in the name section. The reader keeps kNameField - 1 of them and
// terminates the last byte.
constexpr int kNameField = 260;

// ---- writing ------------------------------------------------------------------------------

// One section of runs, begun, written run by run and ended.
struct RunWriter {
    // The section is begun in the constructor with the declared element count, and each run()
    // appends to it.
    FILE* stream;
    int tag;
    int type;
    // Latches the first failure, so later runs write nothing and end() reports the failure instead
    // of closing the section.
    bool ok = true;
    RunWriter(FILE* s, int t, int ty, int64_t count) : stream(s), tag(t), type(ty) {
        ok = projfile_begin_section(stream, count, type, tag) == 0;
    }
    template <typename T>
    void run(const std::vector<T>& values) {
        // An empty run writes nothing and leaves ok as it is.
        if (ok && !values.empty())
            ok = projfile_write_elements(stream, values.data(), static_cast<int64_t>(values.size()),
                                         type, tag) == 0;
    }
    // The section is ended only when every earlier write succeeded.
    bool end() { return ok && projfile_end_section(stream, type, tag) >= 0; }
};

// Writes values[1..F] of a 1-based per-face array as one section. A null array or F <= 0 gives a
// section with no elements. Returns 1 on success and 0 on failure, which is the opposite of the 0
// / -1 used by the table writers.
int write_face_values(const int* values, int F, FILE* stream, int tag) {
    if (projfile_begin_section(stream, 1, PROJFILE_INT32, tag) != 0) return 0;
    if (F > 0 && values) {
        // Skips index 0 of the 1-based array, so face 1 is written first.
        std::vector<int32_t> run(values + 1, values + 1 + F);
        if (projfile_write_elements(stream, run.data(), F, PROJFILE_INT32, tag) != 0) return 0;
    }
    return projfile_end_section(stream, PROJFILE_INT32, tag) >= 0 ? 1 : 0;
}

}  // namespace

int hatch_write_face_hatch_keys(const int* values, int F, FILE* stream) {
    return write_face_values(values, F, stream, kTagFschraffurInts);
}

int hatch_write_face_covering_ids(const int* values, int F, FILE* stream) {
    return write_face_values(values, F, stream, kTagFbelagidInts);
}

// Writes the count section, then eight integer runs and three double runs of n values each. Style
// i is at position i - 1 of every run. This column layout is what hatch_read_styles_new reads
// back. Returns 0 on success and -1 on any failed write or allocation.
int hatch_write_styles(Document* doc, FILE* stream) {
    const int n = std::max(doc->hatch_style_count, 0);
    const int32_t count = n;
    if (projfile_write_section(stream, &count, 1, PROJFILE_INT32, kTagSchraffurDefInts0) != 0 ||
        projfile_end_section(stream, PROJFILE_INT32, kTagSchraffurDefInts0) < 0)
        return -1;
    try {
        RunWriter ints(stream, kTagSchraffurDefInts1, PROJFILE_INT32, 8LL * n);
        // The order of these accessors is the file's run order. The reader takes run 0 as the key,
        // run 2 as the pattern key, run 7 as the pattern number and so on, so reordering them
        // changes what the file means.
        for (int (*field)(const Document&, int) :
             {&hatch_style_key, &hatch_style_type, &hatch_style_pattern_key, &hatch_style_flags,
              &hatch_style_mode, &hatch_style_linetype, &hatch_style_pen,
              &hatch_style_pattern_number}) {
            std::vector<int32_t> run(static_cast<std::size_t>(n));
            for (int i = 1; i <= n; ++i) run[i - 1] = field(*doc, i);
            ints.run(run);
        }
        if (!ints.end()) return -1;
        RunWriter doubles(stream, kTagSchraffurDefDoubs1, PROJFILE_DOUBLE, 3LL * n);
        // Reserve value, angle and spacing, in the order the reader takes doubles runs 0, 1 and 2.
        for (double (*field)(const Document&, int) :
             {&hatch_style_reserve_value, &hatch_style_angle, &hatch_style_spacing}) {
            std::vector<double> run(static_cast<std::size_t>(n));
            for (int i = 1; i <= n; ++i) run[i - 1] = field(*doc, i);
            doubles.run(run);
        }
        if (!doubles.end()) return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

// Writes the pattern table in seven sections: the count, five integer runs, five double runs, the
// fixed-width names, and then all patterns' segments and points concatenated in pattern order.
// Returns 0, or -1 on a failed write or allocation.
int hatch_write_patterns(Document* doc, FILE* stream) {
    const int m = std::max(doc->hatch_pattern_count, 0);
    const int32_t count = m;
    if (projfile_write_section(stream, &count, 1, PROJFILE_INT32, kTagSymbolSchraInts0) != 0 ||
        projfile_end_section(stream, PROJFILE_INT32, kTagSymbolSchraInts0) < 0)
        return -1;
    const Drawing2D* p = doc->hatch_patterns;
    try {
        RunWriter ints(stream, kTagSymbolSchraInts1, PROJFILE_INT32, 5LL * m);
        // The reader takes runs 2 and 3 as the point and segment counts it uses to split the
        // concatenated sections, so their place in this list matters.
        for (std::int32_t Drawing2D::*field :
             {&Drawing2D::kind, &Drawing2D::key, &Drawing2D::pointCount, &Drawing2D::segmentCount,
              &Drawing2D::fileCount}) {
            std::vector<int32_t> run(static_cast<std::size_t>(m));
            for (int i = 1; i <= m; ++i) run[i - 1] = p[i].*field;
            ints.run(run);
        }
        if (!ints.end()) return -1;
        RunWriter doubles(stream, kTagSymbolSchraDoubs1, PROJFILE_DOUBLE, 5LL * m);
        {
            std::vector<double> run(static_cast<std::size_t>(m));
            for (int i = 1; i <= m; ++i) run[i - 1] = p[i].value;
            doubles.run(run);
            // Four more runs, one per box value. A pattern with no box or no file entry writes
            // zeros.
            for (int k = 0; k < 4; ++k) {
                for (int i = 1; i <= m; ++i)
                    run[i - 1] = p[i].fileBoxes && p[i].fileCount >= 1 ? p[i].fileBoxes[1][k] : 0.0;
                doubles.run(run);
            }
        }
        if (!doubles.end()) return -1;
        RunWriter names(stream, kTagSymbolSchraTchar, PROJFILE_CHAR, int64_t{kNameField} * m);
        {
            // Zero-filled, so a pattern without a name writes an empty field of kNameField bytes.
            std::vector<char> run(static_cast<std::size_t>(kNameField) * m, '\0');
            for (int i = 1; i <= m; ++i)
                if (p[i].fileNames && p[i].fileCount >= 1)
                    std::memcpy(&run[static_cast<std::size_t>(i - 1) * kNameField],
                                p[i].fileNames[1], kNameField);
            names.run(run);
        }
        if (!names.end()) return -1;
        // The totals size the two concatenated sections. Negative counts add nothing here, and
        // they add nothing in the loops below either, since those loops then do not run.
        int64_t S = 0, P = 0;
        for (int i = 1; i <= m; ++i) {
            S += std::max(p[i].segmentCount, 0);
            P += std::max(p[i].pointCount, 0);
        }
        RunWriter segments(stream, kTagSymbolSchraInts2, PROJFILE_INT32, 4 * S);
        // One run per field, each holding every pattern's segments in pattern order. Patterns with
        // 2 and 3 segments give runs of 5, and the reader walks them in the same order. A missing
        // array writes zeros.
        for (std::int32_t* Drawing2D::*field :
             {&Drawing2D::segmentStart, &Drawing2D::segmentEnd, &Drawing2D::segmentLineType,
              &Drawing2D::segmentPen}) {
            std::vector<int32_t> run;
            run.reserve(static_cast<std::size_t>(S));
            for (int i = 1; i <= m; ++i)
                for (int s = 1; s <= p[i].segmentCount; ++s)
                    run.push_back(p[i].*field ? (p[i].*field)[s] : 0);
            segments.run(run);
        }
        if (!segments.end()) return -1;
        RunWriter points(stream, kTagSymbolSchraDoubs2, PROJFILE_DOUBLE, 2 * P);
        // Two runs: first every point's x across all patterns, then every point's y.
        for (int c = 0; c < 2; ++c) {
            std::vector<double> run;
            run.reserve(static_cast<std::size_t>(P));
            for (int i = 1; i <= m; ++i)
                for (int k = 1; k <= p[i].pointCount; ++k)
                    run.push_back(p[i].points ? p[i].points[k][c] : 0.0);
            points.run(run);
        }
        if (!points.end()) return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

// ---- reading the current generation -------------------------------------------------------

// Reads the faces' hatch keys and covering ids into *entries. A null array
// is made (zeroed, `entry_count` entries) only when a value other than 0
// comes in: most projects hatch no face, and an array of zeros reads as no
// array does.
int hatch_read_face_entries(FILE* stream, int face_count, FaceHatchEntry** entries,
                            std::size_t entry_count, ProjfileReader* r) {
    // Returns 1 when both sections are read, or when there are no faces. Returns 0 when a section
    // is too short or a read fails, and -1 when the entries cannot be allocated.
    if (face_count < 1) return 1;
    // Read in runs through a buffer that stays in the cache (a quarter
    // megabyte: every read is a call into the system) and spread into the
    // entries, in place of a copy of each whole column.
    const int run_length = std::min(face_count, 1 << 16);
    const std::unique_ptr<int32_t, decltype(&std::free)> buffer(
        static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<std::size_t>(run_length))),
        &std::free);
    if (!buffer) return -1;
    int32_t* const run = buffer.get();
    for (int tag : {kTagFschraffurInts, kTagFbelagidInts}) {
        // Each section must hold all face_count values before any of it is read.
        if (!projfile_count_fits(r, tag, PROJFILE_INT32, face_count)) return 0;
        for (int done = 0; done < face_count;) {
            const int k = std::min(run_length, face_count - done);
            // The first run of a section is read with read_section, which positions at the
            // section. Later runs continue from where the previous read stopped.
            const int rc =
                done == 0 ? projfile_read_section(stream, run, 0, k - 1, PROJFILE_INT32, tag, r)
                          : projfile_read_elements(stream, run, 0, k - 1, PROJFILE_INT32, tag, r);
            if (rc != 0) return 0;
            // While there is no array, runs that are all zero are dropped, because the zeroed
            // entries would hold the same values. The array can also first appear while the
            // covering ids are read, after all hatch keys were 0.
            if (!*entries) {
                int32_t any = 0;
                for (int i = 0; i < k; ++i) any |= run[i];
                if (any != 0)
                    *entries = static_cast<FaceHatchEntry*>(
                        block_zeroed(entry_count, sizeof(FaceHatchEntry)));
                if (any != 0 && !*entries) return -1;
            }
            if (FaceHatchEntry* e = *entries)
                for (int i = 0; i < k; ++i)
                    (tag == kTagFschraffurInts ? e[done + 1 + i].hatchKey
                                               : e[done + 1 + i].coveringId) = run[i];
            done += k;
        }
    }
    return 1;
}

namespace {

// The count section of a table: the count, or -1 when it cannot be read.
// A count section the file does not have counts none when the table's
// sections hold nothing either; a negative count, or a missing one beside
// the table's data, is damage (recorded).
int read_count(FILE* stream, int tag, ProjfileReader* r, std::initializer_list<int> counted) {
    int32_t n = 0;
    // An offset that is not positive means the file has no such section.
    if (r->slots[tag].offset <= 0) {
        if (!projfile_any_data(r, counted)) return 0;
        projfile_fail(r, KV_FAIL, ProjfileFailure::missing_section, tag, r->slots[tag].offset);
        return -1;
    }
    if (!projfile_count_fits(r, tag, PROJFILE_INT32, 1) ||
        projfile_read_section(stream, &n, 0, 0, PROJFILE_INT32, tag, r) != 0)
        return -1;
    if (n < 0) {
        projfile_fail(r, KV_FAIL, ProjfileFailure::bad_count, tag, r->slots[tag].offset);
        return -1;
    }
    return n;
}

// Reads `runs` runs of n values of the section into out (run k at k * n).
template <typename T>
int read_runs(FILE* stream, int tag, int type, int n, int runs, std::vector<T>& out,
              ProjfileReader* r) {
    out.assign(static_cast<std::size_t>(n) * runs, T{});
    // With no values per run, every run counts as read once the section can be found.
    if (n == 0) return projfile_seek_section(stream, tag, r) == 0 ? runs : 0;
    if (projfile_seek_section(stream, tag, r) != 0) return 0;
    const int64_t held = projfile_elements_in_block(r, tag, type);
    int read = 0;
    for (int k = 0; k < runs; ++k) {
        // Run k needs n * (k + 1) elements in the block. The loop stops at the first run that is
        // short or fails to read, so the result counts only complete leading runs.
        if (held < int64_t{n} * (k + 1)) break;
        if (projfile_read_elements(stream, out.data() + static_cast<std::size_t>(k) * n, 0, n - 1,
                                   type, tag, r) != 0)
            break;
        ++read;
    }
    return read;
}

}  // namespace

// Returns 0 and replaces *styles only when the whole table was read. On -1, *count is 0 and
// *styles is left untouched. A null reader falls back to the shared state.
int hatch_read_styles_new(FILE* stream, int* count, HatchStyle** styles, ProjfileReader* r) {
    if (!r) r = projfile_shared_state();
    *count = 0;
    const int n = read_count(stream, kTagSchraffurDefInts0, r,
                             {kTagSchraffurDefInts1, kTagSchraffurDefDoubs1});
    if (n < 0) return -1;
    // Every style has eight integers and three doubles.
    if (!projfile_holds_exactly(r, kTagSchraffurDefInts1, PROJFILE_INT32, 8LL * n) ||
        !projfile_holds_exactly(r, kTagSchraffurDefDoubs1, PROJFILE_DOUBLE, 3LL * n))
        return -1;
    // An empty table returns 0 with *count at 0 and *styles not touched.
    if (n == 0) return 0;
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    const int int_runs = read_runs(stream, kTagSchraffurDefInts1, PROJFILE_INT32, n, 8, ints, r);
    const int double_runs =
        read_runs(stream, kTagSchraffurDefDoubs1, PROJFILE_DOUBLE, n, 3, doubles, r);
    if (int_runs < 8 || double_runs < 3) return -1;
    auto* table =
        static_cast<HatchStyle*>(std::calloc(static_cast<std::size_t>(n) + 2, sizeof(HatchStyle)));
    if (!table) return -1;
    for (int i = 1; i <= n; ++i) {
        HatchStyle& s = table[i];
        // Style i's value in integer run k is at k * n + i - 1. With n = 3, style 2's pattern key
        // (run 2) is ints[7].
        const auto at = [&](int run) { return ints[static_cast<std::size_t>(run) * n + i - 1]; };
        s.key = at(0);
        s.type = at(1);
        s.patternKey = at(2);
        s.objectUnits = at(3);
        s.relativeToLongestEdge = at(4);
        s.lineType = at(5);
        s.pen = at(6);
        s.patternNumber = at(7);
        s.reserveValue = doubles[static_cast<std::size_t>(i) - 1];
        s.angle = doubles[static_cast<std::size_t>(n) + i - 1];
        s.spacing = doubles[2 * static_cast<std::size_t>(n) + i - 1];
    }
    // The old table is freed only after the new one is complete, so a failure above keeps it.
    hatch_free_tables(count, styles, nullptr, nullptr);
    *styles = table;
    *count = n;
    return 0;
}

// Same contract as hatch_read_styles_new: *patterns is replaced only on success, and *count stays
// 0 on failure.
int hatch_read_patterns(FILE* stream, int* count, Drawing2D** patterns, ProjfileReader* r) {
    if (!r) r = projfile_shared_state();
    *count = 0;
    const int m = read_count(stream, kTagSymbolSchraInts0, r,
                             {kTagSymbolSchraInts1, kTagSymbolSchraDoubs1, kTagSymbolSchraTchar,
                              kTagSymbolSchraInts2, kTagSymbolSchraDoubs2});
    if (m < 0) return -1;
    if (!projfile_holds_exactly(r, kTagSymbolSchraInts1, PROJFILE_INT32, 5LL * m) ||
        !projfile_holds_exactly(r, kTagSymbolSchraDoubs1, PROJFILE_DOUBLE, 5LL * m) ||
        !projfile_holds_exactly(r, kTagSymbolSchraTchar, PROJFILE_CHAR, int64_t{kNameField} * m))
        return -1;
    // With no patterns, the segment and point sections must be empty as well.
    if (m == 0)
        return projfile_holds_exactly(r, kTagSymbolSchraInts2, PROJFILE_INT32, 0) &&
                       projfile_holds_exactly(r, kTagSymbolSchraDoubs2, PROJFILE_DOUBLE, 0)
                   ? 0
                   : -1;
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    if (read_runs(stream, kTagSymbolSchraInts1, PROJFILE_INT32, m, 5, ints, r) < 5 ||
        read_runs(stream, kTagSymbolSchraDoubs1, PROJFILE_DOUBLE, m, 5, doubles, r) < 5)
        return -1;
    std::vector<char> names(static_cast<std::size_t>(kNameField) * m);
    if (projfile_read_section(stream, names.data(), 0, int64_t{kNameField} * m - 1, PROJFILE_CHAR,
                              kTagSymbolSchraTchar, r) != 0)
        return -1;
    int64_t S = 0, P = 0;
    // Negative per-pattern counts are recorded as damage before the 64-bit totals are used to size
    // anything.
    for (int i = 0; i < m; ++i) {
        const int points = ints[2 * static_cast<std::size_t>(m) + i];
        const int segments = ints[3 * static_cast<std::size_t>(m) + i];
        if (points < 0 || segments < 0) {
            projfile_fail(r, KV_FAIL, ProjfileFailure::bad_count, kTagSymbolSchraInts1,
                          r->slots[kTagSymbolSchraInts1].offset);
            return -1;
        }
        P += points;
        S += segments;
    }
    // The patterns' lines and points together fill their sections.
    if (!projfile_holds_exactly(r, kTagSymbolSchraInts2, PROJFILE_INT32, 4 * S) ||
        !projfile_holds_exactly(r, kTagSymbolSchraDoubs2, PROJFILE_DOUBLE, 2 * P))
        return -1;
    std::vector<int32_t> seg;
    std::vector<double> pts;
    if (S > 0 &&
        read_runs(stream, kTagSymbolSchraInts2, PROJFILE_INT32, static_cast<int>(S), 4, seg, r) < 4)
        return -1;
    if (P > 0 && read_runs(stream, kTagSymbolSchraDoubs2, PROJFILE_DOUBLE, static_cast<int>(P), 2,
                           pts, r) < 2)
        return -1;
    auto* table =
        static_cast<Drawing2D*>(std::calloc(static_cast<std::size_t>(m) + 2, sizeof(Drawing2D)));
    if (!table) return -1;
    // Cursors into the concatenated segment and point runs, advanced pattern by pattern in the
    // order the writer used.
    std::size_t s_at = 0, p_at = 0;
    int made = 0;
    bool ok = true;
    for (int i = 1; i <= m && ok; ++i) {
        Drawing2D& d = table[i];
        hatch_pattern_init(&d);
        const auto at = [&](int run) { return ints[static_cast<std::size_t>(run) * m + i - 1]; };
        const int points = at(2), segments = at(3);
        // On a failed allocation, patterns 1..made are freed below along with the table.
        if (hatch_pattern_alloc(points, segments, 1, 0, &d) != 0) {
            hatch_pattern_free(&d);
            ok = false;
            break;
        }
        made = i;
        d.kind = at(0);
        d.key = at(1);
        d.pointCount = points;
        d.segmentCount = segments;
        d.fileCount = 1;  // one file entry, whatever the count said
        d.value = doubles[static_cast<std::size_t>(i) - 1];
        for (int k = 0; k < 4; ++k)
            d.fileBoxes[1][k] = doubles[static_cast<std::size_t>(k + 1) * m + i - 1];
        // Copies at most kNameField - 1 bytes and terminates the name, so an unterminated field in
        // the file still gives a C string.
        std::memcpy(d.fileNames[1], &names[static_cast<std::size_t>(i - 1) * kNameField],
                    kNameField - 1);
        d.fileNames[1][kNameField - 1] = '\0';
        for (int s = 1; s <= segments; ++s, ++s_at) {
            d.segmentStart[s] = seg[s_at];
            // Segment fields are runs of S values. With S = 5, the segment at s_at = 3 has its end
            // at seg[8].
            d.segmentEnd[s] = seg[static_cast<std::size_t>(S) + s_at];
            d.segmentLineType[s] = seg[2 * static_cast<std::size_t>(S) + s_at];
            d.segmentPen[s] = seg[3 * static_cast<std::size_t>(S) + s_at];
        }
        for (int k = 1; k <= points; ++k, ++p_at) {
            d.points[k][0] = pts[p_at];
            d.points[k][1] = pts[static_cast<std::size_t>(P) + p_at];
        }
    }
    if (!ok) {
        for (int i = 1; i <= made; ++i) hatch_pattern_free(&table[i]);
        std::free(table);
        return -1;
    }
    *patterns = table;
    *count = m;
    return 0;
}

// ---- the older generations ----------------------------------------------------------------

namespace {

// One face of the old per-face records, while it is converted.
struct OldRecord {
    // -1 means unset. The converter skips it, because -1 + 1 is 0.
    int code = -1;
    double angle = 0, spacing = 0;
    int lineType = 0, pen = 0;
    // The sign of q carries the relative-to-longest-edge flag, and its absolute value is the
    // record's segment count.
    int q = 0;
    double tileWidth = 0, tileHeight = 0;
    // Filled only for code 5, one entry per segment.
    std::vector<double> sx, sy, ex, ey;
    std::vector<int> lineTypes, pens;
};

}  // namespace

// Reads both sections of the old generation. Integers come first: F codes, F q values, then L line
// types and L pens. Doubles follow: 4F per-face values, then 4L segment coordinates. out is
// 1-based. Returns 0, or -1 on a short section or a failed read.
int hatch_read_old_sections(FILE* stream, int face_count, std::vector<OldRecord>* out,
                            ProjfileReader* r) {
    const int F = face_count;
    if (F < 1) return -1;
    // The per-face part is checked first, because L can only be computed once q has been read.
    if (!projfile_count_fits(r, kTagSchraffurInt, PROJFILE_INT32, 2LL * F) ||
        !projfile_count_fits(r, kTagSchraffurDouble, PROJFILE_DOUBLE, 4LL * F))
        return -1;
    std::vector<int32_t> codes(F), q(F);
    if (projfile_read_section(stream, codes.data(), 0, F - 1, PROJFILE_INT32, kTagSchraffurInt,
                              r) != 0 ||
        projfile_read_elements(stream, q.data(), 0, F - 1, PROJFILE_INT32, kTagSchraffurInt, r) !=
            0)
        return -1;
    int64_t L = 0;
    // Every face takes at least one slot. For q = {0, 3, -2}, L = 1 + 3 + 2 = 6.
    for (int i = 0; i < F; ++i) L += std::max<int64_t>(1, std::llabs(int64_t{q[i]}));
    if (!projfile_count_fits(r, kTagSchraffurInt, PROJFILE_INT32, 2LL * F + 2 * L) ||
        !projfile_count_fits(r, kTagSchraffurDouble, PROJFILE_DOUBLE, 4LL * F + 4 * L))
        return -1;
    std::vector<int32_t> types(L), pens(L);
    if (projfile_read_elements(stream, types.data(), 0, L - 1, PROJFILE_INT32, kTagSchraffurInt,
                               r) != 0 ||
        projfile_read_elements(stream, pens.data(), 0, L - 1, PROJFILE_INT32, kTagSchraffurInt,
                               r) != 0)
        return -1;
    std::vector<double> d(4 * static_cast<std::size_t>(F) + 4 * L);
    if (projfile_read_section(stream, d.data(), 0, 4LL * F + 4 * L - 1, PROJFILE_DOUBLE,
                              kTagSchraffurDouble, r) != 0)
        return -1;
    out->assign(F + 1, OldRecord{});
    int64_t at = 0, seg_at = 0;
    const std::size_t base = 4 * static_cast<std::size_t>(F);
    for (int i = 1; i <= F; ++i) {
        OldRecord& o = (*out)[i];
        o.code = codes[i - 1];
        o.q = q[i - 1];
        o.angle = d[i - 1];
        o.spacing = d[F + i - 1];
        o.tileWidth = d[2 * static_cast<std::size_t>(F) + i - 1];
        o.tileHeight = d[3 * static_cast<std::size_t>(F) + i - 1];
        const int64_t width = std::max<int64_t>(1, std::llabs(int64_t{o.q}));
        // Only code 5 takes |q| segments, and only it advances seg_at. Every face advances the
        // line type and pen index at by its width. The segment doubles are therefore indexed apart
        // from the integer slots.
        if (o.code == 5) {
            const int n = static_cast<int>(std::llabs(int64_t{o.q}));
            for (int k = 0; k < n; ++k) {
                o.lineTypes.push_back(types[at + k]);
                o.pens.push_back(pens[at + k]);
                o.sx.push_back(d[base + seg_at + k]);
                o.sy.push_back(d[base + L + seg_at + k]);
                o.ex.push_back(d[base + 2 * L + seg_at + k]);
                o.ey.push_back(d[base + 3 * L + seg_at + k]);
            }
            seg_at += n;
        } else {
            o.lineType = types[at];
            o.pen = pens[at];
        }
        at += width;
    }
    return 0;
}

namespace {

// Searches the style (key ignored) among the Document's styles, appending
// it with key = its index when none is equal. Its index, or 0.
int style_by_index_key(Document* doc, const HatchStyle& style) {
    for (int i = 1; i <= doc->hatch_style_count; ++i)
        if (hatch_style_equal(1, &doc->hatch_styles[i], &style)) return i;
    const int i = hatch_style_append(doc, &style);
    // A style that cannot be appended gives key 0, which leaves the face unhatched.
    if (i < 1) return 0;
    doc->hatch_styles[i].key = i;
    return i;
}

}  // namespace

// values holds two doubles per face: s, then v. The whole part of v is the angle, with v's sign.
// The first two decimals give the line type and the next two the pen. For v = 45.0312: angle 45, f
// = 0.0312, line type 3, g ≈ 0.12, pen 12.
void hatch_convert_coded_doubles(Document* doc, int face_count, const double* values,
                                 FaceHatchEntry* entries) {
    const double t = geom_tolerance;
    for (int i = 1; i <= face_count; ++i) {
        const double s = values[2 * (i - 1)], v = values[2 * (i - 1) + 1];
        double whole = 0;
        const double f = std::modf(std::fabs(v), &whole);
        // Adding 0.5 before truncating rounds, so 3.1199… still gives line type 3.
        const int line_type = static_cast<int>(f * 100 + 0.5);
        double ignored = 0;
        const double g = std::modf(f * 100, &ignored);
        const int pen = static_cast<int>(g * 100 + 0.5);
        HatchStyle style{};
        style.angle = v < 0 ? -whole : whole;
        style.spacing = std::fabs(s);
        style.lineType = line_type;
        style.pen = pen;
        // An angle of 2 gives type 5. Values out of range give type 0. Otherwise a positive s
        // gives type 1 and a negative one type 2.
        if (std::fabs(style.angle - 2) < t)
            style.type = 5;
        else if (std::fabs(s) < t || f == 0 || line_type < 1 || line_type > 5 || pen < 1 ||
                 pen > 20)
            style.type = 0;
        else
            style.type = s >= t ? 1 : 2;
        entries[i].hatchKey = style_by_index_key(doc, style);
    }
}

// d is the stored code plus 1. Codes whose d exceeds 99 stand for object units: code 103 gives d =
// 4 with objectUnits set. A d of 0 or less is skipped, so code -1 and code 99 leave the face at 0.
void hatch_convert_old_records(Document* doc, int face_count, const std::vector<OldRecord>& records,
                               FaceHatchEntry* entries) {
    for (int i = 1; i <= face_count; ++i) {
        const OldRecord& o = records[i];
        int d = o.code + 1;
        HatchStyle style{};
        if (d > 99) {
            d = o.code - 99;
            style.objectUnits = 1;
        }
        if (d <= 0) continue;
        style.type = d;
        bool with_pattern = false;
        Drawing2D pattern;
        hatch_pattern_init(&pattern);
        if (d >= 1 && d <= 4) {
            style.angle = o.angle;
            style.spacing = o.spacing;
            style.lineType = o.lineType;
            style.pen = o.pen;
        } else if (d == 5) {
            style.pen = o.pen;
            style.lineType = 1;
        } else if (d == 6) {
            // Code 5 records, whose d is 6, become a pattern with their segments.
            const int n = static_cast<int>(o.sx.size());
            if (n == 0) {
                // A pattern record that carries no line work cannot become a
                // pattern: the face stays unhatched.
                program_log().log_message(
                    "Hatch of face %d: a pattern without segments is "
                    "dropped",
                    i);
                continue;
            }
            if (hatch_pattern_alloc(2 * n, n, 1, 0, &pattern) != 0) {
                hatch_pattern_free(&pattern);
                continue;
            }
            pattern.kind = 7;
            pattern.pointCount = 2 * n;
            pattern.segmentCount = n;
            pattern.fileCount = 1;
            // Each segment gets its own pair of points, 2k - 1 and 2k, with no points shared.
            for (int k = 1; k <= n; ++k) {
                pattern.points[2 * k - 1][0] = o.sx[k - 1];
                pattern.points[2 * k - 1][1] = o.sy[k - 1];
                pattern.points[2 * k][0] = o.ex[k - 1];
                pattern.points[2 * k][1] = o.ey[k - 1];
                pattern.segmentStart[k] = 2 * k - 1;
                pattern.segmentEnd[k] = 2 * k;
                pattern.segmentLineType[k] = o.lineTypes[k - 1];
                pattern.segmentPen[k] = o.pens[k - 1];
            }
            pattern.fileBoxes[1][1] = o.tileWidth;
            pattern.fileBoxes[1][3] = o.tileHeight;
            // A negative q marks the style relative to the longest edge.
            if (o.q < 0) style.relativeToLongestEdge = 1;
            with_pattern = true;
        }
        int pattern_index = 0;
        // A positive result is the index of an equal style. pattern_index comes back as an equal
        // pattern's index, or 0.
        const int found = hatch_find_equal(
            1, &pattern_index, &style, with_pattern ? &pattern : nullptr, doc->hatch_style_count,
            doc->hatch_styles, doc->hatch_pattern_count, doc->hatch_patterns);
        // The pattern is appended only when no equal one exists. The local pattern is freed either
        // way.
        if (with_pattern && pattern_index == 0) pattern_index = hatch_pattern_append(doc, &pattern);
        hatch_pattern_free(&pattern);
        int index = found;
        if (index < 1) {
            // A new style names its pattern by that pattern's key.
            style.patternKey = pattern_index >= 1 ? doc->hatch_patterns[pattern_index].key : 0;
            index = hatch_style_append(doc, &style);
            if (index < 1) continue;
            doc->hatch_styles[index].key = index;
        }
        entries[i].hatchKey = index;
    }
}

namespace {

// Faces, parts and sections name a style by its key: a style key that is
// not positive names nothing, and a repeated one names two styles
// (SCHRAFFUR_DEF_INTS1). Every face's hatch and coating key names a style
// of the file, or none (0): the merge would turn a key it cannot find into
// none, and the face would lose its hatch without a word (FSCHRAFFUR_INTS,
// FBELAGID_INTS). Damage is recorded naming the section.
void check_keys(const Document& doc, int F, ProjfileReader* r) {
    std::vector<int32_t> keys;
    keys.reserve(static_cast<std::size_t>(std::max(doc.hatch_style_count, 0)));
    for (int i = 1; i <= doc.hatch_style_count; ++i) keys.push_back(doc.hatch_styles[i].key);
    // Sorted so that duplicates sit side by side and keys can be looked up by binary search.
    std::sort(keys.begin(), keys.end());
    if (!keys.empty() &&
        (keys.front() <= 0 || std::adjacent_find(keys.begin(), keys.end()) != keys.end())) {
        projfile_fail(r, KV_FAIL, ProjfileFailure::bad_value, kTagSchraffurDefInts1,
                      r->slots[kTagSchraffurDefInts1].offset);
        return;
    }
    const FaceHatchEntry* e = doc.faces.hatch;
    if (!e) return;
    const auto names_style = [&](int32_t key) {
        return key == 0 || std::binary_search(keys.begin(), keys.end(), key);
    };
    for (int f = 1; f <= F; ++f) {
        // For each face, the hatch key is checked before the covering id. Only the first damaged
        // face is recorded.
        const int tag = !names_style(e[f].hatchKey)     ? kTagFschraffurInts
                        : !names_style(e[f].coveringId) ? kTagFbelagidInts
                                                        : 0;
        if (tag == 0) continue;
        projfile_fail(
            r, KV_FAIL, ProjfileFailure::bad_reference, tag,
            r->slots[tag].offset > 0 ? r->slots[tag].offset + r->name_len + 4LL * (f - 1) : -1);
        return;
    }
}

}  // namespace

// Tries the oldest generation, then the older one, then the current sections, using the first that
// reads. Returns 1 once one of them is taken, even if damage was recorded, and 0 on an allocation
// failure. The tables are emptied first, so conversions append into empty tables.
int hatch_read_styles(FILE* stream, Document* doc, int face_count, ProjfileReader* r) {
    if (!r) r = projfile_shared_state();
    const int F = std::max(face_count, 0);
    hatch_free_tables(&doc->hatch_style_count, &doc->hatch_styles, &doc->hatch_pattern_count,
                      &doc->hatch_patterns);
    // The faces' entries replace what the Document had: zeroed, one per face
    // and one more on either side. The current sections make them only for a
    // value other than 0 (faces without entries read as entries of zeros).
    std::free(doc->faces.hatch);
    doc->faces.hatch = nullptr;
    // One entry per face or per capacity, whichever is larger, plus two. F = 10 with capacity 16
    // gives 18.
    const std::size_t entry_count = static_cast<std::size_t>(std::max(F, doc->faces.capacity)) + 2;
    auto zeroed_entries = [&] {
        doc->faces.hatch =
            static_cast<FaceHatchEntry*>(block_zeroed(entry_count, sizeof(FaceHatchEntry)));
        return doc->faces.hatch;
    };
    try {
        // The oldest generation: two values per face.
        if (F > 0 && projfile_elements_in_block(r, kTagSchraffur, PROJFILE_DOUBLE) >= 2LL * F) {
            std::vector<double> values(2 * static_cast<std::size_t>(F));
            if (projfile_read_section(stream, values.data(), 0, 2LL * F - 1, PROJFILE_DOUBLE,
                                      kTagSchraffur, r) == 0) {
                FaceHatchEntry* entries = zeroed_entries();
                if (!entries) return 0;
                hatch_convert_coded_doubles(doc, F, values.data(), entries);
                return 1;
            }
        }
        std::vector<OldRecord> old;
        // Only when the older sections exist. If they fail to read, the current sections are
        // tried.
        if (projfile_section_count(kTagSchraffurInt, r) > 0 &&
            hatch_read_old_sections(stream, F, &old, r) == 0) {
            FaceHatchEntry* entries = zeroed_entries();
            if (!entries) return 0;
            hatch_convert_old_records(doc, F, old, entries);
            return 1;
        }
    } catch (const std::bad_alloc&) {
        // bad_alloc from the vectors or from the conversions' appends empties both tables.
        hatch_free_tables(&doc->hatch_style_count, &doc->hatch_styles, &doc->hatch_pattern_count,
                          &doc->hatch_patterns);
        return 0;
    }
    // Only an allocation failure (-1) stops here. A short or unreadable section (0) still lets the
    // tables be read.
    if (hatch_read_face_entries(stream, F, &doc->faces.hatch, entry_count, r) < 0) return 0;
    // A table that cannot be taken whole is damage: the faces' keys would
    // name styles and patterns that are gone.
    if (hatch_read_styles_new(stream, &doc->hatch_style_count, &doc->hatch_styles, r) < 0)
        projfile_table_damaged(r, kTagSchraffurDefInts0);
    else
        check_keys(*doc, F, r);
    // Patterns are read whether or not the styles were.
    if (hatch_read_patterns(stream, &doc->hatch_pattern_count, &doc->hatch_patterns, r) < 0)
        projfile_table_damaged(r, kTagSymbolSchraInts0);
    return 1;
}
