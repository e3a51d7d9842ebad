// Document life cycle: the empty record, defaults, file name, emptiness,
// the current-settings accessors, reset, clear and the dimension merge.
#include <cstring>
#include <string>

#include "app/app_settings.h"
#include "input/snap_aux.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "tests/model/model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

using DocumentLife = ModelTest;

// A value-initialised Document has zero counts and null tables, and each getter returns its absent
// value without touching a table.
TEST_F(DocumentLife, ValueInitialisedDocumentIsTheEmptyDocument) {
    Document& doc = *d;
    EXPECT_EQ(doc_point_count(d.doc, -1), 0);
    EXPECT_EQ(doc_edge_count(d.doc, -1), 0);
    EXPECT_EQ(doc_face_count(d.doc, -1), 0);
    EXPECT_EQ(doc_edge_capacity(d.doc, -1), 0);
    EXPECT_EQ(doc_face_index_used(d.doc, -1), 0);
    EXPECT_EQ(doc_is_empty(doc), 1);
    EXPECT_EQ(doc_has_only_plot_sheets(doc), 0);
    // Getters answer their absent values.
    double x = 1, y = 1, z = 1;
    doc_point(doc, 0, 1, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0);
    EXPECT_EQ(doc_point_coordinate(doc, 0, 1, 1), 0);
    EXPECT_EQ(doc_point_coordinates(doc), nullptr);
    EXPECT_EQ(doc_point_id(doc, 0, 1), 0);
    EXPECT_EQ(doc_part_point_by_assoc(doc, 0, 5u, 1), 0);
    int a = 9, b = 9;
    doc_edge_points(doc, 0, 1, &a, &b);
    EXPECT_EQ(a + b, 0);
    doc_edge_faces(doc, 0, 1, &a, &b);
    EXPECT_EQ(a + b, 0);
    // Pen and linetype read 1 each when absent, not 0.
    doc_edge_pen_linetype(doc, 0, 1, &a, &b);
    EXPECT_EQ(a + b, 2);
    EXPECT_EQ(doc_edge_id(doc, 0, 1), 0);
    EXPECT_EQ(doc_edge_draw_class(doc, 0, 1), 0);
    EXPECT_EQ(doc_face_index_count(doc, 0, 1), 0);
    EXPECT_EQ(doc_face_index_list(doc, 0, 1), nullptr);
    EXPECT_EQ(doc_face_index_entry(doc, 1), 0);
    // The buffer is overwritten with the empty name.
    char buf[8] = "x";
    EXPECT_EQ(doc_file_name(doc, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_STREQ(doc_file_title(doc), "");
    // One point makes it non-empty.
    doc_add_point_xyz(d.doc, 0, 0, 0, 0);
    EXPECT_EQ(doc_is_empty(doc), 0);
}

TEST_F(DocumentLife, TheApplicationDocumentExistsAndStartsEmpty) {
    EXPECT_EQ(doc_point_count(&theDocument, -1), 0);
    EXPECT_EQ(doc_is_empty(theDocument), 1);
}

// One light, one layer set and up to two auxiliary points still leave a document empty; a second
// light or layer set, or a third point, does not. Any text, shown image, symbol or plot sheet
// makes it non-empty.
TEST_F(DocumentLife, EmptinessRules) {
    struct Case {
        const char* what;
        void (*make)(Document*);
        int empty;
    } cases[] = {
        {"nothing", [](Document*) {}, 1},
        {"a 2D text", [](Document* doc) { doc->text_count = 1; }, 0},
        {"one light", [](Document* doc) { doc->lights.count = 1; }, 1},
        {"two lights", [](Document* doc) { doc->lights.count = 2; }, 0},
        {"one layer set", [](Document* doc) { doc->layer_sets.count = 1; }, 1},
        {"two layer sets", [](Document* doc) { doc->layer_sets.count = 2; }, 0},
        {"two auxiliary points", [](Document* doc) { doc->hints.point_count = 2; }, 1},
        {"three auxiliary points", [](Document* doc) { doc->hints.point_count = 3; }, 0},
        {"background image shown", [](Document* doc) { doc->images.shown = 1; }, 0},
        {"a symbol", [](Document* doc) { doc->symbol_count = 1; }, 0},
        {"a plot sheet", [](Document* doc) { doc->plot_sheet_count = 1; }, 0},
        {"two curves", [](Document* doc) { doc->curves.count = 2; }, 0},
    };
    for (const Case& k : cases) {
        Document doc{};
        k.make(&doc);
        EXPECT_EQ(doc_is_empty(doc), k.empty) << k.what;
    }
    // Plot sheets alone count as only plot sheets; adding one text ends that.
    Document sheets{};
    sheets.plot_sheet_count = 1;
    EXPECT_EQ(doc_has_only_plot_sheets(sheets), 1);
    sheets.text_count = 1;
    EXPECT_EQ(doc_has_only_plot_sheets(sheets), 0);
}

// Curve rows count from 1, so rows[1] is the single curve, and it only counts once it has points.
TEST_F(DocumentLife, OneCurveCountsOnlyWithPoints) {
    HermiteCurve rows[2] = {};
    Document& doc = *d;
    doc.curves.rows = rows;
    doc.curves.count = 1;
    EXPECT_EQ(doc_is_empty(doc), 1);
    rows[1].point_count = 2;
    EXPECT_EQ(doc_is_empty(doc), 0);
    // Restores an empty curve table so the document no longer points at the local array.
    doc.curves = CurveTable{};
}

TEST_F(DocumentLife, DefaultsFillDisplayPensSwitchesAndSettings) {
    ASSERT_EQ(doc_set_defaults(d.doc), 0);
    // Pens 1..10 get 21..30; pens 11..15 get 33, 35, 37, 38 and 39.
    const int want[15] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 33, 35, 37, 38, 39};
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(d->display_pen[i], want[i - 1]) << i;
    EXPECT_EQ(d->text2d_switch, 1);
    EXPECT_EQ(d->dimension_switch, 1);
    EXPECT_EQ(d->settings.imperial_style, 1);
    EXPECT_EQ(d->settings.imperial_potenz, 6);
    EXPECT_EQ(d->settings.DF_RundungsWinkel, 22.0);
    double alpha = 0, beta = 0;
    doc_axo_angles(*d, &alpha, &beta);  // no angles set: the application's
    EXPECT_EQ(alpha, 23.0);
    EXPECT_EQ(beta, 50.0);
    doc_set_axo_angles(d.doc, 10, 0);
    doc_axo_angles(*d, &alpha, &beta);
    EXPECT_EQ(alpha, 10);
    EXPECT_EQ(beta, 0);
}

TEST_F(DocumentLife, GetSetAccessors) {
    using Accessor = int (*)(Document*, int);
    struct Case {
        const char* what;
        Accessor f;
    } cases[] = {
        {"abort", doc_abort_flag},
        {"cursor feedback", doc_cursor_feedback},
        {"temporary objects", doc_temp_objects_shown},
        {"point input", doc_point_input_state},
        {"plot view centre valid", doc_plot_view_centre_valid},
        {"asso live update", doc_asso_live_update},
        {"gizmo", doc_gizmo_enabled},
    };
    // -1 reads; any other value is stored and returned, so 2 reads back as 2 until 0 sets it
    // again.
    for (const Case& k : cases) {
        EXPECT_EQ(k.f(d.doc, -1), 0) << k.what;
        EXPECT_EQ(k.f(d.doc, 2), 2) << k.what;
        EXPECT_EQ(k.f(d.doc, -1), 2) << k.what;
        EXPECT_EQ(k.f(d.doc, 0), 0) << k.what;
    }
    // The return is 1 in every call here, whether PermaMode holds 0 or 5; only the stored field
    // follows the argument.
    EXPECT_EQ(doc_perma_mode(d.doc, -1), 1);
    EXPECT_EQ(doc_perma_mode(d.doc, 0), 1);
    EXPECT_EQ(d->settings.PermaMode, 0);
    doc_perma_mode(d.doc, 5);
    EXPECT_EQ(d->settings.PermaMode, 5);
    EXPECT_EQ(doc_perma_mode(d.doc, -1), 1);

    double x = 3, y = 4;
    // First argument 1 stores x and y, and 0 reads them back.
    doc_plot_view_centre(d.doc, 1, &x, &y);
    x = y = 0;
    doc_plot_view_centre(d.doc, 0, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    doc_set_current_layer_number(d.doc, 5);
    doc_set_current_layer_number(d.doc, 0);  // ignored below 1
    EXPECT_EQ(doc_current_layer(*d), 5);
    doc_set_pending_layer(d.doc, 9);
    EXPECT_EQ(d->pending_layer, 9);
}

TEST_F(DocumentLife, FooterInputStates) {
    // Setting 2 reads back as 3; settling then turns it into 1 and returns 1.
    EXPECT_EQ(doc_footer_input_mode(d.doc, 1), 1);
    EXPECT_EQ(doc_footer_input_mode(d.doc, 2), 3);
    EXPECT_EQ(doc_footer_input_mode(d.doc, -1), 3);
    EXPECT_EQ(doc_footer_input_settle(d.doc), 1);
    EXPECT_EQ(doc_footer_input_mode(d.doc, -1), 1);
    struct Case {
        int state, settled, after, active;
    } cases[] = {
        {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 0, 0, 0}, {3, 1, 1, 0},
        {4, 0, 0, 1}, {5, 1, 1, 1}, {6, 0, 6, 0}, {9, 0, 9, 0},
    };
    // Settling maps states 1, 3 and 5 to 1 and returns 1, maps 0, 2 and 4 to 0, and leaves 6 and 9
    // unchanged while returning 0. Only states 1, 4 and 5 are active.
    for (const Case& k : cases) {
        d->settings.FussEingabe = k.state;
        EXPECT_EQ(doc_footer_input_active(*d), k.active) << k.state;
        EXPECT_EQ(doc_footer_input_settle(d.doc), k.settled) << k.state;
        EXPECT_EQ(d->settings.FussEingabe, k.after) << k.state;
    }
}

TEST_F(DocumentLife, FileNameFromPathOrGivenAndKeptWhole) {
    struct Case {
        const char* path;
        const char* name;
        const char* want_name;
        const char* want_title;
    } cases[] = {
        {"/home/u/proj/Kitchen.kvo", nullptr, "Kitchen.kvo", "Kitchen"},
        {"C:\\data\\Kitchen.kvo", nullptr, "Kitchen.kvo", "Kitchen"},
        {"C:\\data/mixed\\Bath.v2.kvo", nullptr, "Bath.v2.kvo", "Bath.v2"},
        {"/a/b/Plan.kvo", "Other.kvo", "Other.kvo", "Other"},
        {"", nullptr, "", ""},
        {"NoFolder", nullptr, "NoFolder", "NoFolder"},
    };
    char buf[64];
    // The name is cut after the last '/' or '\\', whichever comes later, and the title drops only
    // the last extension ("Bath.v2"). A given name replaces the one taken from the path, while the
    // path is returned as set.
    for (const Case& k : cases) {
        doc_set_file_name(d.doc, k.path, k.name);
        ASSERT_EQ(doc_file_name(*d, buf, sizeof buf), 0);
        EXPECT_STREQ(buf, k.want_name) << k.path;
        EXPECT_STREQ(doc_file_title(*d), k.want_title) << k.path;
        ASSERT_EQ(doc_file_path(*d, buf, sizeof buf), 0);
        EXPECT_STREQ(buf, k.path);
    }
    // A 600-byte path is held whole; a short buffer is refused.
    std::string path = "/" + std::string(590, 'p') + "/Long.kvo";
    doc_set_file_name(d.doc, path.c_str(), nullptr);
    std::string back(path.size() + 1, '\0');
    ASSERT_EQ(doc_file_path(*d, back.data(), static_cast<int>(back.size())), 0);
    EXPECT_EQ(std::string(back.c_str()), path);
    // A buffer exactly the length of the path leaves no room for the terminator, so it is refused,
    // as is a null buffer.
    EXPECT_EQ(doc_file_path(*d, back.data(), static_cast<int>(path.size())), -1);
    EXPECT_EQ(doc_file_path(*d, nullptr, 100), -1);
    EXPECT_EQ(doc_file_name(*d, buf, 9), 0);  // "Long.kvo" and its terminator
    EXPECT_EQ(doc_file_name(*d, buf, 8), -1);
}

TEST_F(DocumentLife, ScreenFontNameCutAtAWholeCharacter) {
    const char* names = "Arial\0Next";
    // The setter returns the byte after the name's terminator, names + 6 for "Arial", so the next
    // name in the list can be passed on.
    EXPECT_EQ(doc_set_screen_font_name(d.doc, names), names + 6);
    EXPECT_STREQ(doc_screen_font_name(*d), "Arial");
    // 30 ASCII bytes and a two-byte character do not fit in 31: the
    // character is dropped whole.
    std::string long_name = std::string(30, 'a') + "\xC3\xA4" + "b";
    doc_set_screen_font_name(d.doc, long_name.c_str());
    EXPECT_EQ(std::string(doc_screen_font_name(*d)), std::string(30, 'a'));
}

TEST_F(DocumentLife, PersistentNumberingValues) {
    EXPECT_EQ(doc_persistent_counter(), 0);
    EXPECT_EQ(doc_persistent_increment(), 1);
    // Before settings are read the counter is 0 and the increment 1; reading them sets 10 and 2
    // and the default name NEW.kvo.
    ui2_read_settings(nullptr, d.doc);
    EXPECT_EQ(doc_persistent_counter(), 10);
    EXPECT_EQ(doc_persistent_increment(), 2);
    EXPECT_STREQ(d->settings.Default_name, "NEW.kvo");
}

TEST_F(DocumentLife, ResetMakesANewEmptyProject) {
    doc_set_defaults(d.doc);
    ui2_read_settings(nullptr, d.doc);
    const int quad[5] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) doc_add_point_xyz(d.doc, 0, i, i, i);
    doc_add_edge_simple(d.doc, 0, 1, 2, 1, 0);
    doc_add_face(d.doc, 0, 4, quad);
    doc_set_file_name(d.doc, "/tmp/Old.kvo", nullptr);
    d->current_layer = 7;

    // Reset drops the geometry and the path, takes its name from the settings' default name, puts
    // both layers back to 1, sets the fresh-document flag and seeds two hint lines at 0 and 90
    // degrees. The display pens set earlier remain.
    doc_reset(d.doc);
    EXPECT_EQ(doc_point_count(d.doc, -1), 0);
    EXPECT_EQ(doc_edge_count(d.doc, -1), 0);
    EXPECT_EQ(doc_face_count(d.doc, -1), 0);
    EXPECT_EQ(d->points.coords, nullptr);
    char buf[64];
    doc_file_name(*d, buf, sizeof buf);
    EXPECT_STREQ(buf, "NEW.kvo");
    doc_file_path(*d, buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(doc_current_layer(*d), 1);
    EXPECT_EQ(d->pending_layer, 1);
    EXPECT_EQ(projfile_fresh_document_flag(-1), 1);
    ASSERT_EQ(d->hints.line_count, 2);
    EXPECT_EQ(d->hints.lines[1].angle, 0);
    EXPECT_EQ(d->hints.lines[2].angle, 90);
    EXPECT_EQ(d->hints.circle_count, 0);
    // Settings survive a reset.
    EXPECT_EQ(d->display_pen[1], 21);
    EXPECT_EQ(doc_is_empty(*d), 1);
}

TEST_F(DocumentLife, ClearValueInitialisesTheRecord) {
    doc_set_defaults(d.doc);
    doc_add_point_xyz(d.doc, 0, 1, 2, 3);
    doc_set_file_name(d.doc, "/x/y.kvo", nullptr);
    // Unlike reset, clear also zeroes the defaults, so pen 1 reads 0.
    doc_clear(d.doc);
    EXPECT_EQ(d->display_pen[1], 0);
    EXPECT_EQ(d->points.capacity, 0);
    EXPECT_TRUE(d->file_name.empty());
    // The cleared record is usable again.
    EXPECT_EQ(doc_add_point_xyz(d.doc, 0, 1, 2, 3), 1);
}

TEST_F(DocumentLife, FreeContentsReleasesHeldTablesAndKeepsSettings) {
    doc_set_defaults(d.doc);
    d->ucs.stored_count = 3;
    ASSERT_EQ(doc_alloc_ucs_records(d.doc), 0);
    double* values = nullptr;
    // A null pointer gets a fresh array; a pointer already set is kept. Index 13 is readable and
    // zero for a request of 10.
    ASSERT_EQ(doc_alloc_value_array(&values, 10), 0);
    double* again = values;
    ASSERT_EQ(doc_alloc_value_array(&again, 10), 0);  // already set: kept
    EXPECT_EQ(again, values);
    EXPECT_EQ(values[13], 0.0);
    std::free(values);
    d->parts.entries = static_cast<PartEntry*>(std::calloc(8, sizeof(PartEntry)));
    d->parts.count = 2;
    d->parts.capacity = 4;
    d->layer_sets.sets = static_cast<LayerSet*>(std::calloc(2, sizeof(LayerSet)));
    d->layer_sets.sets[1].flags.visible = static_cast<char*>(std::calloc(258, 1));
    d->layer_sets.count = 1;
    d->part_attributes.name = static_cast<char(*)[256]>(std::calloc(3, 256));
    d->project_attributes.weight = static_cast<double*>(std::calloc(2, sizeof(double)));
    d->dims.count = 2;
    ASSERT_EQ(doc_alloc_dimensions(d.doc), 0);
    snap_aux_reset(d.doc);
    // Each table set up above must read null after the free, while display pens set by defaults
    // keep their values.
    doc_free_contents(d.doc);
    EXPECT_EQ(d->parts.entries, nullptr);
    EXPECT_EQ(d->parts.count, 0);
    EXPECT_EQ(d->layer_sets.sets, nullptr);
    EXPECT_EQ(d->project_attributes.weight, nullptr);
    EXPECT_EQ(d->ucs.list, nullptr);
    EXPECT_EQ(d->dims.records, nullptr);
    EXPECT_EQ(d->hints.lines, nullptr);
    EXPECT_EQ(d->display_pen[13], 37);
    // Leaks of anything not freed are caught by the leak checker.
}

TEST_F(DocumentLife, UcsRecordsRoomAndValueArrays) {
    struct Case {
        int stored, slots;
    } cases[] = {{0, 2}, {1, 2}, {5, 6}};
    // Slots come out at least one more than the stored count and never fewer than two.
    for (const Case& k : cases) {
        d->ucs.stored_count = k.stored;
        ASSERT_EQ(doc_alloc_ucs_records(d.doc), 0);
        // The last slot is zeroed and reachable.
        EXPECT_EQ(d->ucs.list[k.slots - 1].value, 0) << k.stored;
    }
}

TEST_F(DocumentLife, MergeDimensionsShiftsReferences) {
    OwnedDocument source;
    auto add = [&](Document* doc, int type, int kind1, int n1, int kind2, int n2) {
        const int i = dim_add(doc);
        ASSERT_GT(i, 0);
        Dimension& r = doc->dims.records[i];
        r.type = type;
        r.ref1.kind = kind1;
        (kind1 == 1 ? r.ref1.point : r.ref1.part) = n1;
        r.ref2.kind = kind2;
        (kind2 == 1 ? r.ref2.point : r.ref2.part) = n2;
        r.ref2.ref_point = 77;  // passes through
    };
    add(source.doc, 0, 1, 3, 1, 4);
    add(source.doc, 5, 2, 2, 1, 9);
    add(d.doc, 1, 1, 1, 1, 2);
    // The first offset (100) is added to point references and the second (10) to part references.
    // Source points 3, 4 and 9 become 103, 104 and 109, and part 2 becomes 12. The merged records
    // follow the existing record 1.
    const DimensionMergeOffsets off{100, 10, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(doc_merge_dimensions(d.doc, *source, 1, &off, nullptr), 0);
    ASSERT_EQ(d->dims.count, 3);
    const Dimension& a = d->dims.records[2];
    EXPECT_EQ(a.type, 0);
    EXPECT_EQ(a.ref1.point, 103);
    EXPECT_EQ(a.ref2.point, 104);
    EXPECT_EQ(a.ref2.ref_point, 77);
    const Dimension& b = d->dims.records[3];
    EXPECT_EQ(b.type, 5);
    EXPECT_EQ(b.ref1.part, 12);
    EXPECT_EQ(b.ref2.point, 109);
    // The first dimension is untouched.
    EXPECT_EQ(d->dims.records[1].ref1.point, 1);
}

TEST_F(DocumentLife, DimensionTableGrowsByFiftyWhenFewerThanTenFree) {
    // Forty adds fill 50 slots and leave 10 free; the 41st add grows the table by 50.
    for (int i = 1; i <= 40; ++i) ASSERT_EQ(dim_add(d.doc), i);
    EXPECT_EQ(d->dims.capacity, 50);
    ASSERT_EQ(dim_add(d.doc), 41);  // 10 left before: grows
    EXPECT_EQ(d->dims.capacity, 100);
    // A read table whose stored count exceeds the recorded capacity.
    OwnedDocument read;
    // A count of 70 with no recorded capacity; after allocation the next add is 71, and its slot
    // reads type -1.
    read->dims.count = 70;
    ASSERT_EQ(doc_alloc_dimensions(read.doc), 0);
    ASSERT_EQ(dim_add(read.doc), 71);
    EXPECT_GE(read->dims.capacity, 71);
    EXPECT_EQ(read->dims.records[71].type, -1);  // seeded, not yet used
}

TEST_F(DocumentLife, LargeDocumentsFillClearResetAndFreeClean) {
    doc_set_defaults(d.doc);
    doc_points_alloc_ids(d.doc);
    doc_points_alloc_values(d.doc);
    // 100000 points and 25000 quads, each with one edge. Point 100000 has z 0.5 x 100000 = 50000,
    // and face index entry 100000 is the last quad's last point. The tables are then refilled
    // after free and after reset, and cleared.
    for (int i = 1; i <= 100000; ++i) ASSERT_EQ(doc_add_point_xyz(d.doc, 0, i, -i, 0.5 * i), i);
    int quad[5] = {0, 1, 2, 3, 4};
    for (int f = 1; f <= 25000; ++f) {
        for (int k = 1; k <= 4; ++k) quad[k] = 4 * (f - 1) + k;
        ASSERT_EQ(doc_add_face(d.doc, 0, 4, quad), f);
        ASSERT_GT(doc_add_edge_simple(d.doc, 0, quad[1], quad[2], f, 0), 0);
    }
    EXPECT_EQ(doc_point_coordinate(*d, 0, 100000, 3), 50000);
    EXPECT_EQ(doc_face_index_entry(*d, 100000), 100000);
    doc_free_contents(d.doc);
    for (int i = 1; i <= 100000; ++i) doc_add_point_xyz(d.doc, 0, i, i, i);
    doc_reset(d.doc);
    for (int i = 1; i <= 100000; ++i) doc_add_point_xyz(d.doc, 0, i, i, i);
    doc_clear(d.doc);
    EXPECT_EQ(doc_is_empty(*d), 1);
}

}  // namespace KV_FILE_ID
