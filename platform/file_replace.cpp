// Replacing a file through a temporary file in its folder (POSIX).
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

ReplaceFile::~ReplaceFile() {
    platform_replace_discard(this);
}

bool platform_replace_open(ReplaceFile* file, std::string_view path) {
    platform_replace_discard(file);
    if (path.empty()) return false;
    file->path = std::string(path);
    // The temporary file lives in the target's folder so that the rename
    // never crosses a file system.
    std::string temp = file->path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    file->stream = fdopen(fd, "wb");
    if (!file->stream) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    file->temp_path = std::move(temp);
    return true;
}

bool platform_replace_commit(ReplaceFile* file) {
    if (!file->stream) return false;
    FILE* f = file->stream;
    file->stream = nullptr;
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (ok) {
        // mkostemp gives 0600: take the old file's mode, else what a new
        // file gets under the current umask.
        struct stat old {};
        mode_t mode = 0;
        if (stat(file->path.c_str(), &old) == 0) {
            mode = old.st_mode & 07777;
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        ok = fchmod(fileno(f), mode) == 0 && fsync(fileno(f)) == 0;
    }
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(file->temp_path.c_str(), file->path.c_str()) == 0;
    if (!ok) unlink(file->temp_path.c_str());
    file->temp_path.clear();
    return ok;
}

void platform_replace_discard(ReplaceFile* file) {
    if (file->stream) {
        std::fclose(file->stream);
        file->stream = nullptr;
    }
    if (!file->temp_path.empty()) {
        unlink(file->temp_path.c_str());
        file->temp_path.clear();
    }
}
