// Saving what the 3D view shows as an image file: the file, then the
// picture's size and look in RenderImgDialog, then an off-screen rendering
// of the view's camera written in the format of the file's extension.
#include "plot/view_image.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/services_used.h"
#include "app/message_boxes.h"
#include "dimensions/dimension_picking.h"
#include "drawing2d/text_services.h"
#include "foundation/degree_math.h"
#include "foundation/image_file.h"
#include "foundation/paths.h"
#include "foundation/ui_texts.h"
#include "input/prompts.h"
#include "input/selection_set.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "ogl2/frame.h"
#include "plot/render_image_dialog.h"
#include "plot/services_used.h"
#include "views/services_used.h"
#include "views/proj_display.h"

namespace {

constexpr int kImageSlot = 22;
constexpr int kImageTypes = 28;
constexpr int kTextSaved = 4153;
constexpr int kTextWriteFailed = 61140;

// The size of the camera's view window in model units.
void view_size(const ViewCamera& c, double* width, double* height) {
    *width = std::fabs(c.x1 - c.x0);
    *height = std::fabs(c.y1 - c.y0);
    if (c.type != kCameraPerspective) return;
    if ((c.flags & kCameraAspectGiven) && !(c.flags & kCameraWindowGiven)) {
        *width = 2 * math_tan_deg(c.view_angle / 2);
        *height = c.aspect > geom_tolerance ? *width / c.aspect : *width;
    }
    const double dx = c.eye.x - c.target.x, dy = c.eye.y - c.target.y, dz = c.eye.z - c.target.z;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    *width *= distance;
    *height *= distance;
}

}  // namespace

int plot_ask_image_file(const char* initial_name, char* path, char* title) {
    return dlg_file_save(kImageSlot, initial_name, kImageTypes, path, title) > 0 ? 0 : -2;
}

bool plot_is_png_name(const char* path) {
    // Written exactly so: the export treats ".PNG" as another format.
    const std::string name = path_file_name(path ? path : "");
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot, std::string::npos, ".png") == 0;
}

int plot_save_view_image(Document* doc, WindowHandle view) {
    if (!doc) return 0;
    char path[260] = {};
    char title[256] = {};
    if (plot_ask_image_file(doc_file_title(*doc), path, title) != 0) return 0;
    // The next dialog starts in this folder only when the image is written.
    struct ForgetFolderUnlessWritten {
        bool written = false;
        ~ForgetFolderUnlessWritten() {
            if (!written) dlg_file_choice_failed();
        }
    } folder;
    const int png = plot_is_png_name(path) ? 1 : 0;

    ViewCamera* camera = ui2_view_pane_camera(ui2_view_is_four_pane() ? 4 : 0);
    uint32_t* flags = ui2_view_display_flags();
    if (!camera || !flags) return 0;
    double width = 0, height = 0;
    view_size(*camera, &width, &height);
    const double scale = unit_document_scale_factor(*doc);
    if (scale == 0) return 0;
    const double paper_width = width / scale / 25.4, paper_height = height / scale / 25.4;

    RenderImgDialog dialog(doc, paper_width, paper_height, png);
    if (dialog.DoModal() != 1) return 0;
    if (!view) view = ui2_active_view_window();
    Ogl2RenderingContext* window = view ? view_gl_window_of(view) : nullptr;
    if (!window) return 0;

    // The display-flag block is the view's render arguments.
    RenderPassArgs args = *reinterpret_cast<const RenderPassArgs*>(flags);
    args.overlay_mode = 2;
    BitmapRenderOptions options;
    options.camera = *camera;
    options.args = &args;
    options.pen_colour_mode = dialog.pen_colour_kind();
    options.pen_width_set = dialog.pen_width();
    options.unpremultiply = png;
    double rgba[4] = {0, 0, 0, 0};
    options.fixed_background = dialog.background(rgba);
    options.background_bgra[0] = rgba[2];
    options.background_bgra[1] = rgba[1];
    options.background_bgra[2] = rgba[0];
    options.background_bgra[3] = rgba[3];

    BitmapSize size;
    size.width = dialog.image_width();
    size.height = dialog.image_height();
    uint8_t* pixels = img_alloc_pixels(size.width, size.height);
    if (!pixels) return 0;
    // The picture shows no selection.
    pick_clear_selection_sets(doc);
    dim_clear_highlight_all(doc);
    text2d_clear_selection(doc);
    if (ogl2_render_to_bitmap(doc, window, &size, size.width, pixels, &options) >= 0) {
        ImageInfo info;
        info.width = dialog.image_width();
        info.height = dialog.image_height();
        const bool alpha = png && options.fixed_background && rgba[3] < 1 - geom_tolerance;
        // Writers answer 0 or a positive code when the file is written.
        if (img_write_file(path, info, pixels, alpha) >= 0) {
            folder.written = true;
            input_prompt2_set(string_format_id(kTextSaved, title).c_str());
        } else {
            ui2_message_box(string_format_id(kTextWriteFailed, path));
        }
    }
    img_free_pixels(pixels);
    return 0;
}
