// The two textures that live for the whole run: the star sprite that marks
// points and the soft drop shadow of plot sheets. Created at start-up in
// the shared context, deleted at exit (declared for the shell in
// shell_services.h). Prefix ogl2_.
#pragma once

#include <cstdint>

inline constexpr int kStarSpriteSize = 32;
inline constexpr int kShadowSize = 256;
inline constexpr int kShadowLevels = 9;  // 256, 128, ... 1 texels square

// The GL names, 0 before creation and after deletion.
unsigned ogl2_point_sprite_texture();
unsigned ogl2_shadow_texture();

// The star sprite's RGBA texels, row 0 first: white, opaque inside a
// five-pointed star, transparent outside.
void ogl2_star_sprite_pixels(std::uint8_t out[kStarSpriteSize * kStarSpriteSize * 4]);
// A smaller level of the sprite from the one above it (`size` texels
// square, RGBA): each texel the bilinear sample at the centre of its 2x2
// block, as glGenerateMipmap of Mesa's software driver makes it, bit for bit.
void ogl2_sprite_half_level(const std::uint8_t* rgba, int size, std::uint8_t* out);
// Level 0 of the shadow: alpha T(x, y) at out[y * 256 + x]. Opaque towards
// (255, 0), fading to nothing at x = 0 and y = 255, and symmetric:
// T(x, y) = T(255 - y, 255 - x).
void ogl2_shadow_alpha(std::uint8_t out[kShadowSize * kShadowSize]);
// A further level: block averages of level 0 (rounded), size = 256 >> level.
void ogl2_shadow_level(const std::uint8_t* level0, int level, std::uint8_t* out);
