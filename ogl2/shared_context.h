// The one shared GL context of the program. Every GPU object (textures,
// buffers, GLSL programs, framebuffers) lives in it; each view creates its
// own context sharing with it (QOpenGLContext::setShareContext before
// create). It is created once at start-up, before any window, on a hidden
// offscreen surface, with GLEW started on it; right afterwards the driver
// check warns about a weak on-board chip and missing GL features. Code that
// creates, changes or deletes GPU objects outside a paint makes the shared
// context current first. UI thread only. Prefix ogl2_.
#pragma once

#include <memory>
#include <string>

class CLoggen;
class QOffscreenSurface;
class QOpenGLContext;
class QSurface;
class QSurfaceFormat;

// Owner of the shared context and its hidden surface. The format is the
// views' (compatibility profile 2.1, depth 24, stencil 8): contexts share
// only with compatible configurations.
class Ogl2DummyContext {
public:
    Ogl2DummyContext();
    ~Ogl2DummyContext();
    Ogl2DummyContext(const Ogl2DummyContext&) = delete;
    Ogl2DummyContext& operator=(const Ogl2DummyContext&) = delete;

    // Creates the surface and the context, makes it current, starts GLEW,
    // sets the point-sprite origin and logs the GL strings. 0, or -1 when
    // any step fails.
    int create();
    // Whether a view's context shares its objects with the shared context:
    // 1 yes, 0 no.
    int ShareLists(QOpenGLContext* view_context) const;
    QOpenGLContext* context() const { return context_.get(); }
    QOffscreenSurface* surface() const { return surface_.get(); }

private:
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
};

// The format of the shared context and of every view's context
// (compatibility profile 2.1, RGBA 8 bits each, depth 24, stencil 8).
QSurfaceFormat ogl2_context_format();

// 1 when the shared context exists already (nothing done), 0 when it was
// created now, -1 when the object cannot be allocated, -2 when no context
// could be made (start-up then shows text 24974 and ends).
int CreateDummyContext();
// The shared context's owner, or null before creation and after destruction.
Ogl2DummyContext* ogl2_shared_context();
// Makes the shared context current unless it is already; does nothing while
// it does not exist. Returns 0.
int ogl2_make_shared_context_current();
// Makes sure some GL context is current for creating GPU objects: the one
// that is (a view's during its paint), else the shared context. 0, or -1
// when there is none.
int ogl2_ensure_gl_context();
// Destroys the shared context (the GLSL programs with it) when it exists.
void ogl2_destroy_dummy_context();

// Keeps the context that is current on construction current after the
// scope: work that makes the shared context current to manage shared
// objects (building textures at the start of a frame or a line batch) must
// not leave a view's drawing in the hidden surface. Nothing is done when no
// context was current.
class Ogl2KeepCurrentContext {
public:
    Ogl2KeepCurrentContext();
    ~Ogl2KeepCurrentContext();
    Ogl2KeepCurrentContext(const Ogl2KeepCurrentContext&) = delete;
    Ogl2KeepCurrentContext& operator=(const Ogl2KeepCurrentContext&) = delete;

private:
    QOpenGLContext* context_;
    QSurface* surface_;
};

// ---- driver check ---------------------------------------------------------------------

// What the driver check looks at: the GL strings, GL 1.5, and five extensions.
struct GlDriverInfo {
    std::string vendor;
    std::string renderer;
    std::string version;
    bool gl_1_5 = false;
    bool framebuffer_object = false;  // GL_EXT_framebuffer_object
    bool multisample = false;         // GL_ARB_multisample
    bool multitexture = false;        // GL_ARB_multitexture
    bool stencil_two_side = false;    // GL_EXT_stencil_two_side
    bool point_sprite = false;        // GL_ARB_point_sprite
};

// Keys under which a box's "do not show again" choice is kept.
inline constexpr const char* kGpuWarningKeyChip = "{E30AC989-4447-4201-AF38-F992DB8FE233}";
inline constexpr const char* kGpuWarningKeyVersion = "{A6938CC7-F4A9-4c9d-848D-820E9EBD4F38}";
inline constexpr const char* kGpuWarningKeyFeatures = "{5DBA24FA-B210-4b79-900A-D60ACB9096F6}";

// The info of the current context (GLEW started).
GlDriverInfo ogl2_gl_driver_info();
// Makes the shared context current and warns about its driver. Always 0.
int ogl2_gpu_driver_check();
// The warnings for a driver, at most two, the chip warning first.
int ogl2_gpu_driver_check_info(const GlDriverInfo& info);
// One warning about the current context's driver: the text of `text_id`, a
// blank line, the vendor, driver and version lines. A box whose "do not
// show again" was ticked earlier in this run is not shown and answers IDOK.
int ogl2_gpu_warning_box(int text_id, const char* key, unsigned type);
// The same for a given driver.
int ogl2_gpu_warning_box_info(const GlDriverInfo& info, int text_id, const char* key,
                              unsigned type);
// The text of such a box, at most 1023 bytes.
std::string ogl2_gpu_warning_text(const GlDriverInfo& info, int text_id);
// Forgets the boxes suppressed during this run.
void ogl2_gpu_warnings_cleanup();

// ---- start-up details -----------------------------------------------------------------

// The point-sprite coordinate origin the passes use: GL_UPPER_LEFT for
// NVIDIA drivers (vendor compared without case), else GL_LOWER_LEFT.
int ogl2_point_sprite_origin();
int ogl2_point_sprite_origin_for(const char* vendor);
// Writes the GL strings into the renderer's detailed log: the version, the
// vendor, the extension string in pieces of 64 characters (length / 64 + 1
// lines), and the maximum renderbuffer size.
void ogl2_log_gl_strings(CLoggen& log, const char* version, const char* vendor,
                         const char* extensions, int max_renderbuffer_size);
