// Small string utilities shared by the whole program: bounded copies that
// never split a character, searches, upper case and trimming into static
// strings, wildcard matching, the last components of a path and the
// clean-up of display names (the '$' marker, the NOFLAT marker, the workshop
// separator). Texts are UTF-8 and every function steps by whole characters;
// comparisons are exact (case-sensitive). UI thread only: results returned
// as `static` live until the next call of the same function.
// Prefixes string_, path_.
#pragma once

struct Document;

// The marker character that display names leave out.
inline constexpr char kStringMarkerChar = '$';
// The workshop separator used when a Document's own one is absent from a
// name: underscore, section sign, underscore ("_§_").
inline constexpr const char* kStringDefaultSeparator = "_\xC2\xA7_";

// Copies the longest run of whole characters of text shorter than size bytes
// and terminates it; buffer[size - 1] is always 0. A null text leaves the
// buffer untouched. Answers size.
int string_copy_bounded(char* buffer, const char* text, int size);
// Copies the first count characters and terminates; answers the address of
// the terminator. The caller's buffer must hold them.
char* string_copy_chars(char* buffer, const char* text, int count);
// 1-based byte position of the first occurrence of part; 0 when part is
// empty or absent.
int string_find_pos(const char* text, const char* part);
// Every stored text read from a file passes through here: the one place
// where a conversion of stored texts would apply. Answers its argument.
const char* string_passthrough(const char* text);
// Upper case by character (static).
const char* string_upper_static(const char* text);
// Copy without white space (blanks, tabs, line ends) at both ends (static).
const char* string_trim_static(const char* text);
// The font face name (at most 31 bytes, cut at a whole character), "Arial"
// for an empty or null name (static).
const char* string_font_name_or_default(const char* name);
// Removes leading blanks (the blank character only) in place.
void string_strip_leading_blanks(char* text);
// Copy without any kStringMarkerChar (static, any length).
const char* string_remove_marker_char(const char* text);
// Removes, once, the first of "(NOFLAT)", "(Noflat)", "(noflat)", "NOFLAT",
// "Noflat", "noflat" that occurs (tried in this order) in place.
void string_strip_noflat(char* name);
// 1-based position of the Document's workshop separator in text; when that
// is empty or absent, of kStringDefaultSeparator; 0 when neither occurs.
int string_find_separator(const Document& doc, const char* text);
// The same with the Document's separator given.
int string_find_separator_in(const char* separator, const char* text);
// 0 when name matches pattern ('*' matches any run of characters, also none),
// 1 otherwise.
int string_match_wildcard(const char* pattern, const char* name);
// count 1: the text after the last '/' or '\' (the file name); count 0: after
// the second-to-last (last folder and file name). A separator in the very
// first character is not seen. Copied with string_copy_bounded into a
// buffer of buffer_size bytes. 0, or -1 with an empty buffer when there are
// too few separators or count is neither 0 nor 1. An empty path gives an
// empty buffer and 0.
int path_last_components(const char* path, char* buffer, int count, int buffer_size);
// The text that path_last_components with count 1 copies, inside the path
// itself: after its last '/' or '\' (not seen in the first character).
// Null for a null or empty path and for one without such a separator.
const char* path_last_component_in(const char* path);
