// The project preview images: rendered through the 3D view into memory,
// encoded as PNG, written as two sections, dropped after the save.
#include "projectfile/thumbnails.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/image_file.h"
#include "foundation/renderer_records.h"
#include "foundation/return_codes.h"
#include "model/drawing_units.h"
#include "model/services_used.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "projectfile/services_used.h"

namespace {

// The five slots: size in pixels (width = height) and the pen width set of
// the rendering (thin lines for the small images, wider for the large).
struct SlotSpec {
    int size;
    int pen_width_set;
};
constexpr SlotSpec kSlots[5] = {{96, -1}, {128, -1}, {256, -1}, {512, -2}, {1024, -2}};

// Objects, edges, solid, shaded, anti-aliasing, hatching, hatching islands
// and materials: the display of a preview without a view to copy it from.
constexpr uint32_t kDefaultFlags = kRenderObjects | kRenderEdges | kRenderSolid | kRenderShaded |
                                   kRenderAntialias | kRenderHatching | kRenderHatchIslands |
                                   kRenderMaterials;
static_assert(kDefaultFlags == 92485);

// An unset pitch or yaw: the camera takes the default axonometry angles.
constexpr double kUnsetAngle = -999.0;

// Renders one slot's image and keeps its PNG; false leaves the slot empty.
bool render_slot(Document* doc, Ogl2RenderingContext* view, const SlotSpec& spec, int view_type,
                 ProjectThumbnail* slot) {
    ViewCamera camera{};
    camera.type = view_type;
    camera.pitch = kUnsetAngle;
    camera.yaw = kUnsetAngle;
    view_camera_complete(doc, &camera, 0);

    RenderPassArgs args;
    const uint32_t* view_flags = ui2_view_display_flags();
    args.flags = view_flags ? *view_flags & ~(kRenderPoints | kRenderRefPoints | kRenderShadowPlane)
                            : kDefaultFlags;
    args.overlay_mode = kOverlayImage;
    const double scale = unit_document_scale_factor(*doc);
    args.model_to_mm = scale != 0 ? 1.0 / scale : 1.0;

    BitmapRenderOptions options;
    options.camera = camera;
    options.args = &args;
    options.pen_colour_mode = 2;  // the plot colours
    options.pen_width_set = spec.pen_width_set;
    options.unpremultiply = 1;
    options.fixed_background = 1;  // transparent

    uint8_t* pixels = img_alloc_pixels(spec.size, spec.size);
    if (!pixels) return false;
    BitmapSize size;
    size.width = spec.size;
    size.height = spec.size;
    bool kept = false;
    if (ogl2_render_to_bitmap(doc, view, &size, spec.size, pixels, &options) >= 0) {
        ImageInfo info;
        info.width = spec.size;
        info.height = spec.size;
        uint8_t* png = nullptr;
        size_t bytes = 0;
        if (img_memory_png_write(&png, &bytes, info, pixels, true) >= 0 && png) {
            if (bytes <= INT32_MAX) {
                slot->png = png;
                slot->png_bytes = static_cast<int32_t>(bytes);
                kept = true;
            } else {
                std::free(png);
            }
        }
    }
    img_free_pixels(pixels);
    return kept;
}

}  // namespace

int projfile_thumbnail_view_type(const Document& doc) {
    double min_x, max_x, min_y, max_y, min_z, max_z;
    geom_points_min_max(doc.points.count, doc.points.coords, &min_x, &max_x, &min_y, &max_y, &min_z,
                        &max_z);
    int type = 5;
    geom_flat_extent_axis(&type, min_x, max_x, min_y, max_y, min_z, max_z);
    return type;
}

void projfile_render_thumbnails(Document* doc) {
    const int view_type = projfile_thumbnail_view_type(*doc);
    for (int s = 0; s < 5; ++s) {
        ProjectThumbnail& slot = doc->thumbnails[s];
        if (slot.png) continue;
        slot.width = kSlots[s].size;
        slot.height = kSlots[s].size;
        WindowHandle window = ui2_active_view_window();
        Ogl2RenderingContext* view = window ? view_gl_window_of(window) : nullptr;
        if (!view) continue;
        render_slot(doc, view, kSlots[s], view_type, &slot);
    }
}

void projfile_free_thumbnails(Document* doc) {
    // Every change of a part calls this, and the slots are nearly always
    // empty: those are passed without a call into the allocator.
    for (ProjectThumbnail& slot : doc->thumbnails) {
        if (!slot.png && slot.png_bytes == 0) continue;
        std::free(slot.png);
        slot.png = nullptr;
        slot.png_bytes = 0;
    }
}

int projfile_write_thumbnails(Document* doc, FILE* stream) {
    std::vector<int32_t> ref;
    int64_t total = 0;
    for (const ProjectThumbnail& slot : doc->thumbnails) {
        if (!slot.png || slot.png_bytes < 1) continue;
        ref.insert(ref.end(), {slot.png_bytes, slot.width, 0, 0});
        total += slot.png_bytes;
    }
    int sum = projfile_write_section(stream, ref.data(), static_cast<int64_t>(ref.size()),
                                     PROJFILE_INT32, kTagProjThumbRef);
    const int begun = projfile_begin_section(stream, total, PROJFILE_BYTE, kTagProjThumbData);
    sum += begun;
    if (begun != KV_OK) return sum;
    for (const ProjectThumbnail& slot : doc->thumbnails) {
        if (!slot.png || slot.png_bytes < 1) continue;
        sum += projfile_write_elements(stream, slot.png, slot.png_bytes, PROJFILE_BYTE,
                                       kTagProjThumbData);
    }
    return sum;
}
