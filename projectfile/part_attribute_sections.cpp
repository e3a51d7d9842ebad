// Per-part attribute sections and the triangulation sections (see
// part_attribute_sections.h).
#include "projectfile/part_attribute_sections.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/return_codes.h"
#include "foundation/text_codec.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/normals.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "projectfile/section_catalogue.h"

namespace {

// Column flags of doc_part_columns_used, numbered from 1.
enum Flag : int {
    // Flags are numbered from 1 because the writer tests column_flags[flag - 1], so fName reads
    // element 0; numbers missing from this list are never tested in this file.
    fName = 1,
    fArticleNumber = 2,
    fPrice = 3,
    fMaterial = 4,
    fDesignation = 5,
    fDimensionText = 6,
    fWeightText = 7,
    fFreeTexts = 13,
    fConstructionType = 14,
    fWeight = 16,
    fHistory = 17,
    fAttr2i3 = 18,
    fAttr2i4 = 19,
    fWorkshopFlags = 20,
    fPersistentIds = 22,
    fPersistentId2 = 23,
    fCamDepth = 24,
    fHidden = 27,
    fCabinetNumber = 28,
    fFb1Id = 29,
    fFb2Id = 30,
    fCoatingExtra = 31,
    fExtraLength = 32,
    fGamma = 33,
    fFlachdaten = 34,
    fNewMaterialId = 35,
    fCoreMaterial = 36,
    fPositionNumber = 37,
    // The highest flag reads column_flags[37], the last element of the 38-entry array that
    // projfile_write_part_attributes takes.
    fActionString = 38,
};

// Row widths of the old files.
constexpr int kOldArticleWidth = 50;
// These widths apply only when current_format is 0: text_column then reads M rows of the old
// width, and read_text_run pads each row with zeros up to the current width.
constexpr int kOldPriceWidth = 20;
constexpr int kOldMaterialWidth = 80;
constexpr int kOldDesignationWidth = 50;
constexpr int kOldDimensionWidth = 30;
constexpr int kOldWeightTextWidth = 20;
constexpr int kOldFreeTextWidth = 32;
// The first free text is stored in these rows (its end inside them).
constexpr int kWeightTextWidth = 40;
// Free texts 2 to 6 share the kTagPartAttri2 section as five runs of M rows each, written and read
// back in the same order.
constexpr int kFreeTexts = 5;

// A null reader falls back to projfile_shared_state(), so the section fit checks still have a
// reader to ask.
ProjfileReader* state(ProjfileReader* reader) {
    return reader ? reader : projfile_shared_state();
}

// Reading and writing both convert texts with the code page of the UI language current at the time
// of the call.
int codepage() {
    return text_codepage_for_language(lang_current_id(-1));
}

// True when none of the first n bytes has its high bit set (n = 0 gives true); such texts are
// copied as they are instead of being converted.
bool ascii(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// A buffer that is not zeroed: every byte of a section read lands in it.
template <class T>
std::unique_ptr<T[]> raw(int64_t n) {
    // nothrow new gives an empty pointer instead of throwing, so a column whose buffer cannot be
    // had is skipped rather than ending the read.
    return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(n)]);
}

struct FreeBlock {
    // Frees a column_block that was not handed over; after release() the doc_parts_take_* call has
    // the block and it is no longer freed here.
    void operator()(void* block) const { std::free(block); }
};

// A block for a column's values as the Document keeps them (part capacity +
// 2 items, made with malloc), not zeroed: the values are read into it, and
// the column may take it as it is.
template <class T>
std::unique_ptr<T[], FreeBlock> column_block(const Document* doc, int M) {
    // Items are addressed from 1, so room is the larger of capacity and M plus two; e.g. capacity
    // 100 and M = 120 give 122 items, items 1..120 read.
    const int64_t room = int64_t{std::max(doc->parts.capacity, M)} + 2;
    return std::unique_ptr<T[], FreeBlock>(
        static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(room))));
}

// =============================================================================
// Reading
// =============================================================================

// Run `run` (from 0) of M rows of a text section, stored `file_width` wide,
// into rows 1..M of `width` characters. The first run seeks, later runs
// continue where the previous read ended.
int read_text_run(FILE* stream, int tag, int run, int M, int file_width, int width, char* rows,
                  ProjfileReader* r) {
    // Rows are addressed from 1, so fewer than one row, or no buffer, reads nothing.
    if (M < 1 || !rows) return KV_FAIL;
    // The section must hold all runs up to this one: run 2 of M = 10 rows 32 wide needs 3 * 10 *
    // 32 = 960 characters.
    if (!projfile_elements_fit(r, tag, PROJFILE_CHAR, int64_t{run + 1} * M * file_width))
        return KV_FAIL;
    auto read = [&](char* into) {
        // Run 0 starts at the section; later runs go on from the stream position, so runs of one
        // section must be read in order with no other read in between.
        return run == 0
                   ? projfile_read_bytes_section(stream, into, M, file_width, PROJFILE_CHAR, tag, r)
                   : projfile_read_text_rows(stream, into, M, file_width, PROJFILE_CHAR, tag, r);
    };
    // At equal widths the file's rows land directly in rows 1..M; row 0 (the first `width` bytes)
    // is left untouched.
    if (file_width == width) return read(rows + width);
    // Narrower rows are read packed, then spread: with M = 2, file_width 20 and width 40, bytes
    // 0..19 go to offset 40 and bytes 20..39 to offset 80, and the other 20 bytes of each row are
    // zeroed.
    auto narrow = raw<char>(int64_t{M} * file_width);
    if (!narrow) return KV_FAIL;
    const int rc = read(narrow.get());
    if (rc != 0) return rc;
    for (int p = 1; p <= M; ++p) {
        char* row = rows + int64_t{p} * width;
        std::memcpy(row, narrow.get() + int64_t{p - 1} * file_width,
                    static_cast<size_t>(file_width));
        std::memset(row + file_width, 0, static_cast<size_t>(width - file_width));
    }
    return KV_OK;
}

// The file's row width follows the format flag, while the row width in memory is always `width`.
int read_text_column(FILE* stream, int tag, int current_format, int width, int old_width,
                     char* rows, int M, ProjfileReader* reader) {
    return read_text_run(stream, tag, 0, M, current_format ? width : old_width, width, rows,
                         state(reader));
}

using TextSetter = int (*)(Document*, int, const char*);

// Hands rows 1..M to the column's setter when some row is not empty; the
// rows are in the file's code page.
void set_texts(Document* doc, const char* rows, int width, int M, TextSetter set) {
    // A column whose rows are all empty sets nothing, so the Document does not get that column
    // made for it.
    bool any = false;
    for (int p = 1; p <= M && !any; ++p) any = rows[int64_t{p} * width] != '\0';
    if (!any) return;
    const int page = codepage();
    for (int p = 1; p <= M; ++p) {
        const char* row = rows + int64_t{p} * width;
        // The length is bounded by the row width: a row that fills its width has no terminator and
        // is converted with the width as its limit, even when it is plain ASCII.
        const size_t n = strnlen(row, static_cast<size_t>(width));
        if (n < static_cast<size_t>(width) && ascii(row, n)) {
            set(doc, p, row);
        } else {
            // Converted rows get the width as their bound, so a row without a terminator is not
            // read past its end.
            const std::string text = text_from_codepage_field(row, width, page);
            set(doc, p, text.c_str());
        }
    }
}

// One text column: read at the file's width, set when not empty.
void text_column(FILE* stream, Document* doc, int tag, int M, int current_format, int width,
                 int old_width, TextSetter set, ProjfileReader* r) {
    // A section the file does not have, or one too short, is not read: its
    // rows are not asked of the heap (which may hand out every page of a
    // large block at once).
    if (!projfile_elements_fit(r, tag, PROJFILE_CHAR,
                               int64_t{M} * (current_format ? width : old_width)))
        return;
    // M + 2 rows so that rows 1..M can be addressed from 1; rows 0 and M + 1 are not filled.
    auto rows = raw<char>((int64_t{M} + 2) * width);
    if (rows &&
        read_text_column(stream, tag, current_format, width, old_width, rows.get(), M, r) == 0)
        set_texts(doc, rows.get(), width, M, set);
}

// Run `run` of a numeric section into values[1..M]; true when read.
template <class T>
bool read_values(FILE* stream, int tag, int type, int run, int M, T* values, ProjfileReader* r) {
    // The check covers every run up to this one, as read_text_run's does; run 1 of M values needs
    // 2 * M elements in the section.
    if (!projfile_elements_fit(r, tag, type, int64_t{run + 1} * M)) return false;
    const int rc = run == 0 ? projfile_read_section(stream, values, 1, M, type, tag, r)
                            : projfile_read_elements(stream, values, 1, M, type, tag, r);
    return rc == 0;
}

template <class T>
bool any_value(const T* values, int M) {
    for (int p = 1; p <= M; ++p) {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::fabs(values[p]) > geom_tolerance) return true;
        } else if (values[p] != 0) {
            return true;
        }
    }
    return false;
}

using IntSetter = int (*)(Document*, int, int);
using DoubleSetter = int (*)(Document*, int, double);

template <class T, class Set>
void set_values(Document* doc, const T* values, int M, Set set) {
    // A column of zeros sets nothing, leaving the part columns as they were.
    if (!any_value(values, M)) return;
    for (int p = 1; p <= M; ++p) set(doc, p, values[p]);
}

void int_column(FILE* stream, Document* doc, int tag, int M, IntSetter set, ProjfileReader* r) {
    // A missing or short section is skipped before any buffer is made.
    if (!projfile_elements_fit(r, tag, PROJFILE_INT32, M)) return;
    auto values = raw<int32_t>(int64_t{M} + 2);
    if (values && read_values(stream, tag, PROJFILE_INT32, 0, M, values.get(), r))
        set_values(doc, values.get(), M, set);
}

void double_column(FILE* stream, Document* doc, int tag, int M, DoubleSetter set,
                   ProjfileReader* r) {
    if (!projfile_elements_fit(r, tag, PROJFILE_DOUBLE, M)) return;
    auto values = raw<double>(int64_t{M} + 2);
    if (values && read_values(stream, tag, PROJFILE_DOUBLE, 0, M, values.get(), r))
        set_values(doc, values.get(), M, set);
}

// A column of doubles set as one run (a setter of parts 1..M at once that
// takes the block).
void double_run_column(FILE* stream, Document* doc, int tag, int M,
                       int (*take)(Document*, double*, int), ProjfileReader* r) {
    // Unlike int_column and double_column, the values are read into a block of the Document's own
    // size that the column keeps, not set part by part.
    if (!projfile_elements_fit(r, tag, PROJFILE_DOUBLE, M)) return;
    auto values = column_block<double>(doc, M);
    if (values && read_values(stream, tag, PROJFILE_DOUBLE, 0, M, values.get(), r) &&
        any_value(values.get(), M))
        take(doc, values.release(), M);
}

// A section of two int runs, each set on its own; the second continues
// where the first ended.
void int_runs(FILE* stream, Document* doc, int tag, int M, IntSetter first, IntSetter second,
              ProjfileReader* r) {
    // Only the first run is checked here; the second run's read checks for 2 * M elements itself,
    // so a section with just M values sets the first run only.
    if (!projfile_elements_fit(r, tag, PROJFILE_INT32, M)) return;
    auto values = raw<int32_t>(int64_t{M} + 2);
    if (!values || !read_values(stream, tag, PROJFILE_INT32, 0, M, values.get(), r)) return;
    // The first run is set before the second is tried, so it stays set when the second run is
    // missing.
    set_values(doc, values.get(), M, first);
    if (read_values(stream, tag, PROJFILE_INT32, 1, M, values.get(), r))
        set_values(doc, values.get(), M, second);
}

// Setters with the reader's argument lists: columns made when missing.
#define KV_MAKE(name, type) [](Document* d, int p, type v) { return name(d, p, v, 0); }

}  // namespace

// ---- column readers --------------------------------------------------------------------

int projfile_read_article_numbers(FILE* stream, int current_format, char* rows, int M,
                                  ProjfileReader* reader) {
    // Only rows 1..M of kAttrArticleNumberWidth bytes are written, so rows needs at least M + 1
    // such rows; nothing is set in a Document, and a missing or short section gives KV_FAIL from
    // read_text_run.
    return read_text_column(stream, kTagArtNr, current_format, kAttrArticleNumberWidth,
                            kOldArticleWidth, rows, M, reader);
}

int projfile_read_prices(FILE* stream, int current_format, char* rows, int M,
                         ProjfileReader* reader) {
    return read_text_column(stream, kTagPreis, current_format, kAttrPriceTextWidth, kOldPriceWidth,
                            rows, M, reader);
}

int projfile_read_material_paths(FILE* stream, int current_format, char* rows, int M,
                                 ProjfileReader* reader) {
    return read_text_column(stream, kTagMatPfad, current_format, kInfoMaterialWidth,
                            kOldMaterialWidth, rows, M, reader);
}

int projfile_read_part_descriptions(FILE* stream, int current_format, char* rows, int M,
                                    ProjfileReader* reader) {
    return read_text_column(stream, kTagBezeichnung, current_format, kAttrDesignationWidth,
                            kOldDesignationWidth, rows, M, reader);
}

int projfile_read_part_dimension_texts(FILE* stream, int current_format, char* rows, int M,
                                       ProjfileReader* reader) {
    return read_text_column(stream, kTagAbmessung, current_format, kAttrDimensionTextWidth,
                            kOldDimensionWidth, rows, M, reader);
}

int projfile_read_weight_texts(FILE* stream, int current_format, char* rows, int M,
                               ProjfileReader* reader) {
    // Weight texts use kWeightTextWidth, the same width the writer gives them, in place of an
    // attribute column's width.
    return read_text_column(stream, kTagGewicht, current_format, kWeightTextWidth,
                            kOldWeightTextWidth, rows, M, reader);
}

int projfile_read_macro_attributes(FILE* stream, int current_format, char* rows, int M,
                                   ProjfileReader* reader) {
    // Macro attributes have the same width in both formats, so no rows need padding.
    return read_text_column(stream, kTagMakattr, current_format, kAttrNameWidth, kAttrNameWidth,
                            rows, M, reader);
}

// Only the first run of kTagPersistenteId is read into ids[1..M]; the linked ids in the second run
// stay in the file.
int projfile_read_part_persistent_ids(FILE* stream, int32_t* ids, int M, ProjfileReader* reader) {
    if (!ids || M < 1) return KV_FAIL;
    return read_values(stream, kTagPersistenteId, PROJFILE_INT32, 0, M, ids, state(reader))
               ? KV_OK
               : KV_FAIL;
}

// ---- the two groups ------------------------------------------------------------------

int projfile_read_part_attributes2(FILE* stream, Document* doc, int M, int current_format,
                                   ProjfileReader* reader) {
    // Every path returns KV_OK: a missing, short or unreadable section leaves its column as it
    // was.
    if (!stream || !doc || M < 1) return KV_OK;
    ProjfileReader* r = state(reader);
    const int cf = current_format;
    text_column(stream, doc, kTagMakattr, M, cf, kAttrNameWidth, kAttrNameWidth, doc_part_set_name,
                r);
    text_column(stream, doc, kTagArtNr, M, cf, kAttrArticleNumberWidth, kOldArticleWidth,
                doc_part_set_article_number, r);
    text_column(stream, doc, kTagPreis, M, cf, kAttrPriceTextWidth, kOldPriceWidth,
                doc_part_set_price_text, r);
    text_column(stream, doc, kTagBezeichnung, M, cf, kAttrDesignationWidth, kOldDesignationWidth,
                doc_part_set_designation, r);
    text_column(stream, doc, kTagAbmessung, M, cf, kAttrDimensionTextWidth, kOldDimensionWidth,
                doc_part_set_dimension_text, r);
    text_column(stream, doc, kTagGewicht, M, cf, kWeightTextWidth, kOldWeightTextWidth,
                doc_part_set_custom_text1, r);

    // Free texts 2 to 6, one run each.
    static constexpr TextSetter kFree[kFreeTexts] = {
        doc_part_set_custom_text2, doc_part_set_custom_text3, doc_part_set_custom_text4,
        doc_part_set_custom_text5, doc_part_set_custom_text6};
    // Without free texts in the file no rows are made for them.
    const int file_width = cf ? kAttrCustomTextWidth : kOldFreeTextWidth;
    // The buffer is made only when the section holds at least the first run, and always at the
    // current width, since old rows are padded to it.
    auto rows = projfile_elements_fit(r, kTagPartAttri2, PROJFILE_CHAR, int64_t{M} * file_width)
                    ? raw<char>((int64_t{M} + 2) * kAttrCustomTextWidth)
                    : nullptr;
    // A run that cannot be read ends the loop: a section with three runs fails the fit check at k
    // = 3, and texts 5 and 6 stay as they were.
    for (int k = 0; rows && k < kFreeTexts; ++k) {
        if (read_text_run(stream, kTagPartAttri2, k, M, file_width, kAttrCustomTextWidth,
                          rows.get(), r) != 0)
            break;
        // The same rows are reused for every run; an all-empty run sets nothing.
        set_texts(doc, rows.get(), kAttrCustomTextWidth, M, kFree[k]);
    }
    // Old files have no construction types.
    if (cf)
        text_column(stream, doc, kTagKonstruktionstyp, M, cf, kAttrConstructionTypeWidth,
                    kAttrConstructionTypeWidth, doc_part_set_construction_type, r);

    // Multipliers: 1.0 for every part unless the file holds some.
    {
        // When this block cannot be had, reading stops here and the weight, action string, group
        // key and position number sections are not read.
        auto values = column_block<double>(doc, M);
        if (!values) return KV_OK;
        const bool read =
            read_values(stream, kTagPartMultiplier, PROJFILE_DOUBLE, 0, M, values.get(), r);
        // A missing or all-zero section gives every part the multiplier 1.0, which is also what
        // the writer puts for a Document without multipliers.
        if (!read || !any_value(values.get(), M)) std::fill(&values[1], &values[1] + M, 1.0);
        // The multipliers are handed over in every case where the block was made, either the
        // file's or the 1.0 defaults.
        doc_parts_take_multipliers(doc, values.release(), M);
    }
    double_column(stream, doc, kTagGewichtNumerisch, M, doc_part_set_weight, r);
    text_column(stream, doc, kTagActionString, M, cf, kAttrActionStringWidth,
                kAttrActionStringWidth, doc_part_set_action_string, r);
    int_column(stream, doc, kTagPartPgPid, M, doc_part_set_group_key, r);
    text_column(stream, doc, kTagPositionsNummer, M, cf, kAttrPositionNumberWidth,
                kAttrPositionNumberWidth, doc_part_set_position_number, r);
    return KV_OK;
}

int projfile_read_part_attributes(FILE* stream, Document* doc, int M, int current_format,
                                  ProjfileReader* reader) {
    if (!stream || !doc || M < 1) return KV_OK;
    ProjfileReader* r = state(reader);
    const int cf = current_format;
    // KV_MAKE adapts the four-argument setters to the reader's three, passing 0 as the fourth.
    text_column(stream, doc, kTagMatPfad, M, cf, kInfoMaterialWidth, kOldMaterialWidth,
                KV_MAKE(doc_part_set_material, const char*), r);
    int_column(stream, doc, kTagPartattrInvis, M, KV_MAKE(doc_part_set_hidden, int), r);
    int_column(stream, doc, kTagPartattrCabNr, M, KV_MAKE(doc_part_set_cabinet_number, int), r);
    int_column(stream, doc, kTagPartattrFb1id, M, KV_MAKE(doc_part_set_fb1_id, int), r);
    int_column(stream, doc, kTagPartattrFb2id, M, KV_MAKE(doc_part_set_fb2_id, int), r);
    double_column(stream, doc, kTagPartattrZuschlag, M,
                  KV_MAKE(doc_part_set_coating_extra_length, double), r);
    double_column(stream, doc, kTagPartattrAufschlag, M, KV_MAKE(doc_part_set_extra_length, double),
                  r);
    double_column(stream, doc, kTagPartattrGamma, M, KV_MAKE(doc_part_set_gamma, double), r);
    text_column(stream, doc, kTagPartAttrHistory, M, cf, kInfoHistoryWidth, kInfoHistoryWidth,
                KV_MAKE(doc_part_set_history, const char*), r);
    text_column(stream, doc, kTagPartAttr2i3, M, cf, kInfoAttr2i3Width, kInfoAttr2i3Width,
                KV_MAKE(doc_part_set_attr2i3, const char*), r);
    text_column(stream, doc, kTagPartAttr2i4, M, cf, kInfoAttr2i4Width, kInfoAttr2i4Width,
                KV_MAKE(doc_part_set_attr2i4, const char*), r);
    // Smoothing angles go to the Document as one block, and only when some angle is above the
    // tolerance.
    double_run_column(stream, doc, kTagKgrenzwinkel, M, doc_parts_take_smoothing_angles, r);

    // Layers: every part on layer 1 when the file has none; a column of
    // zeros sets nothing.
    if (auto layers = column_block<int16_t>(doc, M)) {
        // A missing or short layer section and a section of zeros differ: the first puts every
        // part on layer 1, the second sets nothing and the block is freed.
        if (!read_values(stream, kTagLayer, PROJFILE_INT16, 0, M, layers.get(), r)) {
            std::fill(&layers[1], &layers[1] + M, int16_t{1});
            doc_parts_take_layers(doc, layers.release(), M);
        } else if (any_value(layers.get(), M)) {
            doc_parts_take_layers(doc, layers.release(), M);
        }
    }
    int_column(stream, doc, kTagPartWerkstattFlags, M, KV_MAKE(doc_part_set_workshop_flags, int),
               r);
    int_column(stream, doc, kTagNeueMaterialId, M, KV_MAKE(doc_part_set_new_material_id, int), r);
    text_column(stream, doc, kTagKernmaterial, M, cf, kInfoCoreMaterialWidth,
                kInfoCoreMaterialWidth, KV_MAKE(doc_part_set_core_material, const char*), r);
    // The first run holds the ids and the second the linked ids, the order in which the writer
    // appends them.
    int_runs(stream, doc, kTagPersistenteId, M, doc_part_set_id, doc_part_set_linked_id, r);
    int_column(stream, doc, kTagPersistenteId2, M, KV_MAKE(doc_part_set_persistent_id2, int), r);
    double_column(stream, doc, kTagTiefeFCam, M, KV_MAKE(doc_part_set_cam_depth, double), r);
    // Only the first two of the four runs the writer puts are read.
    int_runs(stream, doc, kTagFlachdaten, M, KV_MAKE(doc_part_set_link_slot, int),
             KV_MAKE(doc_part_set_core_hatch, int), r);
    // This setter already has the reader's argument list, so it is passed without KV_MAKE.
    int_column(stream, doc, kTagSlPersistenteId, M, doc_part_set_persistent_number, r);
    return KV_OK;
}

#undef KV_MAKE

// =============================================================================
// Writing
// =============================================================================

namespace {

// A whole section from one buffer, its directory count made exact.
int put(FILE* stream, const void* data, int64_t count, int type, int tag) {
    // The section's directory count is made exact by projfile_end_section; a negative result from
    // it fails the section.
    if (projfile_write_section(stream, data, count, type, tag) != 0) return KV_FAIL;
    return projfile_end_section(stream, type, tag) < 0 ? KV_FAIL : KV_OK;
}

// One text into a zeroed row of `width` bytes in the code page, cut so that
// its end stays inside the row.
void encode_row(const char* text, int text_width, char* row, int width, int page) {
    // The text is bounded by the column width; the target row is zeroed beforehand by the caller.
    const size_t n = strnlen(text, static_cast<size_t>(text_width));
    if (ascii(text, n)) {
        // Copying at most width - 1 bytes keeps a zero at the row's end: a 45-character ASCII text
        // in a 40-byte row keeps its first 39 characters.
        std::memcpy(row, text, std::min(n, static_cast<size_t>(width - 1)));
    } else {
        // Non-ASCII texts are converted into the row with the row width as the limit.
        text_to_codepage_field(std::string_view(text, n), page, row, width);
    }
}

// Rows of `width` bytes for parts first .. first + M - 1 from a text column
// (empty rows for a column the Document does not have), appended to `out`.
template <size_t W>
void append_rows(std::vector<char>& out, char (*column)[W], int first, int M, int width) {
    const size_t at = out.size();
    // New rows are zero-filled, so a missing column gives M empty rows and keeps the section's
    // size the reader expects.
    out.resize(at + static_cast<size_t>(M) * width, '\0');
    if (!column) return;
    const int page = codepage();
    for (int i = 0; i < M; ++i)
        encode_row(column[first + i], static_cast<int>(W), &out[at + size_t(i) * width], width,
                   page);
}

template <size_t W>
int text_section(FILE* stream, int tag, char (*column)[W], int first, int M,
                 int width = static_cast<int>(W)) {
    // The width defaults to the column's own width; the count written is M * width characters,
    // rows packed with no row 0.
    std::vector<char> rows;
    append_rows(rows, column, first, M, width);
    return put(stream, rows.data(), int64_t{M} * width, PROJFILE_CHAR, tag);
}

// Values of parts first .. first + M - 1, `absent` for a missing column.
template <class T, class C>
std::vector<T> values_of(const C* column, int first, int M, T absent) {
    // Every value starts as `absent`, which fills the whole run for a missing column.
    std::vector<T> v(static_cast<size_t>(M), absent);
    if (column)
        for (int i = 0; i < M; ++i) v[i] = static_cast<T>(column[first + i]);
    return v;
}

template <class T, class C>
int value_section(FILE* stream, int tag, int type, const C* column, int first, int M,
                  T absent = T{}) {
    // Zero is the default `absent`, so a missing numeric column is written as M zeros.
    const std::vector<T> v = values_of<T>(column, first, M, absent);
    return put(stream, v.data(), M, type, tag);
}

}  // namespace

int projfile_write_part_attributes(FILE* stream, int M, int first_part, PartInfoColumns* info,
                                   AttributeColumns* attributes, const int column_flags[38]) {
    // Nothing to write is success even with null arguments; otherwise parts are addressed from 1,
    // so first_part below 1 fails.
    if (M < 1) return KV_OK;
    if (!stream || !info || !attributes || !column_flags || first_part < 1) return KV_FAIL;
    const int first = first_part;
    // Maps a 1-based flag onto the 38-element array.
    auto on = [column_flags](int flag) { return column_flags[flag - 1] != 0; };
    PartInfoColumns& in = *info;
    AttributeColumns& at = *attributes;
    try {
        // Name and layer are written first and fail with their own codes, -20 and -21.
        if (on(fName) && text_section(stream, kTagMakattr, at.name, first, M) != 0) return -20;
        // Layers are written whatever the flags; a Document without layers writes zeros, which the
        // reader takes as no layer column.
        if (value_section<int16_t>(stream, kTagLayer, PROJFILE_INT16, in.layer, first, M) != 0)
            return -21;

        int rc = 0;
        // After the first failing step rc stays non-zero and no later section is written; the
        // function then returns KV_FAIL, not that step's code.
        auto step = [&rc](bool wanted, auto write) {
            if (rc == 0 && wanted) rc = write();
        };
        const int I = PROJFILE_INT32, D = PROJFILE_DOUBLE;
        step(on(fHidden), [&] {
            return value_section<int32_t>(stream, kTagPartattrInvis, I, in.hidden, first, M);
        });
        step(on(fCabinetNumber), [&] {
            return value_section<int32_t>(stream, kTagPartattrCabNr, I, in.cabinet_number, first,
                                          M);
        });
        step(on(fFb1Id), [&] {
            return value_section<int32_t>(stream, kTagPartattrFb1id, I, in.fb1_id, first, M);
        });
        step(on(fFb2Id), [&] {
            return value_section<int32_t>(stream, kTagPartattrFb2id, I, in.fb2_id, first, M);
        });
        step(on(fCoatingExtra), [&] {
            return value_section<double>(stream, kTagPartattrZuschlag, D, in.coating_extra_length,
                                         first, M);
        });
        step(on(fExtraLength), [&] {
            return value_section<double>(stream, kTagPartattrAufschlag, D, in.extra_length, first,
                                         M);
        });
        step(on(fGamma), [&] {
            return value_section<double>(stream, kTagPartattrGamma, D, in.gamma, first, M);
        });
        step(on(fArticleNumber),
             [&] { return text_section(stream, kTagArtNr, at.article_number, first, M); });
        step(on(fPrice), [&] { return text_section(stream, kTagPreis, at.price_text, first, M); });
        step(on(fMaterial),
             [&] { return text_section(stream, kTagMatPfad, in.material, first, M); });
        step(on(fDesignation),
             [&] { return text_section(stream, kTagBezeichnung, at.designation, first, M); });
        step(on(fConstructionType), [&] {
            return text_section(stream, kTagKonstruktionstyp, at.construction_type, first, M);
        });
        step(on(fDimensionText),
             [&] { return text_section(stream, kTagAbmessung, at.dimension_text, first, M); });

        // Smoothing angles are written whatever the flags, zeros when the Document has none.
        step(true, [&] {
            return value_section<double>(stream, kTagKgrenzwinkel, D, in.smoothing_angle, first, M);
        });
        step(on(fWeight), [&] {
            return value_section<double>(stream, kTagGewichtNumerisch, D, at.weight, first, M);
        });
        // Multipliers are written whatever the flags, 1.0 for a Document without them.
        step(true, [&] {
            return value_section<double>(stream, kTagPartMultiplier, D, at.multiplier, first, M,
                                         1.0);
        });
        step(on(fWeightText), [&] {
            // custom_text1 goes into rows of kWeightTextWidth, the width the reader reads back
            // into the weight text.
            return text_section(stream, kTagGewicht, at.custom_text1, first, M, kWeightTextWidth);
        });
        step(on(fFreeTexts), [&] {
            // The five columns go into one buffer in the order the reader's runs 0..4 set free
            // texts 2 to 6; a missing column gives M empty rows, so later runs keep their place.
            std::vector<char> rows;
            for (auto* column : {at.custom_text2, at.custom_text3, at.custom_text4, at.custom_text5,
                                 at.custom_text6})
                append_rows(rows, column, first, M, kAttrCustomTextWidth);
            return put(stream, rows.data(), int64_t{kFreeTexts} * M * kAttrCustomTextWidth,
                       PROJFILE_CHAR, kTagPartAttri2);
        });
        step(on(fAttr2i3),
             [&] { return text_section(stream, kTagPartAttr2i3, in.attr2i3, first, M); });
        step(on(fHistory),
             [&] { return text_section(stream, kTagPartAttrHistory, in.history, first, M); });
        step(on(fAttr2i4),
             [&] { return text_section(stream, kTagPartAttr2i4, in.attr2i4, first, M); });

        // Ids then linked ids, 2 * M values in one section, which int_runs reads back as two runs.
        step(on(fPersistentIds), [&] {
            std::vector<int32_t> ids = values_of<int32_t>(at.ids, first, M, 0);
            const std::vector<int32_t> linked = values_of<int32_t>(in.linked_id, first, M, 0);
            ids.insert(ids.end(), linked.begin(), linked.end());
            return put(stream, ids.data(), 2LL * M, I, kTagPersistenteId);
        });
        step(on(fPersistentId2), [&] {
            return value_section<int32_t>(stream, kTagPersistenteId2, I, in.persistent_id2, first,
                                          M);
        });
        step(on(fCamDepth), [&] {
            return value_section<double>(stream, kTagTiefeFCam, D, in.cam_depth, first, M);
        });
        step(on(fFlachdaten), [&] {
            // Link slots, then core hatches, then zeros up to four runs: M = 3 gives 12 values,
            // the last 6 of them zero.
            std::vector<int32_t> v = values_of<int32_t>(in.link_slot, first, M, 0);
            const std::vector<int32_t> hatch = values_of<int32_t>(in.core_hatch, first, M, 0);
            v.insert(v.end(), hatch.begin(), hatch.end());
            v.resize(4 * static_cast<size_t>(M), 0);  // two runs that no program fills
            return put(stream, v.data(), 4LL * M, I, kTagFlachdaten);
        });
        // This column is written when it exists, with no flag to test.
        step(in.persistent_number != nullptr, [&] {
            return value_section<int32_t>(stream, kTagSlPersistenteId, I, in.persistent_number,
                                          first, M);
        });
        step(on(fNewMaterialId), [&] {
            return value_section<int32_t>(stream, kTagNeueMaterialId, I, in.new_material_id, first,
                                          M);
        });
        step(on(fCoreMaterial),
             [&] { return text_section(stream, kTagKernmaterial, in.core_material, first, M); });
        step(on(fWorkshopFlags), [&] {
            return value_section<int32_t>(stream, kTagPartWerkstattFlags, I, in.workshop_flags,
                                          first, M);
        });
        step(on(fPositionNumber), [&] {
            return text_section(stream, kTagPositionsNummer, at.position_number, first, M);
        });
        step(on(fActionString),
             [&] { return text_section(stream, kTagActionString, at.action_string, first, M); });
        // The first failure's code is not passed on; any failure reports KV_FAIL.
        if (rc != 0) return KV_FAIL;
        // The group keys are rebuilt from the groups when missing: their result
        // does not fail the project.
        if (at.group_keys)
            value_section<int32_t>(stream, kTagPartPgPid, I, at.group_keys, first, M);
    } catch (const std::bad_alloc&) {
        // bad_alloc can come from the row and value vectors built for each section.
        return KV_FAIL;
    }
    return KV_OK;
}

// ---- triangulation -------------------------------------------------------------------

namespace {

// Counts faces first_face..last_face: 5..8 gives 4; a first_face below 1 or a last_face below
// first_face gives 0.
int face_count(const PartEntry& e) {
    return e.first_face >= 1 && e.last_face >= e.first_face ? e.last_face - e.first_face + 1 : 0;
}

// Appends n elements from `data` (zeros when it is null) to a section begun
// earlier.
template <class T>
int append(FILE* stream, const T* data, int64_t n, int type, int tag, std::vector<T>& zeros) {
    // Zero elements write nothing; the zero buffer only grows, so one buffer serves all parts.
    if (n < 1) return KV_OK;
    if (!data) {
        if (zeros.size() < static_cast<size_t>(n)) zeros.assign(static_cast<size_t>(n), T{});
        data = zeros.data();
    }
    // Appends to a section begun by projfile_begin_section; its count is made exact when the
    // section is ended.
    return projfile_write_elements(stream, data, n, type, tag);
}

}  // namespace

int projfile_write_part_triangulation(FILE* stream, int M, const PartTable* parts,
                                      TriangleCache* triangles, PartNormalCache* vertex_vectors) {
    // Missing inputs write nothing and still report KV_OK.
    if (M < 1 || !parts || !parts->entries || !triangles || !vertex_vectors) return KV_OK;
    // When any part's triangles are not valid (valid != 1), no triangulation section is written at
    // all, also with KV_OK.
    for (int p = 1; p <= M; ++p)
        if (triangles[p].valid != 1) return KV_OK;
    const int I = PROJFILE_INT32, D = PROJFILE_DOUBLE;
    try {
        // One buffer of M ints is reused by every per-part section.
        std::vector<int32_t> ints(static_cast<size_t>(M));
        std::vector<int32_t> zero_ints;
        std::vector<double> zero_doubles;
        // One value per part, parts 1..M in order, as one section of M ints.
        auto per_part = [&](int tag, auto value) {
            for (int p = 1; p <= M; ++p) ints[p - 1] = value(p);
            return put(stream, ints.data(), M, I, tag);
        };
        // Pieces that follow one another part by part: begun with one element,
        // then made exact by the end.
        auto pieces = [&](int tag, int type, auto write_part) {
            // The section is begun with a count of 1 and is given its real count by
            // projfile_end_section after every part has been appended.
            if (projfile_begin_section(stream, 1, type, tag) != 0) return KV_FAIL;
            for (int p = 1; p <= M; ++p)
                if (write_part(p) != 0) return KV_FAIL;
            return projfile_end_section(stream, type, tag) < 0 ? KV_FAIL : KV_OK;
        };
        // Vertex normals and corner items only as far as their arrays reach.
        auto normals_of = [&](int p) {
            // A part without face normals counts 0 both here and in the data written, so counts
            // and data agree.
            return vertex_vectors[p].face_normals ? vertex_vectors[p].face_count : 0;
        };
        auto items_of = [&](int p) {
            // Likewise a part without corner normals counts 0 items.
            return vertex_vectors[p].corner_normals ? vertex_vectors[p].triangle_count : 0;
        };

        if (per_part(kTagPartTriangInt1, [&](int p) { return triangles[p].valid; }) != 0 ||
            per_part(kTagPartTriangInt2, [&](int p) { return triangles[p].count; }) != 0 ||
            pieces(kTagPartTriangInt3, I,
                   [&](int p) {
                       // Two ints per face, taken from the third int on; with faces 3..6 that is 8
                       // ints, and zeros when the part has no array.
                       const int* runs = triangles[p].face_triangles;
                       return append(stream, runs ? runs + 2 : nullptr,
                                     2LL * face_count(parts->entries[p]), I, kTagPartTriangInt3,
                                     zero_ints);
                   }) != 0 ||
            pieces(kTagPartTriangInt4, I, [&](int p) {
                // Three ints per triangle, from the fourth int on: a count of 10 writes 30 ints.
                const int* corners = triangles[p].corners;
                return append(stream, corners ? corners + 3 : nullptr, 3LL * triangles[p].count, I,
                              kTagPartTriangInt4, zero_ints);
            }) != 0)
            return KV_FAIL;

        // Flags, then the face normal count and the corner item count, which say how much of the
        // double sections below belongs to each part.
        if (per_part(kTagPartNormalInt1, [&](int p) { return vertex_vectors[p].flags; }) != 0 ||
            per_part(kTagPartNormalInt2, normals_of) != 0 ||
            per_part(kTagPartNormalInt3, items_of) != 0)
            return KV_FAIL;
        // Nine doubles per part: each part's extra array is copied into its own slot of nine.
        std::vector<double> extra(9 * static_cast<size_t>(M));
        for (int p = 1; p <= M; ++p)
            std::memcpy(&extra[9 * static_cast<size_t>(p - 1)], vertex_vectors[p].extra,
                        sizeof vertex_vectors[p].extra);
        if (put(stream, extra.data(), 9LL * M, D, kTagPartNormalDoub1) != 0 ||
            pieces(kTagPartNormalDoub2, D,
                   [&](int p) {
                       // Three doubles per face normal, from the fourth double on.
                       const double* n = vertex_vectors[p].face_normals;
                       return append(stream, n ? n + 3 : nullptr, 3LL * normals_of(p), D,
                                     kTagPartNormalDoub2, zero_doubles);
                   }) != 0 ||
            pieces(kTagPartNormalDoub3, D, [&](int p) {
                // Nine doubles per corner item, from the tenth double on.
                const double* n = vertex_vectors[p].corner_normals;
                return append(stream, n ? n + 9 : nullptr, 9LL * items_of(p), D,
                              kTagPartNormalDoub3, zero_doubles);
            }) != 0)
            return KV_FAIL;
    } catch (const std::bad_alloc&) {
        // bad_alloc can come from the int, zero and extra vectors.
        return KV_FAIL;
    }
    return KV_OK;
}
