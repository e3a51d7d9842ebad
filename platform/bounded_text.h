// Bounded copy, append and format into fixed-size text fields. A destination
// that is too small is left empty and the call reports ERANGE; the caller goes
// on with the empty text. Only fields whose size is fixed by a stored format
// or a stated contract use these; everything else uses std::string.
// Prefix platform_.
#pragma once

#include <cstddef>
#include <cstdint>

// The policy for a call these functions cannot carry out: before it returns
// its error, the installed handler is called with errno set (ERANGE: the
// destination is too small; EINVAL: a null or empty argument). The handler
// may return, and the call then returns its error, or end the process.
// Without a handler the calls just return. Answers the previous handler.
using PlatformInvalidParameterHandler = void (*)(const char* expression, const char* function,
                                                 const char* file, unsigned line,
                                                 uintptr_t reserved);
PlatformInvalidParameterHandler platform_set_invalid_parameter_handler(
    PlatformInvalidParameterHandler handler);

// 0, or ERANGE (too small: dst becomes ""), or EINVAL (null dst or size 0:
// nothing written; null src: dst becomes "").
int platform_strcpy_s(char* dst, size_t size, const char* src);
int platform_strcat_s(char* dst, size_t size, const char* src);
// The number of characters written, or -1 with errno ERANGE and dst "" when
// the result does not fit (EINVAL for a null dst, size 0 or null format).
int platform_sprintf_s(char* dst, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
