// Display materials from material library files, headless (no texture is
// uploaded without a GL context): sharing and loading once, paths that name
// no library, the fields taken from the library, a library changed on disk,
// and the release of everything at exit.
#include "ogl2/materials.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/file_watch.h"
#include "foundation/renderer_records.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "tests/support/material_library_fixture.h"
#include "tests/support/test_document.h"
#include "tests/support/test_env.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Notice value the test passes when it adds and removes its own watch on a library;
// ExitReleasesEveryMaterialAndWatch expects the remove under this value to count the watch
// references the loaded materials hold.
constexpr unsigned kLibraryNotice = 0x8014;

// Each test gets a fresh directory for its libraries. The loaded-material count is read without a
// document, so TearDown unwatches. ExitReleasesEveryMaterialAndWatch shows that unwatching brings
// the count back to 0, which lets every test begin from no loaded materials.
class Materials : public ::testing::Test {
protected:
    void SetUp() override { dir_ = kv_test_fresh_dir("materials"); }
    void TearDown() override { ogl2_materials_unwatch(doc_.d); }
    // Adds a 100 x 50 x 20 board at the origin with the given pen. An empty material name leaves
    // the part without one, so the assignment gives it the pen's default material.
    int board(const std::string& material, int pen = kitchen::kCarcassPen) {
        const int p = kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, pen);
        EXPECT_GT(p, 0);
        if (!material.empty()) doc_part_set_material(doc_.d, p, material.c_str(), 0);
        return p;
    }
    // The display material linked to the part; the tests expect nullptr once the links are
    // dropped.
    DisplayMaterial* material(int part) { return ogl2_element_material(doc_.d, part); }
    // Writes the library under the test directory and returns its path; the tests name a material
    // as that path, a slash and the material name.
    std::string library(const std::string& name, const std::vector<LibraryMaterial>& mats) {
        return write_material_library(dir_ + "/" + name, mats);
    }
    std::string dir_;
    StartedDocument doc_;
};

TEST_F(Materials, PartsNamingOneMaterialShareItAndTheLibraryIsOpenedOncePerAssignment) {
    const std::string woods =
        library("Woods.kvm", {{.name = "Oak", .red = 0.75, .green = 0.5, .blue = 0.25},
                              {.name = "Pine", .red = 0.9, .green = 0.8, .blue = 0.1}});
    // The same material written with another separator and case: the key
    // alone is lower case, the library is opened as stored.
    const int a = board(woods + "/Oak");
    const int b = board(dir_ + "/WOODS.KVM\\OAK");
    const int c = board(woods + "/Pine");
    const int d = board("");
    // The library in the stored Windows form is another path (a drive letter
    // is part of the key), read in a run of its own.
    std::string windows = "C:" + woods + "/Pine";
    // Turns every '/' into '\\', so "C:" + "<dir>/Woods.kvm/Pine" becomes
    // "C:\\<dir>\\Woods.kvm\\Pine".
    for (char& ch : windows)
        if (ch == '/') ch = '\\';
    const int e = board(windows);
    // Counter before the assignment, so only the opens made by this run are compared.
    const int opens = ogl2_material_library_opens();
    ASSERT_EQ(ogl2_assign_materials(doc_.d), 0);
    // Two opens: one for Woods.kvm, shared by a, b and c, and one for the Windows-form path of e.
    EXPECT_EQ(ogl2_material_library_opens(), opens + 2);
    ASSERT_NE(material(a), nullptr);
    EXPECT_EQ(material(a), material(b));
    EXPECT_NE(material(a), material(c));
    EXPECT_FLOAT_EQ(material(a)->coefficients[0], 0.75f);
    EXPECT_FLOAT_EQ(material(c)->coefficients[1], 0.8f);
    EXPECT_STREQ(material(a)->name, "oak");
    // Board d has no material, so it takes the default of its dominant pen.
    EXPECT_EQ(material(d), ogl2_default_material(doc_part_dominant_pen(doc_.d, d)));
    ASSERT_NE(material(e), nullptr);
    // e names the same file and material as c, but under another key, so it gets a separate
    // material with the same values.
    EXPECT_NE(material(e), material(c));
    EXPECT_FLOAT_EQ(material(e)->coefficients[1], 0.8f);
    // Three loaded materials: Oak (a and b), Pine (c) and the Windows-form Pine (e).
    EXPECT_EQ(ogl2_loaded_material_count(), 3);
    // Loaded materials are found in the table from then on.
    ogl2_clear_element_materials(doc_.d);
    ASSERT_EQ(ogl2_assign_materials(doc_.d), 0);
    // No further open: the reassignment finds every material already loaded.
    EXPECT_EQ(ogl2_material_library_opens(), opens + 2);
    EXPECT_EQ(material(b), material(a));
}

TEST_F(Materials, PathsThatNameNoLibraryMaterialGiveThePensDefault) {
    const std::string woods = library("Woods.kvm", {{.name = "Oak"}});
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"no folder", "Oak"},
        {"missing library", dir_ + "/Metals.kvm/Oak"},
        {"missing material", woods + "/Beech"},
        {"name of 20 characters", woods + "/Oakoakoakoakoakoakoa"},
        {"not a library", dir_ + "/Woods.kvm/Oak/Oak"},
    };
    // Boards accumulate over the cases, and each assignment covers the whole document; only the
    // board just added is checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int p = board(c.path, kitchen::kFrontPen);
        ASSERT_EQ(ogl2_assign_materials(doc_.d), 0);
        EXPECT_EQ(material(p), ogl2_default_material(kitchen::kFrontPen));
    }
    // None of the paths loaded anything, not even the existing library whose material is missing.
    EXPECT_EQ(ogl2_loaded_material_count(), 0);
}

TEST_F(Materials, FieldsComeFromTheLibrary) {
    const std::string lib = library("Tex.kvm", {{.name = "Plain",
                                                 .coefficient7 = 4.0,
                                                 .texture_kind = 1,
                                                 .texture_flags = 1,
                                                 .texture = "oak.png",
                                                 .ext_flags = 0x18,
                                                 .texture_width = 30,
                                                 .texture_height = 20},
                                                {.name = "Tinted",
                                                 .texture_kind = 2,
                                                 .texture_flags = 1,
                                                 .texture = "*oak.png",
                                                 .ext_flags = 8,
                                                 .texture_width = 30,
                                                 .texture_height = 20},
                                                {.name = "Sized",
                                                 .texture_kind = 3,
                                                 .texture_flags = 3,
                                                 .texture = "*oak.png",
                                                 .bump = "*bump.png",
                                                 .texture_param = 0.25,
                                                 .ext_flags = 0x10,
                                                 .texture_width = 30,
                                                 .texture_height = 20},
                                                {.name = "Bump only",
                                                 .texture_kind = 1,
                                                 .texture_flags = 2,
                                                 .texture = "*oak.png",
                                                 .bump = "*bump.png",
                                                 .texture_param = 0.5}});
    const int plain = board(lib + "/Plain");
    const int tinted = board(lib + "/Tinted");
    const int sized = board(lib + "/Sized");
    const int bump = board(lib + "/Bump only");
    ASSERT_EQ(ogl2_assign_materials(doc_.d), 0);
    const DisplayMaterial* m = material(plain);
    ASSERT_NE(m, nullptr);
    // Plain's library value was 4.0.
    EXPECT_FLOAT_EQ(m->coefficients[7], 0.25f) << "stored as its reciprocal";
    EXPECT_EQ(m->mapping, 0) << "a first name without '*' is no texture";
    EXPECT_EQ(m->texture, 0u);
    EXPECT_STREQ(m->colour_texture, "");
    // Plain's library gives 30 x 20 and ext_flags 0x18, but the test expects no size without a
    // texture.
    EXPECT_EQ(m->texture_width, 0) << "without a texture nothing more is read";

    m = material(tinted);
    // Tinted: ext_flags 8 gives a tint; the leading '*' is not part of the stored name.
    EXPECT_EQ(m->mapping, 2);
    EXPECT_STREQ(m->colour_texture, "oak.png");
    EXPECT_NE(m->tint, 0);
    EXPECT_EQ(m->texture_width, 0) << "no size without 0x10";

    // Sized: texture_flags 3 gives both textures, and ext_flags 0x10 gives the size but no tint.
    // The bump value is texture_param.
    m = material(sized);
    EXPECT_EQ(m->mapping, 3);
    EXPECT_EQ(m->tint, 0);
    EXPECT_EQ(m->texture_width, 30);
    EXPECT_EQ(m->texture_height, 20);
    EXPECT_STREQ(m->second_texture, "bump.png");
    EXPECT_FLOAT_EQ(m->bump, 0.25f);

    // Bump only: texture_flags 2 reads just the second texture and its bump of 0.5.
    m = material(bump);
    EXPECT_EQ(m->mapping, 1);
    EXPECT_STREQ(m->colour_texture, "") << "flag 1 is not set";
    EXPECT_STREQ(m->second_texture, "bump.png");
    EXPECT_EQ(ogl2_element_material_kind(doc_.d, bump), 1);
}

TEST_F(Materials, ChangedLibraryIsReadAgainAndOthersStay) {
    const std::string woods = library("Woods.kvm", {{.name = "Oak", .red = 0.75}});
    const std::string metals = library("Metals.kvm", {{.name = "Steel", .red = 0.3}});
    const int oak = board(woods + "/Oak");
    const int steel = board(metals + "/Steel");
    ASSERT_EQ(ogl2_assign_materials(doc_.d), 0);
    // A second assignment finds both loaded materials by their paths.
    ogl2_clear_element_materials(doc_.d);
    ASSERT_EQ(ogl2_assign_materials(doc_.d), 0);
    // Kept to show that Steel's material object survives the reload of another library.
    const DisplayMaterial* steel_before = material(steel);
    ASSERT_FLOAT_EQ(material(oak)->coefficients[0], 0.75f);

    // Rewrites the same file with a different red value before the change notice.
    library("Woods.kvm", {{.name = "Oak", .red = 0.125}});
    const int opens = ogl2_material_library_opens();
    ogl2_material_library_changed(doc_.d, woods.c_str());
    // The notice unlinks every part, including steel from an unchanged library.
    EXPECT_EQ(material(oak), nullptr);
    EXPECT_EQ(material(steel), nullptr) << "every link is dropped";
    // Only Steel stays loaded; Oak from the changed library is dropped.
    EXPECT_EQ(ogl2_loaded_material_count(), 1);
    ASSERT_EQ(ogl2_assign_materials(doc_.d), 0);
    EXPECT_EQ(ogl2_material_library_opens(), opens + 1) << "only the changed library";
    EXPECT_FLOAT_EQ(material(oak)->coefficients[0], 0.125f);
    // Steel is found again as the same object, and Oak is read fresh.
    EXPECT_EQ(material(steel), steel_before);
    // A notice for a file no material was read from changes nothing loaded.
    ogl2_material_library_changed(doc_.d, (dir_ + "/Other.kvm").c_str());
    // Two: Steel and the reread Oak.
    EXPECT_EQ(ogl2_loaded_material_count(), 2);
}

TEST_F(Materials, ExitReleasesEveryMaterialAndWatch) {
    const std::string woods = library("Woods.kvm", {{.name = "Oak"}, {.name = "Pine"}});
    board(woods + "/Oak");
    const int pine = board(woods + "/Pine");
    ASSERT_EQ(ogl2_assign_materials(doc_.d), 0);
    // One watch reference a loaded material: ours makes a third.
    watch_file_add(woods.c_str(), nullptr, kLibraryNotice);
    // The test expects the remove to return the 2 references still held, one each for loaded Oak
    // and Pine.
    EXPECT_EQ(watch_file_remove(woods.c_str(), nullptr, kLibraryNotice), 2);
    ogl2_materials_unwatch(doc_.d);
    // Unwatching releases every loaded material along with its watch reference.
    EXPECT_EQ(ogl2_loaded_material_count(), 0);
    EXPECT_EQ(material(pine), nullptr);
    // With the materials' references gone, the test expects -1: no watch remains for the file.
    EXPECT_EQ(watch_file_remove(woods.c_str(), nullptr, kLibraryNotice), -1);
}

}  // namespace KV_FILE_ID
