// Saving a project: save-as (offered when another project is opened over a
// changed one) and the undo snapshots in the work folder, both through
// projfile_save_with_messages, which runs the project writer and reports
// the outcome. A snapshot also gets its side files ".per" (perspective),
// ".hil" (auxiliary lines) and ".kur" (curves) next to it. Prefix projfile_.
#pragma once

struct Document;

// Asks for a path through the save dialog (proposing the project's name)
// and writes the project there with its preview images. 0 when the file was
// written: the Document takes the new name and path without a lock, the
// modified flag is cleared and the path joins the recent files. -1 when the
// dialog was cancelled; -2 when the write failed (reported to the user): the
// Document keeps its name, its lock and its modified flag.
int projfile_save_as(Document* doc);

// Writes the project to `path` (the drawing scale stored with its saved
// copy, the preview images rendered first when `render_thumbnails` is set
// and dropped afterwards). 0 on success: a name (without extension) that
// begins with neither "undo" nor "system" puts "Project <name> saved" into
// prompt text 2. 1 when the writer failed: the path and the system's error
// text are shown.
int projfile_save_with_messages(Document* doc, const char* name, const char* path,
                                int render_thumbnails);

// Saves into the work folder (setting Undo_pfad_20) under `name` (without
// folder; an extension is dropped): the project file unless the Document
// is empty, then with `side_files` set the ".per", ".hil" and ".kur" files.
// 0, also with an empty work folder (nothing written) and after a failed
// write (reported); -1 when the project file cannot be created there
// (reported; no side file is written).
int projfile_save_project(Document* doc, const char* name, int side_files);
