// What the renderer uses from the subsystems above it. Each function is
// defined by the subsystem that owns it; the renderer only calls it, so the
// compiler checks every call against the owner's signature and no include
// points up. (The UCS switch and conversion, which the model calls too, are
// declared in model/services_used.h.)
#pragma once

struct Document;

// ---- 3D views -------------------------------------------------------------------------

// The pens of the x, y and z axis: the UCS pen for all three while a user
// coordinate system is on, three pens when the axes are drawn in colour,
// else one pen for all.
void view_axis_pens(const Document& doc, int pens[3]);

// ---- interactive input: the user coordinate system ----------------------------------

// The user system's origin (three doubles) and its world-to-user rotation
// (3x3, row by row).
void input_get_ucs_frame(const Document& doc, double* origin, double* rotation);
// The origin and the user-to-world rotation (3x3, row by row).
void input_get_ucs_frame_to_world(const Document& doc, double* origin, double* rotation);
