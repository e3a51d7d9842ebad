// Uploading a picture (4 bytes a pixel: blue, green, red, alpha; bottom row
// first) into a mipmapped GL texture, scaled down when a side exceeds a
// limit. The caller has the shared context current. Prefix ogl2_.
#pragma once

#include <cstdint>

// Creates the texture (when *name is 0) or re-specifies it: linear mipmap
// filters, repeat wrap. 1 when the picture was scaled down to the limit,
// 0 when it was uploaded as it is, -1 when the size is not positive or
// memory runs out (no texture made).
int ogl2_texture_upload(const std::uint8_t* pixels, int width, int height, int limit,
                        unsigned* name, int flag);
