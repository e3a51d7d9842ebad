// Off-screen render targets of a GL window: its framebuffer objects (one
// single-sample, one multisample), the frame textures a frame is rendered
// into, and the stack-like switching between targets (push / pop) that the
// frame renderer and the GL plot device use. Without framebuffer objects a
// window renders into its own back buffer and copies into the textures.
// Called with the window's context current. Prefix ogl2_.
#pragma once

#include <cstdint>

#include "ogl2/camera_setup.h"

// Bits of OffscreenBuffers::flags.
inline constexpr std::uint32_t kOffscreenSingle = 0x1;  // single-sample framebuffer complete
inline constexpr std::uint32_t kOffscreenSinglePacked =
    0x2;                                                     // it has a packed depth-stencil buffer
inline constexpr std::uint32_t kOffscreenMulti = 0x4;        // multisample framebuffer complete
inline constexpr std::uint32_t kOffscreenMultiPacked = 0x8;  // it has a packed depth-stencil buffer

// A texture that holds a rendered frame at the same pixel positions as the
// window.
struct FrameTexture {
    std::uint32_t flags;
    std::int32_t width, height;                  // used size
    std::int32_t texture_width, texture_height;  // allocated size
    std::uint32_t name;                          // GL texture, 0 = none
};

struct OffscreenBuffers {
    std::uint32_t flags;  // kOffscreen* bits
    std::uint32_t framebuffer;
    std::uint32_t colour_renderbuffer;
    std::uint32_t depth_stencil_renderbuffer;
    std::int32_t samples;  // of the multisample framebuffer
    std::uint32_t ms_framebuffer;
    std::uint32_t ms_colour_renderbuffer;
    std::uint32_t ms_depth_stencil_renderbuffer;
    std::int32_t width, height;  // allocated size of all buffers (256 x 256 at creation)
    // colour attachment 0 of the single-sample framebuffer
    std::uint32_t attach_target;  // GL_RENDERBUFFER or GL_TEXTURE_2D
    std::uint32_t attach_name;
    std::int32_t attach_level;
    FrameTexture* texture;  // frame texture being rendered into, or null
    ViewPaneRect rect;      // its rectangle, window pixels from the bottom left
};

// Bound kinds of RenderTargetState.
inline constexpr std::int32_t kTargetWindow = 0;  // the window's own framebuffer
inline constexpr std::int32_t kTargetSingle = 1;  // the single-sample framebuffer
inline constexpr std::int32_t kTargetMulti = 2;   // the multisample framebuffer

// Bit of RenderTargetState::flags.
inline constexpr std::uint32_t kWindowMultisampled = 0x1;  // the window's format has samples

// Where a GL window renders now; one per window.
struct RenderTargetState {
    std::uint32_t flags;
    std::int32_t bound_kind;
    OffscreenBuffers* bound;
};

// What a push saved for its pop (on the caller's stack).
struct RenderTargetSave {
    std::int32_t bound_kind;
    OffscreenBuffers* bound;
    std::uint32_t attach_target;
    std::uint32_t attach_name;
    std::int32_t attach_level;
    FrameTexture* texture;
    ViewPaneRect rect;
};

// Blend types of ogl2_draw_frame_texture.
inline constexpr int kBlendReplace = 0;
inline constexpr int kBlendPremultiplied = 1;  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
inline constexpr int kBlendAdd = 2;            // GL_ONE, GL_ONE

// Creates the framebuffers the driver offers (flags tell which). 0.
int ogl2_offscreen_create(OffscreenBuffers* buffers);
// Deletes both framebuffers and their renderbuffers.
void ogl2_offscreen_free(OffscreenBuffers* buffers);
// Gives every buffer the storage for width x height (texture size rule). 0.
int ogl2_offscreen_resize(OffscreenBuffers* buffers, int width, int height);
// Attaches a renderbuffer or a texture level as colour attachment 0 of the
// bound framebuffer and records it.
void ogl2_offscreen_attach_colour(OffscreenBuffers* buffers, unsigned target, unsigned name,
                                  int level);
// 0 when the bound framebuffer is complete, -1 otherwise.
int ogl2_offscreen_status();
// Reads GL errors until none is left; answers how many were read.
int ogl2_gl_error_clear();

// A 1 x 1 RGBA8 texture with nearest filters and clamped edges. 0.
int ogl2_frame_texture_create(FrameTexture* texture);
void ogl2_frame_texture_delete(FrameTexture* texture);
// Uses width x height of a texture of the buffers' allocated size; -1 and
// nothing changed when either exceeds that size. 0.
int ogl2_frame_texture_resize(FrameTexture* texture, int width, int height,
                              const OffscreenBuffers* buffers);

// Switches rendering to `texture` over `rect`: into the multisample
// framebuffer when wanted and complete, else the single-sample one, else
// the window's back buffer; with keep_old_contents the texture's picture is
// drawn into a framebuffer that does not hold it already. Pair with a pop.
void ogl2_render_target_push(RenderTargetState* state, OffscreenBuffers* buffers,
                             FrameTexture* texture, const ViewPaneRect* rect, int want_multisample,
                             int keep_old_contents, RenderTargetSave* save);
// Puts what was rendered into the texture and returns to the saved target.
void ogl2_render_target_pop(RenderTargetState* state, const RenderTargetSave* save);

// Draws the rectangle (x, y, width, height) of the texture over the current
// viewport, turned by quarter turns x 90 degrees, colour weight `weight`.
void ogl2_draw_frame_texture(const FrameTexture* texture, int x, int y, int width, int height,
                             int quarter_turns, double weight, int blend_type);

// The quad under frame textures and canvases: the texture rectangle
// (s0, t0)-(s1, t1) over the whole viewport (s0, t0 at its lower left),
// turned by quarter turns, with the texture environment mode given. Depth
// writes are off during the draw; afterwards texturing and blending are off,
// the environment is GL_MODULATE and the matrices are as before. Blending
// and colour are the caller's.
void ogl2_draw_texture_over_viewport(unsigned texture, double s0, double t0, double s1, double t1,
                                     int quarter_turns, int env_mode);

// ---- pure rules -----------------------------------------------------------------------

// A texture side for a requested side: as requested with non-power-of-two
// textures, else the next power of two (1 for 1 or less).
int ogl2_texture_size(int requested, int non_power_of_two);
// The first sample count tried for the multisample framebuffer under a
// driver limit: the smaller of the limit and 4 (creation halves it while a
// framebuffer of that count is incomplete, and gives up below 2).
int ogl2_multisample_count(int max_samples);
// 1 when the current driver takes textures of any size (and the test switch
// does not deny it), else 0.
int ogl2_has_npot_textures();

// Test switch: pretend a driver lacks features (kOffscreenForce* bits, 0 = none).
inline constexpr int kOffscreenForceNoMultisample = 1;
inline constexpr int kOffscreenForceNoFramebuffer = 2;
inline constexpr int kOffscreenForceNoNpot = 4;
void ogl2_offscreen_force(int missing);
