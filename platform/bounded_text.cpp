// Bounded text functions (see bounded_text.h).
#include "platform/bounded_text.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// One handler serves all three calls; while it is null, a failure only sets errno.
PlatformInvalidParameterHandler g_handler = nullptr;

// Reports a failed call to the handler with errno set to `error`; answers
// the error for the caller to return.
int report(int error, const char* expression, const char* function) {
    // errno is set before the handler runs so the handler sees the error, and set again afterwards
    // because the handler may change it.
    errno = error;
    // Only the expression and the function name carry information; the line is always 0.
    if (g_handler) g_handler(expression, function, __FILE__, 0, 0);
    errno = error;
    return error;
}

}  // namespace

PlatformInvalidParameterHandler platform_set_invalid_parameter_handler(
    PlatformInvalidParameterHandler handler) {
    const PlatformInvalidParameterHandler previous = g_handler;
    g_handler = handler;
    return previous;
}

int platform_strcpy_s(char* dst, size_t size, const char* src) {
    if (dst == nullptr || size == 0) return report(EINVAL, "dst", __func__);
    if (src == nullptr) {
        dst[0] = '\0';
        return report(EINVAL, "src", __func__);
    }
    const size_t n = std::strlen(src);
    if (n >= size) {
        dst[0] = '\0';
        return report(ERANGE, "size", __func__);
    }
    // n + 1 bytes copy the terminator as well.
    std::memmove(dst, src, n + 1);
    return 0;
}

int platform_strcat_s(char* dst, size_t size, const char* src) {
    if (dst == nullptr || size == 0) return report(EINVAL, "dst", __func__);
    // strnlen never reads past size, so a field with no terminator inside size gives have == size.
    const size_t have = strnlen(dst, size);
    if (src == nullptr || have == size) {
        // No terminator inside the field: it is not a text.
        dst[0] = '\0';
        return report(EINVAL, "src", __func__);
    }
    const size_t n = std::strlen(src);
    // Example: size 8 holding "abcde" (have 5) and src "xyz" (n 3): 5 + 3 = 8 leaves no room for
    // the terminator, so the call returns ERANGE and dst becomes "".
    if (have + n >= size) {
        dst[0] = '\0';
        return report(ERANGE, "size", __func__);
    }
    std::memmove(dst + have, src, n + 1);
    return 0;
}

int platform_sprintf_s(char* dst, size_t size, const char* format, ...) {
    if (dst == nullptr || size == 0 || format == nullptr) {
        report(EINVAL, "format", __func__);
        return -1;
    }
    va_list args;
    va_start(args, format);
    // vsnprintf answers the length the full result needs, so n >= size means the output was cut.
    // For example, size 4 and "abcd" give n 4, which is an error.
    const int n = std::vsnprintf(dst, size, format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        dst[0] = '\0';
        report(ERANGE, "size", __func__);
        return -1;
    }
    return n;
}
