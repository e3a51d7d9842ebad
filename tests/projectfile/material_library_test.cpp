// Material libraries built in memory with the container builder.
#include "projectfile/material_library.h"

#include "container_builder.h"
#include "foundation/paths.h"
#include "input/prompts.h"
#include "model/texture_search.h"
#include "platform/message_box.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace KV_FILE_ID {
using namespace kvtest;

// One material as the builder stores it: its name, the texture kind written to TEXART, and its
// first texture name.
struct Mat {
    std::string name;
    int16_t kind = 0;
    std::string texture;
};

// By default these options produce a complete library. Each refusal case changes a single option.
struct LibOptions {
    bool long_names = true;
    bool mat_names = true;
    bool texmat1 = false;
    bool thumbnails = true;
    int nmat = -1;       // NMAT as stored; -1: the number of materials
    int koeff_type = 7;  // the element type KOEFF is stored with
    // When set, the builder stops after the NMAT section, so the library holds nothing but the
    // count.
    bool only_nmat = false;
};

// Each text goes into a zero-filled slot of `width` bytes and is cut to width − 1 characters, so
// every slot keeps a terminator. For example, a 30-character name in a 20-byte slot keeps 19
// characters.
std::vector<char> fixed_texts(const std::vector<std::string>& texts, size_t width) {
    std::vector<char> out(texts.size() * width, '\0');
    for (size_t i = 0; i < texts.size(); ++i)
        std::memcpy(&out[i * width], texts[i].data(), std::min(texts[i].size(), width - 1));
    return out;
}

// Builds a library container with a magic and a standard header, then writes NMAT and the
// MATNAMES, KOEFF, TEXART, TEXNAMES, TEXPARS and EXTPARS sections. The thumbnail, TEXMAT1 and
// MATLONGNAMES sections follow as the options choose. The values are positional patterns, so a
// test can tell from a value which slot it was read into.
ContainerBuilder library(const std::vector<Mat>& mats, const LibOptions& o = {}) {
    const size_t n = mats.size();
    ContainerBuilder b;
    b.magic("KVMAT001").standard_header("MATERIAL");
    b.section<int16_t>("NMAT", 3,
                       {static_cast<int16_t>(o.nmat >= 0 ? o.nmat : static_cast<int>(n))});
    if (o.only_nmat) return b;
    std::vector<std::string> names, textures;
    for (const Mat& m : mats) {
        names.push_back(m.name);
        textures.push_back(m.texture);
    }
    if (o.mat_names) b.section<char>("MATNAMES", 1, fixed_texts(names, 20));
    std::vector<double> koeff(n * 21);
    // Coefficient i holds i + 0.5. Reading 0.5 at table slot 21 therefore shows that material 1
    // starts at slot 21, and 41.5 at slot 62 is the last of material 2's 21 values.
    for (size_t i = 0; i < koeff.size(); ++i) koeff[i] = static_cast<double>(i) + 0.5;
    if (o.koeff_type == 7)
        b.section<double>("KOEFF", 7, koeff);
    else
        b.section<uint32_t>("KOEFF", o.koeff_type, std::vector<uint32_t>(n * 21, 1));
    std::vector<int16_t> art;
    for (const Mat& m : mats) art.push_back(m.kind);
    // TEXART holds the n kinds followed by n values of 100 + i, which are read into the second
    // kind column.
    for (size_t i = 0; i < n; ++i) art.push_back(static_cast<int16_t>(100 + i));
    b.section<int16_t>("TEXART", 3, art);
    std::vector<std::string> second(n, "second.png");
    std::vector<char> texnames = fixed_texts(textures, 256);
    std::vector<char> tex2 = fixed_texts(second, 256);
    // TEXNAMES holds all first texture names, then all second ones, each in 256 bytes.
    texnames.insert(texnames.end(), tex2.begin(), tex2.end());
    b.section<char>("TEXNAMES", 1, texnames);
    std::vector<double> pars(n);
    for (size_t i = 0; i < n; ++i) pars[i] = 10.0 + i;
    b.section<double>("TEXPARS", 7, pars);
    // EXTPARS holds, in order: n values 1000 + i, n × 20 values 2000 + i, n × 20 values 3000 + i,
    // n values 4000 + i and n values 5000 + i. For example, material 2's last value in the third
    // group is 3000 + 20 + 19 = 3039.
    std::vector<uint32_t> ext;
    for (size_t i = 0; i < n; ++i) ext.push_back(1000 + i);
    for (size_t i = 0; i < n * 20; ++i) ext.push_back(2000 + i);
    for (size_t i = 0; i < n * 20; ++i) ext.push_back(3000 + i);
    for (size_t i = 0; i < n; ++i) ext.push_back(4000 + i);
    for (size_t i = 0; i < n; ++i) ext.push_back(5000 + i);
    b.section<uint32_t>("EXTPARS", 5, ext);
    if (o.thumbnails) {
        std::vector<int16_t> sizes;
        std::vector<unsigned char> data(n * MATLIB_THUMB_BYTES);
        for (size_t i = 0; i < n; ++i) {
            // Only even-numbered materials get a non-zero first size; the second size is always
            // 128. With three materials, the first and third count as having both sizes.
            sizes.push_back(i % 2 == 0 ? 172 : 0);
            sizes.push_back(128);
            data[i * MATLIB_THUMB_BYTES] = 1;      // R of the first pixel
            data[i * MATLIB_THUMB_BYTES + 2] = 3;  // B
        }
        b.section<int16_t>("MINIMAT_SIZE", 3, sizes);
        b.section<unsigned char>("MINIMAT_DATA", 1, data);
    }
    if (o.texmat1) {
        std::vector<int16_t> tm(n);
        // TEXMAT1 holds 7 + i. The reader places it from entry 0, so entry 0 reads 7 and entry 1
        // reads 8.
        for (size_t i = 0; i < n; ++i) tm[i] = static_cast<int16_t>(7 + i);
        b.section<int16_t>("TEXMAT1", 3, tm);
    }
    if (o.long_names) {
        std::vector<char> all;
        // MATLONGNAMES holds the full names one after another, each followed by a zero byte, with
        // no fixed width.
        for (const std::string& s : names) {
            all.insert(all.end(), s.begin(), s.end());
            all.push_back('\0');
        }
        b.section<char>("MATLONGNAMES", 1, all);
    }
    return b;
}

// Tables for up to `entries` materials, owned by the test.
struct Tables {
    // The vectors own the storage and the pointers in `t` point into them. Copying a Tables would
    // leave the copy's `t` pointing at the original's vectors. Entries of texmat1 start at −1, so
    // any entry the reader leaves untouched can be recognised.
    explicit Tables(int entries)
        : names(entries),
          koeff(entries * 21),
          kind1(entries),
          kind2(entries),
          tex1(entries),
          tex2(entries),
          pars(entries),
          ext1(entries),
          ext2(entries),
          ext3(entries),
          ext4(entries),
          ext5(entries),
          texmat1(entries, -1) {
        // The Name, Path and Group element types give rows of 20 chars, 260 chars and 20 values.
        // This lets the casts view each vector as the array of rows that MaterialTables expects.
        t.capacity = entries;
        t.names = reinterpret_cast<char(*)[20]>(names.data());
        t.coefficients = koeff.data();
        t.texture_kind1 = kind1.data();
        t.texture_kind2 = kind2.data();
        t.texture_name1 = reinterpret_cast<char(*)[260]>(tex1.data());
        t.texture_name2 = reinterpret_cast<char(*)[260]>(tex2.data());
        t.texture_params = pars.data();
        t.ext1 = ext1.data();
        t.ext2 = reinterpret_cast<uint32_t(*)[20]>(ext2.data());
        t.ext3 = reinterpret_cast<uint32_t(*)[20]>(ext3.data());
        t.ext4 = ext4.data();
        t.ext5 = ext5.data();
        t.texmat1 = texmat1.data();
    }
    struct Name {
        char c[20];
    };
    struct Path {
        char c[260];
    };
    struct Group {
        uint32_t v[20];
    };
    std::vector<Name> names;
    std::vector<double> koeff;
    std::vector<int16_t> kind1, kind2;
    std::vector<Path> tex1, tex2;
    std::vector<double> pars;
    std::vector<uint32_t> ext1;
    std::vector<Group> ext2, ext3;
    std::vector<uint32_t> ext4, ext5;
    std::vector<int16_t> texmat1;
    MaterialTables t;
};

// Each test gets a fresh directory, an empty first prompt, a reset texture-not-found state and
// scripted message boxes. The write helper stores a built container under that directory and
// returns its path.
class MaterialLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = kv_test_fresh_dir("matlib");
        input_prompt1_clear();
        texture_not_found_reset();
        platform_message_box_set_scripted(true);
    }
    std::string write(const std::string& name, const ContainerBuilder& b) {
        return b.write_file(dir_ + "/" + name);
    }
    std::string dir_;
};

TEST_F(MaterialLibrary, ReadsEveryTableFromItsEntry) {
    const std::string path = write(
        "a.kvm",
        library({{"Oak", 2, "C:\\tex\\oak.jpg"}, {"Steel", 0, ""}}, LibOptions{.texmat1 = true}));
    Tables tab(8);
    int16_t n = -1;
    // The second argument is left null. On success the reader returns 0 and puts the number of
    // materials into n.
    ASSERT_EQ(matlib_read(path.c_str(), nullptr, &n, tab.t), 0);
    EXPECT_EQ(n, 2);
    EXPECT_STREQ(tab.names[1].c, "Oak");
    EXPECT_STREQ(tab.names[2].c, "Steel");
    EXPECT_DOUBLE_EQ(tab.koeff[21], 0.5);  // material 1 starts at entry 1
    EXPECT_DOUBLE_EQ(tab.koeff[63 - 1], 41.5);
    EXPECT_EQ(tab.kind1[1], 2);
    EXPECT_EQ(tab.kind1[2], 0);
    EXPECT_EQ(tab.kind2[1], 100);
    EXPECT_STREQ(tab.tex1[1].c, "C:\\tex\\oak.jpg");
    EXPECT_STREQ(tab.tex2[2].c, "second.png");
    EXPECT_DOUBLE_EQ(tab.pars[1], 10.0);
    EXPECT_EQ(tab.ext1[1], 1000u);
    EXPECT_EQ(tab.ext2[1].v[0], 2000u);
    EXPECT_EQ(tab.ext3[2].v[19], 3039u);
    EXPECT_EQ(tab.ext4[0], 4000u);  // these two from entry 0
    EXPECT_EQ(tab.ext5[1], 5001u);
    EXPECT_EQ(tab.texmat1[0], 7);
    EXPECT_EQ(tab.texmat1[1], 8);
}

// In each case one option is changed on an otherwise valid library of two materials. Too many
// materials, or more than the tables can hold, gives −1; a missing or mistyped section, or zero
// materials, gives −2.
TEST_F(MaterialLibrary, RefusedLibraries) {
    struct Case {
        const char* name;
        LibOptions options;
        int result;
    };
    const std::vector<Mat> two = {{"A", 0, ""}, {"B", 0, ""}};
    const Case cases[] = {
        {"too_many", LibOptions{.nmat = 10001, .only_nmat = true}, -1},
        {"no_long_names", LibOptions{.long_names = false}, -2},
        {"no_materials", LibOptions{.nmat = 0, .only_nmat = true}, -2},
        {"wrong_type", LibOptions{.koeff_type = 5}, -2},
        {"more_than_tables", LibOptions{.nmat = 9}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(std::string(c.name) + ".kvm", library(two, c.options));
        Tables tab(8);
        int16_t n = -1;
        EXPECT_EQ(matlib_read(path.c_str(), nullptr, &n, tab.t), c.result);
    }
    // The refusal of 10001 materials leaves this text in prompt 1.
    EXPECT_STREQ(input_prompt_text(1), "10000 load material");
    int16_t n = -1;
    Tables tab(8);
    write("ten_thousand_one.kvm", library(two, LibOptions{.nmat = 10001, .only_nmat = true}));
    EXPECT_EQ(matlib_read((dir_ + "/ten_thousand_one.kvm").c_str(), nullptr, &n, tab.t), -1);
    // The library is refused even so, and n is left at the cap of 10000.
    EXPECT_EQ(n, 10000);
    // A missing file gives −1, and so does a file with a project magic instead of a library magic.
    EXPECT_EQ(matlib_read((dir_ + "/none.kvm").c_str(), nullptr, &n, tab.t), -1);
    write("project.kvm", ContainerBuilder().magic("KAVRO_OB").standard_header());
    EXPECT_EQ(matlib_read((dir_ + "/project.kvm").c_str(), nullptr, &n, tab.t), -1);
}

TEST_F(MaterialLibrary, NamesAreCutAndConverted) {
    const std::string long_name = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
    const std::string path =
        write("names.kvm", library({{long_name, 0, ""}, {"Eiche \xC4", 0, ""}}));
    Tables tab(4);
    int16_t n = 0;
    ASSERT_EQ(matlib_read(path.c_str(), nullptr, &n, tab.t), 0);
    EXPECT_STREQ(tab.names[1].c, long_name.substr(0, 19).c_str());
    EXPECT_STREQ(tab.names[2].c, "Eiche \xC3\x84");  // code page 1252 to UTF-8

    // Listing names from entry 0, capped at the limit.
    char listed[4][20] = {};
    int count = 0;
    // With a limit of 1, only one name is listed, cut to 19 characters like the table names. A
    // missing file returns 0 and a file with an unknown magic returns 2.
    EXPECT_EQ(matlib_list_names(path.c_str(), listed, &count, 1), 1);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(listed[0], long_name.substr(0, 19).c_str());
    EXPECT_EQ(matlib_list_names((dir_ + "/none.kvm").c_str(), listed, &count, 4), 0);
    write("junk.kvm", ContainerBuilder().magic("NOTHING"));
    EXPECT_EQ(matlib_list_names((dir_ + "/junk.kvm").c_str(), listed, &count, 4), 2);
}

TEST_F(MaterialLibrary, UnreadableLongNamesFallBackToFixedNames) {
    ContainerBuilder b = library({{"Beech", 0, ""}}, LibOptions{.long_names = false});
    b.declared("MATLONGNAMES", 1, 40);  // listed, but no data
    const std::string path = write("declared.kvm", b);
    Tables tab(4);
    int16_t n = 0;
    ASSERT_EQ(matlib_read(path.c_str(), nullptr, &n, tab.t), 0);
    EXPECT_STREQ(tab.names[1].c, "Beech");
}

TEST_F(MaterialLibrary, MissingTexmat1ReadsAsZero) {
    const std::string path = write("plain.kvm", library({{"A", 0, ""}, {"B", 0, ""}}));
    Tables tab(4);
    int16_t n = 0;
    ASSERT_EQ(matlib_read(path.c_str(), nullptr, &n, tab.t), 0);
    // Without TEXMAT1, entries 0 to n − 1 are zeroed and nothing beyond them is written.
    EXPECT_EQ(tab.texmat1[0], 0);
    EXPECT_EQ(tab.texmat1[1], 0);
    EXPECT_EQ(tab.texmat1[2], -1);  // beyond n untouched
}

TEST_F(MaterialLibrary, ThumbnailsAreSwappedAndCounted) {
    const std::string path =
        write("thumbs.kvm", library({{"A", 0, ""}, {"B", 0, ""}, {"C", 0, ""}}));
    int bytes = 0;
    int16_t* sizes = nullptr;
    uint8_t* pixels = nullptr;
    // The allocation for three thumbnails returns 3. `bytes` is the size of one thumbnail's pixel
    // block: the third thumbnail's first byte is checked at 2 × bytes.
    ASSERT_EQ(matlib_alloc_thumbnails(3, &bytes, &sizes, &pixels), 3);
    EXPECT_EQ(bytes, 66048);
    int count = 0;
    EXPECT_EQ(matlib_read_thumbnails(&count, sizes, pixels, path.c_str()),
              2);  // A and C have both sizes
    EXPECT_EQ(count, 3);
    // The file stores the first pixel as 1, 0, 3. It reads back with the first and third bytes
    // swapped.
    EXPECT_EQ(pixels[0], 3);
    EXPECT_EQ(pixels[2], 1);
    EXPECT_EQ(pixels[66048 * 2], 3);
    // With count set to 1 beforehand, the call returns 1. An empty path returns −1.
    count = 1;
    EXPECT_EQ(matlib_read_thumbnails(&count, sizes, pixels, path.c_str()), 1);
    EXPECT_EQ(matlib_read_thumbnails(&count, sizes, pixels, ""), -1);
    const std::string bare =
        write("bare.kvm", library({{"A", 0, ""}}, LibOptions{.thumbnails = false}));
    count = 0;
    EXPECT_EQ(matlib_read_thumbnails(&count, sizes, pixels, bare.c_str()),
              1);  // sizes as they stand
    std::free(sizes);
    std::free(pixels);
    int w, h, block;
    matlib_thumbnail_geometry(&w, &h, &block);
    // The reported width, height and block size must agree at three bytes per pixel.
    EXPECT_EQ(w * h * 3, block);
}

// Holds n 1-based rows of 512-byte "library/material" paths together with the 260-byte texture
// names that the resolver fills. Row 0 is allocated but not used.
struct MaterialPaths {
    explicit MaterialPaths(int n)
        : paths(static_cast<size_t>(n) + 1), out(static_cast<size_t>(n) + 1) {}
    void set(int j, const std::string& p) {
        // Paths longer than 511 characters are cut, so each row keeps a terminator.
        std::snprintf(paths[j].c, sizeof paths[j].c, "%s", p.c_str());
    }
    int resolve() {
        return matlib_resolve_material_textures(static_cast<int>(paths.size()) - 1,
                                                reinterpret_cast<char(*)[260]>(out.data()),
                                                reinterpret_cast<const char(*)[512]>(paths.data()));
    }
    struct P {
        char c[512] = {};
    };
    struct O {
        char c[260] = {};
    };
    std::vector<P> paths;
    std::vector<O> out;
};

TEST_F(MaterialLibrary, MaterialPathsOfTwoLibrariesBothResolve) {
    const std::string a = write(
        "woods.kvm", library({{"Oak", 1, "C:\\tex\\oak.jpg"}, {"Ash", 1, "C:\\tex\\ash.jpg"}}));
    const std::string b = write(
        "metals.kvm", library({{"Steel", 3, "D:\\m\\steel.png"}, {"Glass", 0, "unused.png"}}));
    MaterialPaths mp(4);
    mp.set(1, b + "/Steel");
    mp.set(2, a + "/Ash");
    mp.set(3, a + "/Oak");
    mp.set(4, b + "/Glass");  // texture kind 0: resolved, no texture
    // A return of 0 means every path was resolved, including Glass, whose kind 0 gives an empty
    // texture name.
    EXPECT_EQ(mp.resolve(), 0);
    EXPECT_STREQ(mp.out[1].c, "D:\\m\\steel.png");
    EXPECT_STREQ(mp.out[2].c, "C:\\tex\\ash.jpg");
    EXPECT_STREQ(mp.out[3].c, "C:\\tex\\oak.jpg");
    EXPECT_STREQ(mp.out[4].c, "");

    // A stored Windows path to the library opens here too; an unknown material stays open.
    std::string stored = "C:" + a;
    for (char& c : stored)
        if (c == '/') c = '\\';
    MaterialPaths w(2);
    w.set(1, stored + "\\Oak");
    w.set(2, a + "/Walnut");
    // Walnut is not in the library, so its row stays empty and the call returns −3, while Oak is
    // still resolved.
    EXPECT_EQ(w.resolve(), -3);
    EXPECT_STREQ(w.out[1].c, "C:\\tex\\oak.jpg");
    EXPECT_STREQ(w.out[2].c, "");
}

TEST_F(MaterialLibrary, NoPathsOrNoReadableLibrary) {
    MaterialPaths empty(2);
    // No paths at all give −4. A path whose library cannot be read gives −2.
    EXPECT_EQ(empty.resolve(), -4);
    MaterialPaths missing(1);
    missing.set(1, dir_ + "/gone.kvm/Oak");
    EXPECT_EQ(missing.resolve(), -2);
}

// 250 one-material libraries are referenced, one per row. Only the first 200 are opened: rows 201
// to 250 stay empty, the result is −3, and a single message box reports the limit.
TEST_F(MaterialLibrary, AtMostTwoHundredLibraries) {
    MaterialPaths mp(250);
    for (int i = 1; i <= 250; ++i) {
        const std::string lib = write(
            "lib" + std::to_string(i) + ".kvm",
            library({{"M", 1, "t" + std::to_string(i) + ".png"}}, LibOptions{.thumbnails = false}));
        mp.set(i, lib + "/M");
    }
    EXPECT_EQ(mp.resolve(), -3);
    EXPECT_STREQ(mp.out[1].c, "t1.png");
    EXPECT_STREQ(mp.out[200].c, "t200.png");
    EXPECT_STREQ(mp.out[201].c, "");
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_EQ(platform_message_box_shown()[0].text,
              "Max. Limit of No. of Material files <200> attained");
}

// Paths are compared whole, ignoring letter case. The result is the 1-based position in the list,
// or 0 when no entry matches; a prefix such as "C:\lib\a" does not match.
TEST(MaterialLibraryList, FindLibraryIgnoresCase) {
    char list[3][260] = {"C:\\Lib\\a.kvm", "C:\\lib\\ab.kvm", "/x/y.kvm"};
    EXPECT_EQ(matlib_find_library(3, "c:\\lib\\AB.kvm", list), 2);
    EXPECT_EQ(matlib_find_library(3, "C:\\lib\\a", list), 0);
    EXPECT_EQ(matlib_find_library(3, "/x/y.kvm", list), 3);
}

}  // namespace KV_FILE_ID
