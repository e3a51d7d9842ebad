// Number texts and the temporary-file commit of the file plot devices.
#include "plot/plot_file_out.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/file_replace.h"

void plot_out_fixed(std::FILE* f, double value, int places) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, places);
    if (r.ec != std::errc()) {
        std::fputs("0", f);
        return;
    }
    // "-0.0" and its like read as zero to every reader; printf writes them too.
    std::fwrite(buf, 1, static_cast<std::size_t>(r.ptr - buf), f);
}

void plot_out_int(std::FILE* f, long long value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::fwrite(buf, 1, static_cast<std::size_t>(r.ptr - buf), f);
}

int plot_out_open(const char* path, PlotOutFile* out) {
    *out = PlotOutFile{};
    if (path == nullptr || *path == '\0') return -1;
    out->path = path;
    // A new file without a name until it is complete, where the file system
    // allows: an export cut short leaves nothing behind.
    std::string temp;
    const int fd = platform_replace_create(out->path, &temp);
    if (fd < 0) return -1;
    out->file = fdopen(fd, "wb");
    if (out->file == nullptr) {
        close(fd);
        if (!temp.empty()) std::remove(temp.c_str());
        return -1;
    }
    out->temp = temp;
    return 0;
}

int plot_out_commit(PlotOutFile* out) {
    if (out->file == nullptr) return -1;
    bool ok = std::fflush(out->file) == 0 && std::ferror(out->file) == 0;
    // The new file is readable by its owner only; an export is an ordinary
    // document.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fileno(out->file), 0666 & ~mask) != 0) ok = false;
    if (ok && !platform_replace_name(fileno(out->file), out->path, &out->temp)) ok = false;
    if (std::fclose(out->file) != 0) ok = false;
    out->file = nullptr;
    if (ok && std::rename(out->temp.c_str(), out->path.c_str()) != 0) ok = false;
    if (!ok && !out->temp.empty()) std::remove(out->temp.c_str());
    out->temp.clear();
    return ok ? 0 : -1;
}
