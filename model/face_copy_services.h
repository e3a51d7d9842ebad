// What the extrusion and the face copies use from the subsystems above the
// model (2D drawing, interactive input). Each function is defined by the
// subsystem that owns it; the final link resolves them.
#pragma once

struct Document;
struct IntList;

// 2D drawing: copies the hatch entry of face `source` to face `target`.
void hatch_copy_face_entry(Document* doc, int target, int source);
// Input: the parts from `first_part` to the last part become the newest
// items; nothing when `first_part` is above the part count.
void pick_highlight_range(Document* doc, int first_part);
// Input: the faces first..last become the newest items (mode 1: with their
// edges and points).
void pick_highlight_range_mode(Document* doc, int first, int last, int mode);
// Input: takes the listed faces out of the face selection set.
void pick_deselect_faces(Document* doc, const IntList* faces, int flag);
