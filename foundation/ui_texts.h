// UI texts and the UI language. Every user-visible text is taken by string
// id from the string tables compiled into the program (resources/strings/),
// in the language chosen at start, falling back to English, then German.
// The language also gives the code of per-language file names and the date
// format. Callers: every module that shows text. Prefixes string_, lang_,
// ui_texts_; Setze_Sprache and Windows_vista keep their historic names.
#pragma once

#include <string>
#include <string_view>

// One text of a table: its id, its length in bytes and the UTF-8 text.
struct UiTextEntry {
    int id;
    int length;
    const char* text;
};

// The texts of one language, sorted by id; `entries` may be null when empty.
struct UiTextTable {
    int lang_id;
    const UiTextEntry* entries;
    int count;
};

// The generated tables, one per language, sorted by language id.
extern const UiTextTable kv_ui_text_tables[];
extern const int kv_ui_text_table_count;

// Language identifiers: primary language in the low 10 bits, sub-language above.
inline constexpr int kLangEnglish = 1033;
inline constexpr int kLangGerman = 1031;

// The text of string `id` in the current UI language, else English, else
// German (an empty text counts as missing); "" when no language has it. The
// text lives in a ring of ten slots: it stays valid for ten further calls.
// When `buffer` is given the text is also copied there: with `length` -1
// whole with its terminator (the caller guarantees the room), otherwise at
// most length - 1 bytes cut at a whole UTF-8 character, a terminator, and
// zero bytes up to `length`. A `length` of 0 or below -1 copies nothing.
const char* string_load_resource(int id, char* buffer, int length);

// The text of string `id` with its first "%s" replaced by `value`, whole
// however long the value is (a text without "%s" comes back as it stands).
std::string string_format_id(int id, std::string_view value);

// With -1 the current UI language identifier (1033 until one is chosen);
// any other value is stored and returned.
int lang_current_id(int id);

// The configured language: `LangID` (a string value) of the current user's
// SOFTWARE\Velmora, else of the machine's SOFTWARE\Velmora\KAVRO22.0 (both
// primary language numbers such as 7 or 9), else the system's language
// identifier, whole.
int lang_get_id();

// Choose the language (lang_get_id) and apply it: current UI language,
// default locale and the "C" numeric locale. `name` is used in the log line
// only. Called at start, before any window exists.
void Setze_Sprache(const char* name);

// Whether the thread UI language can be set as on the desktop systems of
// that version; false here, where there is no such version.
bool Windows_vista();

// The strftime date format of the configured language: "%m/%d/%Y" for
// English and Japanese, "%d. %m. %Y" for the others.
const char* lang_date_format();

// The code of the configured language in per-language file names ("deu",
// "eng", "HEB", "jp", ...).
const char* lang_code();

// Use other tables in place of the generated ones (tests); null restores
// the generated tables.
void ui_texts_set_tables(const UiTextTable* tables, int count);

// Release the text ring; the program's exit calls it.
void ui_texts_cleanup();
