// Layer files: the default layer file written byte for byte as the golden
// file of this test, German keys under a German UI, the reader's defaults,
// key forms and refusals, the default places, and layer-state files with
// skipped sets. A failed write keeps the old file.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>

#include "foundation/paths.h"
#include "foundation/ui_texts.h"
#include "model/layer_files.h"
#include "model/layers.h"
#include "test_env.h"
#include "tests/model/model_fixture.h"

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kEnglish = 1033;
constexpr int kGerman = 1031;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spill(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct OwnedTable {
    LayerTable t{-1, {nullptr, nullptr, nullptr}, nullptr, nullptr, nullptr};
    OwnedTable() = default;
    OwnedTable(const OwnedTable&) = delete;
    OwnedTable& operator=(const OwnedTable&) = delete;
    ~OwnedTable() { doc_layer_table_free(&t); }
    LayerTable* operator->() { return &t; }
    LayerTable* get() { return &t; }
};

struct OwnedSets {
    LayerSetList l{};
    OwnedSets() = default;
    OwnedSets(const OwnedSets&) = delete;
    OwnedSets& operator=(const OwnedSets&) = delete;
    ~OwnedSets() { doc_layer_sets_free(&l); }
};

class LayerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        lang_current_id(kEnglish);
        dir_ = kv_test_fresh_dir("layer_files");
        ASSERT_EQ(doc_reset_layer_table(table_.get()), 0);
    }
    void TearDown() override {
        lang_current_id(kEnglish);
        unsetenv("HOME22");
        paths_cleanup();
    }
    std::string file(const char* name) const { return dir_ + "/" + name; }
    // A default file of the given body under "[Layer_info]" Version=1.
    std::string default_file(const std::string& body) {
        const std::string path = file("default.txt");
        spill(path, "[Layer_info]\r\nVersion=1\r\n" + body);
        return path;
    }
    // Every layer of the table marked, so that untouched layers show.
    void mark_all(OwnedTable& t) {
        for (int n = 1; n <= kLayerCount; ++n) {
            t->flags.visible[n] = t->flags.selectable[n] = t->flags.changeable[n] = '0';
            t->pens[n] = 3;
            t->linetypes[n] = 4;
            std::strcpy(t->names[n], "old");
        }
    }
    std::string dir_;
    OwnedTable table_;
};

TEST_F(LayerFiles, TheDefaultFileIsWrittenAsTheGoldenFileAndReadsBack) {
    std::strcpy(table_->names[3], "Fronts");
    table_->pens[3] = 7;
    table_->linetypes[3] = 2;
    std::strcpy(table_->names[10],
                "K\xC3\xBC"
                "che");  // "Küche"
    table_->pens[10] = 20;
    table_->linetypes[10] = 5;
    table_->flags.visible[4] = '0';  // switches are not written
    const std::string path = file("kavro_layer_default.txt");
    ASSERT_EQ(doc_layer_default_write(table_.get(), path.c_str()), 0);
    const std::string golden =
        slurp(std::string(KV_SOURCE_DIR) + "/tests/model/data/layer_default_eng.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(slurp(path), golden);

    OwnedTable back;
    ASSERT_EQ(doc_reset_layer_table(back.get()), 0);
    mark_all(back);
    ASSERT_EQ(doc_layer_default_read(back.get(), path.c_str()), 0);
    EXPECT_EQ(back->state, 1);
    for (int n = 1; n <= kLayerCount; ++n) {
        EXPECT_EQ(back->flags.visible[n], '1') << n;
        EXPECT_EQ(back->flags.selectable[n], '1') << n;
        EXPECT_EQ(back->flags.changeable[n], '1') << n;
        EXPECT_STREQ(back->names[n], table_->names[n]) << n;
        EXPECT_EQ(back->pens[n], table_->pens[n]) << n;
        EXPECT_EQ(back->linetypes[n], table_->linetypes[n]) << n;
    }
}

TEST_F(LayerFiles, AGermanUiWritesGermanKeys) {
    lang_current_id(kGerman);
    table_->pens[2] = 9;
    const std::string path = file("german.txt");
    ASSERT_EQ(doc_layer_default_write(table_.get(), path.c_str()), 0);
    const std::string text = slurp(path);
    EXPECT_NE(text.find("[Layer_info]\r\nVersion=1\r\nSprache=DEUTSCH\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Layer_2]\r\nName=002\r\nStift=9\r\nLinientyp=1\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Pen="), std::string::npos);
    // The reader follows the file, not the UI.
    lang_current_id(kEnglish);
    OwnedTable back;
    ASSERT_EQ(doc_reset_layer_table(back.get()), 0);
    ASSERT_EQ(doc_layer_default_read(back.get(), path.c_str()), 0);
    EXPECT_EQ(back->pens[2], 9);
}

TEST_F(LayerFiles, ReadingFillsWhatTheFileSaysAndDefaultsTheRest) {
    struct Case {
        const char* name;
        std::string body;  // after "[Layer_info]" Version=1
        int layer;
        const char* flags;  // visible, selectable, changeable
        int pen, linetype;
        const char* layer_name;
    } cases[] = {
        {"a count above 256 fills every layer", "NumberOfLayers=300\r\nSprache=ENGLISH\r\n", 256,
         "111", 5, 1, "256"},
        {"no defaults section, an empty layer section", "[Layer_7]\r\n", 7, "111", 5, 1, "007"},
        {"english in lower case selects the English keys",
         "Sprache=english\r\n[Layer_2]\r\nPen=9\r\nLinetype=3\r\nName = Carcass \r\n", 2, "111", 9,
         3, "Carcass"},
        {"German keys by default", "[Layer_2]\r\nStift=8\r\nPen=9\r\n", 2, "111", 8, 1, "002"},
        {"the defaults section", "[Vorgabewerte]\nSichtbar=0\nPickbar=7\nStift=11\n", 12, "011", 11,
         1, "012"},
        {"layer keys over the defaults",
         "[Vorgabewerte]\r\nSichtbar=0\r\n[Layer_5]\r\nSichtbar=2\r\nAenderbar=0\r\n", 5, "110", 5,
         1, "005"},
        {"a name in the code page",
         "[Layer_4]\r\nName=K\xFC"
         "che\r\n",
         4, "111", 5, 1,
         "K\xC3\xBC"
         "che"},
        {"a long name is cut at 63 bytes", "[Layer_4]\r\nName=" + std::string(70, 'x') + "\r\n", 4,
         "111", 5, 1, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"a pen beyond the pens", "[Layer_6]\r\nStift=99\r\nLinientyp=0\r\n", 6, "111", 5, 1,
         "006"},
        {"layers above the count stay", "Anzahl_Layer=2\r\n", 3, "000", 3, 4, "old"},
    };
    for (const Case& c : cases) {
        OwnedTable t;
        ASSERT_EQ(doc_reset_layer_table(t.get()), 0);
        mark_all(t);
        ASSERT_EQ(doc_layer_default_read(t.get(), default_file(c.body).c_str()), 0) << c.name;
        const char got[4] = {t->flags.visible[c.layer], t->flags.selectable[c.layer],
                             t->flags.changeable[c.layer], 0};
        EXPECT_STREQ(got, c.flags) << c.name;
        EXPECT_EQ(t->pens[c.layer], c.pen) << c.name;
        EXPECT_EQ(t->linetypes[c.layer], c.linetype) << c.name;
        EXPECT_STREQ(t->names[c.layer], c.layer_name) << c.name;
    }
}

TEST_F(LayerFiles, AMissingFileOrAnotherVersionChangesNothing) {
    mark_all(table_);
    spill(file("v2.txt"), "[Layer_info]\r\nVersion=2\r\n[Layer_1]\r\nName=new\r\n");
    spill(file("none.txt"), "[Layer_1]\r\nName=new\r\n");
    for (const char* name : {"missing.txt", "v2.txt", "none.txt"}) {
        EXPECT_EQ(doc_layer_default_read(table_.get(), file(name).c_str()), -1) << name;
        EXPECT_STREQ(table_->names[1], "old") << name;
        EXPECT_EQ(table_->pens[1], 3) << name;
    }
}

TEST_F(LayerFiles, ATableWithoutColumnsIsAllocated) {
    OwnedTable t;
    ASSERT_EQ(doc_layer_default_read(t.get(), default_file("[Layer_1]\r\nName=A\r\n").c_str()), 0);
    EXPECT_EQ(t->state, 1);
    EXPECT_STREQ(t->names[1], "A");
    EXPECT_STREQ(t->names[2], "002");
    EXPECT_EQ(t->pens[2], 5);
    OwnedTable none;
    EXPECT_EQ(doc_layer_default_write(none.get(), file("x.txt").c_str()), -1);
    EXPECT_FALSE(fs::exists(file("x.txt")));
}

TEST_F(LayerFiles, WithoutANameTheFilesLieInThePerUserFolder) {
    setenv("HOME22", dir_.c_str(), 1);
    paths_cleanup();
    table_->pens[1] = 6;
    ASSERT_EQ(doc_layer_default_write(table_.get(), nullptr), 0);
    EXPECT_TRUE(fs::is_regular_file(file("kavro_layer_default.txt")));
    OwnedTable back;
    ASSERT_EQ(doc_layer_default_read(back.get(), nullptr), 0);
    EXPECT_EQ(back->pens[1], 6);

    char path[512];
    ASSERT_EQ(doc_layer_states_default_path(path, sizeof path), 0);
    EXPECT_EQ(std::string(path), file("kavro_layer_states.txt"));
    char small[8];
    EXPECT_EQ(doc_layer_states_default_path(small, sizeof small), -1);
}

TEST_F(LayerFiles, AFailedWriteKeepsTheOldFile) {
    const std::string path = file("kept.txt");
    spill(path, "old content\r\n");
    // The file system refuses every byte past the 1000th, for root as well.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const int result = doc_layer_default_write(table_.get(), path.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(slurp(path), "old content\r\n");
    // A folder path through a regular file fails for every user.
    const std::string through = path + "/sub/default.txt";
    EXPECT_EQ(doc_layer_default_write(table_.get(), through.c_str()), -1);
    EXPECT_EQ(slurp(path), "old content\r\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

// ---- layer-state files ---------------------------------------------------------------

void make_sets(LayerSetList* l) {
    ASSERT_EQ(doc_layer_sets_resize(l, 3), 0);
    const char* names[] = {"", "Carcass only", "skipped",
                           "K\xC3\xBC"
                           "che"};
    for (int s = 1; s <= 3; ++s) {
        std::strcpy(l->sets[s].name, names[s]);
        std::memset(l->sets[s].flags.visible + 1, '1', kLayerCount);
        std::memset(l->sets[s].flags.selectable + 1, '1', kLayerCount);
        std::memset(l->sets[s].flags.changeable + 1, '1', kLayerCount);
    }
    l->sets[1].status = 1;
    l->sets[1].flags.visible[5] = '0';
    l->sets[2].status = -1;
    l->sets[3].flags.selectable[256] = '0';
    l->sets[3].flags.changeable[1] = '0';
}

TEST_F(LayerFiles, LayerStatesSkipUnsavedSetsAndReadBack) {
    OwnedSets sets;
    make_sets(&sets.l);
    const std::string path = file("states.txt");
    ASSERT_EQ(doc_layer_states_write(&sets.l, path.c_str()), 0);
    const std::string text = slurp(path);
    EXPECT_EQ(text.find(";" + std::string(79, '*') + "\r\n"), 0u);
    EXPECT_NE(text.find(";*   Layer States"), std::string::npos);
    EXPECT_NE(text.find("[Layer_status_info]\r\nVersion=2\r\nSprache=ENGLISH\r\n"
                        "Number_of_status=2\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n[Layer_status_02]\r\nStatus_Name=K\xFC"
                        "che\r\n"
                        "Status_Status=0\r\n\r\n[Status_02_Layer_001]\r\nVisible=1\r\n"
                        "Pickable=1\r\nChangeable=0\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Layer_status_03"), std::string::npos);
    EXPECT_EQ(text.find("skipped"), std::string::npos);

    OwnedSets back;
    ASSERT_EQ(doc_layer_states_read(&back.l, path.c_str()), 0);
    ASSERT_EQ(back.l.count, 2);
    EXPECT_STREQ(back.l.sets[1].name, "Carcass only");
    EXPECT_EQ(back.l.sets[1].status, 1);
    EXPECT_EQ(back.l.sets[1].flags.visible[5], '0');
    EXPECT_EQ(back.l.sets[1].flags.visible[6], '1');
    EXPECT_STREQ(back.l.sets[2].name,
                 "K\xC3\xBC"
                 "che");
    EXPECT_EQ(back.l.sets[2].status, 0);
    EXPECT_EQ(back.l.sets[2].flags.selectable[256], '0');
    EXPECT_EQ(back.l.sets[2].flags.changeable[1], '0');
    EXPECT_EQ(std::string(back.l.sets[2].flags.visible + 1), std::string(kLayerCount, '1'));
}

TEST_F(LayerFiles, LayerStatesUnderAGermanUiAndTheirDefaults) {
    lang_current_id(kGerman);
    OwnedSets sets;
    make_sets(&sets.l);
    const std::string path = file("states_de.txt");
    ASSERT_EQ(doc_layer_states_write(&sets.l, path.c_str()), 0);
    const std::string text = slurp(path);
    EXPECT_NE(text.find("Sprache=DEUTSCH\r\nAnzahl_Status=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("Sichtbar=1\r\nPickbar=1\r\nAenderbar=0\r\n"), std::string::npos);
    OwnedSets back;
    ASSERT_EQ(doc_layer_states_read(&back.l, path.c_str()), 0);
    EXPECT_EQ(back.l.count, 2);
    EXPECT_EQ(back.l.sets[2].flags.changeable[1], '0');

    // Missing keys take the defaults: names "Layer Set %02d", the switches
    // of the defaults section.
    spill(file("sparse.txt"),
          "[Layer_status_info]\nVersion=2\nAnzahl_Status=3\n[Vorgabewerte]\nPickbar=0\n"
          "[Status_03_Layer_004]\nPickbar=1\n");
    ASSERT_EQ(doc_layer_states_read(&back.l, file("sparse.txt").c_str()), 0);
    ASSERT_EQ(back.l.count, 3);
    EXPECT_STREQ(back.l.sets[3].name, "Layer Set 03");
    EXPECT_EQ(back.l.sets[3].flags.selectable[3], '0');
    EXPECT_EQ(back.l.sets[3].flags.selectable[4], '1');
    EXPECT_EQ(back.l.sets[3].flags.visible[3], '1');
}

TEST_F(LayerFiles, LayerStateRefusalsAndTheEmptyList) {
    OwnedSets sets;
    make_sets(&sets.l);
    spill(file("v1.txt"), "[Layer_status_info]\r\nVersion=1\r\nNumber_of_status=1\r\n");
    for (const char* name : {"v1.txt", "missing.txt"}) {
        EXPECT_EQ(doc_layer_states_read(&sets.l, file(name).c_str()), -1) << name;
        EXPECT_EQ(sets.l.count, 3) << name;
        EXPECT_STREQ(sets.l.sets[1].name, "Carcass only") << name;
    }
    // A count far beyond what the file holds is not believed.
    spill(file("huge.txt"), "[Layer_status_info]\r\nVersion=2\r\nAnzahl_Status=2000000000\r\n");
    ASSERT_EQ(doc_layer_states_read(&sets.l, file("huge.txt").c_str()), 0);
    EXPECT_EQ(sets.l.count, 256);

    OwnedSets empty;
    EXPECT_EQ(doc_layer_states_write(&empty.l, file("empty.txt").c_str()), 0);
    EXPECT_FALSE(fs::exists(file("empty.txt")));
}

}  // namespace KV_FILE_ID
