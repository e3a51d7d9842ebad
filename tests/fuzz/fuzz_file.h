// The bytes of a fuzz input as a file with a path, held in memory
// (memfd_create); readers open it by that path like any regular file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct FuzzFile {
    int fd = -1;
    std::string path;
    FuzzFile(const uint8_t* data, size_t size) {
        fd = memfd_create("kv_fuzz", MFD_CLOEXEC);
        if (fd < 0) return;
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    ~FuzzFile() {
        if (fd >= 0) ::close(fd);
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;
    bool ok() const { return fd >= 0; }
};
