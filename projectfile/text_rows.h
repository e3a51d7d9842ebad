// Fixed-width text rows of project-file sections. Texts are UTF-8 in memory;
// a row holds the code page of the UI language, NUL padded, as files made on
// Windows do. Prefix projfile_.
#pragma once

// Encodes a text into a row of `width` bytes: cut at a whole character so
// that a terminating 0 fits, the rest zero-filled. A null text gives an
// empty row.
void projfile_text_to_row(const char* text, char* row, int width);
// Decodes a row of `width` bytes (up to its first 0; a row without one is
// read whole, never beyond) into a field of `field_size` bytes: cut at a
// whole character, terminated, the rest zero-filled.
void projfile_text_from_row(const char* row, int width, char* field, int field_size);
