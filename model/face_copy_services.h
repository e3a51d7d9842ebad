// What the extrusion and the face copies use from the subsystems above the
// model (2D drawing, interactive input). Each function is defined by the
// subsystem that owns it; the final link resolves them.
#pragma once

struct Document;
struct IntList;

// 2D drawing: copies the hatch entry of face `source` to face `target`.
void hatch_copy_face_entry(Document* doc, int target, int source);
// Input: highlights the parts from `first_part` to the last part; nothing
// when `first_part` is above the part count.
void pick_highlight_range(Document* doc, int first_part);
// Input: highlights the elements first..last in the highlight mode (face
// numbers in mode 1).
void pick_highlight_range_mode(Document* doc, int first, int last, int mode);
// Input: takes the listed faces out of the face selection set.
void pick_deselect_faces(Document* doc, const IntList* faces, int flag);

// ---- what the stand-ins were asked (tests) -------------------------------------------
struct HighlightCalls {
    int part_ranges = 0;      // pick_highlight_range calls
    int last_first_part = 0;  // its last first part
    int mode_ranges = 0;      // pick_highlight_range_mode calls
    int last_first = 0, last_last = 0, last_mode = 0;
    int face_deselections = 0;  // pick_deselect_faces calls
    int deselected_faces = 0;   // faces listed by the last of them
};
HighlightCalls& highlight_calls();
