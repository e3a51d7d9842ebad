// Byte layout of the section container, for the reader and writer in
// section_container.cpp and for tests that build files byte by byte. All
// multi-byte values are little endian as written; a file whose byte-order
// field does not start with 'I' holds them big endian. Offsets in bytes.
#pragma once

// File
//   OFFSET  SIZE  DESCRIPTION
//   0       9     magic: 8 ASCII characters and a NUL ("KAVRO_OB" projects and
//                 the parts-list default file, "KVMAT001" material libraries)
//   9       2     byte-order field: "II" little endian (always written), else big endian
//   11      2     name-field length N, unsigned 16-bit (the writer writes 20)
//   13      ...   directory: one entry per declared section, in declaration order
//   ...     ...   data blocks, in the order they were written
//
// Directory entry, 32-bit layout (the only one written; N + 10 bytes)
//   OFFSET  SIZE  DESCRIPTION
//   0       N     section name, ASCII, NUL padded (N characters leave no NUL)
//   N       2     element type 1..8, unsigned 16-bit
//   N+2     4     element count, signed 32-bit
//   N+6     4     data offset: absolute position of the data block, 0 while unwritten
//
// Directory entry, "X64" layout (read, never written; E bytes)
//   OFFSET  SIZE      DESCRIPTION
//   0       4         "X64" and a NUL
//   4       2         entry size E, unsigned 16-bit, at least N + 26
//   6       2         reserved, ignored
//   8       N         section name, NUL padded
//   8+N     2         element type
//   10+N    8         element count, 64-bit
//   18+N    8         data offset, 64-bit
//   26+N    E-N-26    skipped
//
// The reader tells the two layouts apart entry by entry by the first four
// bytes. The directory ends where the first data block begins: the scan
// stops at the smallest positive data offset seen, or after 10000 entries.
//
// Data block of a section, at its data offset
//   OFFSET  SIZE          DESCRIPTION
//   0       N             the section name again, NUL padded (checked on every read)
//   N       count x size  the elements, packed, no alignment or padding
//
// Element types: 1 char (1 byte), 2 byte (1), 3 int16 (2), 4 int32 (4),
// 5 uint32 (4), 6 4-byte value (4), 7 double (8), 8 UTF-16 unit (2); types
// 9 and 10 have size 0 and are only declared. Every file carries the sizes
// of types 1..8 as section DATATYPES (tag 1, eight int16 values), the file
// kind as FILETYPE (tag 2, 20 characters, "OBJEKT" in projects) and an empty
// OTHERINFO (tag 3).

#include <cstdint>

namespace projfile_format {

inline constexpr int kMagicBytes = 9;  // magic and its NUL
inline constexpr int kByteOrderAt = 9;
inline constexpr int kNameLenAt = 11;
inline constexpr int kDirectoryAt = 13;  // first directory entry
inline constexpr int kEntryTypeAt = 20;  // 32-bit entry with N = 20
inline constexpr int kEntryCountAt = 22;
inline constexpr int kEntryOffsetAt = 26;
inline constexpr int kEntryBytes = 30;     // N + 10 with N = 20
inline constexpr int kX64FixedBytes = 26;  // an "X64" entry holds at least N + 26 bytes
inline constexpr int kMinNameLen = 4;      // the first four bytes tell the entry layouts apart

}  // namespace projfile_format
