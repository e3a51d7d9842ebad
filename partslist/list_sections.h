// Parts lists in files: the parts-list sections of the project container
// (written after every other section, read by the project reader last),
// copying lists between Documents (the load's merge, the list file), the
// user's list file "kavro_plist.kavro-list" and the default list a Document
// without lists gets when the parts-list view first opens. Callers: the
// project reader, writer and load, and the parts-list view command. Prefix
// pl_.
//
// Sections. L is the number of lists, C the sum of their column counts
// (section 339). Lists in table order; columns list by list, each list's in
// column order. A text is a length (UTF-16 units, 0 = none) in its length
// section and its units, unterminated, in the text section, the non-empty
// texts one after the other. Blocks of one section follow each other.
//
//   TAG  NAME                  TYPE    COUNT        CONTENTS
//   334  SL_ANZAHL_INT         int32   1            L
//   335  SL_LISTE_PID          int32   L            list ids
//   336  SL_LISTE_NAME_LANG    int32   L            name lengths
//   337  SL_LISTE_NAME         utf16   sum of 336   names
//   338  SL_LISTE_FLAGS        int32   L            list flags, top bit cleared
//   339  SL_LISTE_SPALTENZAHL  int32   L            column counts
//   340  SL_LISTE_TEXTLANG     int32   2L           head text lengths, then foot text lengths
//   341  SL_LISTE_TEXT         utf16   sum of 340   head texts, then foot texts
//   342  SL_LISTE_TEXTFLAGS    int32   2L           head formats, then foot formats, top bit
//   cleared 343  SL_LISTE_STIFTE       int32   4L           text pens, frame pens, row-line pens,
//                                                   totals-line pens
//   344  SL_LISTE_FONT_LANG    int32   L            font name lengths
//   345  SL_LISTE_FONT         utf16   sum of 344   font names (the screen font's for a list
//                                                   without one)
//   346  SL_LISTE_FONT_ASCENT  double  L            font heights
//   347  SL_LISTE_CELL_PAD     double  L            cell paddings
//   348  SL_LISTE_LAY_EXISTS   int32   L            1: the list has a layer string; written only
//                                                   when some list has one
//   349  SL_LISTE_LAYER        char    257 each     the layer strings whole (byte 0, layers
//                                                   1..256) of the lists with 1 in 348
//   350  SL_SPALTE_PID         int32   C            column ids
//   351  SL_SPALTE_FLAGS       int32   C            column flags, top bit cleared
//   352  SL_SPALTE_ATTR_ID     int32   C            column types
//   353  SL_SPALTE_TYP         int32   3C           value kinds, decimals (-9..9), aggregates
//   354  SL_SPALTE_SORT_ORDER  int32   C            sort orders
//   355  SL_SPALTE_FIL_FLAG    int32   C            filter flags
//   356  SL_SPALTE_FIL_LIM     double  2C           filter lows, then filter highs
//   357  SL_SPALTE_FIL_TLANG   int32   C            filter text lengths
//   358  SL_SPALTE_FIL_TTEXT   utf16   sum of 357   filter texts
//   359  SL_SPALTE_TITEL_LANG  int32   2C           first title lengths, then second
//   360  SL_SPALTE_TITEL       utf16   sum of 359   first titles, then second titles
//   361  SL_SPALTE_TFLAGS      int32   4C           title, title 2, cell and extra formats,
//                                                   top bit cleared
//   362  SL_SPALTE_BREITE      double  C            column widths
//
// A reader may miss the text sections 337, 341, 345, 358, 360 and the pair
// 348/349 (no layer strings); any other section missing, of another type or
// shorter than its count ends reading with -1, keeping what was read so far.
#pragma once

#include <cstdio>

struct Document;
struct ProjfileReader;

// ---- sections ------------------------------------------------------------------------

// Writes sections 334..362 of the Document's lists; nothing for a Document
// without lists. 0, or -1 at the first failed write.
int pl_write_list_sections(FILE* stream, Document* doc);
// The project writer's entry: the same.
int pl_write_lists(FILE* stream, Document* doc);
// Appends the lists of the file to the Document. 0, or -1 for a missing,
// mistyped or short section (also 334: a file without lists).
int pl_read_list_sections(FILE* stream, Document* doc, ProjfileReader* reader);
// The project reader's entry: the same.
int pl_read_lists(FILE* stream, Document* doc, ProjfileReader* reader);
// Recounts both id counters after lists were read with their ids.
void pl_update_max_ids(Document* doc);

// ---- copying ---------------------------------------------------------------------------

// Appends copies of every list of `other`, ids kept. 0, or -1 at the first
// failure (what was copied stays).
int pl_copy_lists(Document* doc, const Document& other);
// Appends a copy of column c of list `other_n` of `other` to list n.
int pl_copy_column(Document* doc, int n, const Document& other, int other_n, int c);
// The load's merge: the lists of a scratch Document a project was read
// into. Always 0; the loader recounts the counters.
int pl_merge_lists(Document* doc, const Document& scratch);

// ---- the list file and the default list ---------------------------------------------------

// The list file's path in the user's roaming folder into `buffer`: 0 the
// file is there, 2 it is missing, -1 no room or no folder.
int pl_default_list_file_path(char* buffer, int size);
// Reads the lists of a project-container file into the Document with the
// counters recounted. 0, or -1 when it cannot be opened, read or copied.
int pl_read_list_file(Document* doc, const char* path);
// For a Document without lists: the lists of the list file, else the
// default list. Always 0.
int pl_load_default_lists(Document* doc);
// Appends "List n" with nine columns; its index, or the negative result of
// pl_add_list.
int pl_create_default_list(Document* doc);
