// Document life cycle: defaults, freeing of all contents, clearing, the reset
// to a new empty project, the file name, the emptiness tests and the
// document-level accessors of the current settings.
#include "model/document.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/degree_math.h"
#include "foundation/return_codes.h"
#include "model/change_notify.h"
#include "model/attribute_columns.h"
#include "model/cabinet_configs.h"
#include "model/curves.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/lights.h"
#include "model/part_slots.h"
#include "model/scales_images.h"
#include "model/texture_search.h"
#include "model/geometry_tables.h"
#include "model/services_used.h"

// As a static object its fields start zeroed and its strings empty, so it is the valid empty
// document even before doc_set_defaults or doc_reset fill it.
Document theDocument;

namespace {

// Module-wide parts-list numbering: the next persistent parts-list number
// and the step between two numbers.
int persistent_counter = 0;
// Starts at 1, the same value doc_document_cleanup restores.
int persistent_increment = 1;

// Text handed out by doc_file_title until its next call.
std::string file_title;

// Frees with std::free, which matches the malloc/realloc convention of the tables, and nulls the
// caller's pointer so that a later free or read finds an empty table.
template <class T>
void free_and_null(T*& p) {
    std::free(static_cast<void*>(p));
    p = nullptr;
}

// Length of the longest prefix of `text` within `limit` bytes that ends on
// a whole UTF-8 character.
size_t whole_char_prefix(const char* text, size_t limit) {
    // The test is on the byte just after the prefix. Example: limit 4, "abc" followed by a 3-byte
    // character at bytes 3..5. Byte 4 is a continuation byte, so n drops to 3. Byte 3 is a lead
    // byte, so the loop stops and "abc" is kept while the character is dropped whole.
    const size_t len = std::strlen(text);
    // Text that fits, including text exactly limit bytes long, is taken whole.
    if (len <= limit) return len;
    size_t n = limit;
    // Step back over continuation bytes so no sequence is split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

// Needs room for the text and its NUL: a 5-byte name needs length 6. With length 5 it returns
// KV_FAIL and leaves the buffer untouched.
int copy_out(const std::string& s, char* buffer, int length) {
    if (!buffer || length < 1 || s.size() + 1 > static_cast<size_t>(length)) return KV_FAIL;
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return KV_OK;
}

}  // namespace

// =============================================================================
// Life cycle
// =============================================================================

int doc_set_defaults(Document* doc) {
    // Copies all 16 words, slot 0 included, because display_pen and kOverlayPenDefaults have the
    // same size.
    std::memcpy(doc->display_pen, kOverlayPenDefaults, sizeof kOverlayPenDefaults);
    doc->text2d_switch = 1;
    doc->dimension_switch = 1;
    // Section markers and symbol objects are shown until the user hides them.
    doc->display.section_symbols = 1;
    doc->display.symbols = 1;
    // Coded default of the consistency check; the settings reader may change it.
    doc->settings.PruefeKvoGueltigkeit = 1;
    // Each ui2 reader is given a null first argument and writes into doc. The model and plot
    // dimension styles each fill the live block and its stored copy in settings.
    ui2_read_dimension_units(nullptr, doc);
    ui2_read_dimension_styles(nullptr, doc, "Dimension_data", &doc->dim_model,
                              &doc->settings.dim_model_stored);
    ui2_read_dimension_styles(nullptr, doc, "Dimension_data_plot", &doc->dim_plot,
                              &doc->settings.dim_plot_stored);
    ui2_read_plotter_pens(nullptr, doc);
    ui2_read_raytrace_background(nullptr, doc);
    ui2_read_background_colours(nullptr, doc);
    ui2_read_import_settings(nullptr, doc);
    return KV_OK;
}

// Only array-holding tables are touched; the file name and camera stay.
void doc_free_contents(Document* doc) {
    // Geometry.
    doc_free_points(&doc->points);
    doc_free_edges(&doc->edges);
    doc_free_faces(&doc->faces);

    // Parts with every per-part table and cache, then the groups.
    doc_free_part_tables(doc);
    doc_free_group_tables(doc);

    // Non-geometric objects.
    NgoTable& ngo = doc->ngos;
    doc_attr_free(&ngo.attributes);
    free_and_null(ngo.layers);
    free_and_null(ngo.int_attrs);
    free_and_null(ngo.extra);
    ngo.count = 0;
    ngo.capacity = 0;
    ngo.max_id = 0;

    // The project's attributes, the layers.
    doc_attr_free(&doc->project_attributes);
    doc_layer_table_free(&doc->layers);
    doc_layer_sets_free(&doc->layer_sets);

    // Hatch styles and patterns, router table, dimensions, texts, pairs,
    // parts lists, plot sheets, sections, relations, lights, cabinets,
    // symbols, stored user coordinate systems.
    hatch_free_tables(&doc->hatch_style_count, &doc->hatch_styles, &doc->hatch_pattern_count,
                      &doc->hatch_patterns);
    free_and_null(doc->fbl_records);
    doc->fbl_count = 0;
    free_and_null(doc->dims.records);
    // Nulled here so that a later free or display read finds no cache.
    dim_display_free(doc->dims.display);
    doc->dims.display = nullptr;
    doc->dims.count = 0;
    doc->dims.capacity = 0;
    doc->dims.current_format = 0;
    // Is given the old text_count, so it must run before text_count is zeroed further down.
    text2d_free_table(doc->text_count, doc->text_columns);
    doc->text_columns = nullptr;
    text2d_free_point_table(1, doc->leader_columns);
    doc->leader_columns = nullptr;
    text2d_free_texts(doc);
    free_and_null(doc->part_pair_links);
    free_and_null(doc->edge_pair_values);
    free_and_null(doc->point_pair_values);
    doc->edge_pair_slots = 0;
    // The slot counts go to 0 together with their arrays, so no count outlives its storage.
    doc->point_pair_slots = 0;
    pl_free_lists(doc);
    plot_free_sheet_table(doc);
    section_free_all(doc);
    free_and_null(doc->foop_records);
    doc_lights_free(doc);
    doc_cabinet_configs_free(doc);
    annot_symbols_free_all(doc);
    // The stored list is freed before the whole UCS block is value-initialised below; that
    // assignment would otherwise drop the pointer unfreed.
    free_and_null(doc->ucs.list);

    // The user coordinate system block, thumbnails, curves, hints, images.
    doc->ucs = UcsState{};
    projfile_free_thumbnails(doc);
    doc_curves_free(doc);
    snap_aux_free(doc);
    doc_images_free(doc);

    // Remaining counters.
    doc->symbol_count = 0;
    doc->text_count = 0;
    doc->text_capacity = 0;
    doc->text_serial_max = 0;
    doc->text_point_count = 0;
    doc->text_point_capacity = 0;
    doc->plot_sheet_count = 0;
    doc->part_pair_counter = 0;
    // A new project has no Bezier pair: a pair kept from the project before
    // would stop the next load from taking its own.
    doc->bezier_pair[0] = doc->bezier_pair[1] = doc->bezier_pair[2] = 0;
    doc->section_count = 0;
    doc->cabinet_config_count = 0;
    doc->foop_count = 0;
    doc->images.count = 0;
    doc->images.current = 0;
    // The id maxima restart from 0, so the next project numbers its parts, viewports and sheets
    // afresh.
    doc->part_id_max = 0;
    doc->plot_viewport_id_max = 0;
    doc->plot_sheet_id_max = 0;
    doc->plot_current_sheet_id = 0;
    doc->plot_clicked_viewport = 0;
    // The buffer goes although the settings around it stay.
    free_and_null(doc->settings.settings_buffer);
}

// Not part of doc_free_contents, so doc_reset keeps the scale list and only doc_clear frees it.
void pl_free_document_scale_list(Document* doc) {
    free_and_null(doc->scales.values);
    free_and_null(doc->scales.use_order);
    doc->scales.count = 0;
}

// Freeing must come first: the value-initialised assignment would drop every array pointer, and it
// also empties the strings and the settings.
void doc_clear(Document* doc) {
    doc_free_contents(doc);
    pl_free_document_scale_list(doc);
    *doc = Document{};
}

// The record is not value-initialised here, so settings, scales and camera survive. The default
// light is added after doc_free_contents emptied the lights, and one light still counts as empty
// for doc_is_empty.
void doc_reset(Document* doc) {
    doc_free_contents(doc);
    doc_reset_layer_table(&doc->layers);
    pick_clear_highlights();
    texture_not_found_reset();
    ui2_read_project_header_settings(nullptr, doc);
    projfile_fresh_document_flag(1);
    snap_aux_reset(doc);
    doc_variables_free(0);
    ui2_reset_document_start_state(doc);
    doc_light_add_default(doc);
    // Empty path plus the configured default name; this announces change bit 0x1 before the 0x4
    // below.
    doc_set_file_name(doc, "", doc->settings.Default_name);
    doc_changed(doc, 0, 0, 0, 0x4, 0);
}

// =============================================================================
// File name
// =============================================================================

void doc_set_file_name(Document* doc, const char* path, const char* name) {
    // A null path is stored as an empty one.
    const char* p = path ? path : "";
    doc->file_path = p;
    if (name) {
        doc->file_name = name;
    } else {
        // The part after the last separator; a stored Windows path names its
        // file as well.
        const char* slash = std::strrchr(p, '/');
        const char* back = std::strrchr(p, '\\');
        // Takes whichever separator lies further right. For "C:\\dir/sub\\a.kv" the name is
        // "a.kv"; a path with neither separator is the name itself.
        const char* sep = slash > back ? slash : back;
        doc->file_name = sep ? sep + 1 : p;
    }
    doc_changed(doc, 0, 0, 0, 0x1, 0);
}

int doc_file_name(const Document& doc, char* buffer, int length) {
    return copy_out(doc.file_name, buffer, length);
}

int doc_file_path(const Document& doc, char* buffer, int length) {
    return copy_out(doc.file_path, buffer, length);
}

// Cuts at the last dot of the name only, not the path: "plan.v2.kv" gives "plan.v2", and a name
// without a dot is kept whole. The pointer stays valid until the next call or
// doc_document_cleanup.
const char* doc_file_title(const Document& doc) {
    const size_t dot = doc.file_name.rfind('.');
    file_title = dot == std::string::npos ? doc.file_name : doc.file_name.substr(0, dot);
    return file_title.c_str();
}

// =============================================================================
// Emptiness
// =============================================================================

int doc_is_empty(const Document& doc) {
    // Any one kind of content makes the project non-empty. One curve row without points, up to two
    // hint points, one light and one layer set still count as empty.
    if (doc.points.count != 0) return 0;
    if (doc.text_count > 0) return 0;
    if (doc.curves.count > 1) return 0;
    // Curve rows are 1-based, so the single curve sits in row 1.
    if (doc.curves.count == 1 && doc.curves.rows && doc.curves.rows[1].point_count > 0) return 0;
    if (doc.hints.point_count >= 3) return 0;
    if (doc.images.shown) return 0;
    if (doc.symbol_count > 0) return 0;
    if (doc.plot_sheet_count > 0) return 0;
    if (doc.lights.count >= 2) return 0;
    if (doc.layer_sets.count >= 2) return 0;
    return 1;
}

// Only points, texts and symbols are checked beside the sheets; curves, lights and images do not
// count here.
int doc_has_only_plot_sheets(const Document& doc) {
    return doc.points.count == 0 && doc.text_count <= 0 && doc.symbol_count <= 0 &&
                   doc.plot_sheet_count > 0
               ? 1
               : 0;
}

// =============================================================================
// Document-level accessors
// =============================================================================

int doc_current_layer(const Document& doc) {
    return doc.current_layer;
}

void doc_set_current_layer_number(Document* doc, int layer) {
    // Numbers below 1 are ignored.
    if (layer >= 1) doc->current_layer = layer;
}

void doc_set_pending_layer(Document* doc, int layer) {
    doc->pending_layer = layer;
}

void doc_axo_angles(const Document& doc, double* alpha, double* beta) {
    // Both stored angles within geom_tolerance of zero count as unset, and the settings' defaults
    // are returned. If only one is zero, both stored values are returned.
    if (std::fabs(doc.axo_alpha) < geom_tolerance && std::fabs(doc.axo_beta) < geom_tolerance) {
        *alpha = doc.settings.AxoAlpha;
        *beta = doc.settings.AxoBeta;
    } else {
        *alpha = doc.axo_alpha;
        *beta = doc.axo_beta;
    }
}

void doc_set_axo_angles(Document* doc, double alpha, double beta) {
    doc->axo_alpha = alpha;
    doc->axo_beta = beta;
}

namespace {

// -1 only reads; any other value, 0 included, is stored and then returned. A field can therefore
// never be set to -1 through these accessors.
int get_set(int& field, int value) {
    if (value != -1) field = value;
    return field;
}

}  // namespace

int doc_abort_flag(Document* doc, int value) {
    return get_set(doc->abort_flag, value);
}
int doc_cursor_feedback(Document* doc, int value) {
    return get_set(doc->cursor_feedback, value);
}
int doc_temp_objects_shown(Document* doc, int value) {
    return get_set(doc->temp_objects_shown, value);
}
int doc_point_input_state(Document* doc, int value) {
    return get_set(doc->point_input_state, value);
}
int doc_plot_view_centre_valid(Document* doc, int value) {
    return get_set(doc->plot_view_centre_valid, value);
}

void doc_plot_view_centre(Document* doc, int mode, double* x, double* y) {
    if (mode == 1) {
        doc->plot_view_centre[0] = *x;
        doc->plot_view_centre[1] = *y;
    } else {
        *x = doc->plot_view_centre[0];
        *y = doc->plot_view_centre[1];
    }
}

int doc_asso_live_update(Document* doc, int value) {
    return get_set(doc->settings.AssoLiveUpdate, value);
}

int doc_gizmo_enabled(Document* doc, int value) {
    return get_set(doc->settings.Gizmo, value);
}

// Returns 1 in every case, not the stored mode.
int doc_perma_mode(Document* doc, int value) {
    if (value != -1) doc->settings.PermaMode = value;
    return 1;
}

// Values above 1 are added to the state, while 0 and 1 replace it and negatives only read.
// Example: state 1 given 4 becomes 5, and state 0 given 2 becomes 2.
int doc_footer_input_mode(Document* doc, int value) {
    int& state = doc->settings.FussEingabe;
    if (value > 1)
        state += value;
    else if (value >= 0)
        state = value;
    return state;
}

// Of the states doc_footer_input_mode builds, 1, 4 (0 plus 4) and 5 (1 plus 4) count as active.
int doc_footer_input_active(const Document& doc) {
    const int s = doc.settings.FussEingabe;
    return s == 1 || s == 4 || s == 5 ? 1 : 0;
}

// Folds the added states back: 2 and 4 return to 0, 3 and 5 to 1. A state outside 0..5 returns 0
// but stays stored.
int doc_footer_input_settle(Document* doc) {
    int& state = doc->settings.FussEingabe;
    switch (state) {
        case 2:
        case 4:
            state = 0;
            return 0;
        case 3:
        case 5:
            state = 1;
            return 1;
        case 0:
        case 1:
            return state;
        default:
            return 0;
    }
}

const char* doc_screen_font_name(const Document& doc) {
    return doc.settings.Screen_cs_Font;
}

// At most sizeof minus one, 31, bytes are copied and always terminated. A 40-byte name keeps 31
// bytes, or fewer when byte 31 falls inside a multibyte character. The returned position does not
// depend on the cut.
const char* doc_set_screen_font_name(Document* doc, const char* name) {
    if (!name) return nullptr;
    char* field = doc->settings.Screen_cs_Font;
    const size_t room = sizeof doc->settings.Screen_cs_Font - 1;
    const size_t n = whole_char_prefix(name, room);
    std::memcpy(field, name, n);
    field[n] = '\0';
    return name + std::strlen(name) + 1;
}

// The numbering lives in module statics, not in the Document, so theDocument and every scratch
// Document share it; doc is not read.
int doc_set_persistent_counter(Document* /*doc*/, int value) {
    persistent_counter = value;
    return KV_OK;
}

int doc_set_persistent_increment(Document* /*doc*/, int value) {
    persistent_increment = value;
    return KV_OK;
}

int doc_persistent_counter() {
    return persistent_counter;
}
int doc_persistent_increment() {
    return persistent_increment;
}

// =============================================================================
// Reader support
// =============================================================================

int doc_merge_dimensions(Document* target, const Document& source, int base,
                         const DimensionMergeOffsets* offsets, const DimensionRemap* remap) {
    // A reference to another dimension follows it to its new slot.
    DimensionMergeOffsets shifted = offsets ? *offsets : DimensionMergeOffsets{};
    // Adding base makes a kind-3 reference to source dimension k point at target slot base + k,
    // plus any given offset.
    shifted.dimension_offset += base;
    // Source dimension i is copied into slot base + i after dim_add makes room. A failed add
    // returns KV_FAIL and keeps the dimensions copied so far.
    for (int i = 1; i <= source.dims.count; ++i) {
        if (dim_add(target) < 0) return KV_FAIL;
        dim_copy_from(target, base + i, i, &shifted, source.dims.records, remap);
    }
    return KV_OK;
}

// Sizes from the count the reader stored: count 10 gives 12 zeroed records and caches (slot 0,
// slots 1..10 and one spare) and capacity 10.
int doc_alloc_dimensions(Document* doc) {
    const int n = doc->dims.count;
    if (n < 0) return KV_FAIL;
    auto* p = static_cast<Dimension*>(std::calloc(static_cast<size_t>(n) + 2, sizeof(Dimension)));
    // The caches are made only when the records were allocated. If either fails, the new records
    // are freed and the old arrays stay untouched.
    DimensionDisplayCache* c = p ? dim_display_alloc_array(n + 2) : nullptr;
    if (!c) {
        std::free(p);
        return KV_FAIL;
    }
    // The old arrays are freed only once both new ones exist.
    std::free(doc->dims.records);
    dim_display_free(doc->dims.display);
    doc->dims.records = p;
    doc->dims.display = c;
    doc->dims.capacity = n;
    return KV_OK;
}

int doc_alloc_ucs_records(Document* doc) {
    free_and_null(doc->ucs.list);
    const int n = doc->ucs.stored_count;
    // At least two entries: stored_count 0 gives 2, stored_count 5 gives 6 (slot 0 plus entries
    // 1..5).
    const size_t slots = static_cast<size_t>(n + 1 > 2 ? n + 1 : 2);
    doc->ucs.list = static_cast<UcsEntry*>(std::calloc(slots, sizeof(UcsEntry)));
    // On failure the list stays null and KV_BAD_ARG is returned.
    return doc->ucs.list ? KV_OK : KV_BAD_ARG;
}

// The old tables go first, so on failure all three are null and both slot counts stay 0.
int doc_alloc_part_pair_tables(Document* doc) {
    free_and_null(doc->part_pair_links);
    free_and_null(doc->edge_pair_values);
    free_and_null(doc->point_pair_values);
    doc->edge_pair_slots = 0;
    doc->point_pair_slots = 0;
    constexpr size_t kLinkWords = 4;
    // A negative capacity counts as 0. Part capacity 10 gives 14 slots of four ints each, 56 ints
    // in all.
    const size_t parts = static_cast<size_t>(doc->parts.capacity > 0 ? doc->parts.capacity : 0) + 4;
    const int edges = (doc->edges.capacity > 0 ? doc->edges.capacity : 0) + 4;
    const int points = (doc->points.capacity > 0 ? doc->points.capacity : 0) + 4;
    doc->part_pair_links = static_cast<int*>(std::calloc(parts * kLinkWords, sizeof(int)));
    doc->edge_pair_values =
        static_cast<int64_t*>(std::calloc(static_cast<size_t>(edges), sizeof(int64_t)));
    doc->point_pair_values =
        static_cast<int64_t*>(std::calloc(static_cast<size_t>(points), sizeof(int64_t)));
    if (!doc->part_pair_links || !doc->edge_pair_values || !doc->point_pair_values) {
        free_and_null(doc->part_pair_links);
        free_and_null(doc->edge_pair_values);
        free_and_null(doc->point_pair_values);
        return KV_FAIL;
    }
    // The slot counts are set only after all three allocations succeeded.
    doc->edge_pair_slots = edges;
    doc->point_pair_slots = points;
    return KV_OK;
}

int doc_alloc_value_array(double** column, int n) {
    // An existing column is left alone, so repeated calls are harmless. n 0 gives 4 doubles, and a
    // negative n fails.
    if (*column) return KV_OK;
    if (n < 0) return KV_FAIL;
    *column = static_cast<double*>(std::calloc(static_cast<size_t>(n) + 4, sizeof(double)));
    return *column ? KV_OK : KV_FAIL;
}

void doc_document_cleanup() {
    persistent_counter = 0;
    persistent_increment = 1;
    file_title.clear();
    // Asks the string to release its storage as well as its text.
    file_title.shrink_to_fit();
}
