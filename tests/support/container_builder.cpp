// Byte-level builder of section containers for the reader tests.
#include "container_builder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kvtest {

namespace {

// Writes the low `size` bytes of v, most significant first when big; e.g. v = 0x0102 with size 2
// gives 01 02 big-endian and 02 01 little-endian.
void put(std::vector<unsigned char>& out, uint64_t v, int size, bool big) {
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (big ? size - 1 - i : i);
        out.push_back(static_cast<unsigned char>(v >> shift));
    }
}

// Writes exactly n bytes: the name cut at n or padded with zeros, so "FILETYPE" with n = 20 gives
// 8 letters and 12 zeros.
void put_name(std::vector<unsigned char>& out, const std::string& name, int n) {
    for (int i = 0; i < n; ++i)
        out.push_back(i < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[i]) : 0);
}

}  // namespace

ContainerBuilder& ContainerBuilder::magic(std::string m) {
    magic_ = std::move(m);
    return *this;
}
ContainerBuilder& ContainerBuilder::byte_order(std::string bom) {
    bom_ = std::move(bom);
    return *this;
}
ContainerBuilder& ContainerBuilder::name_len(int n) {
    name_len_ = n;
    return *this;
}

ContainerBuilder& ContainerBuilder::standard_header(const std::string& kind) {
    // Eight int16_t values make a section of 2-byte elements whose directory count defaults to 8.
    section<int16_t>("DATATYPES", 3, {1, 1, 2, 4, 4, 4, 8, 2});
    return text_section("FILETYPE", kind, 20);
}

ContainerBuilder& ContainerBuilder::text_section(const std::string& name, const std::string& text,
                                                 int width) {
    // The text is cut or zero-padded to width one-byte elements, so the directory count defaults
    // to width.
    std::vector<char> v(static_cast<size_t>(width), '\0');
    std::copy_n(text.begin(), std::min<size_t>(text.size(), v.size()), v.begin());
    return section<char>(name, 1, v);
}

ContainerBuilder& ContainerBuilder::declared(const std::string& name, int type, int64_t c) {
    // Unwritten, the section gets no data block and its directory offset defaults to 0.
    FixtureSection s;
    s.name = name;
    s.type = type;
    s.written = false;
    s.dir_count = c;
    sections_.push_back(std::move(s));
    return *this;
}

// Each override changes only sections_.back(), so at least one section must have been added
// before.
ContainerBuilder& ContainerBuilder::count(int64_t c) {
    sections_.back().dir_count = c;
    return *this;
}
ContainerBuilder& ContainerBuilder::offset(int64_t o) {
    sections_.back().dir_offset = o;
    return *this;
}
ContainerBuilder& ContainerBuilder::block_name(const std::string& n) {
    sections_.back().block_name = n;
    return *this;
}
ContainerBuilder& ContainerBuilder::x64(int entry_size) {
    sections_.back().x64 = true;
    sections_.back().x64_size = entry_size;
    return *this;
}
ContainerBuilder& ContainerBuilder::trailer(const std::vector<unsigned char>& bytes) {
    trailer_ = bytes;
    return *this;
}

std::vector<unsigned char> ContainerBuilder::bytes() const {
    // Any byte-order mark not starting with 'I', the empty one included, gives big-endian output.
    const bool big = bom_.empty() || bom_[0] != 'I';
    const int n = name_len_;
    // Where the data blocks land.
    int64_t pos = 13;
    for (const auto& s : sections_) {
        if (!s.x64) {
            // A plain entry is name + type 2 + count 4 + offset 4, e.g. 30 bytes for n = 20.
            pos += n + 10;
        } else {
            // An overridden entry size only changes what the reader skips; the
            // builder still lays out the real entry, then pads it to E when longer.
            pos += std::max(s.x64_size < 0 ? n + 26 : s.x64_size, n + 26);
        }
    }
    // Each written block takes a name plus its data; e.g. n = 20 and two plain entries put the
    // first block at 13 + 60 = 73, and with 16 data bytes the next at 73 + 36 = 109.
    std::vector<int64_t> offsets;
    for (const auto& s : sections_) {
        offsets.push_back(s.written ? pos : 0);
        if (s.written) pos += n + static_cast<int64_t>(s.data.size());
    }

    std::vector<unsigned char> out;
    put_name(out, magic_, 8);
    out.push_back(0);
    put_name(out, bom_, 2);
    put(out, static_cast<uint16_t>(n), 2, big);
    for (size_t i = 0; i < sections_.size(); ++i) {
        const auto& s = sections_[i];
        const int64_t c =
            s.dir_count.value_or(static_cast<int64_t>(s.data.size()) / std::max(1, s.elem_size));
        const int64_t o = s.dir_offset.value_or(offsets[i]);
        if (!s.x64) {
            put_name(out, s.name, n);
            put(out, static_cast<uint16_t>(s.type), 2, big);
            // Plain entries keep only the low 32 bits of count and offset.
            put(out, static_cast<uint32_t>(c), 4, big);
            put(out, static_cast<uint32_t>(o), 4, big);
        } else {
            // An X64 entry is 8 bytes of marker and size before the name, then type 2, count 8,
            // offset 8: n + 26 bytes; a smaller E still writes all of it.
            const int e = s.x64_size < 0 ? n + 26 : s.x64_size;
            const size_t start = out.size();
            out.insert(out.end(), {'X', '6', '4', 0});
            put(out, static_cast<uint16_t>(e), 2, big);
            put(out, 0xBEEF, 2, big);
            put_name(out, s.name, n);
            put(out, static_cast<uint16_t>(s.type), 2, big);
            put(out, static_cast<uint64_t>(c), 8, big);
            put(out, static_cast<uint64_t>(o), 8, big);
            while (out.size() - start < static_cast<size_t>(e)) out.push_back(0xEE);
        }
    }
    for (const auto& s : sections_) {
        if (!s.written) continue;
        put_name(out, s.block_name.empty() ? s.name : s.block_name, n);
        // Bytes are reversed within each element for big-endian output; a trailing partial element
        // is dropped.
        for (size_t k = 0; k + s.elem_size <= s.data.size(); k += s.elem_size) {
            for (int b = 0; b < s.elem_size; ++b) {
                // Elements are given in host (little-endian) order.
                out.push_back(s.data[k + (big ? s.elem_size - 1 - b : b)]);
            }
        }
    }
    // The trailer follows the last data block, or the directory when no block is written.
    out.insert(out.end(), trailer_.begin(), trailer_.end());
    return out;
}

std::string ContainerBuilder::write_file(const std::string& path) const {
    const auto b = bytes();
    FILE* f = std::fopen(path.c_str(), "wb");
    // Only a failed open throws; the bytes written are not checked.
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return path;
}

FILE* fixture_open(const std::vector<unsigned char>& bytes) {
    FILE* f = std::tmpfile();
    if (!f) return nullptr;
    // On a short write or failed flush the file is closed and null returned; on success the caller
    // owns the stream, which the C library removes on close.
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) {
        std::fclose(f);
        return nullptr;
    }
    std::rewind(f);
    return f;
}

std::vector<unsigned char> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so the range is empty.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void put_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    // trunc drops any earlier content, so the file holds exactly the given bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kvtest
