// Uploading a picture (4 bytes a pixel: blue, green, red, alpha; bottom row
// first) into a new mipmapped GL texture whose sides are powers of two,
// halved until neither exceeds a limit. With framebuffer objects (flag 0)
// the picture is scaled by drawing it into a power-of-two texture; otherwise
// (or with flag 1) GLU builds the mipmaps. The texture repeats and filters
// linearly between mipmap levels. Runs in whichever GL context is current
// (all contexts share their textures); the GL state it touches is restored.
// Prefix ogl2_.
#pragma once

#include <cstdint>

// Makes the texture and stores its name in *name (any name held there before
// is not touched). 1 when the picture was scaled down to the limit (0 = no
// limit), 0 when it kept its power-of-two size, -1 when the size is not
// positive or no texture could be made.
int ogl2_texture_upload(const std::uint8_t* pixels, int width, int height, int limit,
                        unsigned* name, int flag);
// The power of two nearest to n (1 for n below 2); a tie keeps the smaller.
int ogl2_nearest_power_of_two(int n);
