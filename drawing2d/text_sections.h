// The 2D texts and leaders in the project file. Three layouts exist:
//
//   current (TEXT_VERSION 200), written and read; n texts, k leaders, every
//   run lists texts 1..n (leaders 1..k) in table order:
//     161 TEXT_VERSION   int32   200, 0
//     145 TEXT_ANZAHL    int32   n
//     146 TEXT_INT       int32   11 runs: serial, anchor, plane, layer, pen, relativeSize,
//                                UTF-16 length, bold, italic, ownerPoint, ownerPartId
//     147 TEXT_DOUBLE    double  6 runs: x, y, width, angle, height, widthFactor
//     148 TEXT_TCHAR     char    n rows of 32 bytes: font names
//     149 TEXT_UNICODE   UTF-16  the texts back to back, no terminators
//     150 LEADERS_1_INT  int32   k (0: no 151, 152)
//     151 LEADERS_INT    int32   6 runs: textSerial, pen, lineType, side, pointNumber, partId
//     152 LEADERS_DOUBLE double  4 runs: x, y, length, arrowLength
//
//   columnar (no TEXT_VERSION; read as 190): 146 with the first seven runs,
//   154 TEXT_INT2 (two unused runs), 155 TEXT_INT3 (bold, italic), 147 with
//   seven runs (x, y, two unused, angle, height, widthFactor), 148, 149;
//   151 with four runs (textSerial, pen, lineType, side), 152 as current.
//   No owners; the widths are measured.
//
//   fixed records (read only): 75 NEU_LOGFONTS (80-byte fonts), 76 NEU_TEXTS
//   (360-byte texts), 77 NEU_LEADERS (56 bytes, one per text); each section a
//   32-bit record count, then the records, little-endian.
//
// Reading fills the scratch Document's column blocks; the load and the merge
// append them to the open Document with new serials. Prefix text2d_.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "model/document.h"

struct ProjfileReader;

// Texts 1..n as read (index 0 unused).
struct TextColumns {
    std::vector<std::string> text;  // UTF-8
    std::vector<int> serial, anchor, plane, ownerPartId, ownerPoint, layer, pen, relativeSize, bold,
        italic, wideLength;
    std::vector<double> x, y, width, angle, height, widthFactor;
    std::vector<std::array<char, 32>> fontName;
};

// Leaders 1..k as read (index 0 unused).
struct LeaderColumns {
    std::vector<int> textSerial, partId, pointNumber, pen, lineType, side;
    std::vector<double> x, y, length, arrowLength;
};

// (Re)allocates the Document's block for n entries, the earlier one freed.
// 0; -1 when it cannot be allocated (the count is then 0).
int text2d_alloc_columns(Document* doc, int n);
int text2d_alloc_leader_columns(Document* doc, int k);
void text2d_free_table(int count, TextColumns* block);
void text2d_free_point_table(int flag, LeaderColumns* block);

// ---- reading (in the project reader's order) -------------------------------------

// n from TEXT_ANZAHL (0 when missing or negative), stored as the text count.
int text2d_read_count(FILE* stream, Document* doc, ProjfileReader* reader);
// Reads the columnar layout when the file has no TEXT_VERSION and the
// Document's text count is not 0: -1 when it read the texts, 0 otherwise.
int text2d_read_header(FILE* stream, Document* doc, ProjfileReader* reader);
// old_format: the file holds fixed-record texts (NEU_TEXTS at least 1), read
// with their leaders; else the current layout when the file has a text
// version. A failed read leaves no texts.
int text2d_read_table(FILE* stream, Document* doc, int old_format, ProjfileReader* reader);
int text2d_read_leaders(FILE* stream, Document* doc, int old_format, ProjfileReader* reader);
// Counts of the fixed-record fonts and texts; 0, or -1 when either is missing.
int text2d_read_old_counts(FILE* stream, int* fonts, int* texts, ProjfileReader* reader);
// The columnar layout of files without a text version into the column
// blocks: n texts, each one's width its widest line, and their leaders.
int text2d_read_v190(FILE* stream, Document* doc, int n, ProjfileReader* reader);
// The fixed-record texts; -1 when a record block cannot be read (the texts
// read so far are kept).
int text2d_read_old_texts(FILE* stream, Document* doc, int font_count, int text_count,
                          ProjfileReader* reader);
// One leader per fixed text record whose first value is above 0; -1 when
// there is none or the records cannot be read.
int text2d_read_old_leaders(FILE* stream, Document* doc, ProjfileReader* reader);
// The first pen 1..20 whose screen colour gives that RGB value; 1 when none.
int text2d_pen_from_colour(const Document& doc, int32_t colour);

// ---- appending to the open Document ------------------------------------------------

// Appends the source's n column-block texts behind the Document's `existing`
// texts with serials moved above the largest one there (*serial_base); with
// shift_owners above 0 non-zero owner ids move by part_id_offset. 0 or -1.
int text2d_remap_points(Document* doc, int n, int existing, int shift_owners, int part_id_offset,
                        int* serial_base, const Document& source);
// Appends the source's k column-block leaders, their serials moved by
// serial_base, with shift_owners their non-zero part ids by the Document's
// highest part id. 0 or -1.
int text2d_append_points(Document* doc, int k, int serial_base, int shift_owners,
                         const Document& source);

// ---- writing --------------------------------------------------------------------------

// The current layout; nothing without texts. 0, or the sum of the failures.
int text2d_write_sections(Document* doc, FILE* stream);
