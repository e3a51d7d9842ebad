// Cabinet configurations through a project file: section 173 holds the
// count, section 174 the text blocks, read back into the same records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "model/cabinet_configs.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "platform/message_box.h"
#include "projectfile/open_project.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "projectfile/undo.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Doc = TestDocument;

// A configuration with two columns, ids and a drawer front.
void add_config(Document* doc, const char* name, uint32_t first_id) {
    // Value-initialised, so every field not set below is zero, including column 0 of the columns
    // and most id slots.
    CabinetConfig c{};
    std::strcpy(c.name, name);
    c.breite = 800.25;
    c.divisions = 1;
    c.durch_top = 1;
    // Ids derive from first_id: for "Base 60" (10) slots 0 and 27 hold 10 and 37, and for "Wall
    // 80" (50) they hold 50 and 77.
    c.per_id[0] = first_id;
    c.per_id[27] = first_id + 27;
    c.column_count = 2;
    c.spalten = static_cast<CabColumn*>(std::calloc(2, sizeof(CabColumn)));
    c.spalten[1].front_art = kCabFrontDrawers;
    c.spalten[1].front_schubzahl = 0;
    c.spalten[1].ids.griff_s_per_id.count = 2;
    // The handle id list holds two zeroed words; only word 1 gets first_id + 100, which is 110 for
    // "Base 60", as the round trip checks.
    c.spalten[1].ids.griff_s_per_id.ids = static_cast<uint32_t*>(std::calloc(2, sizeof(uint32_t)));
    c.spalten[1].ids.griff_s_per_id.ids[1] = first_id + 100;
    // Twelve drawer ids left all zero, so a list of only zero ids must also read back at its full
    // length.
    c.spalten[1].ids.schublade_per_id.count = 12;
    c.spalten[1].ids.schublade_per_id.ids =
        static_cast<uint32_t*>(std::calloc(12, sizeof(uint32_t)));
    c.dach_per_id.count = 12;
    c.dach_per_id.ids = static_cast<uint32_t*>(std::calloc(12, sizeof(uint32_t)));
    // The last of twelve roof ids is first_id + 200, which is 250 for "Wall 80", as the round trip
    // checks.
    c.dach_per_id.ids[11] = first_id + 200;
    // The configuration is wrapped in a one-entry Document so it can go through the same append
    // call the program uses, placed after the configurations doc already has.
    Doc one;
    one.d->cabinet_configs = static_cast<CabinetConfig*>(std::calloc(1, sizeof(CabinetConfig)));
    one.d->cabinet_configs[0] = c;
    one.d->cabinet_config_count = 1;
    ASSERT_EQ(doc_cabinet_configs_append(doc, *one.d, 0, doc->cabinet_config_count), 0);
}

// Records are compared through their text form (one configuration), so every field the writer
// emits is covered without comparing structs and pointers.
std::string text_of(const CabinetConfig& c) {
    std::string out;
    doc_cabinet_config_write_text(&out, 1, &c);
    return out;
}

TEST(CabinetSections, ConfigurationsSurviveAProjectFile) {
    doc_geometry_cleanup();
    doc_document_cleanup();
    platform_message_box_set_scripted(true);
    const std::string path = kv_test_fresh_dir("cabinet_sections") + "/cabinets.kvo";
    // Count 0 checks that an empty list writes and reads back as no configurations; both rounds
    // reuse the same file path.
    for (int count : {0, 2}) {
        SCOPED_TRACE(count);
        Doc source, back;
        if (count > 0) {
            add_config(source.d, "Base 60", 10);
            add_config(source.d, "Wall 80", 50);
        }
        ASSERT_EQ(projfile_write_project_body(source.d, path.c_str()), 0);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        auto reader = std::make_unique<ProjfileReader>();
        projfile_reader_init(reader.get());
        EXPECT_EQ(projfile_read_object_file(f, back.d, 0, nullptr, reader.get()), 0);
        std::fclose(f);
        ASSERT_EQ(back.d->cabinet_config_count, count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(text_of(back.d->cabinet_configs[i]), text_of(source.d->cabinet_configs[i]))
                << i;
        // Spot checks on raw fields, beside the text comparison, so a text writer that skips a
        // field cannot hide a lost id.
        if (count > 0) {
            EXPECT_STREQ(back.d->cabinet_configs[1].name, "Wall 80");
            EXPECT_EQ(back.d->cabinet_configs[1].dach_per_id.ids[11], 250u);
            EXPECT_EQ(back.d->cabinet_configs[0].spalten[1].ids.griff_s_per_id.ids[1], 110u);
        }
    }
}

// Opening the project brings the configurations into the open Document in
// place of the ones it had.
TEST(CabinetSections, OpenedProjectBringsItsConfigurations) {
    doc_geometry_cleanup();
    doc_document_cleanup();
    platform_message_box_set_scripted(true);
    projfile_modified_flag(0);
    const std::string path = kv_test_fresh_dir("cabinet_sections") + "/open.kvo";
    Doc source;
    add_config(source.d, "Base 60", 10);
    add_config(source.d, "Wall 80", 50);
    ASSERT_EQ(projfile_write_project_body(source.d, path.c_str()), 0);
    StartedDocument doc;
    ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 19, 500, 700, 2), 0);
    // A third configuration already in the open Document; after the open only the file's two may
    // remain.
    add_config(doc.d, "Tall 60", 500);
    projfile_open_project_command(doc.d, path.c_str(), 0);
    ASSERT_EQ(doc->cabinet_config_count, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(text_of(doc->cabinet_configs[i]), text_of(source->cabinet_configs[i])) << i;
    // Cleared again so the modified state left by this test does not reach later tests.
    projfile_modified_flag(0);
}

}  // namespace KV_FILE_ID
