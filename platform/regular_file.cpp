// Opening regular files for reading (POSIX).
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

FILE* platform_open_regular(std::string_view path, const char* mode, RegularFileFault* fault) {
    RegularFileFault why = RegularFileFault::none;
    // The outcome is gathered in `why` and `f` and stored through `fault` only at the end, so
    // every branch, the empty path included, reports in one place.
    FILE* f = nullptr;
    if (path.empty()) {
        errno = ENOENT;
        why = RegularFileFault::missing;
    } else {
        // Non-blocking, so that opening a pipe does not wait for a writer;
        // the flag is cleared again once the file is known to be regular.
        const std::string p(path);
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (fd < 0) {
            // ENOENT or ENOTDIR (a part of the path is not a folder) count as missing, EACCES or
            // EPERM as no permission; any other code is unreadable, with errno left as open set
            // it.
            why = errno == ENOENT || errno == ENOTDIR ? RegularFileFault::missing
                  : errno == EACCES || errno == EPERM ? RegularFileFault::no_permission
                                                      : RegularFileFault::unreadable;
        } else if (::fstat(fd, &st) != 0) {
            // close may change errno, so the code from fstat is saved and put back for the caller.
            const int e = errno;
            ::close(fd);
            errno = e;
            why = RegularFileFault::unreadable;
        } else if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
            why = S_ISDIR(st.st_mode) ? RegularFileFault::folder : RegularFileFault::not_regular;
        } else {
            // Clearing O_NONBLOCK makes later stdio reads block as usual; if F_GETFL fails the
            // flag stays set.
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            // A null mode becomes "rb". Once fdopen succeeds the FILE owns the descriptor, and
            // fclose closes it.
            f = ::fdopen(fd, mode ? mode : "rb");
            if (!f) {
                const int e = errno;
                ::close(fd);
                errno = e;
                why = RegularFileFault::unreadable;
            }
        }
    }
    if (fault) *fault = why;
    return f;
}
