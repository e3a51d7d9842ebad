// Decoding of device-independent bitmaps (BMP files) on Qt's BMP reader.
// The image layer checks the file's headers itself and hands the whole file
// here to be decoded. Prefix platform_bitmap_.
#pragma once

#include <cstddef>
#include <cstdint>

// Decode a whole BMP file held in memory into 32-bit pixels, bytes in the
// order blue, green, red, alpha, bottom row first, rows of 4 x width bytes,
// alpha 255. `alloc` makes the output block (it receives width and height and
// answers null when out of memory). Answers 0; -1 when the block cannot be
// made; -3 when the data do not decode.
int platform_bitmap_decode(const uint8_t* file, size_t size, int* width, int* height,
                           uint8_t** pixels, uint8_t* (*alloc)(int width, int height));
