// The newest items: the parts a project insertion or a placeholder
// replacement added, with their faces, edges and points, or the faces a
// face copy made, with their edges and points. The selection of a command
// offers the newest parts; the copy along reference points takes them.
// Nothing draws them. Process-wide, UI thread only. Prefix pick_newest_.
#pragma once

#include "foundation/grow_array.h"

struct Document;

// What the newest items are.
inline constexpr int kNewestNone = 0;
inline constexpr int kNewestFaces = 3;
inline constexpr int kNewestParts = 4;

// The lists by number: 1 points, 2 edges, 3 faces, 4 parts, and 5 and 6,
// which no operation here fills (6 is emptied by the picking loops and read
// by the selection of a command).
inline constexpr int kNewestPoints = 1;
inline constexpr int kNewestEdges = 2;
inline constexpr int kNewestFaceList = 3;
inline constexpr int kNewestPartList = 4;
inline constexpr int kNewestExtra = 6;

// List 4 := the parts; unless parts_only, lists 3, 2 and 1 := their faces,
// edges and points. A non-zero set_mode makes the mode kNewestParts.
void pick_newest_set_parts(Document* doc, const IntList* parts, int set_mode, int parts_only);
// List 3 := the faces. A non-zero set_mode makes the mode kNewestFaces and,
// unless faces_only, lists 2 and 1 := the edges along the faces' loops and
// their positive points (each descending, without repeats).
void pick_newest_set_faces(Document* doc, const IntList* faces, int set_mode, int faces_only);
// After an insertion: parts first..part count become the newest parts with
// all their lists; nothing changes when first is above the part count.
void pick_newest_parts_from(Document* doc, int first);
// Faces first..last become the newest faces.
void pick_newest_faces_range(Document* doc, int first, int last, int set_mode);

// Copies of list 4 and list 6 into the caller's list.
void pick_newest_parts_get(IntList* out);
void pick_newest_extra_get(IntList* out);
void pick_newest_extra_clear();
// 1 when there are newest items (the mode is not kNewestNone).
int pick_newest_exists();
// The mode and list n (1..6; null for another n), for readers.
int pick_newest_mode();
const IntList* pick_newest_list(int n);
// Mode kNewestNone and the six lists emptied, their memory kept (a reset
// or a rebuild of the Document).
void pick_newest_clear();
// The lists freed (exit). pick_free_highlights and pick_free_work_lists are
// the names the program's clean-up calls.
void pick_newest_free();
void pick_free_highlights();
void pick_free_work_lists();
