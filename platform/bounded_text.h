// Bounded copy, append and format into fixed-size text fields. A destination
// that is too small is left empty and the call reports ERANGE; the caller goes
// on with the empty text. Only fields whose size is fixed by a stored format
// or a stated contract use these; everything else uses std::string.
// Prefix platform_.
#pragma once

#include <cstddef>

// 0, or ERANGE (too small: dst becomes ""), or EINVAL (null dst or size 0:
// nothing written; null src: dst becomes "").
int platform_strcpy_s(char* dst, size_t size, const char* src);
int platform_strcat_s(char* dst, size_t size, const char* src);
// The number of characters written, or -1 with errno ERANGE and dst "" when
// the result does not fit (EINVAL for a null dst, size 0 or null format).
int platform_sprintf_s(char* dst, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
