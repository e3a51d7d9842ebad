// Material library files ("KVMAT001") for the tests of the display
// materials, built with the container builder: per material its name,
// colour and coefficients, texture kind and flags, the two texture names,
// the texture parameter and the EXTPARS flags with the two texture sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "container_builder.h"

namespace kvtest {

struct LibraryMaterial {
    std::string name = {};
    double red = 0.5, green = 0.5, blue = 0.5;
    double coefficient7 = 2.0;  // KOEFF index 7
    int16_t texture_kind = 0;   // TEXART first value (mapping kind)
    int16_t texture_flags = 0;  // TEXART second value: 1 colour texture, 2 bump texture
    std::string texture = {};   // first texture name, with its '*' when it is one
    std::string bump = {};      // second texture name
    double texture_param = 0;   // TEXPARS
    uint32_t ext_flags = 0;     // EXTPARS flags: 8 tint, 0x10 texture size
    float texture_width = 0, texture_height = 0;
};

// The library's container.
ContainerBuilder material_library(const std::vector<LibraryMaterial>& materials);
// Writes it to `path`; answers the path.
std::string write_material_library(const std::string& path,
                                   const std::vector<LibraryMaterial>& materials);
// A PNG of one colour (r, g, b 0..255), width x height, written through the
// program's own image writer; answers the path.
std::string write_plain_png(const std::string& path, int width, int height, int r, int g, int b);

}  // namespace kvtest
