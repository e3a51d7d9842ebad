// Text output of the file plot devices (HPGL, SVG): numbers written as
// printf's "%.Nf" would write them in the "C" locale, whatever locale the
// desktop gave the process, and the write-then-rename that keeps a failed
// export from leaving half a file. Prefix plot_out_.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Appends value with `places` decimals ("%.*f" in the "C" locale).
void plot_out_fixed(std::FILE* f, double value, int places);
void plot_out_int(std::FILE* f, long long value);
inline void plot_out_str(std::FILE* f, std::string_view s) {
    std::fwrite(s.data(), 1, s.size(), f);
}

// A new file written beside `path` (see platform/file_replace.h: it has no
// name while it is written, where the file system allows; `temp` is empty
// then) and put in its place by plot_out_commit; dropped (the older file
// kept) when a write failed.
struct PlotOutFile {
    std::FILE* file = nullptr;
    std::string path;
    std::string temp;
};
// 0 with out->file open for writing; -1 when the file cannot be made.
int plot_out_open(const char* path, PlotOutFile* out);
// Flushes, closes and renames: 0; -1 when a write, the close or the rename
// failed (the temporary file is removed then).
int plot_out_commit(PlotOutFile* out);
