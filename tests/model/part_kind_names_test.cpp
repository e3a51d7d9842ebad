// The display names of the part kinds come from the generated string tables,
// in the UI language with the English fallback.
#include "foundation/ui_texts.h"
#include "model/part_table.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

namespace KV_FILE_ID {
using namespace kvtest;

class PartKindNames : public ModelTest {};

TEST_F(PartKindNames, FromTheGeneratedTables) {
    struct Case {
        int type;
        const char* expected;
    } cases[] = {
        {-8, "Sphere"},       {36, ""},
        {26, "Nested"},       {31, "Nested"},
        {45, "Nested"},       {44, "Moebius band"},
        {70, "Moebius band"}, {77, "Milling path"},
        {62, "Point part"},
    };
    for (int lang : {kLangEnglish, 1049}) {  // Russian has no texts yet: English shows
        lang_current_id(lang);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(lang) + "/" + std::to_string(c.type));
            OwnedDocument doc;
            ASSERT_EQ(doc_add_part_with_entry(doc.doc, 0, c.type, 1, 1, 1, 0, 0, 0), 1);
            char name[64] = "stale";
            EXPECT_STREQ(doc_part_type_name(*doc, 1, name, sizeof name), c.expected);
            EXPECT_STREQ(name, c.expected);
        }
    }
    lang_current_id(kLangEnglish);
}

}  // namespace KV_FILE_ID
