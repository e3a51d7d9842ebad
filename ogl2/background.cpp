// View background (see background.h).
#include "platform/gl_headers.h"

#include "ogl2/background.h"

#include <cstdlib>
#include <new>
#include <string>

#include "foundation/file_watch.h"
#include "foundation/image_file.h"
#include "foundation/paths.h"
#include "model/document.h"
#include "model/scales_images.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/pane_frame.h"
#include "ogl2/services_used.h"
#include "ogl2/shared_context.h"
#include "ogl2/texture_upload.h"
#include "ogl2/view_transform.h"

namespace {

// The one background image of the program.
struct BackgroundImage {
    // 0 means that no texture is loaded, and ogl2_draw_background_image then answers -1.
    GLuint texture = 0;
    std::string key;      // the loaded path, lower case with backslashes
    std::string watched;  // the path as opened, which the file watch looks at
};
BackgroundImage g_image;
// When nonzero, the gradient always uses the fixed-function fan, even if the shader program is
// available.
int g_force_fixed = 0;

// This is the message the file watch sends to the main frame window for the watched image path;
// the same value must be passed on add and remove.
constexpr unsigned kMsgBackgroundImageChanged = 0x8016;

// c holds twelve doubles, RGB for each of the four corners. A null tile maps texture coordinates
// 0..1 over the whole quad; otherwise tile gives left, bottom, right, top. The vertices are in
// -1..1 because the caller has loaded an identity transform. Buffer 0 is bound so that the client
// pointers are read as arrays.
void draw_gradient_program(const GlslProgram& p, const double* c, const double* tile) {
    ogl2_program_begin(&p, nullptr);
    // Corners in the document's order: bottom left, bottom right, top right, top left.
    glUniform3fARB(p.uni_color_bl, float(c[0]), float(c[1]), float(c[2]));
    glUniform3fARB(p.uni_color_br, float(c[3]), float(c[4]), float(c[5]));
    glUniform3fARB(p.uni_color_tr, float(c[6]), float(c[7]), float(c[8]));
    glUniform3fARB(p.uni_color_tl, float(c[9]), float(c[10]), float(c[11]));
    const float l = tile ? float(tile[0]) : 0.0f, b = tile ? float(tile[1]) : 0.0f;
    const float r = tile ? float(tile[2]) : 1.0f, t = tile ? float(tile[3]) : 1.0f;
    const float vertices[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    const float texcoords[8] = {l, b, r, b, r, t, l, t};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArrayARB(p.vertex);
    glVertexAttribPointerARB(p.vertex, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    // A negative attribute location means the program has no texture coordinate input.
    if (p.texcoord >= 0) {
        glEnableVertexAttribArrayARB(p.texcoord);
        glVertexAttribPointerARB(p.texcoord, 2, GL_FLOAT, GL_FALSE, 0, texcoords);
    }
    glDrawArrays(GL_QUADS, 0, 4);
    glDisableVertexAttribArrayARB(p.vertex);
    if (p.texcoord >= 0) glDisableVertexAttribArrayARB(p.texcoord);
    ogl2_program_end(&p);
}

// A fan of ten vertices around the centre: the corners and the mid points
// of the sides, each with its colour, so the fixed path comes close to the
// bilinear gradient.
void draw_gradient_fixed(const double* c) {
    // The vertex list is the centre (0,0) and then the eight border points counter-clockwise from
    // (-1,-1). Corner 0 is repeated at the end to close the fan.
    auto mean2 = [&](int a, int b, float* out) {
        for (int k = 0; k < 3; ++k) out[k] = float((c[3 * a + k] + c[3 * b + k]) / 2);
    };
    auto corner = [&](int a, float* out) {
        for (int k = 0; k < 3; ++k) out[k] = float(c[3 * a + k]);
    };
    const float xy[20] = {0, 0, -1, -1, 0, -1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, -1, 0, -1, -1};
    float rgb[30];
    // The centre colour is the mean of the four corners. For example, black bottom corners and
    // white top corners give 0.5 at the centre, 0 at the bottom mid point and 0.5 at the right mid
    // point.
    for (int k = 0; k < 3; ++k) rgb[k] = float((c[k] + c[3 + k] + c[6 + k] + c[9 + k]) / 4);
    corner(0, rgb + 3);
    mean2(0, 1, rgb + 6);
    corner(1, rgb + 9);
    mean2(1, 2, rgb + 12);
    corner(2, rgb + 15);
    mean2(2, 3, rgb + 18);
    corner(3, rgb + 21);
    mean2(3, 0, rgb + 24);
    corner(0, rgb + 27);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glColorPointer(3, GL_FLOAT, 0, rgb);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 10);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace

// The depth mask is off so the background writes no depth and the model drawn after it is not
// hidden. The identity transform makes the -1..1 quad fill the viewport. A nonzero result from
// ogl2_background_program selects the fixed path. Always returns 0.
int ogl2_draw_background_gradient(Document* doc, const double* tile) {
    glDepthMask(GL_FALSE);
    ViewTransform identity = ogl2_view_transform_default();
    ogl2_camera_load_gl(&identity);
    const double* c = doc->settings.background;
    GlslProgram program{};
    if (!g_force_fixed && ogl2_background_program(&program) == 0)
        draw_gradient_program(program, c, tile);
    else
        draw_gradient_fixed(c);
    glDepthMask(GL_TRUE);
    return 0;
}

// The image rectangle x, y, w, h is in working-plane coordinates. A point (s,t) maps to origin +
// s·first_axis + t·second_axis. A negative frame result is passed on, and a missing texture gives
// -1. The depth mask is restored on both paths.
int ogl2_draw_background_image(Document* doc, const ViewPaneFrame* frame, ViewTransform* view) {
    glDepthMask(GL_FALSE);
    ViewTransform flat = *view;
    ogl2_camera_flatten_depth(&flat);
    ogl2_camera_load_gl(&flat);
    double x = 0, y = 0, w = 0, h = 0;
    const int rc = doc_image_current_frame(doc, &x, &y, &w, &h);
    if (rc < 0 || g_image.texture == 0) {
        glDepthMask(GL_TRUE);
        return rc < 0 ? rc : -1;
    }
    const AxisPlane& p = frame->working_plane;
    auto at = [&](double s, double t, float* out) {
        out[0] = float(p.origin.x + s * p.first_axis.x + t * p.second_axis.x);
        out[1] = float(p.origin.y + s * p.first_axis.y + t * p.second_axis.y);
        out[2] = float(p.origin.z + s * p.first_axis.z + t * p.second_axis.z);
    };
    // x, y, z, s, t per corner.
    float quad[20] = {};
    at(x, y, quad);
    at(x + w, y, quad + 5);
    at(x + w, y + h, quad + 10);
    at(x, y + h, quad + 15);
    const float st[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        quad[5 * i + 3] = st[2 * i];
        quad[5 * i + 4] = st[2 * i + 1];
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, g_image.texture);
    glEnable(GL_TEXTURE_2D);
    // GL_REPLACE shows the texels as they are, ignoring the current colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The quad is interleaved: a stride of five floats, with the texture coordinates starting at
    // the fourth float.
    glVertexPointer(3, GL_FLOAT, 5 * sizeof(float), quad);
    glTexCoordPointer(2, GL_FLOAT, 5 * sizeof(float), quad + 3);
    glDrawArrays(GL_QUADS, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
    return 0;
}

int ogl2_draw_background(Document* doc, const ViewPaneFrame* frame, ViewTransform* view,
                         const double* tile) {
    int rc = ogl2_draw_background_gradient(doc, tile);
    if (rc < 0) return rc;
    // The image is drawn only after the gradient, and only when both frame and view are given and
    // the document says the image is shown.
    if (frame && view && doc_background_image_shown(doc, -1)) {
        rc = ogl2_draw_background_image(doc, frame, view);
        if (rc < 0) return rc;
    }
    return 0;
}

// Only the currently set scissor box is cleared. The clear colour is then reset to zero, so later
// clears are unaffected.
void ogl2_clear_colour_scissored(double red, double green, double blue, double alpha) {
    glEnable(GL_SCISSOR_TEST);
    glClearColor(float(red), float(green), float(blue), float(alpha));
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
}

// The previous image is unloaded first, so any failure leaves no image loaded and the size output
// zeroed. A positive read result is turned into -1. Without a shared context, name stays 0 and rc
// stays 0, so the call succeeds with no texture but still reports the size and watches the file.
// The pixels are freed before the upload result is checked, so an upload failure stores nothing.
int ogl2_background_image_load(const char* path, void* size) {
    auto* info_out = static_cast<BackgroundImageSize*>(size);
    if (info_out) *info_out = BackgroundImageSize{};
    ogl2_background_image_unload();
    if (!path || !path[0]) return -1;
    std::string key;
    try {
        key = path;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    path_lower_backslash(key);
    // The stored path is opened as stored; only the key is lower-cased.
    ImageInfo info;
    uint8_t* pixels = nullptr;
    int rc = img_read_file(path, true, &info, &pixels);
    if (rc != 0) return rc < 0 ? rc : -1;
    GLuint name = 0;
    // Without the shared context (a headless run) the image is only measured.
    if (ogl2_shared_context()) {
        ogl2_make_shared_context_current();
        rc =
            ogl2_texture_upload(pixels, info.width, info.height, kBackgroundTextureLimit, &name, 0);
    }
    img_free_pixels(pixels);
    if (rc < 0) return rc;
    g_image.texture = name;
    g_image.key = std::move(key);
    if (info_out) {
        info_out->width = info.width;
        info_out->height = info.height;
        info_out->resolution = info.resolution;
    }
    g_image.watched = path;
    watch_file_add(path, ui2_main_frame_window(), kMsgBackgroundImageChanged);
    return 0;
}

// The texture is deleted only when a shared context exists. Resetting g_image clears the key and
// the watched path in every case.
void ogl2_background_image_unload() {
    if (g_image.texture && ogl2_shared_context()) {
        ogl2_make_shared_context_current();
        glDeleteTextures(1, &g_image.texture);
        g_image.texture = 0;
    }
    if (!g_image.watched.empty())
        watch_file_remove(g_image.watched.c_str(), ui2_main_frame_window(),
                          kMsgBackgroundImageChanged);
    g_image = BackgroundImage{};
}

void ogl2_background_force_fixed(int fixed) {
    g_force_fixed = fixed;
}

unsigned ogl2_background_texture() {
    return g_image.texture;
}

const char* ogl2_background_image_key() {
    // This returns an empty string when no image is loaded.
    return g_image.key.c_str();
}
