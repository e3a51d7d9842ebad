// Viewports and pane dividers (see viewport.h).
#include "platform/gl_headers.h"

#include "ogl2/viewport.h"

// The scissor box matches the viewport, so clears and draws stay inside this pane's rectangle.
void ogl2_set_viewport(const ViewPaneRect* rect) {
    glViewport(rect->x, rect->y, rect->width, rect->height);
    glScissor(rect->x, rect->y, rect->width, rect->height);
}

// rects[0] is the whole window and rects[1] the first pane, whose width and height place the
// dividers. gap is the distance from that pane's right edge to rects[4].x. With a = 300 and
// rects[4].x = 304, gap is 4 and the vertical strip covers x 300..304.
int ogl2_draw_pane_dividers(const ViewPaneRect rects[5], const double colour[3]) {
    const ViewPaneRect& whole = rects[0];
    const int w = whole.width, h = whole.height;
    const int a = rects[1].width, b = rects[1].height;
    const int gap = rects[4].x - a;
    ogl2_set_viewport(&whole);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Vertices are in window pixels, origin at the bottom left.
    glOrtho(0, w, 0, h, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3dv(colour);
    glBegin(GL_QUADS);
    // The vertical strip over the full height, then the horizontal one over
    // the full width.
    glVertex2i(a, 0);
    glVertex2i(a + gap, 0);
    glVertex2i(a + gap, h);
    glVertex2i(a, h);
    glVertex2i(0, b);
    glVertex2i(w, b);
    glVertex2i(w, b + gap);
    glVertex2i(0, b + gap);
    glEnd();
    // Pops both matrices, which restores the caller's projection and model-view.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Drains the GL error queue and keeps the last error; the cap of 64 stops the loop even if
    // errors keep coming.
    GLenum last = GL_NO_ERROR;
    for (int i = 0; i < 64; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        last = e;
    }
    return static_cast<int>(last);
}
