// Undo snapshots of the open project and the modified flag. Prefix projfile_.
#pragma once

struct Document;

// The project's modified flag: -1 only reads, another value sets it.
int projfile_modified_flag(int value);
// Called before a command changes the Document: arms the next snapshot.
// Snapshots are not written yet; the result is 0.
int projfile_undo_checkpoint(Document* doc, int flag);
