// A hatch pattern taken from another project file: its points flattened
// onto the plane they lie in, its edges as the pattern's segments, and the
// drawing's extent as the tile repeated over a face. The open document is
// not touched.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "foundation/geometry.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "platform/message_box.h"
#include "platform/regular_file.h"
#include "projectfile/geometry_sections.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"

namespace {

// Deleter for the unique_ptr that owns the opened file, so each early return below closes it; a
// null handle is skipped.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

// Shows a loaded resource text in a message box and yields -1, so callers can return its result
// directly.
int internal_error() {
    platform_message_box(string_load_resource(10100, nullptr, 0), "", 0);
    return -1;
}

}  // namespace

// Returns 0 when the pattern is filled and -1 otherwise. Any failure before hatch_pattern_alloc
// leaves *pattern as it was. The file is closed before the pattern is built.
int hatch_load_pattern_from_file(const char* path, Drawing2D* pattern) {
    if (!path || !pattern) return -1;
    std::unique_ptr<std::FILE, FileCloser> file(platform_open_regular(path));
    if (!file) return -1;
    auto reader = std::make_unique<ProjfileReader>();
    projfile_reader_init(reader.get());
    ProjfileReader* r = reader.get();
    // The magic, the container and its section names.
    if (projfile_read_header(file.get(), r) != 0) {
        platform_message_box(string_load_resource(17450, nullptr, 0), "", 0);
        return -1;
    }
    int32_t info[PROJFILE_INFO_BLOCK];
    double plot[2] = {0, 0};
    if (projfile_read_info(file.get(), info, r) != 0) return -1;
    projfile_read_plotdata(file.get(), plot, r);
    const int p = info[1], e = info[2];
    // The file's lengths in millimetres.
    const double f = plot[0] > 0 ? plot[0] / 0.001 : 1.0;
    // Both counts are checked against their sections before anything is sized from them: three
    // doubles per point and two integers per edge. The products are taken in 64 bits so a large
    // count cannot overflow int.
    if (p < 0 || e < 0 || !projfile_count_fits(r, kTagPunkte, PROJFILE_DOUBLE, 3LL * p) ||
        !projfile_count_fits(r, kTagKanten1, PROJFILE_INT32, 2LL * e))
        return -1;
    std::vector<double> coords;
    std::vector<int> start, end, linetypes, pens;
    try {
        // Points and edges are 1-based. Point p's last value sits at 3p + 3, which is inside 3p +
        // 4 slots. The edge arrays hold e + 1 entries. Line types and pens default to 1 for edges
        // whose pens are not read.
        coords.assign(3 * static_cast<std::size_t>(p) + 4, 0.0);
        start.assign(static_cast<std::size_t>(e) + 1, 0);
        end.assign(static_cast<std::size_t>(e) + 1, 0);
        linetypes.assign(static_cast<std::size_t>(e) + 1, 1);
        pens.assign(static_cast<std::size_t>(e) + 1, 1);
    } catch (const std::bad_alloc&) {
        return internal_error();
    }
    if (projfile_read_points(file.get(), p, coords.data(), r) != 0) return -1;
    // Every slot is scaled, so the extents and the tile box below come out in the same units as
    // the points.
    for (double& c : coords) c *= f;
    // Point k at coords[3k + 1 .. 3k + 3].
    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (int k = 1; k <= p; ++k)
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::fmin(lo[c], coords[3 * k + 1 + c]);
            hi[c] = std::fmax(hi[c], coords[3 * k + 1 + c]);
        }
    int plane = 1;
    if (p > 0) geom_flat_extent_axis(&plane, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
    // A plane outside 1..3 falls back to plane 1.
    if (plane < 1 || plane > 3) plane = 1;
    int a = 1, b = 2, normal = 3;
    // geom_plane_axes gives 1-based axes. They are decremented so they can index lo/hi directly
    // and act as the offset inside a point's three coordinates.
    geom_plane_axes(plane, &a, &b, &normal);
    --a;
    --b;
    if (e > 0 && (projfile_read_edge_points(file.get(), e, start.data(), end.data(), r) != 0 ||
                  projfile_read_edge_pens(file.get(), e, linetypes.data(), pens.data(), r) != 0))
        return -1;
    // The file is closed here, before the pattern is allocated and filled.
    file.reset();

    // A partly made pattern is freed before the error is reported.
    if (hatch_pattern_alloc(p, e, 1, 0, pattern) != 0) {
        hatch_pattern_free(pattern);
        return internal_error();
    }
    // The tile spans the points' extent along the two in-plane axes, and the box starts at 0
    // because the points are shifted to start there.
    const double width = p > 0 ? hi[a] - lo[a] : 0.0, height = p > 0 ? hi[b] - lo[b] : 0.0;
    pattern->fileCount = 1;
    string_copy_bounded(pattern->fileNames[1], path, sizeof pattern->fileNames[1]);
    pattern->fileBoxes[1][0] = 0;
    pattern->fileBoxes[1][1] = width;
    pattern->fileBoxes[1][2] = 0;
    pattern->fileBoxes[1][3] = height;
    // Each point keeps its two in-plane coordinates, shifted so the tile's lower corner is the
    // origin, and drops the normal one. With lo[a] = 10, a coordinate of 12 becomes 2.
    for (int k = 1; k <= p; ++k) {
        pattern->points[k][0] = coords[3 * k + 1 + a] - lo[a];
        pattern->points[k][1] = coords[3 * k + 1 + b] - lo[b];
    }
    pattern->pointCount = p;
    int n = 0;
    // n counts only the kept edges, so segments are packed from 1 with no gaps. The end's sign is
    // ignored: start 3, end -5 with p = 5 becomes segment 3→5, while start 0 is skipped.
    for (int i = 1; i <= e; ++i) {
        // An edge naming a point the file does not have is left out.
        if (start[i] <= 0 || start[i] > p || std::abs(end[i]) < 1 || std::abs(end[i]) > p) continue;
        ++n;
        pattern->segmentStart[n] = start[i];
        pattern->segmentEnd[n] = std::abs(end[i]);
        pattern->segmentPen[n] = pens[i];
        pattern->segmentLineType[n] = linetypes[i];
    }
    pattern->segmentCount = n;
    return 0;
}
