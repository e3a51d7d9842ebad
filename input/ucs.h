// The user coordinate system of a Document: its on switch, the conversions
// between world and user coordinates, its frames and the copy of the block
// into another Document. The block itself (UcsState) lives in the Document
// and comes from the project file. Prefix input_. UI thread only.
#pragma once

#include "model/document.h"

// Answers the previous on state (0 or 1): -1 only asks, a positive value
// switches the system on, 0 off, another negative value changes nothing.
int input_ucs_enabled(Document* doc, int value);
// While the system is on: a point (low byte of origin_flag set) or a
// direction converted; while it is off, out = in. out must not be in.
void input_world_to_ucs(const Document& doc, Point3* out, const Point3* in, int origin_flag);
void input_ucs_to_world(const Document& doc, Point3* out, const Point3* in, int origin_flag);
// The same through a temporary: out may be in.
void input_world_to_ucs_safe(const Document& doc, Point3* out, const Point3* in, int origin_flag);
void input_ucs_to_world_safe(const Document& doc, Point3* out, const Point3* in, int origin_flag);
// The origin and the world-to-user (input_get_ucs_frame) or user-to-world
// rotation, row-major.
void input_get_ucs_frame(const Document& doc, double* origin, double* rotation);
void input_get_ucs_frame_to_world(const Document& doc, double* origin, double* rotation);
// Copies the on flag, the list flag, origin and rotations and the stored
// systems of the source; when the list cannot be made, or the source has
// none, the target keeps no stored systems.
void input_copy_ucs(Document* doc, const Document& source);
