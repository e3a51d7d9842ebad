// Project files with plot sheets of the older layout for the fuzz seeds:
// sheets with a model view, a picture and a title block of lines and
// captions, laid out in the old columnar sections.
#pragma once

#include <string>
#include <vector>

#include "tests/plot/legacy_album_fixture.h"

namespace fuzz_seeds {

inline std::vector<legacy_album::Bytes> old_sheet_files() {
    using namespace legacy_album;
    OldFile f;
    for (int i = 0; i < 2; ++i) {
        OldSheet s = a3_sheet();
        s.name = "S" + std::to_string(i + 1);
        OldView model;
        model.kind = 5;
        model.reals[6] = 1000;
        model.reals[11] = 2000;
        model.reals[12] = 20;
        for (int k = 0; k < 16; k += 5) model.reals[13 + k] = 1;
        OldView picture;
        picture.kind = -1;
        picture.ints[1] = 800;
        picture.ints[3] = 600;
        picture.text = "logo.bmp";
        s.views = {model, picture};
        s.points = {{0, 0}, {185, 0}, {185, 57}};
        s.segments = {{1, 2, 1, 3}, {2, 3, 1, 2}};
        OldTitleText caption;
        caption.text = "Title " + s.name;
        caption.font = "Arial";
        s.titles = {caption};
        s.font_count = 1;
        f.sheets.push_back(s);
    }
    OldFile one;
    one.sheets.push_back(a3_sheet());
    return {f.bytes(), one.bytes()};
}

}  // namespace fuzz_seeds
