// Text code conversion. Texts in memory are UTF-8; the system's wide
// interfaces and some formats need UTF-16, and fixed-length text fields of
// project files, libraries and side files hold the Windows code page of the
// UI language. Conversions into shared static buffers (prefix string_) and at
// the file boundary (prefix text_). UI thread only: the buffers are shared;
// the two code-page field conversions alone may run on any thread.
//
// Buffers of the string_ conversions (each result valid until the next call
// of a function that uses the same buffer):
//   wide    string_to_wide_acp, string_utf8_to_wide: a static 256-unit buffer
//           for texts of up to 255 units, a heap buffer beyond (freed by the
//           next call of either and by string_free_conversion_buffers);
//   narrow  string_from_wide_acp, string_wide_to_utf8: the same with a static
//           256-byte buffer, so only one narrow result exists at a time;
//   string_to_wide_static and string_from_wide_static own one growing
//           buffer each.
// Conversions never report errors: they answer the empty text (or null for
// the growing buffers).
#pragma once

#include <string>
#include <string_view>

// ---- UTF-8 <-> UTF-16 into shared buffers -------------------------------------------------

// UTF-8 text to UTF-16. length < 0: the text's own length (0 for null).
// The terminated text is converted; a text longer than `length` bytes gives
// the empty text. Malformed UTF-8 bytes become U+FFFD.
const char16_t* string_to_wide_acp(const char* text, int length);
// UTF-16 to UTF-8; an unpaired surrogate becomes "_".
const char* string_from_wide_acp(const char16_t* wide);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD (no "_").
const char* string_wide_to_utf8(const char16_t* wide);
// UTF-8 to UTF-16 (string_to_wide_acp of the whole text).
const char16_t* string_utf8_to_wide(const char* text);
// UTF-16 units of a UTF-8 text without the terminator (0 for null).
int string_wide_length(const char* text);
// Frees both heap buffers (and the growing ones); called at exit.
void string_free_conversion_buffers();

// The first `length` bytes (-1: the whole text) of a UTF-8 text as UTF-16 in
// a growing buffer, cut at a whole character. Null text: frees the buffer,
// answers null. A failed growth answers null and keeps the old buffer.
const char16_t* string_to_wide_static(const char* text, int length);
// The first `length` units (-1: the whole text) of a UTF-16 text as UTF-8 in
// a growing buffer, the same way.
const char* string_from_wide_static(const char16_t* wide, int length);

// ---- file boundary: Windows code pages ------------------------------------------------------

// Code page of the fixed-length text fields for a UI language id: 1252 for
// the Western languages (and any id not listed), 1250 for 1045, 1251 for
// 1049, 1253 for 1032, 1255 for 1037, 1256 for 1025.
int text_codepage_for_language(int language_id);
// True for the code pages above (1250, 1251, 1252, 1253, 1255, 1256).
bool text_codepage_supported(int codepage);

// Encodes UTF-8 into a field of `width` bytes in the code page: a character
// the code page cannot hold (or a malformed byte) becomes "_"; the text is
// cut at a whole character so that it and a terminating 0 fit; the rest of
// the field is zero-filled. Answers the bytes written before the 0.
int text_to_codepage_field(std::string_view utf8, int codepage, char* field, int width);
// Decodes a field of at most `width` bytes (up to its first 0) into UTF-8; a
// byte the code page does not define becomes "_".
std::string text_from_codepage_field(const char* field, int width, int codepage);

// UTF-16LE fields: `width` counts units; the same cutting and zero-fill.
int text_to_utf16le_field(std::string_view utf8, char* field, int width_units);
std::string text_from_utf16le_field(const char* field, int width_units);

// UTF-8 cut to at most max_bytes bytes at a whole character.
std::string_view text_cut_utf8(std::string_view utf8, std::size_t max_bytes);

// Appends the UTF-8 form of one code point.
void text_append_utf8(std::string& out, char32_t cp);

// Whole texts between UTF-8 and UTF-16 without loss: a malformed UTF-8 byte
// becomes U+FFFD, an unpaired surrogate "_".
std::u16string text_utf8_to_utf16(std::string_view utf8);
std::string text_utf16_to_utf8(std::u16string_view utf16);
