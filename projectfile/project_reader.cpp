// Project file reader: header, count blocks, and the whole project in the
// fixed order of its section groups.
#include "projectfile/project_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/program_log.h"
#include "foundation/return_codes.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/scales_images.h"
#include "projectfile/assoc_section_sections.h"
#include "projectfile/edge_attribute_sections.h"
#include "projectfile/geometry_sections.h"
#include "projectfile/group_sections.h"
#include "projectfile/ngo_sections.h"
#include "projectfile/part_attribute_sections.h"
#include "projectfile/part_pair_sections.h"
#include "projectfile/part_relation_sections.h"
#include "projectfile/project_sections.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/services_used.h"

namespace {

constexpr int kLayerCount = 256;
constexpr int kCurrentFormat = 256;

// The last blocks read, for the getters.
int32_t last_info[PROJFILE_INFO_BLOCK];
char unit_name[7];

ProjfileReader* state(ProjfileReader* reader) {
    return reader ? reader : projfile_shared_state();
}

int64_t info_word_offset(const ProjfileReader* r, int word) {
    const int64_t at = r->slots[kTagInfo].offset;
    return at > 0 ? at + r->name_len + 4LL * word : -1;
}

// A section that may hold the items a count stands for: `per_item`
// elements of `type` each.
struct Holder {
    int tag;
    int type;
    int per_item;
};

enum class Fit { fits, too_small, absent };

// Whether `count` items fit one of the holders present in the file.
Fit fits_any(const ProjfileReader* r, int64_t count, std::initializer_list<Holder> holders) {
    bool present = false;
    for (const Holder& h : holders) {
        if (r->slots[h.tag].offset <= 0) continue;
        present = true;
        if (projfile_elements_fit(r, h.tag, h.type, count * h.per_item)) return Fit::fits;
    }
    return present ? Fit::too_small : Fit::absent;
}

// The geometry sections hold exactly what their counts say: a count raised
// past its section or lowered below it no longer matches the data, and the
// items would be read from the wrong place.
bool holds_exactly(const ProjfileReader* r, int tag, int type, int64_t need) {
    return projfile_elements_fit(r, tag, type, need) &&
           projfile_elements_in_block(r, tag, type) == need;
}

int count_fault(ProjfileReader* r, ProjfileFailure what, int tag, int word) {
    return projfile_fail(r, KV_FAIL, what, tag, info_word_offset(r, word));
}

// Every count of INFO must be one the file can hold before anything is
// allocated from it: a damaged word must not make the reader ask for
// gigabytes. Fixes the counts that read as 0 (faces' references without
// faces, groups and optional tables whose sections are all missing).
int check_counts(ProjfileReader* r, int32_t* info) {
    int32_t& P = info[1];
    int32_t& E = info[2];
    int32_t& F = info[3];
    int32_t& FI = info[4];
    int32_t& M = info[5];
    int32_t& D = info[7];
    int32_t& G = info[9];
    int32_t& S = info[10];
    if (G < 0) G = 0;
    if (F < 1) FI = 0;
    const int words[] = {1, 2, 3, 4, 5, 7, 10};
    for (int w : words)
        if (info[w] < 0) return count_fault(r, ProjfileFailure::bad_count, kTagInfo, w);

    // A count of none is one only when the table's section holds nothing:
    // else every record the section holds would be left out unseen.
    const struct {
        int32_t count;
        int tag;
        int word;
    } tables[] = {
        {P, kTagPunkte, 1}, {E, kTagKanten1, 2}, {F, kTagFlaechen, 3}, {M, kTagMakros, 5}};
    for (const auto& t : tables)
        if (t.count == 0 && projfile_any_data(r, {t.tag}))
            return count_fault(r, ProjfileFailure::bad_count, t.tag, t.word);

    if (P > 0 && !holds_exactly(r, kTagPunkte, PROJFILE_DOUBLE, 3LL * P))
        return count_fault(r, ProjfileFailure::bad_count, kTagPunkte, 1);
    if (E > 0 && !holds_exactly(r, kTagKanten1, PROJFILE_INT32, 4LL * E))
        return count_fault(r, ProjfileFailure::bad_count, kTagKanten1, 2);
    if (F > 0 && !holds_exactly(r, kTagFlaechen, PROJFILE_INT32, int64_t{FI} + 2LL * F))
        return count_fault(r, ProjfileFailure::bad_count, kTagFlaechen, FI > 0 ? 4 : 3);
    if (M > 0 && !holds_exactly(r, kTagMakros, PROJFILE_INT32, 7LL * M))
        return count_fault(r, ProjfileFailure::bad_count, kTagMakros, 5);

    // Tables read by other modules: a count with none of its sections in the
    // file is a table the file does not have. Old dimension records hold
    // word 17 doubles each (25 at most).
    const int old_record = info[17] >= 1 && info[17] <= 25 ? info[17] : 25;
    switch (fits_any(r, D,
                     {{kTagNeumass1, PROJFILE_INT32, 2},
                      {kTagPlotterdaten1, PROJFILE_INT32, 44},
                      {kTagBemassung1, PROJFILE_DOUBLE, old_record}})) {
        case Fit::fits:
            break;
        case Fit::absent:
            D = 0;
            break;
        case Fit::too_small:
            return count_fault(r, ProjfileFailure::bad_count, kTagNeumass1, 7);
    }
    switch (fits_any(r, G,
                     {{kTagGrupOwnPid, PROJFILE_INT32, 1},
                      {kTagGruppen1, PROJFILE_INT32, 1},
                      {kTagGruppen2, PROJFILE_CHAR, 60},
                      {kTagGruppenNameNeu, PROJFILE_CHAR, 256}})) {
        case Fit::fits:
            break;
        case Fit::absent:
            G = 0;
            break;
        case Fit::too_small:
            return count_fault(r, ProjfileFailure::bad_count, kTagGrupOwnPid, 9);
    }
    switch (fits_any(r, S, {{kTagSymbolInt, PROJFILE_INT32, 4}})) {
        case Fit::fits:
            break;
        case Fit::absent:
            S = 0;
            break;
        case Fit::too_small:
            return count_fault(r, ProjfileFailure::bad_count, kTagSymbolInt, 10);
    }
    // A count of none (a negative group count reads as none) is one only
    // when the file holds none of the table's items either.
    if (D == 0 && projfile_any_data(r, {kTagNeumass1, kTagPlotterdaten1, kTagNeumass2}))
        return count_fault(r, ProjfileFailure::bad_count, kTagNeumass1, 7);
    if (G == 0 && projfile_any_data(r, {kTagGrupOwnPid, kTagGruppen2, kTagGruppenNameNeu}))
        return count_fault(r, ProjfileFailure::bad_count, kTagGrupOwnPid, 9);
    if (S == 0 && projfile_any_data(r, {kTagSymbolInt}))
        return count_fault(r, ProjfileFailure::bad_count, kTagSymbolInt, 10);
    // The groups' keys list every group: a count lowered below them would
    // leave groups out.
    if (G > 0 && r->slots[kTagGrupOwnPid].offset > 0 &&
        projfile_elements_in_block(r, kTagGrupOwnPid, PROJFILE_INT32) != G)
        return count_fault(r, ProjfileFailure::bad_count, kTagGrupOwnPid, 9);
    return KV_OK;
}

// ---- sections that the file announces ----------------------------------------------

// A section with the element type it must have.
struct Typed {
    int tag;
    int type;
};

// One row: when the count (element `word` of the count section, or of the
// INFO block already read) is above 0, and the file is of the format
// generation the row belongs to, each listed section must be in the file
// with its element type and a data block inside the file.
struct AnnouncedRow {
    const char* what;
    Typed count;
    int word;
    // Sections of the format generation the row belongs to: the row holds
    // when any of them was written (none listed: the count alone announces).
    std::initializer_list<int> markers;
    std::initializer_list<Typed> sections;
};

// The sections something else in the file announces. A count section that
// is itself missing or was never written announces nothing: the file is of
// a generation without that table, or has none, and the table stays empty
// ("missing means none"). A count section present with another element type
// is damage. These sections stay out of the rows because an older file may
// lack them and their readers then take defaults or the older records
// ("missing means none" as well):
// - NEUMASS_DOUBLE1, NEUMASS_INT1, NEUMASS_INT2 and OBJECT_UNIT_INT (the
//   dimensions are then read from their old records, or keep defaults);
//   PLOTTERDATEN1, NEUMASS2 and NEUMASS3 came together: any of them
//   written makes the file one of the current format, which has all three;
// - the parts lists' text sections SL_LISTE_NAME, SL_LISTE_TEXT and
//   SL_LISTE_FONT (texts left out read as empty) and the layer pair
//   SL_LISTE_LAY_EXISTS / SL_LISTE_LAYER (no list has a layer string);
// - the column sections of the parts lists, which a list without columns
//   does not need;
// - ALBUM_DEVMODE (printer settings that older files do not have); the
//   sheets of older files keep ALBUM_INT, ALBUM_DOUBLE and ALBUM_TCHAR in
//   another layout, without ALBUM_VERSION and ALBUM_INT1, and are checked by
//   their own reader.
// The geometry (PUNKTE, KANTEN1, FLAECHEN, MAKROS), the groups, the symbols
// and the album's main sections are checked with their counts before
// anything is allocated (check_counts, plot_read_album).
const AnnouncedRow kAnnounced[] = {
    {"dimensions of the current format",
     {kTagInfo, PROJFILE_INT32},
     7,
     {kTagPlotterdaten1, kTagNeumass2, kTagNeumass3},
     {{kTagPlotterdaten1, PROJFILE_INT32},
      {kTagNeumass2, PROJFILE_DOUBLE},
      {kTagNeumass3, PROJFILE_CHAR}}},
    {"plot sheets of the current format",
     {kTagInfo4, PROJFILE_INT16},
     7,
     {kTagAlbumVersion, kTagAlbumInt1},
     {{kTagAlbumVersion, PROJFILE_INT32},
      {kTagAlbumInt1, PROJFILE_INT32},
      {kTagAlbumInt, PROJFILE_INT32},
      {kTagAlbumDouble, PROJFILE_DOUBLE},
      {kTagAlbumTchar, PROJFILE_CHAR}}},
    {"hatch styles",
     {kTagSchraffurDefInts0, PROJFILE_INT32},
     0,
     {},
     {{kTagSchraffurDefInts1, PROJFILE_INT32}, {kTagSchraffurDefDoubs1, PROJFILE_DOUBLE}}},
    {"hatch patterns",
     {kTagSymbolSchraInts0, PROJFILE_INT32},
     0,
     {},
     {{kTagSymbolSchraInts1, PROJFILE_INT32},
      {kTagSymbolSchraDoubs1, PROJFILE_DOUBLE},
      {kTagSymbolSchraTchar, PROJFILE_CHAR},
      {kTagSymbolSchraInts2, PROJFILE_INT32},
      {kTagSymbolSchraDoubs2, PROJFILE_DOUBLE}}},
    {"parts lists",
     {kTagSlAnzahlInt, PROJFILE_INT32},
     0,
     {},
     {{kTagSlListePid, PROJFILE_INT32},
      {kTagSlListeNameLang, PROJFILE_INT32},
      {kTagSlListeFlags, PROJFILE_INT32},
      {kTagSlListeSpaltenzahl, PROJFILE_INT32},
      {kTagSlListeTextlang, PROJFILE_INT32},
      {kTagSlListeTextflags, PROJFILE_INT32},
      {kTagSlListeStifte, PROJFILE_INT32},
      {kTagSlListeFontLang, PROJFILE_INT32},
      {kTagSlListeFontAscent, PROJFILE_DOUBLE},
      {kTagSlListeCellPad, PROJFILE_DOUBLE}}},
};

int announced_fault(ProjfileReader* r, int tag) {
    return projfile_fail(r, KV_FAIL, ProjfileFailure::missing_section, tag, r->slots[tag].offset);
}

// Refuses a file in which a section announced by kAnnounced is missing, of
// another type or outside the file, and a file whose directory gives a
// section an element type that does not exist.
int check_announced(FILE* stream, ProjfileReader* r, const int32_t* info) {
    for (int tag = 1; tag <= r->catalogue_size && tag < PROJFILE_MAX_TAGS; ++tag) {
        const ProjfileDirEntry& e = r->slots[tag];
        if ((e.offset != 0 || e.type != 0) && (e.type < 1 || e.type > 10))
            return announced_fault(r, tag);
        // A block of another element type than the section has is read by no
        // reader: its table would silently be left out.
        const int type = projfile_section_type(tag);
        if (e.offset > 0 && type != 0 && e.type != type)
            return projfile_fail(r, KV_FAIL, ProjfileFailure::corrupt_directory, tag, r->dir_start);
    }
    for (const AnnouncedRow& row : kAnnounced) {
        // A table the count says nothing of must have nothing in the file.
        const auto any_counted = [&] {
            for (const Typed& t : row.sections)
                if (projfile_any_data(r, {t.tag})) return true;
            return false;
        };
        int64_t count = 0;
        if (row.count.tag == kTagInfo) {
            count = info[row.word];
        } else {
            const ProjfileDirEntry& c = r->slots[row.count.tag];
            // Not written (or not even declared, in an older file): no such table.
            if (c.offset <= 0) {
                if (row.markers.size() == 0 && any_counted())
                    return announced_fault(r, row.count.tag);
                continue;
            }
            if (!projfile_elements_fit(r, row.count.tag, row.count.type, row.word + 1))
                return announced_fault(r, row.count.tag);
            int32_t words[PROJFILE_BLOCK_WORDS] = {};
            int16_t halves[PROJFILE_BLOCK_WORDS] = {};
            void* into = row.count.type == PROJFILE_INT16 ? static_cast<void*>(halves)
                                                          : static_cast<void*>(words);
            // Elements 0..word, from the start of the section.
            if (projfile_read_section(stream, into, 0, row.word, row.count.type, row.count.tag,
                                      r) != 0)
                return announced_fault(r, row.count.tag);
            count = row.count.type == PROJFILE_INT16 ? halves[row.word] : words[row.word];
        }
        if (count <= 0) {
            if (row.markers.size() == 0 && any_counted())
                return projfile_fail(r, KV_FAIL, ProjfileFailure::bad_count, row.count.tag,
                                     r->slots[row.count.tag].offset);
            continue;
        }
        // Without the data of a marker the file is of an older generation.
        bool marked = row.markers.size() == 0;
        for (int tag : row.markers) marked = marked || r->slots[tag].offset > 0;
        if (!marked) continue;
        for (const Typed& t : row.sections)
            if (!projfile_elements_fit(r, t.tag, t.type, 0)) return announced_fault(r, t.tag);
    }
    return KV_OK;
}

}  // namespace

// =============================================================================
// Header and count blocks
// =============================================================================

int projfile_read_header(FILE* stream, ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    char magic[11] = {};
    const int n = projfile_read_header_text(stream, magic, 10, r);
    if (n < 0 || std::strcmp(magic, "KAVRO_OB") != 0) {
        // Another kind of file (or an empty one): not a damaged project.
        r->error = ProjfileError{ProjfileFailure::bad_magic, 0, 0};
        r->damage = ProjfileError{};
        return KV_FAIL;
    }
    if (projfile_open_container(stream, magic, r, 1) != 0) return KV_FAIL;
    char filetype[20];
    if (projfile_read_filetype(stream, filetype, r) != 0) return KV_FAIL;
    return KV_OK;
}

int projfile_read_info(FILE* stream, int32_t block[PROJFILE_INFO_BLOCK], ProjfileReader* reader) {
    std::memset(block, 0, sizeof(int32_t) * PROJFILE_INFO_BLOCK);
    const int rc = projfile_read_section(stream, block, 0, PROJFILE_INFO_WORDS - 1, PROJFILE_INT32,
                                         kTagInfo, state(reader));
    if (rc != 0) std::memset(block, 0, sizeof(int32_t) * PROJFILE_INFO_BLOCK);
    std::memcpy(last_info, block, sizeof last_info);
    return rc;
}

int projfile_read_plotdata(FILE* stream, double block[2], ProjfileReader* reader) {
    block[0] = block[1] = 0.0;
    const int rc =
        projfile_read_section(stream, block, 0, 1, PROJFILE_DOUBLE, kTagPlotdata, state(reader));
    if (rc != 0) block[0] = block[1] = 0.0;
    return rc;
}

int projfile_read_intinfos(FILE* stream, int32_t block[PROJFILE_BLOCK_WORDS],
                           ProjfileReader* reader) {
    std::memset(block, 0, sizeof(int32_t) * PROJFILE_BLOCK_WORDS);
    if (projfile_read_section(stream, block, 0, PROJFILE_BLOCK_WORDS - 1, PROJFILE_INT32,
                              kTagIntinfos, state(reader)) != 0) {
        std::memset(block, 0, sizeof(int32_t) * PROJFILE_BLOCK_WORDS);
        return KV_FAIL;
    }
    return KV_OK;
}

int projfile_read_doubinfos(FILE* stream, double block[PROJFILE_BLOCK_WORDS],
                            ProjfileReader* reader) {
    std::fill(block, block + PROJFILE_BLOCK_WORDS, 0.0);
    const int rc = projfile_read_section(stream, block, 0, PROJFILE_BLOCK_WORDS - 1,
                                         PROJFILE_DOUBLE, kTagDoubinfos, state(reader));
    if (rc != 0) std::fill(block, block + PROJFILE_BLOCK_WORDS, 0.0);
    return rc != 0 ? KV_FAIL : KV_OK;
}

int projfile_read_info4_sheets(FILE* stream, ProjfileReader* reader) {
    int16_t block[PROJFILE_BLOCK_WORDS] = {};
    if (projfile_read_section(stream, block, 0, PROJFILE_BLOCK_WORDS - 1, PROJFILE_INT16, kTagInfo4,
                              state(reader)) != 0)
        std::fill(block, block + PROJFILE_BLOCK_WORDS, int16_t{0});
    return block[7];
}

double projfile_read_program_version(FILE* stream, ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    char digits[5] = {};
    if (projfile_read_section(stream, digits, 0, 3, PROJFILE_BYTE, kTagDovudVersion, r) != 0)
        return 0.0;
    for (int i = 0; i < 4; ++i)
        if (digits[i] < '0' || digits[i] > '9') return 0.0;
    const int n = std::atoi(digits);
    if (n < 7) return 0.0;
    char text[10000] = {};
    if (projfile_read_elements(stream, text, 0, n - 1, PROJFILE_BYTE, kTagDovudVersion, r) != 0)
        return 0.0;
    if (text[0] != '0' || text[1] != '1') return 0.0;
    char number[5] = {};
    std::memcpy(number, text + 3, 4);
    return std::atof(number);
}

int projfile_info_edge_count() {
    return last_info[2];
}
int projfile_info_symbol_count() {
    return last_info[10];
}
int projfile_info_is_current_format() {
    return last_info[18] >= kCurrentFormat ? 1 : 0;
}

int projfile_collect_part_ref_points(const Document& doc, unsigned char** buffer) {
    const int M = std::max(doc.parts.count, 0);
    const size_t bytes = (static_cast<size_t>(M) + 3) * 96;
    void* p = std::realloc(*buffer, bytes);
    if (!p) return KV_FAIL;
    auto* b = static_cast<unsigned char*>(p);
    std::memset(b, 0, bytes);
    const RefPointTable& t = doc.part_refpts;
    for (int i = 1; i <= M; ++i) {
        const int n = std::min(doc_part_ref_point_count(doc, i), 4);
        if (n < 1 || !t.coords || !t.coords[i]) continue;
        for (int j = 1; j <= n; ++j)
            std::memcpy(b + 32 + 96 * static_cast<size_t>(i) + 24 * (j - 1),
                        t.coords[i] + 3 * j + 1, 24);
    }
    *buffer = b;
    return KV_OK;
}

const char* projfile_read_unit_name(FILE* stream, ProjfileReader* reader) {
    std::memset(unit_name, 0, sizeof unit_name);
    char row[6] = {};
    if (projfile_read_section(stream, row, 0, 5, PROJFILE_CHAR, kTagBemassung4, reader) == 0)
        std::memcpy(unit_name, row, sizeof row);
    return unit_name;
}

// =============================================================================
// The whole file
// =============================================================================

int projfile_read_object_file(FILE* stream, Document* doc, int drop_annotations,
                              double* version_out, ProjfileReader* reader) {
    int32_t info[PROJFILE_INFO_BLOCK];
    if (projfile_read_model_tables(stream, doc, info, version_out, reader) != 0) return KV_FAIL;
    return projfile_read_further_tables(stream, doc, drop_annotations, info, reader);
}

int projfile_read_model_tables(FILE* stream, Document* doc, int32_t info[PROJFILE_INFO_BLOCK],
                               double* version_out, ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    if (version_out) *version_out = 0.0;
    if (!stream || !doc) return KV_FAIL;

    // 1-3: header, writing program, unit name.
    if (projfile_read_header(stream, r) != 0) return KV_FAIL;
    const double version = projfile_read_program_version(stream, r);
    if (version_out) *version_out = version;
    const char* unit = projfile_read_unit_name(stream, r);
    std::memset(doc->unit_name, 0, sizeof doc->unit_name);
    std::strncpy(doc->unit_name, unit, sizeof doc->unit_name - 1);

    // 4: the counts.
    if (projfile_read_info(stream, info, r) != 0) return KV_FAIL;
    if (check_counts(r, info) != 0) return KV_FAIL;
    if (check_announced(stream, r, info) != 0) return KV_FAIL;
    std::memcpy(last_info, info, sizeof last_info);
    doc_point_count(doc, info[1]);
    doc_edge_count(doc, info[2]);
    doc_face_count(doc, info[3]);
    doc_face_index_used(doc, info[4]);
    doc_part_count(doc, info[5]);
    dim_count(doc, info[7]);
    doc_group_count(doc, info[9]);
    annot_symbol_count(doc, info[10]);
    const int current_format = info[18] >= kCurrentFormat ? 1 : 0;

    // 5-7: drawing scale, text count, grid.
    double plotdata[2];
    if (projfile_read_plotdata(stream, plotdata, r) == 0)
        doc_set_drawing_scale(doc, plotdata[1], 0);
    text2d_read_count(stream, doc, r);
    int32_t intinfos[PROJFILE_BLOCK_WORDS];
    projfile_read_intinfos(stream, intinfos, r);
    doc->grid_display = intinfos[4];
    double doubinfos[PROJFILE_BLOCK_WORDS];
    projfile_read_doubinfos(stream, doubinfos, r);
    for (int k = 0; k < 3; ++k) doc->grid_spacing[k] = doubinfos[k + 1];

    // 8: the geometry.
    if (!projfile_read_geometry(stream, doc, r)) return KV_FAIL;

    // 9-10: part attributes, layers.
    const int M = doc_part_count(doc, -1);
    projfile_read_part_attributes2(stream, doc, M, current_format, r);
    projfile_read_part_attributes(stream, doc, M, current_format, r);
    projfile_read_layers(stream, current_format, &doc->layers, kLayerCount, r);
    projfile_read_layer_sets(stream, &doc->layer_sets, r);

    // 11: groups.
    const int G = doc_group_count(doc, -1);
    if (G > 0) {
        doc->groups.capacity = G;
        int new_format = 0;
        // INFO counts groups whose sections are in the file: a group table
        // that cannot be read is damage, not a project without groups.
        r->error = ProjfileError{};
        if (projfile_read_groups(stream, doc, &new_format, r) != 0) {
            doc_group_count(doc, 0);
            projfile_table_damaged(r, kTagGrupRefpunkteAnz);
        }
    }
    return KV_OK;
}

int projfile_read_further_tables(FILE* stream, Document* doc, int drop_annotations,
                                 const int32_t info[PROJFILE_INFO_BLOCK], ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    if (!stream || !doc) return KV_FAIL;

    // 12-13: hatches, pens.
    hatch_read_styles(stream, doc, doc_face_count(doc, -1), r);
    if (projfile_read_plotter_pens(stream, doc, r) == -1) {
        double defaults[40][3];
        doc_monitor_pen_colours_defaults(defaults);
        for (int pen = 0; pen <= 20; ++pen)
            for (int c = 0; c < 3; ++c) doc->pens.screen[pen][c] = defaults[pen][c];
    }

    // 14-16: dimensions, current format first, then the old records.
    r->error = ProjfileError{};
    if (dim_count(doc, -1) > 0 && doc_alloc_dimensions(doc) == 0) {
        if (projfile_read_new_dimensions(doc, stream, dim_count(doc, -1), doc->dims.records, r) ==
            0)
            doc->dims.current_format = 1;
        // A file of the current format (check_announced found its sections)
        // has no older records to fall back on.
        else if (r->slots[kTagPlotterdaten1].offset > 0)
            projfile_table_damaged(r, kTagPlotterdaten1);
    }
    if (drop_annotations) {
        dim_count(doc, 0);
        text2d_count(doc, 0);
    }
    if (!doc->dims.current_format && dim_count(doc, -1) > 0) {
        int count = dim_count(doc, -1);
        const int convert = dim_legacy_read(stream, doc, info, &count, r);
        dim_count(doc, count);
        if (convert == 1) {
            unsigned char* firsts = nullptr;
            projfile_collect_part_ref_points(*doc, &firsts);
            dim_legacy_import(stream, doc, firsts, r);
            std::free(firsts);
        }
    }

    // 17: texts, old records when the file has them. Dropped annotations are
    // not read at all: the older layouts take their count from their own
    // sections and would bring the texts back.
    r->error = ProjfileError{};
    if (!drop_annotations && text2d_read_header(stream, doc, r) == 0) {
        const int old_texts = projfile_read_int_section(stream, 0, kTagNeuTexts, r);
        text2d_read_table(stream, doc, old_texts >= 1 ? 1 : 0, r);
        text2d_read_leaders(stream, doc, old_texts >= 1 ? 1 : 0, r);
    }

    // 18: every further table.
    projfile_read_ngo(stream, doc, r);
    projfile_read_project_header(stream, &doc->project_header, r);
    projfile_read_project_multiplier(stream, doc, r);
    r->error = ProjfileError{};
    if (plot_read_album(stream, doc, r) < 0) projfile_table_damaged(r, kTagInfo4);
    int milled = 0, edged = 0;
    if (projfile_read_edge_attribute_ids(stream, &doc->edges, &milled, &edged, &doc->fbl_count,
                                         &doc->fbl_records, r) == 0) {
        // The first group of an edge's record is its banding, the second its
        // router path.
        doc->edge_banding_switch = milled;
        doc->edge_router_switch = edged;
    }
    projfile_read_part_pairs(stream, doc, r);
    projfile_read_bezier(stream, doc, r);
    // A partly read table is kept: drawing and regeneration skip the sections
    // whose type did not come through.
    if (projfile_read_sections_assoc(stream, doc, r) < 0 && projfile_sections_assoc_failure())
        program_log().log_message("Warning: associative sections: %s could not be read",
                                  projfile_sections_assoc_failure());
    projfile_read_cabinet_configs(stream, doc, r);
    projfile_read_foop_data(stream, doc, r);
    projfile_read_symbols(stream, doc, r);
    projfile_read_lights(stream, doc, r);
    projfile_read_camera(stream, doc, r);
    r->error = ProjfileError{};
    if (pl_read_lists(stream, doc, r) < 0) projfile_table_damaged(r, kTagSlAnzahlInt);
    // Optional tables may have been left out on the way; damage found in any
    // of them still refuses the file.
    if (r->damage.what != ProjfileFailure::none) {
        r->error = r->damage;
        return KV_FAIL;
    }
    r->error = ProjfileError{};
    return KV_OK;
}
