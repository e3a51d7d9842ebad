// Stored user coordinate systems and background images in the project file.
#include "projectfile/local_coordinates_images.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/return_codes.h"
#include "model/scales_images.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "projectfile/services_used.h"

namespace {

// Saves and restores two parts of the document in the project file: the user coordinate systems
// (the current one plus a 1-based list of stored ones) and the background image table. Each writer
// packs its data into flat int32, char and double buffers and writes them as tagged sections. Each
// reader reads the head section first and checks that the count it gives fits the other sections'
// sizes. Only then does it allocate and fill the document. A coordinate system travels as a block
// of 21 doubles, built by put_system and split by take_system; 3 + 9 + 9 = 21.
constexpr int kSystemDoubles = 21;  // origin, rotation, inverse
// Width of each path in the char section. The last byte is always forced to NUL, so at most 259
// path bytes survive.
constexpr int kPathBytes = 260;
constexpr int kPlacementDoubles = 14;

// Block layout: origin at 0..2, rotation at 3..11, inverse at 12..20. take_system uses the same
// offsets, so the two must change together.
void put_system(double* to, const double origin[3], const double rotation[9],
                const double inverse[9]) {
    std::memcpy(to, origin, 3 * sizeof(double));
    std::memcpy(to + 3, rotation, 9 * sizeof(double));
    std::memcpy(to + 12, inverse, 9 * sizeof(double));
}

void take_system(const double* from, double origin[3], double rotation[9], double inverse[9]) {
    std::memcpy(origin, from, 3 * sizeof(double));
    std::memcpy(rotation, from + 3, 9 * sizeof(double));
    std::memcpy(inverse, from + 12, 9 * sizeof(double));
}

}  // namespace

// Only a failed head write gives KV_FAIL; the results of the later writes are not checked.
int projfile_write_local_coordinates(Document* doc, FILE* stream) {
    const UcsState& u = doc->ucs;
    // A null list writes as zero stored systems even when stored_count is positive.
    const int n = u.list && u.stored_count > 0 ? u.stored_count : 0;
    const int32_t head[3] = {n, u.on ? 1 : 0, u.list_flag};
    if (projfile_write_section(stream, head, 3, PROJFILE_INT32, kTagLocCooInt1) != 0)
        return KV_FAIL;
    // Block 0 holds the current system and block i holds list[i]. For example, 2 stored systems
    // give 21 x 3 = 63 doubles.
    std::vector<double> doubles(static_cast<size_t>(kSystemDoubles) * (n + 1));
    put_system(doubles.data(), u.origin, u.rotation, u.inverse);
    if (n > 0) {
        std::vector<int32_t> values(static_cast<size_t>(n));
        for (int i = 1; i <= n; ++i) {
            const UcsEntry& e = u.list[i];
            values[static_cast<size_t>(i - 1)] = e.value;
            put_system(doubles.data() + kSystemDoubles * i, e.origin, e.rotation, e.inverse);
        }
        projfile_write_section(stream, values.data(), n, PROJFILE_INT32, kTagLocCooInt2);
    }
    projfile_write_section(stream, doubles.data(), static_cast<int64_t>(doubles.size()),
                           PROJFILE_DOUBLE, kTagLocCooDoub);
    return KV_OK;
}

// Apart from an unreadable head, the answer is always KV_OK, and whatever could not be read keeps
// its earlier value.
int projfile_read_local_coordinates(Document* doc, FILE* stream, ProjfileReader* reader) {
    int32_t head[3] = {};
    if (projfile_read_section(stream, head, 0, 2, PROJFILE_INT32, kTagLocCooInt1, reader) != 0)
        return KV_FAIL;
    UcsState& u = doc->ucs;
    int n = head[0];
    // A count that the sections cannot hold is damage: read no stored systems.
    if (n < 0 || (n > 0 && (!projfile_count_fits(reader, kTagLocCooInt2, PROJFILE_INT32, n) ||
                            !projfile_count_fits(reader, kTagLocCooDoub, PROJFILE_DOUBLE,
                                                 static_cast<int64_t>(kSystemDoubles) * (n + 1)))))
        n = 0;
    u.stored_count = n;
    u.on = head[1] != 0 ? 1 : 0;
    u.list_flag = head[2];
    if (n > 0) {
        // If the records cannot be allocated, no stored systems are kept and the double section is
        // not read, so the current system also stays as it was.
        if (doc_alloc_ucs_records(doc) != 0) {
            u.stored_count = 0;
            return KV_OK;
        }
        std::vector<int32_t> values(static_cast<size_t>(n));
        // On this failure the records exist, but neither their systems nor the current system are
        // read.
        if (projfile_read_section(stream, values.data(), 0, n - 1, PROJFILE_INT32, kTagLocCooInt2,
                                  reader) != 0)
            return KV_OK;
        for (int i = 1; i <= n; ++i) u.list[i].value = values[static_cast<size_t>(i - 1)];
    }
    // All systems at once; a short section still gives the current system.
    std::vector<double> doubles(static_cast<size_t>(kSystemDoubles) * (n + 1));
    int got = n;
    // Example: the head says 2 but the section holds only 21 doubles. The read of 63 fails, the
    // retry of elements 0..20 succeeds and got becomes 0, so only the current system is taken. If
    // the retry fails too, got stays -1 and nothing changes.
    if (projfile_read_section(stream, doubles.data(), 0, static_cast<int64_t>(doubles.size()) - 1,
                              PROJFILE_DOUBLE, kTagLocCooDoub, reader) != 0) {
        got = -1;
        if (projfile_read_section(stream, doubles.data(), 0, kSystemDoubles - 1, PROJFILE_DOUBLE,
                                  kTagLocCooDoub, reader) == 0)
            got = 0;
    }
    if (got >= 0) take_system(doubles.data(), u.origin, u.rotation, u.inverse);
    for (int i = 1; i <= got; ++i)
        take_system(doubles.data() + kSystemDoubles * i, u.list[i].origin, u.list[i].rotation,
                    u.list[i].inverse);
    return KV_OK;
}

// The int section holds the format version 1, the count, current, value_a, value_b and the shown
// flag, then one value per image. The result is the sum of the three write results.
int projfile_write_background_images(Document* doc, FILE* stream) {
    const ImageTable& t = doc->images;
    if (!t.images || t.count < 1) return KV_OK;
    const int n = t.count;
    std::vector<int32_t> ints(6 + static_cast<size_t>(n));
    ints[0] = 1;
    ints[1] = n;
    ints[2] = t.current;
    ints[3] = t.value_a;
    ints[4] = t.value_b;
    ints[5] = t.shown;
    std::vector<char> paths(static_cast<size_t>(n) * kPathBytes, '\0');
    std::vector<double> placement(static_cast<size_t>(n) * kPlacementDoubles);
    for (int i = 0; i < n; ++i) {
        const ImageRecord& r = t.images[i];
        ints[6 + static_cast<size_t>(i)] = r.value;
        // The full 260-byte field is copied and then cut at its last byte, so a path without a
        // terminator still reads back as a string.
        std::memcpy(&paths[static_cast<size_t>(i) * kPathBytes], r.path, kPathBytes);
        paths[static_cast<size_t>(i) * kPathBytes + kPathBytes - 1] = '\0';
        std::memcpy(&placement[static_cast<size_t>(i) * kPlacementDoubles], r.placement,
                    sizeof r.placement);
    }
    int sum = 0;
    sum += projfile_write_section(stream, ints.data(), static_cast<int64_t>(ints.size()),
                                  PROJFILE_INT32, kTagBgDataInt);
    sum += projfile_write_bytes_section(stream, paths.data(), n, kPathBytes, PROJFILE_CHAR,
                                        kTagBgDataChar);
    sum += projfile_write_section(stream, placement.data(), static_cast<int64_t>(placement.size()),
                                  PROJFILE_DOUBLE, kTagBgDataDoub);
    return sum;
}

int projfile_read_background_images(Document* doc, FILE* stream, ProjfileReader* reader) {
    // Element k of a read lands at position k of the buffer.
    int32_t head[6] = {};
    if (projfile_read_section(stream, head, 0, 0, PROJFILE_INT32, kTagBgDataInt, reader) != 0)
        return KV_FAIL;
    // Only version 1 is accepted. This exit comes before the head is read in full and before the
    // table is touched.
    if (head[0] != 1) return -2;
    if (projfile_read_section(stream, head, 0, 5, PROJFILE_INT32, kTagBgDataInt, reader) != 0)
        return KV_FAIL;
    const int n = head[1];
    // The count must fit the rows the three sections hold before anything is
    // allocated from it.
    if (n < 0 || (n > 0 && (!projfile_count_fits(reader, kTagBgDataInt, PROJFILE_INT32,
                                                 6 + static_cast<int64_t>(n)) ||
                            !projfile_count_fits(reader, kTagBgDataChar, PROJFILE_CHAR,
                                                 static_cast<int64_t>(n) * kPathBytes) ||
                            !projfile_count_fits(reader, kTagBgDataDoub, PROJFILE_DOUBLE,
                                                 static_cast<int64_t>(n) * kPlacementDoubles))))
        return KV_FAIL;
    ImageTable& t = doc->images;
    // The old table is freed only after validation, so a rejected file leaves the previous images
    // in place. A failed calloc leaves an empty table and gives KV_FAIL.
    std::free(t.images);
    t.images = nullptr;
    t.count = 0;
    if (n > 0) {
        t.images =
            static_cast<ImageRecord*>(std::calloc(static_cast<size_t>(n), sizeof(ImageRecord)));
        if (!t.images) return KV_FAIL;
    }
    // With n = 0 the function ends here, and the shown flag is not applied.
    t.count = n;
    t.current = head[2];
    t.value_a = head[3];
    t.value_b = head[4];
    if (n < 1) return KV_OK;
    int errors = 0;
    std::vector<int32_t> values(6 + static_cast<size_t>(n));
    // Elements 0..5+n are read, so values[6 + i] is image i's value, matching the writer's layout.
    const int r1 = projfile_read_section(stream, values.data(), 0, 5 + n, PROJFILE_INT32,
                                         kTagBgDataInt, reader);
    std::vector<char> paths(static_cast<size_t>(n) * kPathBytes);
    const int r2 = projfile_read_bytes_section(stream, paths.data(), n, kPathBytes, PROJFILE_CHAR,
                                               kTagBgDataChar, reader);
    std::vector<double> placement(static_cast<size_t>(n) * kPlacementDoubles);
    const int r3 = projfile_read_section(stream, placement.data(), 0,
                                         static_cast<int64_t>(n) * kPlacementDoubles - 1,
                                         PROJFILE_DOUBLE, kTagBgDataDoub, reader);
    // Each section is applied only if its own read succeeded. Fields of a failed section keep
    // calloc's zeros, so their paths are empty strings.
    for (int i = 0; i < n; ++i) {
        ImageRecord& r = t.images[i];
        if (r1 == 0) r.value = values[6 + static_cast<size_t>(i)];
        if (r2 == 0) {
            std::memcpy(r.path, &paths[static_cast<size_t>(i) * kPathBytes], kPathBytes);
            r.path[kPathBytes - 1] = '\0';
        }
        if (r3 == 0)
            std::memcpy(r.placement, &placement[static_cast<size_t>(i) * kPlacementDoubles],
                        sizeof r.placement);
    }
    // On any read error the sum is returned, and neither the image load nor the shown flag
    // happens.
    errors = r1 + r2 + r3;
    if (errors != 0) return errors;
    // An out-of-range current index loads nothing, but the shown flag is still applied.
    if (t.current >= 0 && t.current < n) {
        // The texture and pixel size come with the renderer's background; an
        // image that cannot be loaded keeps none.
        ogl2_background_image_load(t.images[t.current].path, nullptr);
    }
    doc_background_image_shown(doc, head[5]);
    return KV_OK;
}
