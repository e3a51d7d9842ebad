// Byte-level builder of section containers, for reader tests that need files
// our writer never makes: big-endian files, "X64" directory entries, name
// fields other than 20 bytes, unknown or misspelt names, damaged counts and
// offsets. Sections are laid out as: header, directory, data blocks in the
// order added; every field can be overridden afterwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

struct FixtureSection {
    std::string name;                   // directory name (cut or padded to N)
    std::string block_name;             // name at the data block; empty: same as name
    int type = 0;                       // directory type
    int elem_size = 1;                  // bytes per element of `data`
    std::vector<unsigned char> data;    // elements in host order, packed
    std::optional<int64_t> dir_count;   // default: number of elements
    std::optional<int64_t> dir_offset;  // default: where the block lands (0 when unwritten)
    bool written = true;                // false: no data block
    bool x64 = false;                   // "X64" directory entry
    int x64_size = -1;                  // entry size E; -1: N + 26
};

class ContainerBuilder {
public:
    ContainerBuilder& magic(std::string m);
    ContainerBuilder& byte_order(
        std::string bom);  // "II" or "MM" (anything not starting with 'I' is big endian)
    ContainerBuilder& name_len(int n);

    // DATATYPES (1, 1, 2, 4, 4, 4, 8, 2) and FILETYPE ("OBJEKT" padded to 20).
    ContainerBuilder& standard_header(const std::string& kind = "OBJEKT");

    template <typename T>
    ContainerBuilder& section(const std::string& name, int type, const std::vector<T>& values) {
        FixtureSection s;
        s.name = name;
        s.type = type;
        s.elem_size = static_cast<int>(sizeof(T));
        s.data.resize(values.size() * sizeof(T));
        if (!values.empty()) std::memcpy(s.data.data(), values.data(), s.data.size());
        sections_.push_back(std::move(s));
        return *this;
    }
    ContainerBuilder& text_section(const std::string& name, const std::string& text, int width);
    // A directory entry with no data block (offset 0).
    ContainerBuilder& declared(const std::string& name, int type, int64_t count);

    // Overrides of the section added last.
    ContainerBuilder& count(int64_t c);
    ContainerBuilder& offset(int64_t o);
    ContainerBuilder& block_name(const std::string& n);
    ContainerBuilder& x64(int entry_size = -1);

    // Bytes appended after the last data block.
    ContainerBuilder& trailer(const std::vector<unsigned char>& bytes);

    std::vector<unsigned char> bytes() const;
    // Writes the bytes to a file and returns its path.
    std::string write_file(const std::string& path) const;

private:
    std::string magic_ = "KAVRO_OB";
    std::string bom_ = "II";
    int name_len_ = 20;
    std::vector<FixtureSection> sections_;
    std::vector<unsigned char> trailer_;
};

// A stream over a copy of the bytes in an unnamed temporary file, at its
// start: a real file, as the viewer reads, so that the reader's paths for
// files (its read window among them) run on every fixture.
FILE* fixture_open(const std::vector<unsigned char>& bytes);

// The whole content of a file (empty when it cannot be read), and a file
// replaced by the given bytes.
std::vector<unsigned char> file_bytes(const std::string& path);
void put_file(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace kvtest
