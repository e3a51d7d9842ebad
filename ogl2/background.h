// The background behind the model in every view pane: a gradient between
// the document's four corner colours and, while the document shows it, one
// background image placed in the pane's view plane. The view window draws
// it into its own framebuffer after the frames are rendered and before the
// frame textures are laid over it; the bitmap renderer does the same per
// tile. The image is one GL texture for the whole program, its file watched
// for changes. UI thread, a view's or the shared context current.
// Prefix ogl2_.
#pragma once

#include "ogl2/shell_services.h"  // ogl2_background_image_load, BackgroundImageSize

struct Document;
struct ViewPaneFrame;
struct ViewTransform;

// Upper limit of either side of the background texture; larger images are
// scaled down.
inline constexpr int kBackgroundTextureLimit = 8192;

// The gradient, then the image when a pane frame and a view transform are
// given and the document shows its image. tile (left, bottom, right, top
// fractions of the whole image) or null. 0, or the negative result of the
// image step.
int ogl2_draw_background(Document* doc, const ViewPaneFrame* frame, ViewTransform* view,
                         const double* tile);
// The corner-colour gradient over the current viewport. With tile
// fractions the gradient runs across the whole image, not per tile (on the
// program path; the fixed path draws it whole). 0.
int ogl2_draw_background_gradient(Document* doc, const double* tile);
// The image in the view plane. 0; -1 without a background texture; the
// placement query's negative result when the document has no placement.
int ogl2_draw_background_image(Document* doc, const ViewPaneFrame* frame, ViewTransform* view);
// Clears the colour buffer to the colour with the scissor test on, then
// switches the scissor test off and sets the clear colour back to zero.
void ogl2_clear_colour_scissored(double red, double green, double blue, double alpha);

// (ogl2_background_image_load: shell_services.h) The path is kept as given
// for opening; only the remembered key is lower-cased.
// Deletes the texture, ends the file watch, forgets the path.
void ogl2_background_image_unload();
// Test hook: with 1 the gradient takes the fixed-function path even when
// the background program exists; 0 goes back to the program.
void ogl2_background_force_fixed(int fixed);
// The background texture's GL name; 0 when none.
unsigned ogl2_background_texture();
// The path as remembered (lower case, backslashes); empty when none.
const char* ogl2_background_image_key();
