// Material libraries: section containers with the magic "KVMAT001" holding,
// per material, a name, colour coefficients, texture kinds and texture file
// names, texture and extra parameters and a thumbnail. Read into the
// caller's tables for the display materials, read for names and thumbnails
// for the material picker, and used to turn material paths ("library path",
// separator, "material name") into texture file names. Prefix matlib_.
//
// Section contents for n materials (type: the container's element type):
//   4 NMAT          3   n
//   5 MATNAMES      1   n names of 20 bytes (read only without MATLONGNAMES)
//   6 KOEFF         7   21 doubles a material
//   7 TEXART        3   n first texture kinds (0 none), then n second values
//   8 TEXNAMES      1   n first, then n second texture names of 256 bytes
//   9 TEXPARS       7   one double a material
//  10 EXTPARS       5   n values, n x 20, n x 20, n values, n values
//  11 MINIMAT_SIZE  3   width and height of each thumbnail (both > 0: present)
//  12 MINIMAT_DATA  1   66048 bytes a material: up to 172 x 128 RGB pixels
//  13 TEXMAT1       3   one value a material (optional)
//  14 MATLONGNAMES  1   the n names, each ended by NUL; count = total bytes
// Names and texture names are in the Windows code page of the UI language in
// the file and UTF-8 in the tables. Texture names are kept as stored.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr int MATLIB_MAX_MATERIALS = 10000;
inline constexpr int MATLIB_MAX_LIBRARIES = 200;
inline constexpr int MATLIB_NAME_SIZE = 20;
inline constexpr int MATLIB_PATH_SIZE = 260;
inline constexpr int MATLIB_MATERIAL_PATH_SIZE = 512;
inline constexpr int MATLIB_THUMB_WIDTH = 172;
inline constexpr int MATLIB_THUMB_HEIGHT = 128;
inline constexpr int MATLIB_THUMB_BYTES = 66048;  // 172 x 128 x 3

// The caller's tables, each with `capacity` entries. Entry 0 holds no
// material, except in ext4, ext5 and texmat1, which are filled from entry 0.
// A null table is skipped (texmat1 null: TEXMAT1 not asked).
struct MaterialTables {
    int capacity = 0;
    char (*names)[MATLIB_NAME_SIZE] = nullptr;
    double* coefficients = nullptr;  // 21 a material
    int16_t* texture_kind1 = nullptr;
    int16_t* texture_kind2 = nullptr;
    char (*texture_name1)[MATLIB_PATH_SIZE] = nullptr;
    char (*texture_name2)[MATLIB_PATH_SIZE] = nullptr;
    double* texture_params = nullptr;
    uint32_t* ext1 = nullptr;
    uint32_t (*ext2)[20] = nullptr;
    uint32_t (*ext3)[20] = nullptr;
    uint32_t* ext4 = nullptr;
    uint32_t* ext5 = nullptr;
    int16_t* texmat1 = nullptr;
};

// Header, directory and NMAT of an open library: n; -1 the header or the
// directory cannot be read (or it is no material library); -2 no NMAT.
int matlib_open(FILE* file);
// Reads a library into the tables. 0; -1 cannot open or read, more than
// 10000 materials (prompt 5370), or more materials than the tables hold;
// -2 a section cannot be read or n is below 1. A file given open is left open.
int matlib_read(const char* file_name, FILE* open_file, int16_t* out_count, MaterialTables& tables);
// The names into names[1..n] (MATLONGNAMES, else MATNAMES). 0 or -1.
int matlib_read_name_sections(FILE* file, int n, char (*names)[MATLIB_NAME_SIZE]);
// The same answering -2 for any failure.
int matlib_read_names(FILE* file, int n, char (*names)[MATLIB_NAME_SIZE]);
// Names of a library into names[0..] (at most `limit`). 1; -1 names not
// read; 0 missing file, no materials or no NMAT; 2 header or directory bad.
int matlib_list_names(const char* file_name, char (*names)[MATLIB_NAME_SIZE], int* out_count,
                      int limit);
// Thumbnail sizes (pairs) and RGB blocks from entry 0, `*count` of them (all
// when 0 or not below n), red and blue exchanged into B, G, R order. The
// number with both sizes above 0; -1 no name or cannot open; -2 no data.
int matlib_read_thumbnails(int* count, int16_t* sizes, uint8_t* pixels, const char* file_name);
// Zeroed room for n thumbnails (free both with std::free); n, or -1.
int matlib_alloc_thumbnails(int n, int* bytes_per_thumbnail, int16_t** sizes, uint8_t** pixels);
void matlib_thumbnail_geometry(int* width, int* height, int* block_bytes);

// Turns material paths paths[1..count] into first texture names
// out[1..count] ("" for a material without texture). 0 all resolved; -3 some
// not; -2 no library could be read; -4 no entry held a path. At most 200
// libraries are collected (message 5348 beyond).
int matlib_resolve_material_textures(int count, char (*out)[MATLIB_PATH_SIZE],
                                     const char (*paths)[MATLIB_MATERIAL_PATH_SIZE]);
// Reads the library at `library` (one trailing separator dropped) for the
// lookup; matlib_read's result, -1 for an empty path.
int matlib_read_for_lookup(int ignored, const char* library, int16_t* out_count,
                           MaterialTables& tables);
// 1-based position of `path` among list[0..count-1], compared without regard
// to case; 0 when absent.
int matlib_find_library(int count, const char* path, const char (*list)[MATLIB_PATH_SIZE]);
