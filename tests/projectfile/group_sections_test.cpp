// Object groups in project files: every stored field through the writer and
// the reader, the old name and free-text runs as the writer lays them out,
// files of the older member-list format, damaged counts, and a loaded
// project that brings its groups into the open Document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "container_builder.h"
#include "foundation/grow_array.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/groups.h"
#include "model/ref_points.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/ngo_sections.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "projectfile/undo.h"
#include "test_document.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;
using TextSetterForTest = int (*)(Document*, int, const char*);

struct Reader {
    std::unique_ptr<ProjfileReader> r = std::make_unique<ProjfileReader>();
    Reader() { projfile_reader_init(r.get()); }
    ProjfileReader* get() { return r.get(); }
    ProjfileReader* operator->() { return r.get(); }
};

int read_bytes(const Bytes& b, Document* into, Reader& r) {
    FILE* f = fixture_open(b);
    const int rc = projfile_read_object_file(f, into, 0, nullptr, r.get());
    std::fclose(f);
    return rc;
}

const std::string kLongName = std::string(65, 'N') + "-tail";  // 70 characters

void add_ref_point(Document* doc, int g, double x, double y, double z, int type, int id) {
    const int n = doc_group_ref_point_count(doc, g, -1) + 1;
    ASSERT_EQ(doc_group_set_ref_point(doc, g, n, x, y, z, 0), 0);
    doc_group_ref_point_count(doc, g, n);
    doc->groups.refpts.types[g][n] = type;
    doc_refpts_set_point_id(g, n, id, &doc->groups.refpts);
}

// Six boards; an outer group of parts 1..3 with a subgroup holding part 3,
// a second top group of parts 4 and 5, and part 6 in none. Every stored
// field holds a value of its own.
void build_groups(Document* doc) {
    for (int k = 0; k < 6; ++k)
        ASSERT_GT(kitchen::add_board(doc, 30.0 * k, 0, 0, 10, 20, 30, 1, 0), 0);
    const int outer = doc_group_new(doc, 3, std::vector<int>{0, 1, 2, 3}.data());
    const int inner = doc_group_new(doc, 1, std::vector<int>{0, 3}.data());
    const int other = doc_group_new(doc, 2, std::vector<int>{0, 4, 5}.data());
    ASSERT_EQ(doc_group_count(doc, -1), 3);
    doc_group_set_parent_key(doc, inner, doc_group_key(*doc, outer));

    for (int g = outer; g <= other; ++g) {
        const std::string s = std::to_string(g);
        doc_group_set_name(doc, g, g == outer ? kLongName.c_str() : ("Group " + s).c_str());
        doc_group_set_price_text(doc, g, ("12" + s + ".50").c_str());
        doc_group_set_designation(doc, g, ("Base cabinet " + s).c_str());
        doc_group_set_construction_type(doc, g, ("Frame " + s).c_str());
        doc_group_set_position_number(doc, g, ("P-" + s).c_str());
        doc_group_set_article_number(doc, g, ("A" + s + "00").c_str());
        doc_group_set_dimension_text(doc, g, ("600x" + s).c_str());
        doc_group_set_custom_text1(doc, g, ("one " + s).c_str());
        doc_group_set_custom_text2(doc, g, ("two " + s).c_str());
        doc_group_set_custom_text3(doc, g, ("three " + s).c_str());
        doc_group_set_custom_text4(doc, g, ("four " + s).c_str());
        doc_group_set_custom_text5(doc, g, ("five " + s).c_str());
        doc_group_set_custom_text6(doc, g, ("six \xC3\xA4 " + s).c_str());
        doc_group_set_weight(doc, g, 1.25 * g);
        doc_group_set_multiplier(doc, g, g == inner ? 0.0 : 2.0 + g);
        doc_group_set_number_value(doc, g, 30.0 * g);
        doc_group_set_bb_orientation(doc, g, g);
        doc_group_set_bb_zoom(doc, g, 10 + g);
        doc_group_set_flags(doc, g, 0x100 | g);
        doc_group_set_origin_file(doc, g, ("/lib/cabinets/c" + s + ".kvo").c_str());
        doc_group_set_oft_text(doc, g, ("oft" + s).c_str());
        doc_group_set_lft_text(doc, g, ("lft" + s).c_str());
        for (int k = 0; k < kOwnCoosDoubles; ++k)
            doc->groups.own_coos[kOwnCoosDoubles * g + k] = 0.5 * k + g;
    }
    // Ids numbered within each group, as the merge step expects them.
    add_ref_point(doc, outer, 1, 2, 3, 4, 1);
    add_ref_point(doc, outer, -5, 6.5, 7, 0, 2);
    add_ref_point(doc, other, 8, 9, 10, 2, 1);
}

// Every stored field of a group but the reference points' ids.
std::string snapshot(Document* doc, int g) {
    std::ostringstream o;
    const AttributeColumns& a = doc->groups.attributes;
    o << "key " << doc_group_key(*doc, g) << " parent " << doc_group_parent_key(*doc, g);
    for (int k = 0; k <= 12; ++k) {
        const ProjfileAttrTextColumn c = projfile_attr_text_column(a, k);
        o << " |" << (c.rows ? c.rows + static_cast<size_t>(g) * c.width : "(none)");
    }
    o << " weight " << (a.weight ? a.weight[g] : -1) << " multiplier "
      << (a.multiplier ? a.multiplier[g] : -1);
    o << " angle " << doc_group_number_value(*doc, g) << " ori "
      << doc_group_bb_orientation(*doc, g) << " zoom " << doc_group_bb_zoom(*doc, g) << " flags "
      << doc_group_flags(*doc, g);
    o << " |" << doc_group_origin_file(*doc, g) << " |" << doc_group_oft_text(*doc, g) << " |"
      << doc_group_lft_text(*doc, g);
    const int n = doc_group_ref_point_count(doc, g, -1);
    o << " points " << n;
    for (int j = 1; j <= n; ++j) {
        double x = 0, y = 0, z = 0;
        doc_group_ref_point(*doc, g, j, &x, &y, &z);
        o << " (" << x << ' ' << y << ' ' << z << " t" << doc->groups.refpts.types[g][j] << ')';
    }
    o << " coos";
    for (int k = 0; k < kOwnCoosDoubles; ++k)
        o << ' ' << (doc->groups.own_coos ? doc->groups.own_coos[kOwnCoosDoubles * g + k] : -1);
    return o.str();
}

std::vector<int> ref_ids(Document* doc, int g) {
    std::vector<int> ids;
    for (int j = 1; j <= doc_group_ref_point_count(doc, g, -1); ++j)
        ids.push_back(doc_refpts_point_id(g, j, &doc->groups.refpts));
    return ids;
}

class GroupSections : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        projfile_modified_flag(0);
        dir_ = kv_test_fresh_dir("group_sections");
    }
    void TearDown() override { projfile_modified_flag(0); }

    std::string write(Document* doc) {
        const std::string p = dir_ + "/groups.kvo";
        EXPECT_EQ(projfile_write_project_body(doc, p.c_str()), 0);
        return p;
    }

    // G rows of `width` bytes of a written section.
    static std::vector<std::string> text_rows(const Bytes& b, int tag, int G, int width) {
        Reader r;
        FILE* f = fixture_open(b);
        EXPECT_EQ(projfile_read_header(f, r.get()), 0);
        std::vector<char> rows(static_cast<size_t>(G) * width + 1, 'x');
        EXPECT_EQ(
            projfile_read_bytes_section(f, rows.data(), G, width, PROJFILE_CHAR, tag, r.get()), 0);
        std::fclose(f);
        std::vector<std::string> out;
        for (int i = 0; i < G; ++i) {
            const char* row = &rows[static_cast<size_t>(i) * width];
            out.emplace_back(row, strnlen(row, width));
        }
        return out;
    }

    std::string dir_;
};

TEST_F(GroupSections, EveryStoredFieldComesBack) {
    StartedDocument src;
    build_groups(src.d);
    TestDocument back;
    Reader r;
    ASSERT_EQ(read_bytes(file_bytes(write(src.d)), back.d, r), 0);
    ASSERT_EQ(doc_group_count(back.d, -1), 3);
    for (int g = 1; g <= 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(snapshot(back.d, g), snapshot(src.d, g));
        EXPECT_EQ(ref_ids(back.d, g), ref_ids(src.d, g));
    }
    // A group whose multiplier reads 0 keeps it when another group has one.
    EXPECT_EQ(back->groups.attributes.multiplier[2], 0.0);
}

TEST_F(GroupSections, OldNamesHoldTheFirst59BytesAndFreeTextRunsFollowTheColumns) {
    StartedDocument src;
    build_groups(src.d);
    const Bytes b = file_bytes(write(src.d));
    EXPECT_EQ(text_rows(b, 232, 3, 256)[0], kLongName);
    const auto old = text_rows(b, 22, 3, 60);
    EXPECT_EQ(old[0], kLongName.substr(0, 59));
    EXPECT_EQ(old[2], "Group 3");
    // Five runs of three rows: free text k of group g is row 3 (k - 1) + g.
    const auto runs = text_rows(b, 140, 15, 64);
    EXPECT_EQ(runs[0], "one 1");
    EXPECT_EQ(runs[4], "two 2");
    EXPECT_EQ(runs[14], "five 3");
}

// Free texts are written as runs up to the last column the Document has; a
// run whose column is missing is written empty, so that the texts after it
// keep their place, and a run that was not written is not read from the
// bytes that follow.
TEST_F(GroupSections, FreeTextsKeepTheirColumnsAcrossGaps) {
    struct Case {
        const char* name;
        std::vector<int> columns;  // free texts set, 1..5
    };
    const Case cases[] = {{"first only", {1}}, {"first and third", {1, 3}}, {"fifth only", {5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedDocument src;
        ASSERT_GT(kitchen::add_board(src.d, 0, 0, 0, 10, 20, 30, 1, 0), 0);
        const int g = doc_group_new(src.d, 1, std::vector<int>{0, 1}.data());
        const TextSetterForTest setters[] = {doc_group_set_custom_text1, doc_group_set_custom_text2,
                                             doc_group_set_custom_text3, doc_group_set_custom_text4,
                                             doc_group_set_custom_text5};
        for (int k : c.columns) setters[k - 1](src.d, g, ("text " + std::to_string(k)).c_str());
        TestDocument back;
        Reader r;
        ASSERT_EQ(read_bytes(file_bytes(write(src.d)), back.d, r), 0);
        ASSERT_EQ(doc_group_count(back.d, -1), 1);
        for (int k = 1; k <= 5; ++k) {
            const bool set = std::find(c.columns.begin(), c.columns.end(), k) != c.columns.end();
            const char* rows = projfile_attr_text_column(back->groups.attributes, 4 + k).rows;
            if (set) {
                ASSERT_NE(rows, nullptr) << k;
                EXPECT_STREQ(rows + 64, ("text " + std::to_string(k)).c_str());
            } else {
                EXPECT_EQ(rows, nullptr) << k;
            }
        }
    }
}

// ---- files of other writers --------------------------------------------------------

std::vector<int32_t> info_block(int M, int G) {
    return {19, 0, 0, 0, 0, M, 4, 0, 0, G, 0, 0, 0, 20, 10, 81, 60, 25, 256};
}

std::string rows(std::initializer_list<const char*> texts, size_t width) {
    std::string out;
    for (const char* t : texts) {
        std::string row(t);
        row.resize(width, '\0');
        out += row;
    }
    return out;
}

// Parts without geometry, enough for group members.
ContainerBuilder& with_parts(ContainerBuilder& c, int M, int G) {
    std::vector<int32_t> macros;
    for (int p = 0; p < M; ++p) macros.insert(macros.end(), {1, 1, 0, 1, 0, 0, 0});
    return c.standard_header()
        .section<int32_t>("INFO", 4, info_block(M, G))
        .section<int32_t>("MAKROS", 4, macros)
        .section<int32_t>("REF_PUNKTE1", 4, std::vector<int32_t>(static_cast<size_t>(M), 0));
}

TEST_F(GroupSections, OldFilesListTheMembersOfEachGroup) {
    // Group 1 lists parts 1..3, group 2 part 3 (and a part number past the
    // table, which names no part); no keys, no multipliers.
    ContainerBuilder c;
    with_parts(c, 4, 2)
        .section<int32_t>("GRUPPEN1", 4, {3, 2, 1, 2, 3, 3, 9})
        .text_section("GRUPPEN2", rows({"Outer", "Inner"}, 60), 120)
        .text_section("G_BEZEICHNUNG", rows({"", "Drawer"}, 100), 200)
        // Reference points belong to the current format only.
        .section<int32_t>("GRUP_REFPUNKTE_ANZ", 4, {1, 0})
        .section<double>("GRUP_REFPUNKTE_KOOS", 7, {1, 2, 3});
    TestDocument doc;
    Reader r;
    ASSERT_EQ(read_bytes(c.bytes(), doc.d, r), 0);
    ASSERT_EQ(doc_group_count(doc.d, -1), 2);
    const int k1 = doc_group_key(*doc, 1), k2 = doc_group_key(*doc, 2);
    EXPECT_GT(k1, 0);
    EXPECT_GT(k2, 0);
    EXPECT_NE(k1, k2);
    EXPECT_EQ(doc_group_parent_key(*doc, 1), 0);
    EXPECT_EQ(doc_group_parent_key(*doc, 2), 0);
    EXPECT_EQ(doc_part_group_key(*doc, 1), k1);
    EXPECT_EQ(doc_part_group_key(*doc, 2), k1);
    EXPECT_EQ(doc_part_group_key(*doc, 3), k2);  // the smaller group that lists it
    EXPECT_EQ(doc_part_group_key(*doc, 4), 0);
    EXPECT_STREQ(doc_group_name(*doc, 1), "Outer");
    EXPECT_STREQ(doc_group_name(*doc, 2), "Inner");
    EXPECT_STREQ(doc->groups.attributes.designation[1], "");
    EXPECT_STREQ(doc->groups.attributes.designation[2], "Drawer");
    EXPECT_EQ(doc->groups.attributes.price_text, nullptr);  // no section, no column
    for (int g = 1; g <= 2; ++g) {
        EXPECT_EQ(doc->groups.attributes.multiplier[g], 1.0);
        EXPECT_EQ(doc_group_ref_point_count(doc.d, g, -1), 0);
    }
}

TEST_F(GroupSections, MultipliersThatAreAllZeroReadAsOne) {
    ContainerBuilder c;
    with_parts(c, 1, 2)
        .section<int32_t>("GRUP_PG_PID", 4, {0, 0})
        .section<int32_t>("GRUP_OWN_PID", 4, {7, 8})
        .section<double>("GROUP_MULTIPLIER", 7, {0.0, 1e-9})
        .section<int32_t>("GRUP_REFPUNKTE_ANZ", 4, {0, 0});
    TestDocument doc;
    Reader r;
    ASSERT_EQ(read_bytes(c.bytes(), doc.d, r), 0);
    ASSERT_EQ(doc_group_count(doc.d, -1), 2);
    EXPECT_EQ(doc_group_key(*doc, 2), 8);
    EXPECT_EQ(doc->groups.attributes.multiplier[1], 1.0);
    EXPECT_EQ(doc->groups.attributes.multiplier[2], 1.0);
}

// A count the file cannot back drops the groups (the rest of the file is
// read); coordinates that are missing altogether leave the groups without
// points.
TEST_F(GroupSections, DamagedCountsRefuseTheFileBeforeAnythingIsMadeFromThem) {
    struct Case {
        const char* name;
        std::function<void(ContainerBuilder&)> sections;
        int damaged;  // the section the refused read names; 0: the read succeeds
        int groups;   // left after a read that succeeds
        ProjfileFailure what = ProjfileFailure::bad_count;  // the damage of a refused read
    };
    auto current = [](ContainerBuilder& c) {
        c.section<int32_t>("GRUP_PG_PID", 4, {0, 0}).section<int32_t>("GRUP_OWN_PID", 4, {1, 2});
    };
    const Case cases[] = {
        {"reference points beyond the file",
         [&](ContainerBuilder& c) {
             current(c);
             c.section<int32_t>("GRUP_REFPUNKTE_ANZ", 4, {1, 100000000})
                 .section<double>("GRUP_REFPUNKTE_KOOS", 7, {1, 2, 3, 4, 5, 6});
         },
         237, 0},
        // The file holds the bytes, but they belong to the next section.
        {"reference points reaching into the next section",
         [&](ContainerBuilder& c) {
             current(c);
             c.section<int32_t>("GRUP_REFPUNKTE_ANZ", 4, {1, 2})
                 .section<double>("GRUP_REFPUNKTE_KOOS", 7, {1, 2, 3, 4, 5, 6})
                 .section<double>("GROUP_OWN_COOS", 7, std::vector<double>(12, 0.5));
         },
         237, 0},
        {"negative reference point count",
         [&](ContainerBuilder& c) {
             current(c);
             c.section<int32_t>("GRUP_REFPUNKTE_ANZ", 4, {-1, 1})
                 .section<double>("GRUP_REFPUNKTE_KOOS", 7, {1, 2, 3});
         },
         236, 0},
        // The groups of the current format have their reference point counts.
        {"no reference point counts", [&](ContainerBuilder& c) { current(c); }, 236, 0,
         ProjfileFailure::missing_section},
        {"counts without coordinates",
         [&](ContainerBuilder& c) {
             current(c);
             c.section<int32_t>("GRUP_REFPUNKTE_ANZ", 4, {2, 1});
         },
         0, 2},
        {"member lists beyond the file",
         [](ContainerBuilder& c) {
             c.section<int32_t>("GRUPPEN1", 4, {1, 100000000, 1});
         },
         21, 0},
        {"member lists reaching into the next section",
         [](ContainerBuilder& c) {
             c.section<int32_t>("GRUPPEN1", 4, {1, 5, 1})
                 .text_section("GRUPPEN2", rows({"a", "b"}, 60), 120);
         },
         21, 0},
        {"negative member count",
         [](ContainerBuilder& c) {
             c.section<int32_t>("GRUPPEN1", 4, {-1, 1, 1});
         },
         21, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ContainerBuilder c;
        with_parts(c, 1, 2);
        k.sections(c);
        TestDocument doc;
        Reader r;
        const int rc = read_bytes(c.bytes(), doc.d, r);
        if (k.damaged != 0) {
            // A count its section cannot hold refuses the whole file.
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(r.get()->damage.what, k.what);
            EXPECT_EQ(r.get()->damage.tag, k.damaged);
            continue;
        }
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(doc_group_count(doc.d, -1), k.groups);
        EXPECT_EQ(doc->parts.count, 1);
        for (int g = 1; g <= k.groups; ++g) EXPECT_EQ(doc_group_ref_point_count(doc.d, g, -1), 0);
    }
}

// ---- loading ---------------------------------------------------------------------

TEST_F(GroupSections, AnOpenedProjectBringsItsGroups) {
    StartedDocument src, doc;
    build_groups(src.d);
    const std::string p = write(src.d);
    doc_reset(doc.d);
    ASSERT_EQ(projfile_load_project(doc.d, p.c_str(), 1), 0);
    ASSERT_EQ(doc_group_count(doc.d, -1), 3);
    for (int g = 1; g <= 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(snapshot(doc.d, g), snapshot(src.d, g));
    }
    // Point ids numbered within each group become unique over all groups.
    EXPECT_EQ(ref_ids(doc.d, 1), (std::vector<int>{1, 2}));
    EXPECT_EQ(ref_ids(doc.d, 3), std::vector<int>{3});
    EXPECT_EQ(doc_group_key_counter(*doc.d), doc_group_key(*src.d, 3));
    ASSERT_EQ(doc->parts.count, 6);
    for (int part = 1; part <= 6; ++part)
        EXPECT_EQ(doc_part_group_key(*doc, part), doc_part_group_key(*src, part));
    IntList members{};
    doc_group_collect_member_parts(doc.d, 1, &members);
    EXPECT_EQ(members.count, 3);
    array_free(&members);
}

}  // namespace KV_FILE_ID
