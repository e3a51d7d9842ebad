// The perspective side file ".per" of a saved project: the Document's
// perspective camera and its light sources grouped by type, in a fixed
// little-endian layout. The viewer writes it beside every snapshot and
// never reads it. Prefix projfile_.
//
// OFFSET  SIZE  DESCRIPTION
//      0    12  "KAVRO_PERSP" and a NUL
//     12     2  uint16 format number 76
//     14     8  double: the camera's image-plane distance
//     22     8  zero bytes
//     30   640  reserved: 16 blocks of 40 zero bytes
//    670     2  uint16 0
//    672    24  eye x, y, z
//    696    24  right vector of the view frame
//    720    24  up vector of the view frame
//    744     8  image width   |2 tan(angle / 2) x distance|
//    752     8  image height  |width / aspect|
//    760    24  target x, y, z
//    784     2  N1, the number of lights of type 1
// Then, each light list in the order of the light table:
//   type 1: N1 x (x, y, z, 1.0), N1 x (r, g, b), N1 x 0.0
//   separator: uint16 1, 2, 3, 4, 5
//   uint16 N2; type 2: N2 x (position, colour, direction, cone angle)
//   separator; uint16 N3; type 3: N3 x (position, k r, k g, k b)
//   separator; uint16 N4; type 4: N4 x (position, k r, k g, k b, direction, cone angle)
//   N3 + N4 doubles: the intensities I of the type-3, then the type-4 lights
//   N3 + N4 doubles: their factors k = 3 I^2 / (r + g + b), 1 for a colour sum
//     within the shared tolerance of 0
//   uint16 N5; type 5: N5 x (position, colour, intensity)
//   int32 0; int32 the camera block's focus mode (the block's second int)
// Without lights the file is 832 bytes long.
#pragma once

#include <cstdio>

struct Document;

// Writes the layout above into `file` and closes it. A camera block whose
// fit switch is on is fitted to the whole model first (and keeps the
// switch). 0; 1 when the first closing int cannot be written (the second
// is then left out).
int projfile_write_perspective_file(Document* doc, FILE* file);
