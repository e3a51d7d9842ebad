// Bounded text functions (see bounded_text.h).
#include "platform/bounded_text.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

int platform_strcpy_s(char* dst, size_t size, const char* src) {
    if (dst == nullptr || size == 0) return EINVAL;
    if (src == nullptr) {
        dst[0] = '\0';
        return EINVAL;
    }
    const size_t n = std::strlen(src);
    if (n >= size) {
        dst[0] = '\0';
        return ERANGE;
    }
    std::memmove(dst, src, n + 1);
    return 0;
}

int platform_strcat_s(char* dst, size_t size, const char* src) {
    if (dst == nullptr || size == 0) return EINVAL;
    const size_t have = strnlen(dst, size);
    if (src == nullptr || have == size) {
        // No terminator inside the field: it is not a text.
        dst[0] = '\0';
        return EINVAL;
    }
    const size_t n = std::strlen(src);
    if (have + n >= size) {
        dst[0] = '\0';
        return ERANGE;
    }
    std::memmove(dst + have, src, n + 1);
    return 0;
}

int platform_sprintf_s(char* dst, size_t size, const char* format, ...) {
    if (dst == nullptr || size == 0 || format == nullptr) {
        errno = EINVAL;
        return -1;
    }
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(dst, size, format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        dst[0] = '\0';
        errno = ERANGE;
        return -1;
    }
    return n;
}
