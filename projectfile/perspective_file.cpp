// The perspective side file (layout in perspective_file.h): written byte by
// byte in little-endian order, whatever the host's.
#include "projectfile/perspective_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/degree_math.h"
#include "model/document.h"
#include "model/lights.h"
#include "projectfile/services_used.h"

namespace {

// Format number written as the uint16 at offset 12, right after the 12-byte magic.
constexpr uint16_t kFormatNumber = 76;
// 8 + 16 * 40 = 648 zero bytes, covering offsets 22 to 669, so the uint16 0 that follows lands at
// 670.
constexpr int kReservedBytes = 8 + 16 * 40;  // the zeros at 22 and the reserved blocks at 30

// The file's bytes, gathered before they are written in one go.
class LittleEndian {
public:
    // Low byte first, so the layout stays little-endian whatever the host's byte order is.
    void u16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void i32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<uint8_t>(u >> (8 * k)));
    }
    // The double's bit pattern is copied into an integer and emitted low byte first, eight bytes
    // per value.
    void f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        for (int k = 0; k < 8; ++k) bytes_.push_back(static_cast<uint8_t>(u >> (8 * k)));
    }
    void f64s(const double* v, int n) {
        for (int i = 0; i < n; ++i) f64(v[i]);
    }
    void raw(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
    }
    void zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    void separator() {
        // Ten bytes, the uint16 values 1 to 5, between the light lists of types 1, 2, 3 and 4.
        for (uint16_t v = 1; v <= 5; ++v) u16(v);
    }
    // Writes what was gathered and starts again; true when all went out.
    bool flush(FILE* f) {
        // An empty buffer counts as written. Either way the buffer is cleared, so the next flush
        // starts from nothing.
        const bool ok =
            bytes_.empty() || std::fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
        bytes_.clear();
        return ok;
    }

private:
    std::vector<uint8_t> bytes_;
};

// The lights of one type in the order of the light table.
std::vector<int> lights_of_type(const Document& doc, int type) {
    // Light indices run from 1 to the table's count. The order of the light table is kept inside
    // each type.
    std::vector<int> out;
    for (int i = 1; i <= doc.lights.count; ++i)
        if (doc_light_type(doc, i) == type) out.push_back(i);
    return out;
}

struct LightValues {
    double position[3];
    double colour[3];
    double direction[3];
    double cone;
    double intensity;
    double k;  // the factor of types 3 and 4
};

LightValues light_values(const Document& doc, int i) {
    // Value-initialised, so every field starts at 0 before the getters fill it.
    LightValues v{};
    doc_light_position(doc, i, &v.position[0], &v.position[1], &v.position[2]);
    doc_light_colour(doc, i, &v.colour[0], &v.colour[1], &v.colour[2]);
    doc_light_direction(doc, i, &v.direction[0], &v.direction[1], &v.direction[2]);
    v.cone = doc_light_cone_angle(doc, i);
    v.intensity = doc_light_intensity(doc, i);
    const double sum = v.colour[0] + v.colour[1] + v.colour[2];
    // Dividing by a colour sum within tolerance of 0 is avoided, and k falls back to 1. For colour
    // (1, 1, 1) and intensity 2: sum 3, k = 3 * 2 * 2 / 3 = 4.
    v.k = std::fabs(sum) > geom_tolerance ? 3.0 * v.intensity * v.intensity / sum : 1.0;
    return v;
}

// The count of a list as its 16-bit field holds it.
uint16_t count16(const std::vector<int>& list) {
    // The count is cast to the 16-bit field the layout gives each list.
    return static_cast<uint16_t>(list.size());
}

}  // namespace

int projfile_write_perspective_file(Document* doc, FILE* file) {
    ViewParams* block = view_camera_block(doc);
    // A camera that still follows the model is fitted to it first.
    const bool refit = view_camera_block_flag(block, -1) == 1;
    // View_camera_block_flag with -1 is used here only to read the switch.
    if (refit) projfile_perspective_zoom_extents(doc);
    double size[2];
    // The image size must be stored in the block before the frame and the view vectors are derived
    // from it.
    view_params_window_size(block, size);
    block->image_width = size[0];
    block->image_height = size[1];
    view_params_frame(block);
    double right[3], up[3], direction[3];
    view_frame_from_direction(right, up, direction, block);

    LittleEndian out;
    // Eleven characters and the NUL fill the 12 bytes, and sizeof writes the NUL too.
    static const char kMagic[12] = "KAVRO_PERSP";
    out.raw(kMagic, sizeof kMagic);
    out.u16(kFormatNumber);
    out.f64(block->distance);
    out.zeros(kReservedBytes);
    out.u16(0);
    out.f64s(block->eye, 3);
    out.f64s(right, 3);
    out.f64s(up, 3);
    out.f64(block->image_width);
    out.f64(block->image_height);
    out.f64s(block->target, 3);

    const Document& d = *doc;
    const std::vector<int> suns = lights_of_type(d, 1);
    out.u16(count16(suns));
    for (int i : suns) {
        const LightValues v = light_values(d, i);
        out.f64s(v.position, 3);
        // A fourth component of 1.0 follows each sun's x, y, z.
        out.f64(1.0);
    }
    // The colours of the sun lights follow all positions, in the same order, then one 0.0 per sun.
    for (int i : suns) out.f64s(light_values(d, i).colour, 3);
    for (size_t n = 0; n < suns.size(); ++n) out.f64(0.0);
    out.separator();

    const std::vector<int> spots = lights_of_type(d, 2);
    out.u16(count16(spots));
    for (int i : spots) {
        const LightValues v = light_values(d, i);
        out.f64s(v.position, 3);
        out.f64s(v.colour, 3);
        out.f64s(v.direction, 3);
        out.f64(v.cone);
    }
    out.separator();

    const std::vector<int> points = lights_of_type(d, 3);
    out.u16(count16(points));
    for (int i : points) {
        const LightValues v = light_values(d, i);
        out.f64s(v.position, 3);
        // Type-3 and type-4 colours are written scaled by each light's factor k.
        for (double c : v.colour) out.f64(v.k * c);
    }
    out.separator();

    const std::vector<int> beams = lights_of_type(d, 4);
    out.u16(count16(beams));
    for (int i : beams) {
        const LightValues v = light_values(d, i);
        out.f64s(v.position, 3);
        for (double c : v.colour) out.f64(v.k * c);
        out.f64s(v.direction, 3);
        out.f64(v.cone);
    }
    // The intensities and then the factors of the type-3 and type-4 lights come after the type-4
    // list, with type 3 first in each pass.
    for (int i : points) out.f64(light_values(d, i).intensity);
    for (int i : beams) out.f64(light_values(d, i).intensity);
    for (int i : points) out.f64(light_values(d, i).k);
    for (int i : beams) out.f64(light_values(d, i).k);

    const std::vector<int> areas = lights_of_type(d, 5);
    out.u16(count16(areas));
    for (int i : areas) {
        const LightValues v = light_values(d, i);
        out.f64s(v.position, 3);
        out.f64s(v.colour, 3);
        out.f64(v.intensity);
    }
    // Everything up to the type-5 list goes out here, before the two closing ints are written and
    // checked.
    out.flush(file);

    out.i32(0);
    // When the first closing int cannot be written, the file is closed and 1 returned, and the
    // focus mode is left out.
    if (!out.flush(file)) {
        std::fclose(file);
        return 1;
    }
    out.i32(block->typ_von_abstand);
    out.flush(file);
    // Turns the fit switch back on after the refit at 113.
    if (refit) view_camera_block_flag(block, 1);
    // The file is closed on both return paths, so the caller must not close it again.
    std::fclose(file);
    return 0;
}
