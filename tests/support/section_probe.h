// Looking into written project files from tests: where a section's data
// block lies, the first elements of a section, and one integer of a section
// changed in place to make a damaged file from a good one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "container_builder.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_container.h"

namespace kvtest {

// A reader state on the heap (it is large), set up for fread and fseeko.
struct ProbeReader {
    std::unique_ptr<ProjfileReader> r = std::make_unique<ProjfileReader>();
    ProbeReader() { projfile_reader_init(r.get()); }
    ProjfileReader* get() { return r.get(); }
    ProjfileReader* operator->() { return r.get(); }
};

// The data offset of a section (0: declared but never written, or absent).
inline int64_t section_offset(const std::vector<unsigned char>& bytes, int tag) {
    ProbeReader r;
    FILE* f = fixture_open(bytes);
    EXPECT_EQ(projfile_read_header(f, r.get()), 0);
    std::fclose(f);
    return r->slots[tag].offset;
}

// Elements 0..n-1 of a section.
template <class T>
std::vector<T> section_run(const std::vector<unsigned char>& bytes, int tag, int type, int64_t n) {
    ProbeReader r;
    std::vector<T> v(static_cast<size_t>(n));
    FILE* f = fixture_open(bytes);
    EXPECT_EQ(projfile_read_header(f, r.get()), 0);
    EXPECT_EQ(projfile_read_section(f, v.data(), 0, n - 1, type, tag, r.get()), 0) << "tag " << tag;
    std::fclose(f);
    return v;
}

// Integer k (from 0) of a section written by our writer (20-byte name fields).
inline void patch_section_int(std::vector<unsigned char>& bytes, int tag, int k, int32_t value) {
    const int64_t at = section_offset(bytes, tag);
    ASSERT_GT(at, 0) << "tag " << tag;
    std::memcpy(&bytes[static_cast<size_t>(at + PROJFILE_NAME_FIELD + 4 * int64_t{k})], &value, 4);
}

}  // namespace kvtest
