// Locale services: the system's language as a Windows language identifier
// (primary language in the low 10 bits, sub-language above: de_DE 1031,
// en_US 1033, pt_PT 2070), the program's UI locale, the user's short date,
// the kernel version, and the collation of texts in the user's locale
// without regard to case. Numbers are always formatted in the "C" locale
// elsewhere; nothing here touches LC_NUMERIC. Prefix platform_.
#pragma once

#include <string>
#include <string_view>

// The system's default language identifier. Languages without a known
// identifier answer 1033 (English, United States).
int platform_system_language_id();

// Make the system answer as if its locale were `name` ("de_DE", "en_US");
// an empty name returns to the real system locale. For tests: it changes
// platform_system_language_id and platform_format_date_short.
void platform_set_system_locale_for_test(std::string_view name);

// Make the locale of language identifier `lang_id` the program's default
// locale (texts and dates that Qt formats for the UI). Unknown identifiers
// leave the default unchanged and answer false.
bool platform_set_ui_locale(int lang_id);

// The date in the user's short date format (two-digit years widened to four).
std::string platform_format_date_short(int year, int month, int day);

// Major and minor number of the running kernel; false when unknown.
bool platform_kernel_version(int* major, int* minor);

// ---- text collation: the user's locale, case ignored -----------------------------

// -1, 0 or +1 as a before, equal to or after b (UTF-8 texts).
int platform_compare_text_locale(const char* a, const char* b);
// A key that orders the text as platform_compare_text_locale does; null
// for a null text. Freed with platform_free_sort_key.
void* platform_text_sort_key(const char* text);
// -1, 0 or +1 by two keys of platform_text_sort_key.
int platform_compare_sort_keys(const void* a, const void* b);
void platform_free_sort_key(void* key);
