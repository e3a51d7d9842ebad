// Placeholder parts and their replacement, right after a project opens.
// A part whose name holds "$" stands for another project: its replacement
// file "<folder>/<display name>.dma" offers candidate projects, the chosen
// one is merged behind the Document, placed onto the placeholder by
// reference points and the placeholder is deleted. Then "?" dimensions get
// their values, the new parts an article number or designation, and parts
// named "&..." are copied along their reference points or the axes.
// Caller: the open procedure. Prefix projfile_.
//
// The ".dma" file is text ("\n" or "\r\n" line ends):
//   line 1        caption of the choice dialog (first non-empty line, trimmed)
//   line 2        placement mode, one decimal integer 0..5 (the next line)
//   further lines full stored path of one candidate project each (empty
//                 lines skipped); at most kDummyMaxCandidates are offered
#pragma once

#include "model/document.h"

struct IntList;

inline constexpr int kDummyMaxCandidates = 34;
// Room of one entry of the choice list: 25 characters of UTF-8 and the NUL.
inline constexpr int kDummyEntryChars = 25;
inline constexpr int kDummyEntryBytes = 4 * kDummyEntryChars + 1;
// Paths of the replacement files and the candidates.
inline constexpr int kDummyPathBytes = 260;

// Replaces the placeholder parts from part `first` on, then asks the "?"
// dimensions after `dimension_start` (factor and flag are handed to that
// step), the article numbers or designations of the new parts (setting
// ArtikelFragen) and copies the "&" parts. 1 when there was nothing to do,
// 0 after work, -1 when the user cancelled or a step failed.
int projfile_resolve_dummy_parts(Document* doc, int first, double factor, int dimension_start,
                                 int flag);

// Asks for the folder of the replacement files, then replaces every
// placeholder from part `first` on. 0, also when no folder was chosen; -1
// when a replacement file is missing or unreadable or the user cancelled
// (placeholders replaced so far stay replaced).
int projfile_replace_dummy_parts(Document* doc, int first);

// Reads "<folder>/<name>.dma" and offers its candidates. 0 with the chosen
// project's path (stored form, kDummyPathBytes) and the mode; 1 when "no
// element" was chosen; -1 when the file is missing (message 18981), cannot
// be read or holds a mode outside 0..5 (18980), or the dialog was cancelled.
// A name that is not a plain file name component opens nothing (18981).
int projfile_read_dummy_replacement_info(const char* name, char* path, int* mode,
                                         const char* folder);

// Runs the choice dialog over `count` entries of kDummyEntryBytes each; the
// entry chosen (from 0) or -1 for Cancel. For the "Select file" entry (the
// second-last) `path` receives what its file dialog gave ("" when none).
int projfile_choose_dummy_replacement(char* path, int count, const char* entries,
                                      const char* caption, const char* name);

// Reads the project at `path` (a regular file opened read-only) into the
// scratch Document, which the caller made with its defaults. 0, or 2 when
// the file cannot be opened or read (the scratch is then cleared).
int projfile_read_replacement_file(Document* doc, const char* path, Document* scratch);

// Places the scratch onto the listed placeholder parts (insertion type 1:
// the list as a whole), gives the new parts and groups the placeholders'
// group, deletes the placeholders and highlights the new parts. 0, or 2
// when the merge failed (the placeholders stay).
int projfile_insert_replacement(Document* doc, Document* scratch, int mode, int insertion_type,
                                const IntList* placeholders);

// Copies the highlighted parts whose names begin with "&": along their
// reference points (after a Yes to "Copy along reference points") or along
// the axes, up to three directions, each asked with its distance and number
// of copies.
void projfile_copy_along_reference_points(Document* doc);

// The pause before the choice dialog, in seconds (3 by default; the wait is
// 0.4 of it). Tests shorten it.
void projfile_dummy_pause_seconds(double seconds);
