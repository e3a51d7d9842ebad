// The plot album in the project file: the columnar sections that carry the
// sheets, their viewports, 2D content, code texts, parts-list tables,
// printer blocks and sheet dimensions, their writers (called by the project
// writer through plot_write_album) and their readers (called by the project
// reader through plot_read_album). Prefixes plot_ and projfile_: the
// readers keep the names the project reader knows them by.
//
// Conventions. N sheets (INFO4 word 7), M viewports of the sheet at hand.
// A column is one field of every item of a group, in item order; columns
// follow one another without gaps, so every count read sizes what follows.
// A per-sheet block is written for each sheet with M > 0, in sheet order.
// Fixed-width text rows hold the UI language's code page, NUL padded;
// length-prefixed texts (L) hold L bytes of it, no terminator. Integers are
// int32, reals doubles; the 2-byte and 4-byte length prefixes of byte
// sections are little-endian as written.
//
// ALBUM_VERSION (160, int32): {1}.
//
// ALBUM_INT (80, int32)
//   1                     256, the layout marker
//   11 x N                sheet columns: id, frame_mode, show_file_path,
//                         show_date, fold_ticks, file_path_pen,
//                         inner_frame_pen, outer_frame_pen, pen_count K,
//                         text_line_pen, viewport_count M
//   per sheet block:
//     19 x M              id, aux_id, kind, reserved_int, flags, stored_a,
//                         stored_e, stored_g, stored_h, text_align,
//                         text_pen, text_bold, text_italic, content kind,
//                         content key, points P, segments S, texts T, files F
//     4 x sum S           segment starts of every viewport, then all ends,
//                         all line types, all pens
//     4 x Tsum            content texts (viewport by viewport): code, pen,
//                         bold, italic
// ALBUM_INT1 (196, int32)   N: viewports_as_bitmap
//
// ALBUM_DOUBLE (81, double)
//   N, N                  width, height
//   4N, 4N                per sheet offsets l, b, r, t; frame margins l, b, r, t
//   3K per sheet          pen colours 1..K (r, g, b), all sheets, then
//   K per sheet           pen widths 1..K
//   N, N                  text_line_width_ratio, text_line_height
//   per sheet block:
//     35 x M              reserved_a (twice), reserved_c, axo_alpha,
//                         axo_beta, eye x y z, target x y z,
//                         perspective_param, 1.0, 1.0, scale, scale_y,
//                         origin_x, origin_y, window x0 y0 x1 y1, size,
//                         aspect, stored_b, stored_c, stored_d, stored_f,
//                         reserved_d, reserved_e, text_layout_width,
//                         text_angle, text_height, text_width_ratio,
//                         content value
//     2P per viewport     content points x, y
//     4F per viewport     content file boxes
//     6 x Tsum            content texts: x, y, width, angle, height, ratio
//
// ALBUM_TCHAR (79, bytes)
//   256N, 128N            name, date_text
//   256N x 4              printer_name, paper_name, text_line_font, text_line_text
//   per sheet block:
//     260 x M             text
//     256 x M             layers 1..256, '0' or '1'
//     M                   fixed_window
//     32 x M              text_font
//     per viewport        2-byte L, content_text (L = 0: none)
//     per viewport        260 x F content file names
//     per viewport        32 x T content text fonts
//     per viewport, text  2-byte L, the text
//
// QRCODE_INT (291, int32): 1, R, then R records of sheet row, viewport
// column, kind, L (UTF-16 units with the terminating 0). QRCODE_CHAR (290,
// bytes): the R texts, 2L bytes each, UTF-16LE. One record per viewport of
// kind -28..-26.
//
// Parts-list tables, one value per kind -25 viewport (A), sheet by sheet:
// ASL_LISTE_PID (363, int32) list id; ASL_MAX_HOEHE (364, double) maximum
// height; ASL_POS_ALIGN (365, int32) alignment; ASL_TEXTSTIFT (366, int32)
// text pen; ASL_FONTH (367, double) font height; ASL_FONT_FLANG (368,
// int32) font family length in UTF-16 units; ASL_FONT_FAMILY (369, UTF-16)
// the names back to back. Nothing when A = 0.
//
// ALBUM_DEVMODE (170, bytes): per sheet a 4-byte L and the L bytes of its
// printer block (L = 0: none).
//
// Sheet dimensions: one item per viewport whose kind reads -23, sheet by
// sheet (D items); a viewport without a dimension record writes zeros.
// PLOTMASS_INT (205, int32), 49 per item:
//   D, D                  dim_ref_a, dim_ref_b
//   D x 10                type, plane, decimals, text pen, line pen,
//                         extension pen, terminator pen, extension line
//                         type, terminator kind, layer
//   10D, 10D              references 1-2, then 3-4, words 2, 4, 1, 3, 0
//                         (part, dimension, point, reference point, kind)
//   2D                    the two index values, signed
//   D, D                  diameter prefix, text position negated
//   2D                    the two angle references
//   D, D, D               angle variant, arc end mode, arc variant
//   3D                    radial points
//   D, D                  referenced, extension length kind
//   D, D, D               object units, architectural, section key
// PLOT_MASS_DOUBLE (206, double): D x 8 text height, width ratio, text
//   offset, terminator size, text ratio, tolerance +, tolerance -, line
//   distance; 2D extension lengths; D x 3 arc radius, arc factor, leader
//   angle; then six runs of 2D zeros (the reader skips them).
// PLOT_MASS_CHAR (207, bytes): D x 100 font, D x 128 text before, after,
//   below, D x 60 formula.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "plot/plot_sheets.h"
#include "projectfile/section_container.h"

// ---- writing ---------------------------------------------------------------------------

// Every album section; nothing when the Document has no sheets. 0, or -1
// when a section could not be written (the save then fails).
int plot_write_album(Document* doc, FILE* stream);
// The writers in the order plot_write_album calls them, after ALBUM_VERSION
// and the marker of ALBUM_INT. Each answers 0 or the negative count of its
// failed writes.
int plot_write_album_ints(Document* doc, FILE* stream);
int plot_write_album_doubles(Document* doc, FILE* stream);
int plot_write_album_texts(Document* doc, FILE* stream);
int plot_write_album_qrcodes(Document* doc, FILE* stream);
int plot_write_partslist_tables(Document* doc, FILE* stream);
int plot_write_sheet_devmode(Document* doc, FILE* stream);
int plot_write_sheet_dimensions(Document* doc, FILE* stream);

// ---- reading ---------------------------------------------------------------------------

// Reads the album into a scratch Document: 0 when the file has no sheets,
// else the result of the reader that ran; -1 (the sheets freed, the
// reader's error record naming the section) when the album cannot be read.
int plot_read_album(FILE* stream, Document* doc, ProjfileReader* reader);
// The current-format album after the sheets exist: -1 when ALBUM_INT does
// not start with 256 or one of its counts does not fit the file, else 0.
// The later sections cannot lose the sheets: what they fail to give keeps
// its fresh value (a damaged printer block included).
int projfile_read_album_ints(FILE* stream, Document* doc, ProjfileReader* reader);
// The later sections, each read whole or not at all: a section too short
// for the counts read leaves its fields as the fresh records hold them.
// 0, or -1 when the section was missing, short or out of memory.
int projfile_read_album_doubles(FILE* stream, int sheet_count, PlotSheet* sheets,
                                ProjfileReader* reader);
int projfile_read_album_texts(FILE* stream, int sheet_count, PlotSheet* sheets,
                              ProjfileReader* reader);
// Code texts; records naming no viewport read are skipped. -1 also when the
// section's layout code is not 1.
int projfile_read_album_qrcodes(FILE* stream, int sheet_count, PlotSheet* sheets,
                                ProjfileReader* reader);
// Gives every viewport of kind -23, -19 or -14 a fresh dimension and reads
// the three sheet-dimension sections into them.
int projfile_read_sheet_dimensions(FILE* stream, int sheet_count, PlotSheet* sheets,
                                   ProjfileReader* reader);
// The parts-list table settings of the kind -25 viewports; 0, or -1 at the
// first section that cannot be read (the settings read so far stay).
int plot_read_partslist_tables(Document* doc, FILE* stream, ProjfileReader* reader);
// The printer blocks. A length beyond 64 KiB is skipped, one beyond the
// section ends the reading; neither loses the sheets. 0 when the section is
// missing or read, -1 when it ended early.
int plot_read_sheet_devmode(FILE* stream, int sheet_count, PlotSheet* sheets,
                            ProjfileReader* reader);

// Sheets in the layout of older files: converted into the sheet table.
// The sum of the conversion results, or -1 when reading failed.
int plot_import_legacy_sheets(FILE* stream, int sheet_count, PlotSheet* sheets,
                              ProjfileReader* reader);
