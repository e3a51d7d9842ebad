// What the renderer uses from the subsystems above it. Each function is
// defined by the subsystem that owns it; the renderer only calls it, so the
// compiler checks every call against the owner's signature and no include
// points up.
#pragma once

struct Document;

// ---- interactive input: the user coordinate system ----------------------------------

// The user system's origin (three doubles) and its world-to-user rotation
// (3x3, row by row).
void input_get_ucs_frame(const Document& doc, double* origin, double* rotation);
