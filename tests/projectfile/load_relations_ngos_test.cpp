// Opening a project brings its relation records and its non-geometric
// objects with their attributes into the open Document; the relation step
// of the merge behind it, with an offset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/ngo_table.h"
#include "model/relations.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/merge_steps.h"
#include "projectfile/project_writer.h"
#include "projectfile/undo.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/view_services.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A relation of type `type` that ties parts a and b (persistent ids) under
// the owner part, with a double and texts of its own.
FoopRecord relation(int type, int a, int b, int owner, const char* name) {
    // Value-initialising the record leaves every field not set below at zero. The merge test
    // relies on this: its deleted record has no third part, and that part must stay 0.
    FoopRecord r{};
    r.type = type;
    // Deriving kind from type gives each record a distinct kind (130 and 144 in the load test), so
    // a load that swapped or lost records would show up.
    r.kind = type + 100;
    r.first_part = a;
    r.second_part = b;
    r.owner_part = owner;
    r.keep_flag = 1;
    // These two doubles and text slot 6 are checked after the load and after the merge, to show
    // that the whole record travels and not only its part ids.
    r.doubles[82] = 19.5;
    r.doubles[123] = -4.25;
    std::strcpy(r.names[0], name);
    std::strcpy(r.texts[6], "last text");
    return r;
}

// Appends one non-geometric object at row count + 1 and sets its id, group key, layer, integer
// attribute, multiplier, weight, name and article number.
void add_object(Document* d, int id, int key, int layer, double multiplier, double weight,
                const char* name, const char* article) {
    // Rows are 1-based, so the new object takes row count + 1. The table grows by four rows only
    // when that row would pass the capacity.
    const int o = d->ngos.count + 1;
    if (o > d->ngos.capacity) {
        ASSERT_EQ(doc_grow_ngos(d, 4), 0);
    }
    doc_ngo_count(d, o);
    doc_ngo_set_id(d, o, id);
    doc_ngo_set_group_key(d, o, key);
    ASSERT_EQ(doc_ngo_set_layer(d, o, layer), 0);
    // The integer attribute is 40 plus the row, so the second object read back must give 42.
    doc_ngo_set_int_attr(d, o, 40 + o);
    doc_ngo_set_multiplier(d, o, multiplier);
    doc_ngo_set_weight(d, o, weight);
    // The attribute columns get the current capacity with each write, because a grow may have just
    // raised it.
    doc_attr_set_name(&d->ngos.attributes, d->ngos.capacity, o, name, 0);
    doc_attr_set_article_number(&d->ngos.attributes, d->ngos.capacity, o, article, 0);
}

// Each test starts from cleared geometry and document state, in a fresh directory. Message boxes
// and file dialogs are scripted so that no dialog waits for input. The modified flag and the
// selected view type start at 0.
class LoadRelationsNgos : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        projfile_modified_flag(0);
        view_selected_type(0);
        dir_ = kv_test_fresh_dir("load_relations_ngos");
    }
    void TearDown() override { projfile_modified_flag(0); }

    std::string dir_;
};

TEST_F(LoadRelationsNgos, LoadedProjectBringsItsRelationsAndObjects) {
    StartedDocument source, doc;
    // Three boards at x = 0, 100 and 200 are given persistent ids 25, 30 and 35 (20 + 5 × part).
    // The relations below refer to these ids, not to part indices.
    for (int k = 0; k < 3; ++k)
        ASSERT_GT(kitchen::add_board(source.d, 100.0 * k, 0, 0, 19, 500, 700, 2), 0);
    for (int part = 1; part <= 3; ++part)
        ASSERT_EQ(doc_part_set_id(source.d, part, 20 + 5 * part), 0);
    const int id1 = doc_part_id(*source.d, 1), id2 = doc_part_id(*source.d, 2),
              id3 = doc_part_id(*source.d, 3);
    const FoopRecord r1 = relation(30, id1, id2, id3, "corner");
    // This relation names no second part but does name a third. The test can then check that an
    // empty slot stays 0 while a named one follows its part.
    FoopRecord r2 = relation(44, id2, 0, id1, "shelf row");
    r2.third_part = id3;
    ASSERT_EQ(doc_foop_append(source.d, &r1), 1);
    ASSERT_EQ(doc_foop_append(source.d, &r2), 2);
    add_object(source.d, 7, 0, 3, 2.0, 1.5, "Hinge", "H-100");
    add_object(source.d, 9, 4, 5, 0.0, 0.0, "Handle", "");
    const std::string p = dir_ + "/relations.kvo";
    ASSERT_EQ(projfile_write_project_body(source.d, p.c_str()), 0);

    // The open Document had relations and objects of its own.
    ASSERT_GT(kitchen::add_board(doc.d, 900, 900, 900, 5, 5, 5, 3), 0);
    // The Document's own board, relation and object must all be gone after the load.
    const FoopRecord own = relation(5, 1, 0, 1, "own");
    ASSERT_EQ(doc_foop_append(doc.d, &own), 1);
    add_object(doc.d, 99, 0, 1, 1.0, 0.0, "Old", "OLD");
    // The flag is set on purpose: after the load it must read 0 again.
    projfile_modified_flag(1);
    // After the reset the load fills an emptied Document. This is why exactly three parts, two
    // relations and two objects are expected afterwards.
    doc_reset(doc.d);
    ASSERT_EQ(projfile_load_project(doc.d, p.c_str(), 0), 0);
    ASSERT_EQ(doc->parts.count, 3);
    EXPECT_EQ(projfile_modified_flag(-1), 0);

    // Relation records are 1-based. Only the file's two records remain, in file order.
    ASSERT_EQ(doc->foop_count, 2);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE("relation " + std::to_string(n));
        const FoopRecord& want = n == 1 ? r1 : r2;
        const FoopRecord& got = doc->foop_records[n];
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.keep_flag, 1);
        EXPECT_EQ(got.doubles[82], 19.5);
        EXPECT_EQ(got.doubles[123], -4.25);
        EXPECT_STREQ(got.names[0], want.names[0]);
        EXPECT_STREQ(got.texts[6], "last text");
    }
    ASSERT_EQ(doc->ngos.count, 2);
    EXPECT_EQ(doc_ngo_id(*doc.d, 1), 7);
    EXPECT_EQ(doc_ngo_id(*doc.d, 2), 9);
    EXPECT_EQ(doc_ngo_group_key(*doc.d, 2), 4);
    EXPECT_EQ(doc_ngo_layer(*doc.d, 1), 3);
    EXPECT_EQ(doc_ngo_layer(*doc.d, 2), 5);
    EXPECT_EQ(doc_ngo_int_attr(*doc.d, 2), 42);
    // Index 0 means that no object carries id 99, so the old object did not survive.
    EXPECT_EQ(doc_ngo_index_by_id(*doc.d, 99), 0);
    // The largest id now comes from the loaded objects: 9, not the old 99.
    EXPECT_EQ(doc->ngos.max_id, 9);
    const AttributeColumns& a = doc->ngos.attributes;
    ASSERT_NE(a.name, nullptr);
    ASSERT_NE(a.article_number, nullptr);
    EXPECT_STREQ(a.name[1], "Hinge");
    EXPECT_STREQ(a.name[2], "Handle");
    EXPECT_STREQ(a.article_number[1], "H-100");
    EXPECT_STREQ(a.article_number[2], "");
    ASSERT_NE(a.multiplier, nullptr);
    EXPECT_EQ(a.multiplier[1], 2.0);
    EXPECT_EQ(a.multiplier[2], 0.0);
    ASSERT_NE(a.weight, nullptr);
    EXPECT_EQ(a.weight[1], 1.5);

    // The loaded table grows on from there.
    add_object(doc.d, 10, 0, 1, 1.0, 0.0, "Knob", "K-1");
    EXPECT_EQ(doc->ngos.count, 3);
    EXPECT_STREQ(doc->ngos.attributes.name[1], "Hinge");
    EXPECT_STREQ(doc->ngos.attributes.name[3], "Knob");

    // The tied parts are still the same parts, whatever ids the load gave them.
    const auto id_of = [&](int part) { return doc_part_id(*doc.d, part); };
    ASSERT_NE(id_of(1), 0);
    EXPECT_EQ(doc->foop_records[1].first_part, id_of(1));
    EXPECT_EQ(doc->foop_records[1].second_part, id_of(2));
    EXPECT_EQ(doc->foop_records[1].owner_part, id_of(3));
    // An empty part slot is not turned into an id by the load.
    EXPECT_EQ(doc->foop_records[2].second_part, 0);
    EXPECT_EQ(doc->foop_records[2].third_part, id_of(3));
    // The relations work on the loaded parts: part 2 is tied by the first.
    EXPECT_EQ(doc_foop_find_for_part(*doc.d, 2, 0), 1);
}

// Behind the Document's records, the first and the owner part shifted
// always, the second and third only when they name a part.
TEST_F(LoadRelationsNgos, RelationStepShiftsPartIdsBehindTheDocumentsRecords) {
    // The merge appends the loaded records behind the Document's own and adds 100 to their part
    // ids, which is done by the merge step alone, with no file.
    TestDocument doc, loaded;
    const FoopRecord own = relation(5, 1, 2, 3, "own");
    ASSERT_EQ(doc_foop_append(doc.d, &own), 1);
    FoopRecord a = relation(30, 1, 0, 2, "a");
    a.third_part = 3;
    // A record of type -1 is still merged and shifted like any other.
    const FoopRecord b = relation(-1, 0, 4, 0, "deleted");
    ASSERT_EQ(doc_foop_append(loaded.d, &a), 1);
    ASSERT_EQ(doc_foop_append(loaded.d, &b), 2);

    // The step returns the number of records it appended: 2 here.
    EXPECT_EQ(projfile_merge_foop(doc.d, *loaded.d, 100), 2);
    ASSERT_EQ(doc->foop_count, 3);
    const FoopRecord* r = doc->foop_records;
    EXPECT_STREQ(r[1].names[0], "own");
    EXPECT_EQ(r[1].first_part, 1);
    struct Want {
        int type, first, second, third, owner;
    };
    // Trace with offset 100. Record a: first 1→101, second 0→0, third 3→103, owner 2→102. Record
    // b: first 0→100 and owner 0→100, because these two are shifted even from 0; second 4→104,
    // third 0→0.
    const Want want[] = {{30, 101, 0, 103, 102}, {-1, 100, 104, 0, 100}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[2 + i].type, want[i].type);
        EXPECT_EQ(r[2 + i].first_part, want[i].first);
        EXPECT_EQ(r[2 + i].second_part, want[i].second);
        EXPECT_EQ(r[2 + i].third_part, want[i].third);
        EXPECT_EQ(r[2 + i].owner_part, want[i].owner);
        EXPECT_EQ(r[2 + i].doubles[82], 19.5);
    }
    // The loaded Document is only read; a scratch without records adds none.
    EXPECT_EQ(loaded->foop_records[1].first_part, 1);
    TestDocument empty;
    // An empty scratch Document appends nothing and returns 0. The count stays 3.
    EXPECT_EQ(projfile_merge_foop(doc.d, *empty.d, 100), 0);
    EXPECT_EQ(doc->foop_count, 3);
}

}  // namespace KV_FILE_ID
