// Layer, layer set, pen, camera, light, project header and version
// sections of a project file (see project_sections.h).
#include "projectfile/project_sections.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/degree_math.h"
#include "foundation/return_codes.h"
#include "foundation/text_codec.h"
#include "model/attribute_columns.h"
#include "model/layers.h"
#include "model/lights.h"
#include "projectfile/ngo_sections.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/services_used.h"

namespace {

constexpr int kPrintPens = 20;
constexpr int kScreenPens = 39;
constexpr int kCameraDoubles = 23;
constexpr int kLightDoubles = 11;
constexpr int kHeaderLines = 12;
constexpr int kHeaderTextLength = 64;  // stored characters of a header line
constexpr int kHeaderLabelLength = 32;

constexpr int kOldNameLength = 32;
constexpr int kLayerSetFormat = 2;
constexpr int kSetNameUnits = 64;  // UTF-16 units of a set's stored name
constexpr int kSetNameBytes = 2 * kSetNameUnits;
constexpr int kSetRepeats = 256;  // each set's switches are stored this often
constexpr int64_t kSetSwitchBytes = int64_t{3} * kLayerCount * kSetRepeats;

// True only when the three switch columns, the names, the pens and the line types all exist;
// projfile_write_layers writes the defaults otherwise.
bool has_columns(const LayerTable& t) {
    return t.flags.visible && t.flags.selectable && t.flags.changeable && t.names && t.pens &&
           t.linetypes;
}

int write_layer_columns(FILE* stream, const LayerTable& t, int count) {
    const int64_t n = count;
    // Visible and selectable share the section kTagLayer1, and pens and line types share
    // kTagLayer4; each second column is appended with write_elements. Every column is 1-based,
    // hence the +1 and names[1].
    if (projfile_write_section(stream, t.flags.visible + 1, n, PROJFILE_CHAR, kTagLayer1) != 0 ||
        projfile_write_elements(stream, t.flags.selectable + 1, n, PROJFILE_CHAR, kTagLayer1) !=
            0 ||
        projfile_write_section(stream, t.flags.changeable + 1, n, PROJFILE_CHAR, kTagLayer3) != 0 ||
        projfile_write_section(stream, t.names[1], n * kLayerNameLength, PROJFILE_CHAR,
                               kTagLayname) != 0 ||
        projfile_write_section(stream, t.pens + 1, n, PROJFILE_INT32, kTagLayer4) != 0 ||
        projfile_write_elements(stream, t.linetypes + 1, n, PROJFILE_INT32, kTagLayer4) != 0)
        return KV_FAIL;
    // The layer count goes last, in its own section kTagLayer2.
    const int32_t layers = count;
    return projfile_write_section(stream, &layers, 1, PROJFILE_INT32, kTagLayer2) == 0 ? KV_OK
                                                                                       : KV_FAIL;
}

// The three switch strings of a set in the order the file keeps them.
char* stored_switches(LayerSet& s, int k) {
    // The file keeps selectable first, then visible, then changeable, unlike the struct's order.
    // The reader and writer both index through this table, so they always agree.
    char* const order[3] = {s.flags.selectable, s.flags.visible, s.flags.changeable};
    return order[k];
}

}  // namespace

// ---- layers -----------------------------------------------------------------------

int projfile_read_layers(FILE* stream, int current_format, LayerTable* layers, int count,
                         ProjfileReader* reader) {
    // The count is 1-based: layers 1..count fill entries 1..count of every column, and entry 0 is
    // never read or written here.
    if (!layers || count < 1 || count > kLayerCount) return KV_FAIL;
    // The table is reset before any section is read, so a missing or short section leaves the
    // reset values in the entries it did not reach rather than those of an earlier table.
    if (doc_reset_layer_table(layers) != 0) return KV_FAIL;
    const int64_t n = count;
    // A missing or short switch or pen section leaves the defaults it did not reach.
    if (projfile_read_section(stream, layers->flags.visible, 1, n, PROJFILE_CHAR, kTagLayer1,
                              reader) == 0)
        projfile_read_elements(stream, layers->flags.selectable, 1, n, PROJFILE_CHAR, kTagLayer1,
                               reader);
    // The changeable switches have their own section, and its result is not checked: without it
    // the reset values stand.
    projfile_read_section(stream, layers->flags.changeable, 1, n, PROJFILE_CHAR, kTagLayer3,
                          reader);
    if (projfile_read_section(stream, layers->pens, 1, n, PROJFILE_INT32, kTagLayer4, reader) == 0)
        projfile_read_elements(stream, layers->linetypes, 1, n, PROJFILE_INT32, kTagLayer4, reader);
    // The format word says how wide a name's row is, and the rows of every
    // layer fill the section: a row width the section contradicts would
    // shift every name.
    const int64_t row = current_format ? kLayerNameLength : kOldNameLength;
    // The check runs only when the section has data, so a missing name section does not fail here;
    // the read below then reports it through rc.
    if (projfile_any_data(reader, {kTagLayname}) &&
        !projfile_holds_exactly(reader, kTagLayname, PROJFILE_CHAR, n * row))
        return KV_FAIL;
    int rc;
    if (current_format) {
        // The read's last index is inclusive, so n × kLayerNameLength − 1 fills the name rows of
        // layers 1..n, which sit one after another from names[1].
        rc = projfile_read_section(stream, layers->names[1], 0, n * kLayerNameLength - 1,
                                   PROJFILE_CHAR, kTagLayname, reader);
    } else {
        // Old rows are read into a packed scratch buffer first, because their width differs from
        // the table's rows.
        std::vector<char> rows(static_cast<size_t>(n) * kOldNameLength);
        rc = projfile_read_section(stream, rows.data(), 0, n * kOldNameLength - 1, PROJFILE_CHAR,
                                   kTagLayname, reader);
        if (rc == 0) {
            for (int l = 1; l <= count; ++l) {
                // Each row is cleared before its old name is copied in, so whatever lies past the
                // old row width is zero.
                std::memset(layers->names[l], 0, kLayerNameLength);
                std::memcpy(layers->names[l], &rows[static_cast<size_t>(l - 1) * kOldNameLength],
                            kOldNameLength);
            }
        }
    }
    // Every name ends inside its row, whatever the file held.
    for (int l = 1; l <= count; ++l) layers->names[l][kLayerNameLength - 1] = '\0';
    // Only the name read decides the answer; a failed switch or pen section does not.
    return rc;
}

int projfile_write_layers(FILE* stream, LayerTable* layers, int count) {
    if (!stream || count < 1 || count > kLayerCount) return KV_FAIL;
    // The table's own columns are written only when all six exist; otherwise a freshly reset table
    // is written, so the file always gets a full set of sections.
    if (layers && has_columns(*layers)) return write_layer_columns(stream, *layers, count);
    // A Document without a layer table writes the default one.
    LayerTable defaults{};
    // The state is set to −1 before the reset.
    defaults.state = -1;
    if (doc_reset_layer_table(&defaults) != 0) return KV_FAIL;
    const int rc = write_layer_columns(stream, defaults, count);
    // The default table is freed on every path after it was made, whether the write worked or not.
    doc_layer_table_free(&defaults);
    return rc;
}

// ---- layer sets ---------------------------------------------------------------------

int projfile_read_layer_sets(FILE* stream, LayerSetList* sets, ProjfileReader* reader) {
    if (!sets) return KV_FAIL;
    int32_t head[4] = {};
    // The head holds four words: the format (which must be kLayerSetFormat), the current set, the
    // set count k and the layer count.
    if (projfile_read_section(stream, head, 0, 3, PROJFILE_INT32, kTagLayerSetsInt1, reader) != 0)
        return KV_FAIL;
    if (head[0] != kLayerSetFormat) return KV_FAIL;
    // A file written for another layer count answers −66 before anything is allocated.
    if (head[3] != kLayerCount) return -66;
    const int k = head[2];
    // The count must fit what both sections hold before anything is made from it.
    if (k < 0)
        return projfile_fail(reader, KV_FAIL, ProjfileFailure::bad_count, kTagLayerSetsInt1, -1);
    // Example: k = 3 needs 4 + 3 = 7 int32 in the int section and 3 × (128 + kSetSwitchBytes)
    // bytes in the char section. The product is formed in int64_t, so it cannot overflow an int.
    if (!projfile_count_fits(reader, kTagLayerSetsInt1, PROJFILE_INT32, 4 + int64_t{k}) ||
        !projfile_count_fits(reader, kTagLayerSetsChar1, PROJFILE_CHAR,
                             k * (kSetNameBytes + kSetSwitchBytes)))
        return KV_FAIL;
    // A failed resize frees the list, so the caller never sees a list sized to a count that was
    // never filled.
    if (doc_layer_sets_resize(sets, k) != 0) {
        doc_layer_sets_free(sets);
        return KV_FAIL;
    }
    // The current set is stored even when k is 0.
    sets->current = head[1];
    if (k == 0) return KV_OK;
    std::vector<int32_t> ids(4 + static_cast<size_t>(k));
    std::vector<char> block(static_cast<size_t>(kSetSwitchBytes));
    char name[kSetNameBytes];
    // The int section is read again, this time whole: set i's status is word 3 + i, so the
    // statuses sit in words 4..3 + k. The char section is then entered once, and each set's name
    // and switch block follow one another in it.
    bool ok = projfile_read_section(stream, ids.data(), 0, 3 + k, PROJFILE_INT32, kTagLayerSetsInt1,
                                    reader) == 0 &&
              projfile_seek_section(stream, kTagLayerSetsChar1, reader) == 0;
    for (int i = 1; ok && i <= k; ++i) {
        LayerSet& s = sets->sets[i];
        s.status = ids[3 + static_cast<size_t>(i)];
        ok = projfile_read_elements(stream, name, 0, kSetNameBytes - 1, PROJFILE_CHAR,
                                    kTagLayerSetsChar1, reader) == 0 &&
             projfile_read_elements(stream, block.data(), 0, kSetSwitchBytes - 1, PROJFILE_CHAR,
                                    kTagLayerSetsChar1, reader) == 0;
        if (!ok) break;
        // The name is 64 UTF-16LE units. It is decoded to UTF-8 and cut to kLayerNameLength − 1
        // bytes, and the zeroed field keeps it terminated.
        const std::string text = text_from_utf16le_field(name, kSetNameUnits);
        const std::string_view cut = text_cut_utf8(text, kLayerNameLength - 1);
        std::memset(s.name, 0, sizeof s.name);
        std::memcpy(s.name, cut.data(), cut.size());
        // Every repetition is read; the last one stands.
        for (int rep = 0; rep < kSetRepeats; ++rep)
            for (int c = 0; c < 3; ++c)
                if (char* to = stored_switches(s, c))
                    std::memcpy(to + 1, &block[(static_cast<size_t>(rep) * 3 + c) * kLayerCount],
                                kLayerCount);
    }
    // A damaged set frees every set, the ones already read included.
    if (ok) return KV_OK;
    // Half-read sets are no sets.
    doc_layer_sets_free(sets);
    return KV_FAIL;
}

int projfile_write_layer_sets(FILE* stream, LayerSetList* sets) {
    // An empty or missing list writes nothing and counts as success.
    if (!sets || !sets->sets || sets->count < 1) return KV_OK;
    std::vector<int32_t> ints{kLayerSetFormat, sets->current, 0, kLayerCount};
    // Sets with status −1 are skipped here and again in the char loop, so the k statuses and the k
    // name-and-switch records stay aligned.
    for (int i = 1; i <= sets->count; ++i)
        if (sets->sets[i].status != -1) ints.push_back(sets->sets[i].status);
    const int k = static_cast<int>(ints.size()) - 4;
    // When every set is marked −1, nothing is written at all.
    if (k == 0) return KV_OK;
    // The count word is filled only now, once the sets kept are known.
    ints[2] = k;
    if (projfile_write_section(stream, ints.data(), static_cast<int64_t>(ints.size()),
                               PROJFILE_INT32, kTagLayerSetsInt1) != 0 ||
        projfile_end_section(stream, PROJFILE_INT32, kTagLayerSetsInt1) < 0)
        return KV_FAIL;
    // The char section is begun once; every kept set's name and block are then appended to it as
    // elements.
    if (projfile_begin_section(stream, kSetNameBytes, PROJFILE_CHAR, kTagLayerSetsChar1) != 0)
        return KV_FAIL;
    // One scratch block is reused for all sets; each pass overwrites every row of it.
    std::vector<char> block(static_cast<size_t>(kSetSwitchBytes));
    for (int i = 1; i <= sets->count; ++i) {
        LayerSet& s = sets->sets[i];
        if (s.status == -1) continue;
        char name[kSetNameBytes];
        text_to_utf16le_field(std::string_view(s.name, strnlen(s.name, sizeof s.name)), name,
                              kSetNameUnits);
        for (int rep = 0; rep < kSetRepeats; ++rep) {
            for (int c = 0; c < 3; ++c) {
                // Row rep × 3 + c of the block holds switch string c of repetition rep, each row
                // kLayerCount bytes wide, so the same switches are written kSetRepeats times.
                char* to = &block[(static_cast<size_t>(rep) * 3 + c) * kLayerCount];
                const char* from = stored_switches(s, c);
                // A set whose switches could not be made holds every layer off.
                if (from)
                    std::memcpy(to, from + 1, kLayerCount);
                else
                    std::memset(to, '0', kLayerCount);
            }
        }
        if (projfile_write_elements(stream, name, kSetNameBytes, PROJFILE_CHAR,
                                    kTagLayerSetsChar1) != 0 ||
            projfile_write_elements(stream, block.data(), kSetSwitchBytes, PROJFILE_CHAR,
                                    kTagLayerSetsChar1) != 0)
            return KV_FAIL;
    }
    return projfile_end_section(stream, PROJFILE_CHAR, kTagLayerSetsChar1) < 0 ? KV_FAIL : KV_OK;
}

// ---- pens ---------------------------------------------------------------------------

int projfile_read_plotter_pens(FILE* stream, Document* doc, ProjfileReader* reader) {
    if (!doc) return KV_FAIL;
    int32_t counts[2] = {};
    // Without the counts the caller puts in the default colours.
    if (projfile_read_section(stream, counts, 0, 1, PROJFILE_INT32, kTagStiftzahlPlotter, reader) !=
        0)
        return KV_FAIL;
    // Word 0 is the screen pen count S and word 1 the print pen count N, the order the writer
    // uses: {kScreenPens, kPrintPens}.
    const int S = counts[0], N = counts[1];
    // Counts the sections cannot hold are damage: nothing is allocated from them.
    if (S < 0 || N < 0)
        return projfile_fail(reader, KV_FAIL, ProjfileFailure::bad_count, kTagStiftzahlPlotter, -1);
    // The two counts say exactly what the width and colour sections hold:
    // read with other counts, the colours would land on other pens.
    if (!projfile_holds_exactly(reader, kTagPlotStiftweiten, PROJFILE_DOUBLE, N) ||
        !projfile_holds_exactly(reader, kTagPlotStiftfarben, PROJFILE_DOUBLE, 3 * (int64_t{N} + S)))
        return KV_FAIL;
    PenTable& t = doc->pens;
    int sum = 0;
    if (N > 0) {
        std::vector<double> widths(static_cast<size_t>(N));
        const int r = projfile_read_section(stream, widths.data(), 0, N - 1, PROJFILE_DOUBLE,
                                            kTagPlotStiftweiten, reader);
        if (r == 0)
            for (int pen = 1; pen <= std::min(N, kPrintPens); ++pen)
                t.widths[pen] = widths[static_cast<size_t>(pen - 1)];
        // sum adds up the return codes of every read, so any failure makes the answer non-zero.
        sum += r;
    }
    // The buffer is sized for the larger count and serves both colour reads in turn.
    std::vector<double> colours(3 * static_cast<size_t>(std::max(N, S)) + 3);
    // The seek places the stream at the colour section's start, so the two element reads below
    // take the print triples and then the screen triples in order.
    int r = projfile_seek_section(stream, kTagPlotStiftfarben, reader);
    if (r == 0 && N > 0) {
        r = projfile_read_elements(stream, colours.data(), 0, 3 * int64_t{N} - 1, PROJFILE_DOUBLE,
                                   kTagPlotStiftfarben, reader);
        if (r == 0)
            for (int pen = 1; pen <= std::min(N, kPrintPens); ++pen)
                for (int c = 0; c < 3; ++c)
                    t.print[pen][c] = colours[3 * static_cast<size_t>(pen - 1) + c];
    }
    if (r == 0 && S > 0) {
        r = projfile_read_elements(stream, colours.data(), 0, 3 * int64_t{S} - 1, PROJFILE_DOUBLE,
                                   kTagPlotStiftfarben, reader);
        if (r == 0)
            for (int pen = 1; pen <= std::min(S, kScreenPens); ++pen)
                for (int c = 0; c < 3; ++c)
                    t.screen[pen][c] = colours[3 * static_cast<size_t>(pen - 1) + c];
    }
    return sum + r;
}

int projfile_write_plotter_pens(Document* doc, FILE* stream) {
    if (!doc) return KV_FAIL;
    const PenTable& t = doc->pens;
    const int32_t counts[2] = {kScreenPens, kPrintPens};
    // The width section holds the print pens' widths alone, and the colour section holds 20 print
    // triples followed by 39 screen triples, all indexed from pen 1.
    int sum = projfile_write_section(stream, counts, 2, PROJFILE_INT32, kTagStiftzahlPlotter);
    sum += projfile_write_section(stream, t.widths + 1, kPrintPens, PROJFILE_DOUBLE,
                                  kTagPlotStiftweiten);
    sum += projfile_write_section(stream, t.print[1], 3 * kPrintPens, PROJFILE_DOUBLE,
                                  kTagPlotStiftfarben);
    sum += projfile_write_elements(stream, t.screen[1], 3 * kScreenPens, PROJFILE_DOUBLE,
                                   kTagPlotStiftfarben);
    // The answer is the sum of the four write results, so it is 0 only when all of them succeeded.
    return sum;
}

// ---- camera --------------------------------------------------------------------------

int projfile_read_camera(FILE* stream, Document* doc, ProjfileReader* reader) {
    if (!doc) return KV_FAIL;
    int32_t head[3] = {};
    // Word 0 is a format number that must be 1. Word 2 is written but not read back:
    // typ_von_abstand always starts at 0.
    if (projfile_read_section(stream, head, 0, 2, PROJFILE_INT32, kTagKameraInt, reader) != 0 ||
        head[0] != 1)
        return KV_FAIL;
    double v[kCameraDoubles] = {};
    // The 23 doubles are the eye (0..2), the target (3..5), the aperture (6), a distance (7),
    // b_zu_h (8), the image width and height (9, 10), and four corners of three doubles each
    // (11..22).
    if (projfile_read_section(stream, v, 0, kCameraDoubles - 1, PROJFILE_DOUBLE, kTagKameraDouble,
                              reader) != 0)
        return KV_FAIL;
    ViewParams& c = doc->camera;
    c.muster = head[1];
    c.typ_von_abstand = 0;
    std::copy(v, v + 3, c.eye);
    std::copy(v + 3, v + 6, c.target);
    c.aperture = v[6];
    // The stored image-plane distance is not taken: a read camera starts at 0.01.
    c.distance = 0.01;
    c.b_zu_h = v[8];
    c.image_width = v[9];
    c.image_height = v[10];
    // Index k runs over the corners row by row: for example, k = 4 is corner 1, coordinate 1, read
    // from v[15].
    for (int k = 0; k < 12; ++k) c.corners[k / 3][k % 3] = v[11 + k];
    // Marking the camera saved is what lets projfile_write_camera write it out again.
    c.saved = 1;
    return KV_OK;
}

int projfile_write_camera(FILE* stream, Document* doc) {
    // A camera never saved writes nothing and still answers KV_OK.
    if (!doc || !doc->camera.saved) return KV_OK;
    const ViewParams& c = doc->camera;
    const int32_t head[3] = {1, c.muster, c.typ_von_abstand};
    // Each step answers its own code (−3, −1, −2), so the caller can tell which write failed.
    if (projfile_write_section(stream, head, 3, PROJFILE_INT32, kTagKameraInt) != 0) return -3;
    const double view[9] = {c.eye[0],    c.eye[1],   c.eye[2],   c.target[0], c.target[1],
                            c.target[2], c.aperture, c.distance, c.b_zu_h};
    // The 9 doubles here and the 14 appended below make up the 23 that the reader expects, in the
    // same order.
    if (projfile_write_section(stream, view, 9, PROJFILE_DOUBLE, kTagKameraDouble) != 0) return -1;
    double further[14] = {c.image_width, c.image_height};
    for (int k = 0; k < 12; ++k) further[2 + k] = c.corners[k / 3][k % 3];
    if (projfile_write_elements(stream, further, 14, PROJFILE_DOUBLE, kTagKameraDouble) != 0)
        return -2;
    return KV_OK;
}

// ---- lights --------------------------------------------------------------------------

int projfile_read_lights(FILE* stream, Document* doc, ProjfileReader* reader) {
    if (!doc) return KV_FAIL;
    int32_t head[2] = {};
    if (projfile_read_section(stream, head, 0, 1, PROJFILE_INT32, kTagLichtquellenInt, reader) != 0)
        return KV_FAIL;
    // A format word other than 1 answers −2, which the damaged-count case (KV_FAIL) does not.
    if (head[0] != 1) return -2;
    const int n = head[1];
    // A zero count leaves the Document's lights as they were.
    if (n == 0) return KV_OK;
    if (n < 0)
        return projfile_fail(reader, KV_FAIL, ProjfileFailure::bad_count, kTagLichtquellenInt, -1);
    if (!projfile_count_fits(reader, kTagLichtquellenInt, PROJFILE_INT32, 2 + int64_t{n}) ||
        !projfile_count_fits(reader, kTagLichtquellenDouble, PROJFILE_DOUBLE,
                             int64_t{kLightDoubles} * n))
        return KV_FAIL;
    // The types follow the two head words, so light i's type is word 1 + i.
    std::vector<int32_t> types(2 + static_cast<size_t>(n));
    if (projfile_read_section(stream, types.data(), 0, 1 + n, PROJFILE_INT32, kTagLichtquellenInt,
                              reader) != 0)
        return KV_FAIL;
    // The list is emptied first and each add must answer i, so light i of the file becomes entry i
    // of the list.
    doc_lights_free(doc);
    for (int i = 1; i <= n; ++i)
        if (doc_light_add(doc, types[1 + static_cast<size_t>(i)]) != i) return KV_FAIL;
    double v[kLightDoubles];
    for (int i = 1; i <= n; ++i) {
        // The first light opens the double section and later lights continue it, 11 doubles each.
        const int r = i == 1
                          ? projfile_read_section(stream, v, 0, kLightDoubles - 1, PROJFILE_DOUBLE,
                                                  kTagLichtquellenDouble, reader)
                          : projfile_read_elements(stream, v, 0, kLightDoubles - 1, PROJFILE_DOUBLE,
                                                   kTagLichtquellenDouble, reader);
        // A failed read stops the loop, and the answer is still KV_OK; the lights not reached keep
        // the values doc_light_add gave them.
        if (r != 0) break;
        doc_light_set_position(doc, i, v[0], v[1], v[2]);
        doc_light_set_colour(doc, i, v[3], v[4], v[5]);
        doc_light_set_direction(doc, i, v[6], v[7], v[8]);
        doc_light_set_cone_angle(doc, i, v[9]);
        doc_light_set_intensity(doc, i, v[10]);
    }
    return KV_OK;
}

int projfile_write_lights(FILE* stream, Document* doc) {
    // doc is dereferenced only when n ≥ 1, which needs doc to be non-null.
    const int n = doc ? doc_light_count(doc, -1) : 0;
    if (n < 1 || !doc->lights.lights) return KV_OK;
    // The int section is the format 1, the count, then one type per light; the double section
    // holds 11 doubles per light in the reader's order.
    std::vector<int32_t> ints{1, n};
    std::vector<double> doubles;
    for (int i = 1; i <= n; ++i) {
        const LightSource& l = doc->lights.lights[i];
        ints.push_back(l.type);
        doubles.insert(doubles.end(), {l.position[0], l.position[1], l.position[2], l.colour[0],
                                       l.colour[1], l.colour[2], l.direction[0], l.direction[1],
                                       l.direction[2], l.cone_angle, l.intensity});
    }
    if (projfile_write_section(stream, ints.data(), static_cast<int64_t>(ints.size()),
                               PROJFILE_INT32, kTagLichtquellenInt) != 0 ||
        projfile_end_section(stream, PROJFILE_INT32, kTagLichtquellenInt) < 0)
        return KV_FAIL;
    if (projfile_write_section(stream, doubles.data(), static_cast<int64_t>(doubles.size()),
                               PROJFILE_DOUBLE, kTagLichtquellenDouble) != 0 ||
        projfile_end_section(stream, PROJFILE_DOUBLE, kTagLichtquellenDouble) < 0)
        return -2;
    return KV_OK;
}

// ---- project header ---------------------------------------------------------------

int projfile_read_project_header(FILE* stream, ProjectHeader* header, ProjfileReader* reader) {
    if (!header) return KV_FAIL;
    char texts[kHeaderLines * kHeaderTextLength];
    // Twelve text lines of 64 characters each are required; without them the header is left as it
    // was.
    if (projfile_read_section(stream, texts, 0, sizeof texts - 1, PROJFILE_CHAR, kTagPkStrings,
                              reader) != 0)
        return KV_FAIL;
    char labels[kHeaderLines * kHeaderLabelLength] = {};
    // The labels are optional: when that section is missing, every line keeps its old label.
    const bool have_labels = projfile_read_section(stream, labels, 0, sizeof labels - 1,
                                                   PROJFILE_CHAR, kTagPkBezStrings, reader) == 0;
    int32_t ints[3 * kHeaderLines];
    if (projfile_read_section(stream, ints, 0, 3 * kHeaderLines - 1, PROJFILE_INT32, kTagPkInts,
                              reader) != 0)
        return KV_FAIL;
    for (int i = 0; i < kHeaderLines; ++i) {
        ProjectHeaderLine& line = header->lines[i];
        for (int k = 0; k < 3; ++k) line.flags[k] = ints[k * kHeaderLines + i];
        std::memset(line.text, 0, sizeof line.text);
        // Each stored text is zero-padded into the line's cleared field.
        std::memcpy(line.text, &texts[i * kHeaderTextLength], kHeaderTextLength);
        if (have_labels) {
            std::memcpy(line.label, &labels[i * kHeaderLabelLength], kHeaderLabelLength);
            line.label[kHeaderLabelLength - 1] = '\0';
        }
    }
    return KV_OK;
}

int projfile_write_project_header(Document* doc, FILE* stream) {
    if (!doc) return KV_FAIL;
    // The zero-initialised buffers pad each text and label with zeros.
    char texts[kHeaderLines * kHeaderTextLength] = {};
    char labels[kHeaderLines * kHeaderLabelLength] = {};
    int32_t ints[3 * kHeaderLines];
    for (int i = 0; i < kHeaderLines; ++i) {
        const ProjectHeaderLine& line = doc->project_header.lines[i];
        // A text is stored in 64 characters with its end inside them.
        std::memcpy(&texts[i * kHeaderTextLength], line.text,
                    strnlen(line.text, kHeaderTextLength - 1));
        std::memcpy(&labels[i * kHeaderLabelLength], line.label,
                    strnlen(line.label, kHeaderLabelLength - 1));
        for (int k = 0; k < 3; ++k) ints[k * kHeaderLines + i] = line.flags[k];
    }
    // The writer's order (texts, ints, labels) differs from the reader's, which finds each section
    // by its tag.
    if (projfile_write_section(stream, texts, sizeof texts, PROJFILE_CHAR, kTagPkStrings) != 0 ||
        projfile_write_section(stream, ints, 3 * kHeaderLines, PROJFILE_INT32, kTagPkInts) != 0 ||
        projfile_write_section(stream, labels, sizeof labels, PROJFILE_CHAR, kTagPkBezStrings) != 0)
        return KV_FAIL;
    // The project's own attribute set, one item, with its weight and multiplier.
    AttributeColumns& project = doc->project_attributes;
    // The project's attribute texts are written as a set of one item under kTagProjInt.
    if (projfile_write_attr_texts(stream, &project, 1, kTagProjInt) != 0) return KV_FAIL;
    // Weight and multiplier are written only when their columns exist, each as item 1 in a section
    // of its own.
    if (project.weight && (projfile_write_section(stream, &project.weight[1], 1, PROJFILE_DOUBLE,
                                                  kTagProjGewNumerisch) != 0 ||
                           projfile_end_section(stream, PROJFILE_DOUBLE, kTagProjGewNumerisch) < 0))
        return KV_FAIL;
    if (project.multiplier &&
        (projfile_write_section(stream, &project.multiplier[1], 1, PROJFILE_DOUBLE,
                                kTagProjMultiplier) != 0 ||
         projfile_end_section(stream, PROJFILE_DOUBLE, kTagProjMultiplier) < 0))
        return KV_FAIL;
    return KV_OK;
}

// ---- attribute sets ------------------------------------------------------------------

int projfile_write_text_column(FILE* stream, const char* column, int row_width, int item_count,
                               int tag) {
    // Rows are 1-based: row 0 is skipped and rows 1..item_count, each row_width bytes wide, are
    // written.
    if (!column || row_width < 1 || item_count < 1) return KV_FAIL;
    if (projfile_write_bytes_section(stream, column + row_width, item_count, row_width,
                                     PROJFILE_CHAR, tag) != 0 ||
        projfile_end_section(stream, PROJFILE_CHAR, tag) < 0)
        return KV_FAIL;
    return KV_OK;
}

int projfile_write_attr_texts(FILE* stream, AttributeColumns* set, int item_count, int base_tag) {
    if (!set) return KV_FAIL;
    const int32_t head[2] = {1, item_count};
    if (projfile_write_section(stream, head, 2, PROJFILE_INT32, base_tag) != 0) return KV_FAIL;
    for (int k = 0; k < PROJFILE_ATTR_TEXT_COLUMNS; ++k) {
        // A missing column and a column whose rows all begin with '\0' both write nothing, so a
        // reader sees no section for it.
        const ProjfileAttrTextColumn c = projfile_attr_text_column(*set, k);
        if (!c.rows) continue;
        bool any = false;
        for (int i = 1; i <= item_count && !any; ++i) any = c.rows[int64_t{i} * c.width] != '\0';
        // Column k goes under tag base_tag + 1 + k, just after the head section's tag.
        if (any &&
            projfile_write_text_column(stream, c.rows, c.width, item_count, base_tag + 1 + k) != 0)
            return KV_FAIL;
    }
    return KV_OK;
}

// ---- program version ---------------------------------------------------------------

int projfile_write_program_version(FILE* stream) {
    const std::time_t now = clock_now();
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // With a four-digit year the text is 30 characters: "01", the version, the date as yyyy-mm-dd
    // and a 10-character field, each followed by a space.
    const int n =
        std::snprintf(text, sizeof text, "%02d %4s %4d-%02d-%02d %10s ", 1, "22.0",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, "2015-07-08");
    char length[8];
    // The text's length is written as four digits ahead of it, so 30 gives "0030";
    // projfile_read_program_version parses this layout.
    std::snprintf(length, sizeof length, "%04d", n);
    int sum = projfile_write_section(stream, length, 4, PROJFILE_BYTE, kTagDovudVersion);
    sum += projfile_write_elements(stream, text, n, PROJFILE_BYTE, kTagDovudVersion);
    // A failed end of section adds KV_FAIL to the sum.
    sum += projfile_end_section(stream, PROJFILE_BYTE, kTagDovudVersion) < 0 ? KV_FAIL : 0;
    return sum;
}

// ---- command history ----------------------------------------------------------------

int projfile_write_command_history(FILE* stream) {
    constexpr int kRing = 32767;
    const int count = std::max(ui2_command_history_count(), 0);
    const int current = ui2_current_command_id(-1);
    // At most one ring's worth of commands is written, while word 1 still records the full count.
    const int c = std::min(count, kRing);
    // A current command id that is not positive is stored as −1.
    std::vector<int32_t> ints{1, count, current > 0 ? current : -1, c};
    // The c latest commands, the oldest first.
    const int last = ui2_command_history_index();
    for (int j = c - 1; j >= 0; --j)
        ints.push_back(ui2_command_history_at(((last - j) % kRing + kRing) % kRing));
    if (projfile_write_section(stream, ints.data(), static_cast<int64_t>(ints.size()),
                               PROJFILE_INT32, kTagBefehlsgeschichte) != 0)
        return KV_FAIL;
    return projfile_end_section(stream, PROJFILE_INT32, kTagBefehlsgeschichte) < 0 ? KV_FAIL
                                                                                   : KV_OK;
}

// ---- project attribute set -------------------------------------------------------------

int projfile_read_project_multiplier(FILE* stream, Document* doc, ProjfileReader* reader) {
    // The file's set replaces the Document's, whose columns may be sized for
    // fewer items than the file holds.
    doc_attr_free(&doc->project_attributes);
    // The result of the text read is not checked; the multiplier and weight are set whatever it
    // gave.
    projfile_read_ngo_texts(stream, &doc->project_attributes, kTagProjInt, reader);
    double value = 0.0;
    // A missing multiplier, or one whose size is within geom_tolerance of zero, becomes 1.0.
    const bool has_multiplier = projfile_read_section(stream, &value, 0, 0, PROJFILE_DOUBLE,
                                                      kTagProjMultiplier, reader) == 0 &&
                                std::fabs(value) > geom_tolerance;
    doc_project_set_multiplier(doc, 1, has_multiplier ? value : 1.0);
    // The weight is set only when it is present and above geom_tolerance; otherwise it is not set
    // at all.
    if (projfile_read_section(stream, &value, 0, 0, PROJFILE_DOUBLE, kTagProjGewNumerisch,
                              reader) == 0 &&
        value > geom_tolerance)
        doc_project_set_weight(doc, 1, value);
    // The answer is KV_OK on every path, whichever of the three sections were found.
    return KV_OK;
}
