// Relation records and non-geometric objects through a project file:
// written by the project writer and read back by the project reader, the
// stored column layout, the sections older writers left out, and the
// damaged counts the readers refuse before they allocate.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "container_builder.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/ngo_table.h"
#include "model/relations.h"
#include "platform/message_box.h"
#include "projectfile/ngo_sections.h"
#include "projectfile/part_relation_sections.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "section_probe.h"
#include "test_env.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;
using Doc = TestDocument;

// ---- relation records -------------------------------------------------------------

// The 81 integers are the first bytes of a record, in stored order.
static_assert(offsetof(FoopRecord, ints_51_80) + sizeof(FoopRecord::ints_51_80) == 81 * 4);

std::vector<int32_t> ints_of(const FoopRecord& rec) {
    std::vector<int32_t> v(81);
    std::memcpy(v.data(), &rec, 81 * sizeof(int32_t));
    return v;
}

// Every field of record r tells where it belongs: integer k holds
// 1000 r + k, double k (1-based) holds r + k / 1000, text n holds "r<r>
// t<n>" padded out. A stored column swapped with another, or a record
// shifted by one, shows as a wrong number.
int32_t int_value(int r, int k) {
    return 1000 * r + k;
}
double double_value(int r, int k) {
    return r + k / 1000.0;
}
std::string text_value(int r, int n) {
    return "r" + std::to_string(r) + " t" + std::to_string(n);
}

char* text_of(FoopRecord& rec, int n) {
    return n <= 2 ? rec.names[n - 1] : rec.texts[n - 3];
}
int width_of(int n) {
    return n <= 2 ? 64 : 128;
}

FoopRecord numbered_record(int r) {
    FoopRecord rec{};
    std::vector<int32_t> ints(81);
    for (int k = 0; k < 81; ++k) ints[static_cast<size_t>(k)] = int_value(r, k);
    std::memcpy(&rec, ints.data(), 81 * sizeof(int32_t));
    for (int k = 1; k <= 124; ++k) rec.doubles[k - 1] = double_value(r, k);
    for (int n = 1; n <= 9; ++n) std::strcpy(text_of(rec, n), text_value(r, n).c_str());
    return rec;
}

// Three records; the second one deleted. The first fills its texts to the
// last byte before the end.
void three_records(Document* d) {
    for (int r = 1; r <= 3; ++r) {
        FoopRecord rec = numbered_record(r);
        if (r == 2) rec.type = -1;
        if (r == 1) {
            std::memset(rec.names[1], 'n', 63);
            std::memset(rec.texts[6], 'm', 127);
        }
        ASSERT_EQ(doc_foop_append(d, &rec), r);
    }
}

void expect_same_records(const Document& a, const Document& b) {
    ASSERT_EQ(b.foop_count, a.foop_count);
    ASSERT_NE(b.foop_records, nullptr);
    for (int r = 1; r <= a.foop_count; ++r) {
        SCOPED_TRACE("record " + std::to_string(r));
        const FoopRecord &x = a.foop_records[r], &y = b.foop_records[r];
        EXPECT_EQ(ints_of(y), ints_of(x));
        for (int k = 0; k < 124; ++k) EXPECT_EQ(y.doubles[k], x.doubles[k]) << "D" << k + 1;
        for (int n = 0; n < 2; ++n) EXPECT_STREQ(y.names[n], x.names[n]) << "T" << n + 1;
        for (int n = 0; n < 7; ++n) EXPECT_STREQ(y.texts[n], x.texts[n]) << "T" << n + 3;
    }
}

// ---- non-geometric objects ------------------------------------------------------------

struct ObjectValues {
    int id, key, int_attr, layer;
    double multiplier, weight;
    const char *name, *price, *attri6, *tags;
};

const ObjectValues kObjects[] = {
    {11, 0, 4, 2, 2.5, 0.5, "Hinge", "12.50", "", ""},
    {12, 5, 5, 3, 0.0, 0.0, "", "", "", "fitting;metal"},
    {13, 7, 6, 9, 4.0, 1.25, "Handle", "", "attr six", ""},
};

void make_objects(Document* d, const ObjectValues* objects, int n) {
    ASSERT_EQ(doc_grow_ngos(d, n), 0);
    doc_ngo_count(d, n);
    AttributeColumns* a = &d->ngos.attributes;
    const int cap = d->ngos.capacity;
    for (int i = 1; i <= n; ++i) {
        const ObjectValues& o = objects[i - 1];
        doc_ngo_set_id(d, i, o.id);
        doc_ngo_set_group_key(d, i, o.key);
        doc_ngo_set_int_attr(d, i, o.int_attr);
        ASSERT_EQ(doc_ngo_set_layer(d, i, o.layer), 0);
        doc_ngo_set_multiplier(d, i, o.multiplier);
        doc_ngo_set_weight(d, i, o.weight);
        if (*o.name) doc_attr_set_name(a, cap, i, o.name, 0);
        if (*o.price) doc_attr_set_price_text(a, cap, i, o.price, 0);
        if (*o.attri6) doc_attr_set_custom_text6(a, cap, i, o.attri6, 0);
        if (*o.tags) doc_attr_set_any_tags(a, cap, i, o.tags, 0);
    }
}

// An absent column reads as an empty text.
const char* text_or_empty(char (*column)[256], int i) {
    return column ? column[i] : "";
}

class RelationNgoSections : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        path_ = kv_test_fresh_dir("relation_ngo_sections") + "/p.kvo";
    }

    Bytes write(Document* d) {
        EXPECT_EQ(projfile_write_project_body(d, path_.c_str()), 0);
        return file_bytes(path_);
    }

    static void read(const Bytes& b, Document* into) {
        ProbeReader r;
        FILE* f = fixture_open(b);
        EXPECT_EQ(projfile_read_object_file(f, into, 0, nullptr, r.get()), 0);
        std::fclose(f);
    }

    // One reader of the container alone; its result.
    template <class Fn>
    static int read_one(const Bytes& b, Document* into, Fn fn) {
        ProbeReader r;
        FILE* f = fixture_open(b);
        EXPECT_EQ(projfile_read_header(f, r.get()), 0);
        const int rc = fn(f, into, r.get());
        std::fclose(f);
        return rc;
    }

    std::string path_;
};

// =============================================================================
// Relation records
// =============================================================================

TEST_F(RelationNgoSections, RelationRecordsSurviveAProjectFile) {
    Doc source, back;
    three_records(source.d);
    // The reader replaces what the Document held.
    FoopRecord old = numbered_record(9);
    ASSERT_EQ(doc_foop_append(back.d, &old), 1);
    ASSERT_EQ(doc_foop_append(back.d, &old), 2);
    read(write(source.d), back.d);
    expect_same_records(*source.d, *back.d);
    EXPECT_EQ(back->foop_records[2].type, -1);
}

// Each stored column holds the field the format gives it, so that files of
// other writers read right: a sample of every section's columns and runs.
TEST_F(RelationNgoSections, RelationColumnsAreStoredInTheFormatsOrder) {
    constexpr int F = 3;
    Doc source;
    three_records(source.d);
    const Bytes b = write(source.d);
    EXPECT_EQ(section_run<int32_t>(b, kTagFoopDatenAnz, PROJFILE_INT32, 1),
              std::vector<int32_t>{F});

    struct IntColumn {
        int tag, column, field;
    };
    const IntColumn int_columns[] = {
        {kTagFoopDatenInt, 1, 2},    {kTagFoopDatenInt, 29, 30}, {kTagFoopDatenInt, 30, 32},
        {kTagFoopDatenInt, 31, 37},  {kTagFoopDatenInt, 33, 39}, {kTagFoopDatenInt, 34, 41},
        {kTagFoopDatenInt, 53, 60},  {kTagFoopDatenInt, 54, 1},  {kTagFoopDatenInt1, 0, 61},
        {kTagFoopDatenInt1, 19, 80}, {kTagFoopDatenInt2, 0, 33}, {kTagFoopDatenInt2, 1, 36},
        {kTagFoopDatenInt2, 2, 34},  {kTagFoopDatenInt2, 3, 35}, {kTagFoopDatenInt3, 0, 31},
        {kTagFoopDatenInt4, 0, 40},
    };
    for (const IntColumn& c : int_columns) {
        const auto v = section_run<int32_t>(b, c.tag, PROJFILE_INT32, int64_t{F} * (c.column + 1));
        for (int r = 1; r <= F; ++r)
            EXPECT_EQ(v[static_cast<size_t>(c.column * F + r - 1)], int_value(r, c.field))
                << "tag " << c.tag << " column " << c.column << " record " << r;
    }
    // The type code of the deleted record leads the first column.
    EXPECT_EQ(section_run<int32_t>(b, kTagFoopDatenInt, PROJFILE_INT32, F),
              (std::vector<int32_t>{1000, -1, 3000}));

    struct DoubleColumn {
        int tag, column, field;
    };
    const DoubleColumn double_columns[] = {
        {kTagFoopDatenDoub, 0, 1},   {kTagFoopDatenDoub, 2, 3},     {kTagFoopDatenDoub, 3, 5},
        {kTagFoopDatenDoub, 62, 64}, {kTagFoopDatenDoub1, 0, 65},   {kTagFoopDatenDoub1, 29, 94},
        {kTagFoopDatenDoub2, 0, 95}, {kTagFoopDatenDoub2, 29, 124}, {kTagFoopDatenDoub3, 0, 4},
    };
    for (const DoubleColumn& c : double_columns) {
        const auto v = section_run<double>(b, c.tag, PROJFILE_DOUBLE, int64_t{F} * (c.column + 1));
        for (int r = 1; r <= F; ++r)
            EXPECT_EQ(v[static_cast<size_t>(c.column * F + r - 1)], double_value(r, c.field))
                << "tag " << c.tag << " column " << c.column << " record " << r;
    }

    // Text runs: F rows of the text's width each, NUL padded.
    struct TextRun {
        int tag;
        int64_t start;  // bytes before the run
        int text;
    };
    const TextRun text_runs[] = {
        {kTagFoopDatenTchar, 0, 1},        {kTagFoopDatenTchar, 64 * F, 2},
        {kTagFoopDatenTchar, 128 * F, 3},  {kTagFoopDatenTchar, 384 * F, 5},
        {kTagFoopDatenTchar1, 0, 8},       {kTagFoopDatenTchar3, 0, 6},
        {kTagFoopDatenTchar3, 128 * F, 7}, {kTagFoopDatenTchar2, 0, 9},
    };
    for (const TextRun& t : text_runs) {
        const int w = width_of(t.text);
        const auto v = section_run<char>(b, t.tag, PROJFILE_CHAR, t.start + int64_t{F} * w);
        // Record 1's T2 and T9 fill their rows: records 2 and 3 show the layout.
        for (int r = 2; r <= F; ++r) {
            std::string expected = text_value(r, t.text);
            expected.resize(static_cast<size_t>(w), '\0');
            EXPECT_EQ(
                std::string(&v[static_cast<size_t>(t.start + (r - 1) * w)], static_cast<size_t>(w)),
                expected)
                << "tag " << t.tag << " text " << t.text << " record " << r;
        }
    }
}

TEST_F(RelationNgoSections, NoRecordsWriteOnlyTheirCount) {
    Doc source, back;
    const Bytes b = write(source.d);
    EXPECT_EQ(section_run<int32_t>(b, kTagFoopDatenAnz, PROJFILE_INT32, 1),
              std::vector<int32_t>{0});
    for (int tag : {kTagFoopDatenInt, kTagFoopDatenDoub, kTagFoopDatenTchar, kTagFoopDatenInt1,
                    kTagFoopDatenDoub1, kTagFoopDatenTchar1, kTagFoopDatenTchar2, kTagFoopDatenInt2,
                    kTagFoopDatenTchar3, kTagFoopDatenDoub2, kTagFoopDatenInt3, kTagFoopDatenInt4,
                    kTagFoopDatenDoub3})
        EXPECT_EQ(section_offset(b, tag), 0) << tag;
    FoopRecord old = numbered_record(9);
    ASSERT_EQ(doc_foop_append(back.d, &old), 1);
    EXPECT_EQ(read_one(b, back.d, projfile_read_foop_data), 0);
    EXPECT_EQ(back->foop_count, 0);
}

// Relation sections as older writers left them, and damaged ones, made by
// hand: two records whose integer in column c of FOOP_DATEN_INT is
// 1000 r + c and whose double in column c of a section is r + c / 1000
// (plus 100 in FOOP_DATEN_DOUB_1).
struct FoopFile {
    int32_t count = 2;
    int int_columns = 55;
    int doubles1_columns = 30;  // -1: no section
    bool texts = true;
    bool texts3 = true;

    Bytes bytes() const {
        constexpr int F = 2;
        ContainerBuilder c;
        c.standard_header();
        c.section<int32_t>("FOOP_DATEN_ANZ", 4, {count});
        std::vector<int32_t> ints;
        for (int col = 0; col < int_columns; ++col)
            for (int r = 1; r <= F; ++r) ints.push_back(int_value(r, col));
        c.section<int32_t>("FOOP_DATEN_INT\t", 4, ints);
        std::vector<double> doubles;
        for (int col = 0; col < 63; ++col)
            for (int r = 1; r <= F; ++r) doubles.push_back(r + col / 1000.0);
        c.section<double>("FOOP_DATEN_DOUB", 7, doubles);
        if (texts) {
            // Record 1's first name fills its row with no end inside it; its
            // second one has the end in the last byte.
            std::vector<char> rows(512 * F, '\0');
            std::memset(&rows[0], 'x', 64);
            std::memset(&rows[64 * F], 'y', 63);
            std::strcpy(&rows[64 + 0], "r2 t1");
            std::strcpy(&rows[128 * F + 128], "r2 t3");
            c.section<char>("FOOP_DATEN_TCHAR", 1, rows);
        }
        if (doubles1_columns >= 0) {
            std::vector<double> d1;
            for (int col = 0; col < doubles1_columns; ++col)
                for (int r = 1; r <= F; ++r) d1.push_back(100 + r + col / 1000.0);
            c.section<double>("FOOP_DATEN_DOUB_1", 7, d1);
        }
        if (texts3) {
            std::vector<char> rows(256 * F, '\0');
            std::strcpy(&rows[128 * F], "r1 t7");
            c.section<char>("FOOP_DATEN_TCHAR3", 1, rows);
        }
        return c.bytes();
    }
};

TEST_F(RelationNgoSections, OlderAndDamagedRelationSections) {
    struct Case {
        const char* name;
        FoopFile file;
        int rc;
    };
    const Case cases[] = {
        {"current layout", {}, 0},
        {"before the second type word", {.int_columns = 54}, 0},
        {"before the second block of doubles", {.doubles1_columns = -1}, 0},
        {"before the third block of texts", {.texts3 = false}, 0},
        {"second block of doubles breaks off", {.doubles1_columns = 1}, -1},
        {"integers break off", {.int_columns = 30}, -1},
        {"no texts", {.texts = false}, -1},
        {"count beyond the sections", {.count = 1 << 28}, -1},
        {"count of three", {.count = 3}, -1},
        {"negative count", {.count = -2}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc;
        EXPECT_EQ(read_one(c.file.bytes(), doc.d, projfile_read_foop_data), c.rc);
        if (c.rc != 0) {
            EXPECT_EQ(doc->foop_count, 0);
            continue;
        }
        ASSERT_EQ(doc->foop_count, 2);
        const FoopRecord &r1 = doc->foop_records[1], &r2 = doc->foop_records[2];
        EXPECT_EQ(r1.type, 1000);
        EXPECT_EQ(r2.type, 2000);
        EXPECT_EQ(r2.ints_2_28[0], 2001);   // I2: column 1
        EXPECT_EQ(r2.owner_part, 2030);     // I32: column 30
        EXPECT_EQ(r2.ints_51_80[9], 2053);  // I60: column 53
        // Without its column the second type word is the type code, not the
        // block that follows in the file.
        EXPECT_EQ(r2.kind, c.file.int_columns == 55 ? 2054 : 2000);
        EXPECT_EQ(r2.doubles[0], 2.0);
        EXPECT_EQ(r2.doubles[4], 2 + 3 / 1000.0);  // D5: column 3
        EXPECT_EQ(r2.doubles[3], 0.0);             // D4: no FOOP_DATEN_DOUB_3
        EXPECT_EQ(r2.doubles[64], c.file.doubles1_columns == 30 ? 100 + 2 + 0 / 1000.0 : 0.0);
        EXPECT_EQ(r2.doubles[93], c.file.doubles1_columns == 30 ? 100 + 2 + 29 / 1000.0 : 0.0);
        EXPECT_EQ(r2.ints_51_80[10], 0);  // I61: no FOOP_DATEN_INT_1
        EXPECT_STREQ(r1.names[0], "");    // no end inside its row
        EXPECT_EQ(std::string(r1.names[1]), std::string(63, 'y'));
        EXPECT_STREQ(r2.names[0], "r2 t1");
        EXPECT_STREQ(r2.texts[0], "r2 t3");
        EXPECT_STREQ(r1.texts[4], c.file.texts3 ? "r1 t7" : "");
        EXPECT_STREQ(r1.texts[5], "");  // T8: no FOOP_DATEN_TCHAR1
    }
}

// =============================================================================
// Non-geometric objects
// =============================================================================

TEST_F(RelationNgoSections, ObjectsSurviveAProjectFile) {
    Doc source, back;
    make_objects(source.d, kObjects, 3);
    const Bytes b = write(source.d);

    EXPECT_EQ(section_run<int32_t>(b, kTagNgoAnzahl, PROJFILE_INT32, 1), std::vector<int32_t>{3});
    EXPECT_EQ(section_run<int32_t>(b, kTagNgoInt, PROJFILE_INT32, 2), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(section_run<int32_t>(b, kTagNgoOwgnPgPids, PROJFILE_INT32, 6),
              (std::vector<int32_t>{11, 12, 13, 0, 5, 7}));
    EXPECT_EQ(section_run<int32_t>(b, kTagNgoIntAttris, PROJFILE_INT32, 6),
              (std::vector<int32_t>{4, 5, 6, 2, 3, 9}));
    EXPECT_EQ(section_run<double>(b, kTagNgoMultiplier, PROJFILE_DOUBLE, 3),
              (std::vector<double>{2.5, 0.0, 4.0}));
    EXPECT_EQ(section_run<double>(b, kTagNgoGewNumerisch, PROJFILE_DOUBLE, 3),
              (std::vector<double>{0.5, 0.0, 1.25}));
    // Only the text columns in which some object has a text.
    for (int tag = kTagNgoInt + 1; tag <= kTagNgoInt + 15; ++tag) {
        const bool written = tag == kTagNgoObjektname || tag == kTagNgoPreis ||
                             tag == kTagNgoAttri6 || tag == kTagNgoAnyTags;
        EXPECT_EQ(section_offset(b, tag) > 0, written) << tag;
    }
    const auto prices = section_run<char>(b, kTagNgoPreis, PROJFILE_CHAR, 3 * 40);
    EXPECT_STREQ(&prices[0], "12.50");
    EXPECT_STREQ(&prices[40], "");

    // Objects the Document held before are replaced.
    make_objects(back.d, kObjects, 1);
    read(b, back.d);
    ASSERT_EQ(back->ngos.count, 3);
    EXPECT_GE(back->ngos.capacity, 3);
    const AttributeColumns& a = back->ngos.attributes;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        const ObjectValues& o = kObjects[i - 1];
        EXPECT_EQ(doc_ngo_id(*back.d, i), o.id);
        EXPECT_EQ(doc_ngo_group_key(*back.d, i), o.key);
        EXPECT_EQ(doc_ngo_int_attr(*back.d, i), o.int_attr);
        EXPECT_EQ(doc_ngo_layer(*back.d, i), o.layer);
        ASSERT_NE(a.multiplier, nullptr);
        EXPECT_EQ(a.multiplier[i], o.multiplier);
        ASSERT_NE(a.weight, nullptr);
        EXPECT_EQ(a.weight[i], o.weight);
        EXPECT_STREQ(text_or_empty(a.name, i), o.name);
        EXPECT_STREQ(a.price_text ? a.price_text[i] : "", o.price);
        EXPECT_STREQ(a.custom_text6 ? a.custom_text6[i] : "", o.attri6);
        EXPECT_STREQ(text_or_empty(a.tags, i), o.tags);
        EXPECT_STREQ(text_or_empty(a.position_number, i), "");
    }
}

TEST_F(RelationNgoSections, ProjectWithoutObjectsWritesNoneOfTheirSections) {
    Doc source, back;
    const Bytes b = write(source.d);
    for (int tag = kTagNgoInt; tag <= kTagNgoInt + 15; ++tag)
        EXPECT_EQ(section_offset(b, tag), 0) << tag;
    for (int tag : {kTagNgoMultiplier, kTagNgoGewNumerisch, kTagNgoIntAttris, kTagNgoAnzahl,
                    kTagNgoOwgnPgPids})
        EXPECT_EQ(section_offset(b, tag), 0) << tag;
    make_objects(back.d, kObjects, 2);
    EXPECT_EQ(read_one(b, back.d, projfile_read_ngo), 0);
    EXPECT_EQ(back->ngos.count, 0);
    EXPECT_EQ(back->ngos.attributes.name, nullptr);
}

// Objects whose texts are all empty write no text column and read back
// with empty texts; multipliers that are all zero predate them and count
// once.
TEST_F(RelationNgoSections, ObjectsWithoutTextsAndMultipliers) {
    const ObjectValues plain[] = {
        {21, 0, 0, 1, 0.0, 0.0, "", "", "", ""},
        {22, 0, 0, 1, 0.0, 0.0, "", "", "", ""},
    };
    Doc source, back;
    make_objects(source.d, plain, 2);
    const Bytes b = write(source.d);
    for (int tag = kTagNgoInt + 1; tag <= kTagNgoInt + 15; ++tag)
        EXPECT_EQ(section_offset(b, tag), 0) << tag;
    read(b, back.d);
    ASSERT_EQ(back->ngos.count, 2);
    EXPECT_EQ(doc_ngo_id(*back.d, 2), 22);
    ASSERT_NE(back->ngos.attributes.multiplier, nullptr);
    EXPECT_EQ(back->ngos.attributes.multiplier[1], 1.0);
    EXPECT_EQ(back->ngos.attributes.multiplier[2], 1.0);
    EXPECT_STREQ(text_or_empty(back->ngos.attributes.name, 2), "");
}

// Counts the sections do not back: an object count beyond every section
// that has a value for each object loads no objects (nothing allocated for
// it); a text count that differs from the object count fills the objects it
// can and no more.
TEST_F(RelationNgoSections, DamagedObjectCounts) {
    struct Case {
        const char* name;
        int tag, word;
        int32_t value;
        int objects;      // loaded
        int texts_up_to;  // objects that keep their texts
    };
    const Case cases[] = {
        {"object count beyond every section", kTagNgoAnzahl, 0, 1 << 28, 0, 0},
        {"object count one too many", kTagNgoAnzahl, 0, 4, 0, 0},
        {"text count below the objects", kTagNgoInt, 1, 1, 3, 1},
        {"text count beyond the objects", kTagNgoInt, 1, 1000, 3, 3},
        {"text count 0", kTagNgoInt, 1, 0, 3, 0},
    };
    Doc source;
    make_objects(source.d, kObjects, 3);
    const Bytes good = write(source.d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        patch_section_int(b, c.tag, c.word, c.value);
        Doc back;
        const int rc = read_one(b, back.d, projfile_read_ngo);
        if (c.objects == 0) {
            EXPECT_EQ(rc, -1);
        }
        ASSERT_EQ(back->ngos.count, c.objects);
        for (int i = 1; i <= c.objects; ++i) {
            EXPECT_EQ(doc_ngo_id(*back.d, i), kObjects[i - 1].id) << i;
            EXPECT_EQ(back->ngos.attributes.multiplier[i], kObjects[i - 1].multiplier) << i;
            EXPECT_STREQ(text_or_empty(back->ngos.attributes.name, i),
                         i <= c.texts_up_to ? kObjects[i - 1].name : "")
                << i;
        }
    }
}

}  // namespace KV_FILE_ID
