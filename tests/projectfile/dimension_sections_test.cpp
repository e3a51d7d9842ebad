// The dimension sections of a project file: every field of every slot
// through the writer and the reader, the compatibility pairs, and files of
// other writers: negative decimals, positive text positions, long font
// names, missing optional and required sections.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_sections.h"
#include "dimensions/dimension_table.h"
#include "model/document.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "test_document.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

// Owns the ProjfileReader and initialises it once, in the constructor; get() lends the raw pointer
// to the read functions while the struct keeps ownership, so the reader is freed when the Reader
// goes out of scope.
struct Reader {
    std::unique_ptr<ProjfileReader> r = std::make_unique<ProjfileReader>();
    Reader() { projfile_reader_init(r.get()); }
    ProjfileReader* get() { return r.get(); }
};

// A used dimension with distinct values in every field that is stored.
int add_full(Document* doc, int type, int seed) {
    // Each field gets a value built from seed, so two dimensions with different seeds differ
    // everywhere; seed parity switches some of them: seed 1 gives plane -2, "Times New Roman" and
    // section key 0, while seed 2 gives plane 3, the Arial name and section key 7.
    const int n = dim_add(doc);
    const double s = seed;
    dim_set_type(doc, n, type, 0);
    dim_set_plane(doc, n, seed % 2 ? -2 : 3, 0);
    dim_set_decimals(doc, n, seed % 4, 0);
    dim_set_architectural(doc, n, seed % 2, 0);
    dim_set_text_pen(doc, n, 2 + seed, 0);
    dim_set_line_pen(doc, n, 3 + seed, 0);
    dim_set_extension_pen(doc, n, 4 + seed, 0);
    dim_set_terminator_pen(doc, n, 5 + seed, 0);
    dim_set_terminator_kind(doc, n, 6 + seed, 0);
    dim_set_extension_linetype(doc, n, 7 + seed, 0);
    dim_set_layer(doc, n, 20 + seed, 0);
    dim_set_in_object_units(doc, n, 1 - seed % 2, 0);
    dim_set_diameter_prefix(doc, n, seed % 2, 0);
    dim_set_text_height(doc, n, 2.5 + s, 0);
    dim_set_text_width_ratio(doc, n, 0.8 + s, 0);
    dim_set_text_position(doc, n, 1.5, 1 + seed % 3, 0, 0);
    dim_set_terminator_size(doc, n, 3.25 + s, 0);
    dim_set_font_name(doc, n, seed % 2 ? "Times New Roman" : "Arial \xC3\x9C", 0);
    dim_set_tolerance_plus(doc, n, 0.1 * s, 0);
    dim_set_tolerance_minus(doc, n, 0.2 * s, 0);
    dim_set_text_before(doc, n, ("before " + std::to_string(seed)).c_str(), 0);
    dim_set_text_after(doc, n, std::string(127, static_cast<char>('a' + seed)).c_str(), 0);
    dim_set_text_below(doc, n, "below", 0);
    dim_set_formula_text(doc, n, std::string(59, static_cast<char>('A' + seed)).c_str(), 0);
    dim_set_text_ratio(doc, n, 0.25 * s, 0);
    // r1 is a kind 1 point and r2 a kind 2 part reference; the r3/r4 points 30+seed and 40+seed
    // come back as the compatibility pairs, 31/41 for seed 1.
    const DimensionRef r1{1, 10 + seed, 0, 0, 0}, r2{2, 0, 3 + seed, 2, 0};
    const DimensionRef r3{1, 30 + seed, 0, 0, 0}, r4{1, 40 + seed, 0, 0, 0};
    dim_set_refs(doc, n, &r1, &r2, 0);
    dim_set_ref3(doc, n, &r3, &r4, 0);
    dim_set_index_pair(doc, n, 50 + seed, 60 + seed, 0);
    dim_set_line_distance(doc, n, -12.5 * s, 0);
    dim_set_extension_lengths(doc, n, 4.0 + s, 6.0 + s, 2, 0);
    dim_set_arc_radius(doc, n, 7.5 + s, 0);
    dim_set_angle_refs(doc, n, 70 + seed, 80 + seed, 0);
    dim_set_angle_variant(doc, n, 1 + seed % 2, 0);
    dim_set_arc_end_mode(doc, n, 2 + seed % 2, 0);
    dim_set_arc_factor(doc, n, -1.5 * s, 0);
    dim_set_arc_variant(doc, n, seed % 3, 0);
    dim_set_radial_points(doc, n, 90 + seed, 91 + seed, 92 + seed, 0);
    dim_set_leader_angle(doc, n, 33.0 + s, 0);
    dim_set_section_key(doc, n, seed % 2 ? 0 : 5 + seed);
    for (int i = 0; i < 4; ++i) {
        // Four offset pairs and cut references, then two of the second set; the signs and the (i +
        // seed) parity keep the values of neighbouring entries apart.
        dim_set_section_ref_offset(doc, n, i, 100.0 * i + s, -100.0 * i - s);
        dim_set_cut_ref(doc, n, i, 200 + 10 * i + seed, 1 + (i + seed) % 2);
    }
    for (int i = 0; i < 2; ++i) {
        dim_set_section_ref_offset2(doc, n, i, 0.5 * i + s, 1.5 * i - s);
        dim_set_cut_ref2(doc, n, i, 300 + 10 * i + seed, 2 - (i + seed) % 2);
    }
    // The count is seed % 5, so seeds 1 to 4 store counts 1 to 4.
    dim_set_cut_ref_count(doc, n, seed % 5);
    return n;
}

// The record as a read gives it back: the size factors come from the
// reader's style, the highlight is not stored.
Dimension as_read(const Dimension& written, const DimensionStyle& style) {
    // The whole struct is copied byte for byte, so the later memcmp compares the same layout; only
    // the three style factors and the highlight are replaced to match what the reader fills in.
    Dimension d;
    std::memcpy(static_cast<void*>(&d), &written, sizeof d);
    d.architectural_factor = style.archi_decimal_factor;
    d.tolerance_factor1 = style.tolerance_factor1;
    d.tolerance_factor2 = style.tolerance_factor2;
    d.highlight = 0;
    return d;
}

class DimensionSections : public ::testing::Test {
protected:
    // Each test gets a fresh directory, so the file written by one test never reaches another.
    void SetUp() override { dir_ = kv_test_fresh_dir("dimension_sections"); }

    std::string write(Document* doc) {
        const std::string p = dir_ + "/dims.kvo";
        // The path is returned even if the write fails; the EXPECT records the failure and the
        // read that follows then shows it.
        EXPECT_EQ(projfile_write_project_body(doc, p.c_str()), 0);
        return p;
    }
    // The FILE is closed whatever the read returns, and the Reader is the caller's, so its slot
    // table can be inspected afterwards.
    static int read_object(const Bytes& b, Document* into, Reader& r) {
        FILE* f = fixture_open(b);
        const int rc = projfile_read_object_file(f, into, 0, nullptr, r.get());
        std::fclose(f);
        return rc;
    }

    std::string dir_;
};

TEST_F(DimensionSections, EverySlotComesBackFieldForField) {
    StartedDocument src;
    // Types 2, 4, 0 and 3 with seeds 1 to 4; the type 0 dimension is then deleted to give a free
    // slot among used ones.
    const int linear = add_full(src.d, 2, 1);
    const int radial = add_full(src.d, 4, 2);
    const int free_slot = add_full(src.d, 0, 3);
    const int angular = add_full(src.d, 3, 4);
    dim_delete(src.d, free_slot);  // a free slot keeps its values
    // A reference to the radial dimension's centre.
    const DimensionRef centre{3, 0, 0, 0, radial}, point{1, 2, 0, 0, 0};
    // Pointing the linear dimension's first end at the radial centre makes the reader mark the
    // radial dimension as referenced.
    dim_set_refs(src.d, linear, &centre, &point, 0);
    // The highlight is set only to show that it is not stored: as_read clears it in the expected
    // record.
    dim_set_highlight(src.d, angular, 1);
    ASSERT_EQ(dim_count(src.d, -1), 4);

    StartedDocument back;
    // These factors differ from the writer's, so the 0.55 checked below proves the reader takes
    // them from its own style and not from the file.
    back->dim_model.archi_decimal_factor = 0.55;
    back->dim_model.tolerance_factor1 = 0.65;
    back->dim_model.tolerance_factor2 = 0.45;
    Reader r;
    ASSERT_EQ(read_object(file_bytes(write(src.d)), back.d, r), 0);
    EXPECT_EQ(back->dims.current_format, 1);
    ASSERT_EQ(dim_count(back.d, -1), 4);
    EXPECT_EQ(dim_type(back.d, free_slot, 0), -1);
    EXPECT_EQ(dim_referenced(back.d, radial, 0), 1);
    EXPECT_EQ(dim_architectural(back.d, linear, 0), 1);  // restored although decimals are positive
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const Dimension want = as_read(src->dims.records[i], back->dim_model);
        const Dimension& got = back->dims.records[i];
        EXPECT_EQ(got.text_position, want.text_position);
        EXPECT_EQ(got.text_offset, want.text_offset);
        EXPECT_STREQ(got.font_name, want.font_name);
        EXPECT_STREQ(got.name, want.name);
        EXPECT_EQ(got.cut_refs2[0], want.cut_refs2[0]);
        EXPECT_EQ(got.architectural_factor, 0.55);
        // The field checks above give readable messages for the likeliest differences; this
        // compare catches any other stored field.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "some field differs";
    }
}

TEST_F(DimensionSections,
       CompatibilityPairsAreTheDirectionPointsAndNothingIsWrittenWithoutDimensions) {
    StartedDocument src;
    add_full(src.d, 2, 1);
    add_full(src.d, 5, 2);
    const Bytes b = file_bytes(write(src.d));
    Reader r;
    FILE* f = fixture_open(b);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    // Row 0 is not filled here; rows 1 and 2 receive the r3/r4 points of the two dimensions, 31/41
    // for seed 1 and 32/42 for seed 2.
    int pairs[3][2] = {};
    ASSERT_EQ(projfile_read_neumass1(f, 2, pairs, r.get()), 0);
    std::fclose(f);
    EXPECT_EQ(pairs[1][0], 31);
    EXPECT_EQ(pairs[1][1], 41);
    EXPECT_EQ(pairs[2][0], 32);
    EXPECT_EQ(pairs[2][1], 42);
    // The cut sections are closed at what they hold.
    EXPECT_EQ(r.get()->slots[264].count, 14);
    EXPECT_EQ(r.get()->slots[263].count, 2);

    StartedDocument empty;
    const Bytes e = file_bytes(write(empty.d));
    Reader re;
    f = fixture_open(e);
    ASSERT_EQ(projfile_read_header(f, re.get()), 0);
    std::fclose(f);
    // An offset of 0 in the header means the section is absent, so a document without dimensions
    // writes none of these sections.
    for (int tag : {70, 95, 96, 97, 166, 171, 172, 263, 264, 265})
        EXPECT_EQ(re.get()->slots[tag].offset, 0) << "section " << tag << " written";
}

// The current-format sections of one dimension, built by hand so that each
// can be changed or left out.
struct OneDimension {
    // PLOTTERDATEN1 needs all 44 ints, and one fewer fails the read; the 672 text bytes hold the
    // font name at 0 and a 60-byte name block at 612.
    std::vector<int32_t> ints = std::vector<int32_t>(44, 0);
    std::vector<double> doubles = std::vector<double>(14, 0.0);
    std::string texts = std::string(672, '\0');
    bool int1 = true, int2 = true, neumass2 = true, neumass3 = true, cut = true;
    // Values run from 1 to 12 across the pairs: pair 3 is (7, 8), so section_offsets[3][1] is 8,
    // and pair 5 is (11, 12), so section_offsets2[1][1] is 12. With only 4 pairs, section_offsets2
    // stays 0.
    int offset_pairs = 6;  // (u, v) pair columns of NEUMASS_DOUBLE1
    int object_unit = -1;  // -1: no OBJECT_UNIT_INT

    OneDimension() {
        ints[0] = 0;       // type
        ints[1] = 1;       // plane
        ints[2] = 2;       // decimals
        ints[33] = -1;     // text position, stored negated
        doubles[0] = 3.0;  // text height
        // With the stored position -1 the distance is read as 2.0; with +1 it counts in text
        // heights, 2.0 times 3.0 giving 6.0.
        doubles[2] = 2.0;  // text distance
        std::memcpy(&texts[0], "Arial", 5);
    }

    Bytes bytes() const {
        ContainerBuilder c;
        // PLOTTERDATEN1 is always written; each other section appears only when its flag or count
        // asks for it, so a case can leave exactly one out.
        c.standard_header().section<int32_t>("PLOTTERDATEN1", 4, ints);
        if (object_unit >= 0) c.section<int32_t>("OBJECT_UNIT_INT", 4, {object_unit});
        if (int1) c.section<int32_t>("NEUMASS_INT1", 4, {0, 0});
        if (int2) c.section<int32_t>("NEUMASS_INT2", 4, {0});
        if (neumass2) c.section<double>("NEUMASS2", 7, doubles);
        if (offset_pairs > 0) {
            std::vector<double> pairs(2 * static_cast<size_t>(offset_pairs));
            for (size_t k = 0; k < pairs.size(); ++k) pairs[k] = 1.0 + static_cast<double>(k);
            c.section<double>("NEUMASS_DOUBLE1", 7, pairs);
        }
        if (neumass3) c.text_section("NEUMASS3", texts, 672);
        if (cut) {
            c.section<int32_t>("SCHNITT_MASS_INT", 4, {0});
            c.section<int32_t>("SCHNITT_MASS_UINT", 4, std::vector<int32_t>(7, 0));
            c.section<int32_t>("SCHNITT_MASS_INT2", 4, std::vector<int32_t>(7, 0));
        }
        return c.bytes();
    }
};

// One slot is allocated before the read, and its section_owner_key is set to 9 first, so a case
// that expects 0 proves the reader overwrote it.
int read_dimension(const Bytes& b, Document* doc) {
    Reader r;
    FILE* f = fixture_open(b);
    int rc = projfile_read_header(f, r.get());
    if (rc == 0) {
        doc->dims.count = 1;
        rc = doc_alloc_dimensions(doc);
        doc->dims.records[1].section_owner_key = 9;
        if (rc == 0) rc = projfile_read_new_dimensions(doc, f, 1, doc->dims.records, r.get());
    }
    std::fclose(f);
    return rc;
}

TEST_F(DimensionSections, FilesOfOtherWritersAreRead) {
    struct Case {
        const char* what;
        void (*change)(OneDimension&);
        void (*check)(const Dimension&);
    } cases[] = {
        {"negative decimals without NEUMASS_INT1",
         [](OneDimension& o) {
             o.ints[2] = -2;
             o.int1 = false;
         },
         [](const Dimension& d) {
             // Decimals of -2 read as 2; without NEUMASS_INT1 the sign sets architectural to 1,
             // while with it the value comes from NEUMASS_INT1, which holds 0.
             EXPECT_EQ(d.decimals, 2);
             EXPECT_EQ(d.architectural, 1);
         }},
        {"negative decimals with NEUMASS_INT1", [](OneDimension& o) { o.ints[2] = -2; },
         [](const Dimension& d) {
             EXPECT_EQ(d.decimals, 2);
             EXPECT_EQ(d.architectural, 0);
         }},
        {"text position +1: distance in text heights", [](OneDimension& o) { o.ints[33] = 1; },
         [](const Dimension& d) {
             EXPECT_EQ(d.text_position, 1);
             EXPECT_EQ(d.text_offset, 6.0);
         }},
        {"text position -1: distance as stored", [](OneDimension&) {},
         [](const Dimension& d) {
             EXPECT_EQ(d.text_position, 1);
             EXPECT_EQ(d.text_offset, 2.0);
         }},
        {"a font name of 40 characters", [](OneDimension& o) { std::memset(&o.texts[0], 'x', 40); },
         [](const Dimension& d) { EXPECT_EQ(std::string(d.font_name), std::string(31, 'x')); }},
        {"a name filling its block without a terminator",
         [](OneDimension& o) { std::memset(&o.texts[612], 'n', 60); },
         [](const Dimension& d) { EXPECT_EQ(std::string(d.name), std::string(59, 'n')); }},
        {"no NEUMASS_INT2", [](OneDimension& o) { o.int2 = false; },
         [](const Dimension& d) { EXPECT_EQ(d.section_owner_key, 0); }},
        {"the object units of files before NEUMASS_INT1",
         [](OneDimension& o) {
             o.int1 = false;
             o.object_unit = 1;
         },
         [](const Dimension& d) { EXPECT_EQ(d.in_object_units, 1); }},
        {"no section-dimension sections: no size factors", [](OneDimension& o) { o.cut = false; },
         [](const Dimension& d) { EXPECT_EQ(d.architectural_factor, 0.0); }},
        {"all section offsets", [](OneDimension&) {},
         [](const Dimension& d) {
             EXPECT_EQ(d.section_offsets[3][1], 8.0);
             EXPECT_EQ(d.section_offsets2[1][1], 12.0);
         }},
        {"no NEUMASS_DOUBLE1: no section offsets", [](OneDimension& o) { o.offset_pairs = 0; },
         [](const Dimension& d) { EXPECT_EQ(d.section_offsets[0][0], 0.0); }},
        {"NEUMASS_DOUBLE1 with the measured points' offsets only",
         [](OneDimension& o) { o.offset_pairs = 4; },
         [](const Dimension& d) {
             EXPECT_EQ(d.section_offsets[3][1], 8.0);
             EXPECT_EQ(d.section_offsets2[0][0], 0.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneDimension o;
        c.change(o);
        StartedDocument doc;
        // Each case starts from a fresh OneDimension and document, so changes never carry over
        // from one case to the next.
        ASSERT_EQ(read_dimension(o.bytes(), doc.d), 0);
        c.check(doc->dims.records[1]);
    }
}

TEST_F(DimensionSections, MissingOrShortRequiredSectionsFailTheRead) {
    struct Case {
        const char* what;
        void (*change)(OneDimension&);
    } cases[] = {
        {"no NEUMASS2", [](OneDimension& o) { o.neumass2 = false; }},
        {"no NEUMASS3", [](OneDimension& o) { o.neumass3 = false; }},
        {"PLOTTERDATEN1 one value short", [](OneDimension& o) { o.ints.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneDimension o;
        c.change(o);
        StartedDocument doc;
        // Each missing or short required section makes the read return -1.
        EXPECT_EQ(read_dimension(o.bytes(), doc.d), -1);
    }
    // The unchanged dimension reads with 0, so each failure above comes from its change alone.
    OneDimension whole;
    StartedDocument doc;
    EXPECT_EQ(read_dimension(whole.bytes(), doc.d), 0);
}

TEST_F(DimensionSections, ASaveWhoseDimensionsCannotBeWrittenFailsAndKeepsTheOldFile) {
    StartedDocument doc;
    add_full(doc.d, 1, 1);
    const std::string path = write(doc.d);
    const Bytes before = file_bytes(path);
    add_full(doc.d, 0, 2);
    // The injected allocation fault makes the write return -1, and the file must then still equal
    // the earlier save byte for byte; the fault is switched off before the next write so it does
    // not spread.
    dim_fail_allocation_after(1);
    EXPECT_EQ(projfile_write_project_body(doc.d, path.c_str()), -1);
    dim_fail_allocation_after(0);
    EXPECT_EQ(file_bytes(path), before);
    // Without the fault the same save goes through.
    EXPECT_EQ(projfile_write_project_body(doc.d, path.c_str()), 0);
    // The second save holds the added dimension, so the file now differs from the first one.
    EXPECT_NE(file_bytes(path), before);
}

}  // namespace KV_FILE_ID
