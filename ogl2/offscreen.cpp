// Off-screen framebuffers, frame textures and render-target switching (see
// offscreen.h).
#include "platform/gl_headers.h"

#include "ogl2/offscreen.h"

#include <algorithm>

namespace {

// Bit mask of kOffscreenForce flags set through ogl2_offscreen_force. A set bit makes the matching
// capability read as absent, so the fallback paths can be run on any driver.
int g_force_missing = 0;

// One GL_DEPTH24_STENCIL8 renderbuffer serves as both depth and stencil, so single-sample
// framebuffers need the packed depth-stencil extension as well.
bool have_framebuffers() {
    return (g_force_missing & kOffscreenForceNoFramebuffer) == 0 && GLEW_EXT_framebuffer_object &&
           GLEW_EXT_packed_depth_stencil;
}

// Blitting is also required, because resolve copies the multisampled colour into the single-sample
// framebuffer with glBlitFramebufferEXT.
bool have_multisample() {
    return (g_force_missing & kOffscreenForceNoMultisample) == 0 &&
           GLEW_EXT_framebuffer_multisample && GLEW_EXT_framebuffer_blit;
}

// Storage for the colour and depth-stencil renderbuffers of the bound
// framebuffer, attached; samples 0 = single-sample.
void give_storage(GLuint colour, GLuint depth_stencil, int samples, int width, int height) {
    // Leaves the depth-stencil renderbuffer bound; make_framebuffer and resize reset the
    // renderbuffer binding to 0 afterwards.
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colour);
    if (samples > 0)
        glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, GL_RGBA8, width, height);
    else
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                 colour);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth_stencil);
    if (samples > 0)
        glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, GL_DEPTH24_STENCIL8_EXT,
                                            width, height);
    else
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, width, height);
    // The same packed renderbuffer is attached at both the depth and the stencil attachment
    // points.
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 depth_stencil);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 depth_stencil);
}

// Makes a framebuffer with two renderbuffers; false (all deleted again) when
// it is not complete.
bool make_framebuffer(GLuint* framebuffer, GLuint* colour, GLuint* depth_stencil, int samples,
                      int width, int height) {
    glGenFramebuffersEXT(1, framebuffer);
    glGenRenderbuffersEXT(1, colour);
    glGenRenderbuffersEXT(1, depth_stencil);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, *framebuffer);
    give_storage(*colour, *depth_stencil, samples, width, height);
    // Completeness is checked while the new framebuffer is still bound, before the binding goes
    // back to the window.
    const bool complete = ogl2_offscreen_status() == 0;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    if (!complete) {
        glDeleteFramebuffersEXT(1, framebuffer);
        glDeleteRenderbuffersEXT(1, colour);
        glDeleteRenderbuffersEXT(1, depth_stencil);
        *framebuffer = *colour = *depth_stencil = 0;
        // Errors raised by the failed attempt are drained so that later glGetError checks do not
        // see them.
        ogl2_gl_error_clear();
    }
    return complete;
}

void bind_kind(RenderTargetState* state, OffscreenBuffers* buffers, int kind) {
    GLuint name = 0;
    // Any other kind, or null buffers, binds framebuffer 0, which is the window.
    if (buffers != nullptr && kind == kTargetSingle) name = buffers->framebuffer;
    if (buffers != nullptr && kind == kTargetMulti) name = buffers->ms_framebuffer;
    // Without the extension no GL call is made, but the recorded kind and buffers still change, so
    // window-target bookkeeping works the same way.
    if (GLEW_EXT_framebuffer_object) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    state->bound_kind = kind;
    state->bound = buffers;
}

// Brings what was drawn into the bound target's frame texture.
void resolve(RenderTargetState* state) {
    OffscreenBuffers* b = state->bound;
    if (b == nullptr) return;
    const ViewPaneRect& r = b->rect;
    // For a multisampled target, only the pane rectangle is blitted into the single-sample
    // framebuffer, whose colour attachment is the frame texture after a push. For the window
    // target, the pane is copied from the window into the texture at the same offsets. A
    // single-sample target draws straight into the texture, so nothing is needed.
    if (state->bound_kind == kTargetMulti) {
        glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, b->ms_framebuffer);
        glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, b->framebuffer);
        glBlitFramebufferEXT(r.x, r.y, r.x + r.width, r.y + r.height, r.x, r.y, r.x + r.width,
                             r.y + r.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Binding the draw side back leaves ms_framebuffer bound for both reading and drawing; the
        // status answer is discarded.
        glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, b->ms_framebuffer);
        (void)ogl2_offscreen_status();
    } else if (state->bound_kind == kTargetWindow && b->texture != nullptr &&
               b->texture->name != 0 && r.width > 0 && r.height > 0) {
        glBindTexture(GL_TEXTURE_2D, b->texture->name);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.x, r.y, r.width, r.height);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// Draws the texture's earlier image over its pane with blending off, so a multisampled or window
// target continues from that image instead of from stale pixels.
void draw_old_contents(const OffscreenBuffers* b) {
    if (b->texture == nullptr) return;
    ogl2_draw_frame_texture(b->texture, b->rect.x, b->rect.y, b->rect.width, b->rect.height, 0, 1.0,
                            kBlendReplace);
}

}  // namespace

// ---- pure rules -----------------------------------------------------------------------

int ogl2_texture_size(int requested, int non_power_of_two) {
    if (non_power_of_two) return requested;
    int size = 1;
    while (size < requested && size < (1 << 30)) size <<= 1;
    return size;
}

int ogl2_multisample_count(int max_samples) {
    // At most 4 samples; create then tries 4 and then 2 until one framebuffer is complete, and
    // gives up below 2.
    return std::min(max_samples, 4);
}

int ogl2_has_npot_textures() {
    return (g_force_missing & kOffscreenForceNoNpot) == 0 && GLEW_ARB_texture_non_power_of_two ? 1
                                                                                               : 0;
}

void ogl2_offscreen_force(int missing) {
    g_force_missing = missing;
}

// ---- framebuffers ---------------------------------------------------------------------

int ogl2_offscreen_status() {
    return glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT ? 0 : -1;
}

int ogl2_gl_error_clear() {
    int count = 0;
    // A lost context reports errors for ever; a bound keeps this finite.
    while (glGetError() != GL_NO_ERROR && count < 1000) ++count;
    return count;
}

// Starts at 256 x 256 until resize sets the real size. It returns 0 in every case: missing support
// only leaves the flags clear, and push then falls back to the window.
int ogl2_offscreen_create(OffscreenBuffers* b) {
    *b = OffscreenBuffers{};
    b->width = 256;
    b->height = 256;
    if (!have_framebuffers()) return 0;  // the window renders through its back buffer

    if (!make_framebuffer(&b->framebuffer, &b->colour_renderbuffer, &b->depth_stencil_renderbuffer,
                          0, b->width, b->height))
        return 0;
    // The colour renderbuffer is recorded as the current attachment so that a pop can attach it
    // again.
    b->flags |= kOffscreenSingle | kOffscreenSinglePacked;
    b->attach_target = GL_RENDERBUFFER_EXT;
    b->attach_name = b->colour_renderbuffer;
    b->attach_level = 0;

    if (have_multisample()) {
        GLint max_samples = 0;
        glGetIntegerv(GL_MAX_SAMPLES_EXT, &max_samples);
        // Example: max 8 tries 4 and then 2; a maximum of 1 tries nothing, and the buffers stay
        // single-sample.
        for (int n = ogl2_multisample_count(max_samples); n > 1; n /= 2) {
            if (make_framebuffer(&b->ms_framebuffer, &b->ms_colour_renderbuffer,
                                 &b->ms_depth_stencil_renderbuffer, n, b->width, b->height)) {
                b->flags |= kOffscreenMulti | kOffscreenMultiPacked;
                b->samples = n;
                break;
            }
        }
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    return 0;
}

// glDelete calls ignore names that are 0, so framebuffers that were never made need no separate
// check.
void ogl2_offscreen_free(OffscreenBuffers* b) {
    if (!GLEW_EXT_framebuffer_object) return;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    const GLuint framebuffers[2] = {b->framebuffer, b->ms_framebuffer};
    const GLuint renderbuffers[4] = {b->colour_renderbuffer, b->depth_stencil_renderbuffer,
                                     b->ms_colour_renderbuffer, b->ms_depth_stencil_renderbuffer};
    glDeleteFramebuffersEXT(2, framebuffers);
    glDeleteRenderbuffersEXT(4, renderbuffers);
    b->framebuffer = b->ms_framebuffer = 0;
    b->colour_renderbuffer = b->depth_stencil_renderbuffer = 0;
    b->ms_colour_renderbuffer = b->ms_depth_stencil_renderbuffer = 0;
    b->flags = 0;
    b->attach_name = 0;
}

// Sizes are at least 1 and, without NPOT support, powers of two: 0 x 700 becomes 1 x 1024. The
// multisampled framebuffer keeps its sample count.
int ogl2_offscreen_resize(OffscreenBuffers* b, int width, int height) {
    const int npot = ogl2_has_npot_textures();
    b->width = ogl2_texture_size(std::max(width, 1), npot);
    b->height = ogl2_texture_size(std::max(height, 1), npot);
    if (b->framebuffer != 0) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, b->framebuffer);
        give_storage(b->colour_renderbuffer, b->depth_stencil_renderbuffer, 0, b->width, b->height);
        // give_storage attaches the colour renderbuffer again, so the recorded attachment is
        // updated to match the framebuffer.
        b->attach_target = GL_RENDERBUFFER_EXT;
        b->attach_name = b->colour_renderbuffer;
        b->attach_level = 0;
    }
    if (b->ms_framebuffer != 0) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, b->ms_framebuffer);
        give_storage(b->ms_colour_renderbuffer, b->ms_depth_stencil_renderbuffer, b->samples,
                     b->width, b->height);
    }
    if (GLEW_EXT_framebuffer_object) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    }
    return 0;
}

// Records the attachment so push can save it and pop can restore it; any target other than
// GL_RENDERBUFFER_EXT is treated as a 2D texture.
void ogl2_offscreen_attach_colour(OffscreenBuffers* b, unsigned target, unsigned name, int level) {
    if (target == GL_RENDERBUFFER_EXT)
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                     GL_RENDERBUFFER_EXT, name);
    else
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, name,
                                  level);
    b->attach_target = target;
    b->attach_name = name;
    b->attach_level = level;
}

// ---- frame textures -------------------------------------------------------------------

int ogl2_frame_texture_create(FrameTexture* t) {
    *t = FrameTexture{};
    // Starts as a 1 x 1 texture with nearest filtering and clamped edges, so copies and draws move
    // pixels one to one; resize gives it real storage.
    glGenTextures(1, &t->name);
    glBindTexture(GL_TEXTURE_2D, t->name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    t->width = t->height = 1;
    t->texture_width = t->texture_height = 1;
    return 0;
}

void ogl2_frame_texture_delete(FrameTexture* t) {
    if (t->name != 0) glDeleteTextures(1, &t->name);
    t->name = 0;
}

// Answers -1 with the texture untouched when the pane is larger than the buffers. The texture
// takes the buffers' full size so it can be their colour attachment, while width and height keep
// the pane size.
int ogl2_frame_texture_resize(FrameTexture* t, int width, int height,
                              const OffscreenBuffers* buffers) {
    if (width > buffers->width || height > buffers->height) return -1;
    t->flags = 0;
    t->width = width;
    t->height = height;
    t->texture_width = buffers->width;
    t->texture_height = buffers->height;
    glBindTexture(GL_TEXTURE_2D, t->name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->texture_width, t->texture_height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return 0;
}

// ---- switching targets ----------------------------------------------------------------

void ogl2_render_target_push(RenderTargetState* state, OffscreenBuffers* b, FrameTexture* texture,
                             const ViewPaneRect* rect, int want_multisample, int keep_old_contents,
                             RenderTargetSave* save) {
    // The binding and the attachment are saved before anything changes; pop restores both from
    // this record.
    save->bound_kind = state->bound_kind;
    save->bound = state->bound;
    save->attach_target = b->attach_target;
    save->attach_name = b->attach_name;
    save->attach_level = b->attach_level;
    save->texture = b->texture;
    save->rect = b->rect;

    // Whatever was drawn into the current target reaches that target's texture before the target
    // changes.
    resolve(state);
    b->texture = texture;
    b->rect = *rect;

    // In both modes the texture is attached to the single-sample framebuffer: a single target
    // draws into it, and a multisampled target is later resolved into it.
    const bool possible =
        want_multisample ? (b->flags & kOffscreenMulti) != 0 : (b->flags & kOffscreenSingle) != 0;
    if (possible) {
        if (state->bound_kind != kTargetSingle || state->bound != b)
            bind_kind(state, b, kTargetSingle);
        ogl2_offscreen_attach_colour(b, GL_TEXTURE_2D, texture ? texture->name : 0, 0);
        const bool complete = ogl2_offscreen_status() == 0;
        if (!want_multisample && complete) return;
        if (want_multisample && complete) {
            bind_kind(state, b, kTargetMulti);
            if (ogl2_offscreen_status() == 0) {
                // Only the multisampled target needs the old image drawn in, because the single
                // target already holds it in the attached texture.
                if (keep_old_contents) draw_old_contents(b);
                return;
            }
        }
    }
    // Reached when the needed flag is missing or a framebuffer is incomplete: drawing then goes to
    // the window, and resolve copies the pane into the texture.
    bind_kind(state, b, kTargetWindow);
    if (keep_old_contents) draw_old_contents(b);
}

void ogl2_render_target_pop(RenderTargetState* state, const RenderTargetSave* save) {
    // Resolves first, while b->texture and b->rect still name the pushed texture and pane.
    resolve(state);
    OffscreenBuffers* b = state->bound;
    if (b != nullptr) {
        // Attaches the saved colour again, such as the colour renderbuffer or an outer push's
        // texture. This leaves the single framebuffer bound, and the next step rebinds it if the
        // saved kind differs.
        if (save->attach_name != 0 && b->framebuffer != 0) {
            bind_kind(state, b, kTargetSingle);
            ogl2_offscreen_attach_colour(b, save->attach_target, save->attach_name,
                                         save->attach_level);
        }
        b->texture = save->texture;
        b->rect = save->rect;
    }
    if (state->bound_kind != save->bound_kind || state->bound != save->bound)
        bind_kind(state, save->bound, save->bound_kind);
    // A multisampled or window target may have been drawn over by the inner target, so the outer
    // texture, resolved at push time, is drawn back into it.
    if (save->bound != nullptr && save->bound->texture != nullptr &&
        save->bound_kind != kTargetSingle)
        draw_old_contents(save->bound);
}

// ---- drawing a frame texture ----------------------------------------------------------

void ogl2_draw_texture_over_viewport(unsigned texture, double s0, double t0, double s1, double t1,
                                     int quarter_turns, int env_mode) {
    // Depth writes are off so the full-viewport quad leaves the depth buffer alone. Identity
    // matrices make the quad span clip space -1..1, and it is turned by 90 degrees per quarter
    // turn.
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, env_mode);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glRotated(90.0 * quarter_turns, 0.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glBegin(GL_QUADS);
    glTexCoord2d(s0, t0);
    glVertex2d(-1.0, -1.0);
    glTexCoord2d(s1, t0);
    glVertex2d(1.0, -1.0);
    glTexCoord2d(s1, t1);
    glVertex2d(1.0, 1.0);
    glTexCoord2d(s0, t1);
    glVertex2d(-1.0, 1.0);
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Puts back modulate, no bound texture, texturing off, blending off and depth writes on;
    // blending enabled by the caller is switched off here as well.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void ogl2_draw_frame_texture(const FrameTexture* t, int x, int y, int width, int height,
                             int quarter_turns, double weight, int blend_type) {
    if (t == nullptr || t->texture_width < 1 || t->texture_height < 1) return;
    // Premultiplied adds the source over the destination scaled by one minus the source alpha; add
    // sums both; every other type replaces the destination.
    if (blend_type == kBlendPremultiplied) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else if (blend_type == kBlendAdd) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
    // Under GL_MODULATE this colour scales every channel, so the weight fades the texture, alpha
    // included, by one uniform amount.
    glColor4d(weight, weight, weight, weight);
    // Example: a 300 x 200 pane at 0, 0 in a 512 x 256 texture samples s 0 to about 0.586 and t 0
    // to 0.78125.
    ogl2_draw_texture_over_viewport(t->name, static_cast<double>(x) / t->texture_width,
                                    static_cast<double>(y) / t->texture_height,
                                    static_cast<double>(x + width) / t->texture_width,
                                    static_cast<double>(y + height) / t->texture_height,
                                    quarter_turns, GL_MODULATE);
}
