// Undo snapshots of the open project and the modified flag. Before a
// command changes the Document it calls projfile_undo_checkpoint, which
// saves the Document as it still is into a ring of numbered snapshot
// projects "undo<n>.kvo" (with their side files) in the work folder
// (setting Undo_pfad_20; empty: nothing is written), lists the ring in
// "undo.lst" and marks the project modified. The open procedure asks about
// the modified flag; loading and saving clear it. Prefix projfile_.
//
// "undo.lst", seven lines ending in "\n": "Letztes Undo-File:", the latest
// snapshot's name (undo7), then first, current, highest, step and stored of
// the ring (UndoRing, model/document.h) as decimal integers.
#pragma once

struct Document;
struct UndoRing;

// The three process flags: -1 only reads, another value sets; each answers
// the flag. Armed: the next checkpoint takes a snapshot (stored as "value is
// 1"). Modified: the project has unsaved changes. Fresh: the Document was
// reset to a new empty project, so that an empty Document takes no
// snapshot until it has content.
int projfile_undo_snapshots_armed(int value);
int projfile_modified_flag(int value);
int projfile_fresh_document_flag(int value);

// The checkpoint before a change. When armed it advances the ring and
// writes the snapshot (while Undo_flag is on), answering 1 whether or not a
// file was written; an empty Document with the fresh flag set answers 0 at
// once and changes no flag. Then it arms the next checkpoint and sets the
// modified flag; 0 when it was not armed. `flag` is handed on to the
// snapshot (every caller passes 0).
int projfile_undo_checkpoint(Document* doc, int flag);

// Moves current and highest of the ring with Undo_tiefe as the maximum:
// current equal to highest grows both while below the maximum, else wraps
// to first; current below highest grows by one; above it wraps to first.
void projfile_undo_ring_advance(Document* doc, UndoRing* ring);

// Writes snapshot "undo<current>" with its side files into the work folder
// and then "undo.lst"; the snapshot's path goes into the Document's ring and
// the fresh flag is cleared. 0 (also with an empty work folder, when nothing
// is written); -1 when the snapshot file cannot be created: Undo_flag is
// then switched off for the rest of the run.
int projfile_write_undo_snapshot(Document* doc, int flag, UndoRing ring);

// Rewrites "undo.lst" in the work folder for the named snapshot; nothing
// happens when it cannot be opened.
void projfile_write_undo_list(Document* doc, const char* name, UndoRing ring);
