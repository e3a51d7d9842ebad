// The part attribute registry: the start-up registration in its order,
// refused codes and accessors, reading and writing parts of theDocument
// through the accessors, and the validation message.
#include <gtest/gtest.h>

#include <string>

#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "partslist/attribute_registry.h"
#include "partslist/column_types.h"

namespace KV_FILE_ID {

// theDocument with two parts; the registry empty before and after.
struct RegistryFixture : ::testing::Test {
    // The language in effect before the test, read by passing -1, so that TearDown can put it back
    // after tests that switch to German.
    int language = lang_current_id(-1);
    void SetUp() override {
        lang_current_id(kLangEnglish);
        // Freeing first means every test starts from an empty registry, whatever an earlier test
        // left behind.
        pl_attribute_registry_free();
        doc_clear(&theDocument);
        // The accessors below address these two parts as 1 and 2.
        doc_add_part(&theDocument, 0);
        doc_add_part(&theDocument, 0);
    }
    void TearDown() override {
        pl_attribute_registry_free();
        doc_clear(&theDocument);
        lang_current_id(language);
    }
    // Returns null for a code that is not registered, so a missing attribute shows as a null
    // accessor and is not dereferenced here.
    static PartAttributes::DataAccessor* accessor(const char* code) {
        PartAttributes::Attribute* a = pl_find_attribute(code);
        return a ? a->accessor() : nullptr;
    }
};

TEST_F(RegistryFixture, StartUpRegistersFourteenInOrder) {
    // The first registration of the fixed set reports 1.
    ASSERT_EQ(pl_register_attribute_accessors(), 1);
    struct Case {
        const char* code;
        int type;
        const char* caption;
    };
    const Case cases[] = {
        {"SL002", 1, "Article No."}, {"SL011", 1, "Per pc."},
        {"SL004", 1, "Description"}, {"SL045", 1, "Construction type"},
        {"SL046", 1, "Position"},    {"SL005", 1, "Masse"},
        {"SL013", 1, "Attri. SL13"}, {"SL010", 2, "Smoothness angle"},
        {"SL035", 2, "Weight"},      {"SL025", 1, "Attri. SL25"},
        {"SL026", 1, "Attri. SL26"}, {"SL027", 1, "Attri. SL27"},
        {"SL028", 1, "Attri. SL28"}, {"SL029", 1, "Attri. SL29"},
    };
    // Ids are expected to run from 0 in table order, so the order of the cases is the registration
    // order.
    int id = 0;
    for (const Case& t : cases) {
        const PartAttributes::Attribute* a = pl_find_attribute(t.code);
        ASSERT_NE(a, nullptr) << t.code;
        EXPECT_EQ(a->id(), id) << t.code;
        EXPECT_EQ(pl_find_attribute_code(t.code), id);
        EXPECT_EQ(a->type(), t.type) << t.code;
        // The second field of the attribute's record holds the same value as its type.
        EXPECT_EQ(pl_record_second_field(a), t.type);
        EXPECT_EQ(a->caption(), t.caption) << t.code;
        EXPECT_EQ(a->accessor()->attribute(), a);
        // Each start-up accessor belongs to exactly one attribute.
        EXPECT_EQ(a->accessor()->use_count(), 1);
        ++id;
    }
    // SL003 is not part of the set: the pointer lookup gives null and the id lookup gives -1.
    EXPECT_EQ(pl_find_attribute("SL003"), nullptr);
    EXPECT_EQ(pl_find_attribute_code("SL003"), -1);
    // A second start-up finds the codes taken and says so.
    EXPECT_EQ(pl_register_attribute_accessors(), 0);
}

TEST_F(RegistryFixture, RefusesEmptyAndRegisteredCodesAndDeadAccessors) {
    // SL002 takes id 0. The duplicate, empty and null codes below are refused with
    // InvalidCodeException.
    auto* first = new DataAccessors::cAtrNr;
    ASSERT_NE(pl_register_attribute("SL002", 1, "Article No.", first), nullptr);
    auto* second = new DataAccessors::cAtrNr;
    EXPECT_THROW(pl_register_attribute("SL002", 1, "again", second),
                 PartAttributes::InvalidCodeException);
    EXPECT_THROW(pl_register_attribute("", 1, "none", second),
                 PartAttributes::InvalidCodeException);
    EXPECT_THROW(pl_register_attribute(nullptr, 1, "none", second),
                 PartAttributes::InvalidCodeException);
    // Deleting second leaves a dangling pointer. Passing it to the registry must raise the base
    // Exception and not InvalidCodeException.
    delete second;
    // A destroyed accessor is no longer live.
    EXPECT_THROW(pl_register_attribute("SL004", 1, "Description", second),
                 PartAttributes::Exception);
    // The catch order checks the exception's exact kind: InvalidCodeException is caught first, so
    // only a plain Exception passes. FAIL() after the call fails the test if nothing is thrown.
    try {
        pl_register_attribute("SL005", 1, "Masse", second);
        FAIL();
    } catch (const PartAttributes::InvalidCodeException&) {
        FAIL() << "the code is fine";
    } catch (const PartAttributes::Exception&) {
    }
    // The codes of those refusals were taken: the next attribute's id is 3.
    auto* third = new DataAccessors::cBezeichnung;
    // SL002 holds id 0, and the refused SL004 and SL005 took ids 1 and 2, so SL045 gets 3.
    EXPECT_EQ(pl_register_attribute("SL045", 1, "Construction type", third)->id(), 3);
}

TEST_F(RegistryFixture, AccessorsReadAndWriteParts) {
    ASSERT_EQ(pl_register_attribute_accessors(), 1);
    PartAttributes::DataAccessor* weight = accessor("SL035");
    // A weight never set reads as 0 with two decimals.
    EXPECT_EQ(weight->get_text(1), "0.00");
    EXPECT_TRUE(weight->set_from_text(1, "12.5"));
    EXPECT_DOUBLE_EQ(doc_part_weight(theDocument, 1), 12.5);
    // A decimal comma, a trailing unit and a null text are each refused, and the stored 12.5 stays
    // unchanged.
    EXPECT_FALSE(weight->set_from_text(1, "12,5"));
    EXPECT_FALSE(weight->set_from_text(1, "12.5 kg"));
    EXPECT_FALSE(weight->set_from_text(1, nullptr));
    EXPECT_DOUBLE_EQ(doc_part_weight(theDocument, 1), 12.5);
    EXPECT_EQ(weight->get_text(1), "12.50");

    PartAttributes::DataAccessor* angle = accessor("SL010");
    EXPECT_TRUE(angle->set_from_text(2, "22.125"));
    EXPECT_DOUBLE_EQ(doc_part_smoothing_angle(theDocument, 2), 22.125);
    // The stored value keeps all of 22.125, while the text shows only two decimals.
    EXPECT_EQ(angle->get_text(2), "22.12");

    PartAttributes::DataAccessor* article = accessor("SL002");
    EXPECT_TRUE(article->set_from_text(2, "KV-200"));
    EXPECT_EQ(article->get_text(2), "KV-200");
    EXPECT_STREQ(doc_part_article_number(theDocument, 2), "KV-200");
    // Part 1 was never given an article number, so it reads as an empty text.
    EXPECT_EQ(article->get_text(1), "");

    // A text longer than the accessor's width is cut at a whole character:
    // 38 letters and a two-byte character do not fit 39 bytes.
    const std::string price = std::string(38, '9') + "\xC3\xA4";
    // The 38 digits plus the two-byte character make 40 bytes. The character is dropped whole, so
    // 38 bytes remain.
    EXPECT_TRUE(accessor("SL011")->set_from_text(1, price.c_str()));
    EXPECT_EQ(accessor("SL011")->get_text(1), std::string(38, '9'));
    const std::string custom = std::string(60, 'a');
    EXPECT_TRUE(accessor("SL013")->set_from_text(1, custom.c_str()));
    // SL013 keeps the first 39 of the 60 letters.
    EXPECT_EQ(accessor("SL013")->get_text(1), std::string(39, 'a'));
    EXPECT_TRUE(accessor("SL029")->set_from_text(1, custom.c_str()));
    // SL029 keeps all 60 letters, so its width is at least 60 bytes.
    EXPECT_EQ(accessor("SL029")->get_text(1), custom);
}

TEST_F(RegistryFixture, ValidationExplainsBadNumbers) {
    ASSERT_EQ(pl_register_attribute_accessors(), 1);
    std::string message = "untouched";
    // A text attribute accepts any text. The message is written only when validation fails.
    EXPECT_TRUE(accessor("SL002")->validate("abc", &message));
    EXPECT_EQ(message, "untouched");
    // Exponent notation counts as a valid number.
    EXPECT_TRUE(accessor("SL035")->validate("1e3", &message));
    EXPECT_EQ(message, "untouched");
    EXPECT_FALSE(accessor("SL035")->validate("abc", &message));
    EXPECT_EQ(message, "\"abc\" is not a valid numeric value.");
    // The message follows the current UI language. TearDown restores the language afterwards.
    lang_current_id(kLangGerman);
    EXPECT_FALSE(accessor("SL010")->validate("1,5", &message));
    EXPECT_EQ(message, "\"1,5\" ist kein g\xC3\xBCltiger Wert.");

    // An accessor that belongs to no attribute validates nothing.
    DataAccessors::cGewicht_numerisch loose;
    // The accessor is not registered with any attribute, so even "1" is refused.
    EXPECT_FALSE(loose.validate("1", &message));
}

}  // namespace KV_FILE_ID
