// The program started without a project takes its layers from the user's
// default layer file when there is one, and keeps the default layers when
// there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "foundation/paths.h"
#include "model/document.h"
#include "model/layers.h"
#include "started_app.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

class LayerDefaultAtStart : public StartedApp {
protected:
    void SetUp() override {
        const std::string home = kv_test_fresh_dir("layer_default_home");
        if (with_file_)
            std::ofstream(home + "/kavro_layer_default.txt", std::ios::binary)
                << "; the user's layers\r\n[Layer_info]\r\nVersion=1\r\nSprache=ENGLISH\r\n"
                   "\r\n[Layer_3]\r\nName=Fronts\r\nPen=7\r\nLinetype=2\r\n";
        setenv("HOME22", home.c_str(), 1);
        paths_cleanup();
        StartedApp::SetUp();
    }
    void TearDown() override {
        StartedApp::TearDown();
        unsetenv("HOME22");
        paths_cleanup();
    }
    bool with_file_ = true;
};

class NoLayerDefaultAtStart : public LayerDefaultAtStart {
protected:
    void SetUp() override {
        with_file_ = false;
        LayerDefaultAtStart::SetUp();
    }
};

TEST_F(LayerDefaultAtStart, LayersComeFromTheDefaultFile) {
    EXPECT_STREQ(doc_layer_name(theDocument, 3), "Fronts");
    EXPECT_EQ(doc_layer_pen(theDocument, 3), 7);
    EXPECT_EQ(doc_layer_linetype(theDocument, 3), 2);
    // Layers the file does not name take its defaults.
    EXPECT_STREQ(doc_layer_name(theDocument, 4), "004");
    EXPECT_EQ(doc_layer_pen(theDocument, 4), 5);
    EXPECT_EQ(doc_layer_is_visible(theDocument, 3, 0, 0), 1);
}

TEST_F(NoLayerDefaultAtStart, LayersKeepTheirDefaults) {
    EXPECT_STREQ(doc_layer_name(theDocument, 3), "003");
    EXPECT_EQ(doc_layer_pen(theDocument, 3), 1);
    EXPECT_EQ(doc_layer_linetype(theDocument, 3), 1);
}

}  // namespace KV_FILE_ID
