// The shared GL context and the driver check (see shared_context.h).
#include "platform/gl_headers.h"

#include "ogl2/shared_context.h"

#include <QGuiApplication>

#include <algorithm>
#include <new>
#include <set>
#include <string_view>
#include <strings.h>

#include "foundation/program_log.h"
#include "foundation/ui_texts.h"
#include "ogl2/background.h"
#include "ogl2/gl_features.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/line_batch.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"
#include "ogl2/shared_buffers.h"
#include "ogl2/shell_services.h"
#include "platform/message_box.h"

namespace {

// The single owner of the shared context. Only CreateDummyContext sets it, and only on success.
// Only ogl2_destroy_dummy_context clears it. While it is null, each helper below treats the shared
// context as absent.
Ogl2DummyContext* g_shared = nullptr;
// This value is in force until create() reads the vendor. ogl2_point_sprite_origin returns
// whatever is stored here.
int g_point_sprite_origin = GL_LOWER_LEFT;
// The boxes the user asked not to see again; kept for this run only, since
// no setting outlives a run.
std::set<std::string> g_suppressed;

// append_bounded stops the warning text at this many bytes.
constexpr std::size_t kWarningTextBytes = 1023;  // a 1024-byte buffer with its terminator

// These are resource text ids for string_load_resource when composing a warning box. Each label id
// is followed in the text by the value it names.
constexpr int kTextWeakDriver = 24975;
constexpr int kTextOnboardChip = 24976;
constexpr int kTextVendor = 24978;
constexpr int kTextDriver = 24979;
constexpr int kTextDriverVersion = 24980;
constexpr int kTextGlVersion = 24981;
constexpr int kTextDontShowAgain = 24840;

// glGetString gives null without a current context or on an error. Returning "" keeps later
// std::string construction and strncasecmp away from null.
const char* gl_string(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

// Appends within the bound, never splitting a UTF-8 character.
void append_bounded(std::string* out, std::string_view text) {
    // Once the text holds the bound, every later append is dropped whole, so a full text never
    // grows.
    if (out->size() >= kWarningTextBytes) return;
    std::size_t room = kWarningTextBytes - out->size();
    // Cutting backs off over UTF-8 continuation bytes (10xxxxxx). Example: 1020 bytes held, text
    // "a€" (4 bytes) gives room 3. text[3] and text[2] are continuation bytes, so room drops to 1
    // and only "a" is kept.
    if (text.size() > room) {
        while (room > 0 && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80) --room;
        text = text.substr(0, room);
    }
    out->append(text);
}

}  // namespace

QSurfaceFormat ogl2_context_format() {
    // Default-constructed with every field set explicitly, so the result is the same wherever it
    // is called. create() gives it to both the surface and the context.
    QSurfaceFormat fmt;
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
    fmt.setVersion(2, 1);
    fmt.setDepthBufferSize(24);
    fmt.setStencilBufferSize(8);
    fmt.setRedBufferSize(8);
    fmt.setGreenBufferSize(8);
    fmt.setBlueBufferSize(8);
    fmt.setAlphaBufferSize(8);
    return fmt;
}

Ogl2DummyContext::Ogl2DummyContext() = default;

Ogl2DummyContext::~Ogl2DummyContext() {
    // doneCurrent is called only when this context is the current one, so a view's current context
    // is left alone. The context goes before the surface it may have been made current on.
    if (context_ && QOpenGLContext::currentContext() == context_.get()) context_->doneCurrent();
    context_.reset();
    surface_.reset();
}

int Ogl2DummyContext::create() {
    // A surface needs a GUI application's connection to the window system.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return -1;
    // When a step below fails, the members already made stay set and the destructor releases them.
    // CreateDummyContext then only has to delete the object.
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->setFormat(ogl2_context_format());
    surface_->create();
    if (!surface_->isValid()) return -1;
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(ogl2_context_format());
    if (!context_->create()) return -1;
    if (!context_->makeCurrent(surface_.get())) return -1;

    // Entry points are fetched even where the extension string does not
    // list them; features GLEW did not find read as missing later.
    glewExperimental = GL_TRUE;
    (void)glewInit();
    // Reads the feature flags after glewInit, because they come from what GLEW loaded.
    ogl2_gl_features_read();
    // Drains every pending error flag, so later code's first glGetError reports only its own
    // calls.
    while (glGetError() != GL_NO_ERROR) {
    }

    const char* version = gl_string(GL_VERSION);
    const char* vendor = gl_string(GL_VENDOR);
    const char* extensions = gl_string(GL_EXTENSIONS);
    // The vendor is read once here. The global keeps the result for ogl2_point_sprite_origin.
    g_point_sprite_origin = ogl2_point_sprite_origin_for(vendor);
    GLint max_renderbuffer = 0;
    // The value stays 0 if the query fails, and the error it raises is drained next.
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_renderbuffer);
    while (glGetError() != GL_NO_ERROR) {
    }
    ogl2_log_gl_strings(program_log_ogl2(), version, vendor, extensions, max_renderbuffer);
    // On success the shared context is left current.
    return 0;
}

int Ogl2DummyContext::ShareLists(QOpenGLContext* view_context) const {
    // Answers 0 both for a null view context and before create() has made a context.
    if (view_context == nullptr || !context_) return 0;
    return QOpenGLContext::areSharing(context_.get(), view_context) ? 1 : 0;
}

int CreateDummyContext() {
    // A second call returns 1 without checking the existing context.
    if (g_shared != nullptr) return 1;
    auto* shared = new (std::nothrow) Ogl2DummyContext;
    // The nothrow new gives null instead of throwing, and null is reported as -1.
    if (shared == nullptr) return -1;
    if (shared->create() != 0) {
        // The failed object is deleted and g_shared stays null, so a later call tries again from
        // scratch.
        delete shared;
        return -2;
    }
    g_shared = shared;
    return 0;
}

Ogl2DummyContext* ogl2_shared_context() {
    return g_shared;
}

int ogl2_make_shared_context_current() {
    if (g_shared == nullptr) return 0;
    // Compared against the current context so makeCurrent is skipped when it is already current.
    // The result of makeCurrent is not checked; ogl2_ensure_gl_context checks currentContext
    // afterwards.
    if (QOpenGLContext::currentContext() != g_shared->context())
        g_shared->context()->makeCurrent(g_shared->surface());
    return 0;
}

int ogl2_ensure_gl_context() {
    // Any current context is accepted, a view's during its paint included. The shared context is
    // made current only when none is.
    if (QOpenGLContext::currentContext() != nullptr) return 0;
    if (g_shared == nullptr) return -1;
    ogl2_make_shared_context_current();
    // Checked again because makeCurrent can fail.
    return QOpenGLContext::currentContext() != nullptr ? 0 : -1;
}

void ogl2_destroy_dummy_context() {
    if (g_shared != nullptr) {
        // Every GL object the renderer keeps by name lives in this context
        // (the views share its lists): it is deleted while the context still
        // exists, and the name forgotten. A kept name would otherwise point
        // into a context made later, where it names nothing or another
        // object, and a 'built' record would never be built again: the pen
        // colours and the line types' textures sampled from there draw no
        // edges.
        ogl2_delete_programs();
        ogl2_pen_textures_free();
        ogl2_linetype_textures_cleanup();
        ogl2_delete_hard_coded_textures();
        ogl2_free_shared_buffer();
        ogl2_batch_stream_free();
        ogl2_texture_cache_free();
        ogl2_background_image_unload();
        // The shared vertex stores go with the context too.
        ogl2_shared_buffers_forget();
    }
    Ogl2DummyContext* shared = g_shared;
    // Cleared before the delete, so from here on ogl2_shared_context and the helpers report no
    // context. A second call finds null and deletes nothing.
    g_shared = nullptr;
    delete shared;  // releases the context when it is current, then deletes it
}

// Captures the context and its surface at construction. Both are null when no context was current.
Ogl2KeepCurrentContext::Ogl2KeepCurrentContext()
    : context_(QOpenGLContext::currentContext()),
      surface_(context_ ? context_->surface() : nullptr) {}

Ogl2KeepCurrentContext::~Ogl2KeepCurrentContext() {
    // Switches back only if something changed the current context in the meantime. The surface is
    // required because makeCurrent needs one.
    if (context_ && surface_ && QOpenGLContext::currentContext() != context_)
        context_->makeCurrent(surface_);
}

// ---- driver check ---------------------------------------------------------------------

GlDriverInfo ogl2_gl_driver_info() {
    // Reads the current context's strings. The GLEW flags below are the ones glewInit set, so GLEW
    // must have been started.
    GlDriverInfo info;
    info.vendor = gl_string(GL_VENDOR);
    info.renderer = gl_string(GL_RENDERER);
    info.version = gl_string(GL_VERSION);
    info.gl_1_5 = GLEW_VERSION_1_5;
    info.framebuffer_object = GLEW_EXT_framebuffer_object;
    info.multisample = GLEW_ARB_multisample;
    info.multitexture = GLEW_ARB_multitexture;
    info.stencil_two_side = GLEW_EXT_stencil_two_side;
    info.point_sprite = GLEW_ARB_point_sprite;
    return info;
}

int ogl2_gpu_driver_check() {
    // Made current before the strings are read. Without a shared context the call returns 0 and no
    // box is shown.
    ogl2_make_shared_context_current();
    if (g_shared == nullptr) return 0;
    ogl2_gpu_driver_check_info(ogl2_gl_driver_info());
    return 0;
}

int ogl2_gpu_driver_check_info(const GlDriverInfo& info) {
    // A case-insensitive compare of the first five characters. Any vendor starting with these
    // letters gets the information box, independent of the two feature boxes. An empty vendor
    // never matches.
    if (strncasecmp(info.vendor.c_str(), "INTEL", 5) == 0)
        ogl2_gpu_warning_box_info(info, kTextOnboardChip, kGpuWarningKeyChip, MB_ICONINFORMATION);
    // The else makes the version and feature warnings exclusive. They share one text but use
    // different keys, so suppressing one leaves the other shown.
    if (!info.gl_1_5) {
        ogl2_gpu_warning_box_info(info, kTextWeakDriver, kGpuWarningKeyVersion, MB_ICONWARNING);
    } else if (!info.framebuffer_object || !info.multisample || !info.multitexture ||
               !info.stencil_two_side || !info.point_sprite) {
        ogl2_gpu_warning_box_info(info, kTextWeakDriver, kGpuWarningKeyFeatures, MB_ICONWARNING);
    }
    return 0;
}

std::string ogl2_gpu_warning_text(const GlDriverInfo& info, int text_id) {
    // Example: version "4.6.0 Build 31.0" has its first blank at 5. That gives a driver version
    // line "Build 31.0", then a GL version line "4.6.0". A version "2.1" without a blank gives
    // only the GL version line.
    std::string text;
    append_bounded(&text, string_load_resource(text_id, nullptr, 0));
    append_bounded(&text, "\n\n");
    append_bounded(&text, string_load_resource(kTextVendor, nullptr, 0));
    append_bounded(&text, info.vendor);
    append_bounded(&text, "\n");
    append_bounded(&text, string_load_resource(kTextDriver, nullptr, 0));
    append_bounded(&text, info.renderer);
    append_bounded(&text, "\n");
    const std::string_view version = info.version;
    const std::size_t blank = version.find(' ');
    if (blank != std::string_view::npos) {
        append_bounded(&text, string_load_resource(kTextDriverVersion, nullptr, 0));
        append_bounded(&text, version.substr(blank + 1));
        append_bounded(&text, "\n");
        append_bounded(&text, string_load_resource(kTextGlVersion, nullptr, 0));
        append_bounded(&text, version.substr(0, blank));
        append_bounded(&text, "\n");
    } else {
        append_bounded(&text, string_load_resource(kTextGlVersion, nullptr, 0));
        append_bounded(&text, version);
        append_bounded(&text, "\n");
    }
    return text;
}

int ogl2_gpu_warning_box_info(const GlDriverInfo& info, int text_id, const char* key,
                              unsigned type) {
    // A null key maps to the empty string, so every box without a key shares one suppression
    // entry.
    const std::string id = key ? key : "";
    // A suppressed box builds no text and opens no dialog.
    if (g_suppressed.count(id) != 0) return IDOK;
    const std::string text = ogl2_gpu_warning_text(info, text_id);
    bool dont_show = false;
    const int answer = platform_message_box_with_check(
        text, "KAVRO", type, string_load_resource(kTextDontShowAgain, nullptr, 0), &dont_show);
    // Only a ticked box is recorded. The key stays until ogl2_gpu_warnings_cleanup.
    if (dont_show) g_suppressed.insert(id);
    return answer;
}

int ogl2_gpu_warning_box(int text_id, const char* key, unsigned type) {
    ogl2_make_shared_context_current();
    GlDriverInfo info;
    // Without any current context the info stays default: empty strings and every feature false.
    // The box then shows empty vendor, driver and version values.
    if (QOpenGLContext::currentContext() != nullptr) info = ogl2_gl_driver_info();
    return ogl2_gpu_warning_box_info(info, text_id, key, type);
}

void ogl2_gpu_warnings_cleanup() {
    // After this, every box is shown again.
    g_suppressed.clear();
}

// ---- start-up details -----------------------------------------------------------------

int ogl2_point_sprite_origin() {
    return g_point_sprite_origin;
}

int ogl2_point_sprite_origin_for(const char* vendor) {
    // A null vendor gives GL_LOWER_LEFT. Only the first six characters are compared, ignoring
    // case.
    return vendor != nullptr && strncasecmp(vendor, "NVIDIA", 6) == 0 ? GL_UPPER_LEFT
                                                                      : GL_LOWER_LEFT;
}

void ogl2_log_gl_strings(CLoggen& log, const char* version, const char* vendor,
                         const char* extensions, int max_renderbuffer_size) {
    log.log_detail("%s", version ? version : "");
    log.log_detail("%s", vendor ? vendor : "");
    const std::string_view ext = extensions ? extensions : "";
    // There is always at least one line. An empty string logs one empty line; 64 characters give
    // two lines, the second empty; 130 characters give lines of 64, 64 and 2.
    const std::size_t lines = ext.size() / 64 + 1;
    for (std::size_t i = 0; i < lines; ++i) {
        // std::min keeps the start at most size(), so substr never throws when i * 64 passes the
        // end.
        const std::string piece(ext.substr(std::min(64 * i, ext.size()), 64));
        log.log_detail("%s", piece.c_str());
    }
    log.log_detail("Maximum Renderbuffer size: %i", max_renderbuffer_size);
}
