// Replacing a file through a new file in its folder (POSIX).
#include "platform/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// The longest part of the target's name a temporary name repeats: with the
// dot, the marker, a process id and the random part it stays below the 255
// bytes a name may have.
constexpr size_t kNameKept = 200;
constexpr const char* kMarker = ".kvsave-";

void split(const std::string& path, std::string* dir, std::string* name) {
    const size_t slash = path.rfind('/');
    *dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the process `pid` is gone: only a definite "no such process"
// counts, a process of another user is still there.
bool process_ended(long pid) {
    if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of `path` that processes which have ended
// left behind. Those of running processes (a save under way) stay.
void remove_leftovers(const std::string& path) {
    std::string dir, name;
    split(path, &dir, &name);
    const std::string prefix = platform_replace_temp_prefix(path).substr(dir.size());
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (const dirent* e = readdir(d)) {
        const std::string entry = e->d_name;
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        // PID-XXXXXX: digits, a dash, six characters.
        const char* rest = entry.c_str() + prefix.size();
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(rest, &end, 10);
        if (errno != 0 || end == rest || *end != '-' || std::strlen(end + 1) != 6) continue;
        if (!process_ended(pid)) continue;
        struct stat st {};
        const std::string full = dir + entry;
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(full.c_str());
    }
    closedir(d);
}

// A name for the new file that no other file has: the prefix, this
// process's id and six random characters.
std::string random_name(const std::string& path) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = platform_replace_temp_prefix(path) + std::to_string(getpid()) + "-";
    for (int k = 0; k < 6; ++k) name += kChars[random() % (sizeof kChars - 1)];
    return name;
}

// Whether unnamed files can be named later: through the process's
// descriptor links in /proc.
bool can_name_later() {
    static const bool proc = access("/proc/self/fd", X_OK) == 0;
    return proc;
}

}  // namespace

std::string platform_replace_temp_prefix(const std::string& path) {
    std::string dir, name;
    split(path, &dir, &name);
    if (name.size() > kNameKept) {
        // Cut at a whole UTF-8 character.
        size_t n = kNameKept;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
        name.resize(n);
    }
    return dir + "." + name + kMarker;
}

int platform_replace_create(const std::string& path, std::string* temp_path) {
    temp_path->clear();
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    remove_leftovers(path);
    std::string dir, name;
    split(path, &dir, &name);
    if (can_name_later()) {
        const int fd =
            ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        // A file system without unnamed files: a named one below.
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = random_name(path);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *temp_path = std::move(temp);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool platform_replace_name(int fd, const std::string& path, std::string* temp_path) {
    if (!temp_path->empty()) return true;
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = random_name(path);
        if (linkat(AT_FDCWD, link.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            *temp_path = std::move(temp);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool platform_replace_folder_takes_file(const std::string& path) {
    std::string temp;
    const int fd = platform_replace_create(path, &temp);
    if (fd < 0) return false;
    close(fd);
    if (!temp.empty()) unlink(temp.c_str());
    return true;
}

ReplaceFile::~ReplaceFile() {
    platform_replace_discard(this);
}

bool platform_replace_open(ReplaceFile* file, std::string_view path) {
    platform_replace_discard(file);
    if (path.empty()) return false;
    file->path = std::string(path);
    // The new file lives in the target's folder so that the rename never
    // crosses a file system.
    std::string temp;
    const int fd = platform_replace_create(file->path, &temp);
    if (fd < 0) return false;
    file->stream = fdopen(fd, "wb");
    if (!file->stream) {
        close(fd);
        if (!temp.empty()) unlink(temp.c_str());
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
        // The new file is made with 0600: take the old file's mode, else
        // what a new file gets under the current umask.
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
    if (ok) ok = platform_replace_name(fileno(f), file->path, &file->temp_path);
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(file->temp_path.c_str(), file->path.c_str()) == 0;
    if (!ok && !file->temp_path.empty()) unlink(file->temp_path.c_str());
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
