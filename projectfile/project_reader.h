// Project file reader: checks the header of a project file and reads all of
// it into a scratch Document (counts, geometry, then every further table by
// the section readers of their modules). The loading flow merges the scratch
// Document into the open one. Also the count blocks INFO, PLOTDATA, INFO4,
// INTINFOS and DOUBINFOS with the getters of the last INFO read, and the
// version of the program that wrote the file. Prefix projfile_.
//
// INFO (tag 4): 19 int32, words 0..18: 19, P points, E edges, F faces,
// FI face point references, M parts, 4, D dimension slots, 0, G groups
// (negative reads as 0), symbol objects, 0, 0, 20, 10, 81, 60, 25, and the
// format version (256: current part attribute and layer formats).
#pragma once

#include <cstdint>
#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

inline constexpr int PROJFILE_INFO_WORDS = 19;   // words in the file
inline constexpr int PROJFILE_INFO_BLOCK = 22;   // words of the zeroed block read into
inline constexpr int PROJFILE_BLOCK_WORDS = 20;  // INFO4, INTINFOS, DOUBINFOS

// Reads the magic (exactly "KAVRO_OB"), opens the container with the
// scanning directory reader (with its DATATYPES check) and reads FILETYPE.
// 0, or -1 with nothing read.
int projfile_read_header(FILE* stream, ProjfileReader* reader);

// Reads a whole project into `doc`, a scratch Document that the caller
// value-initialised. drop_annotations: discard the file's dimensions and
// texts. version_out (may be null): version of the writing program, 0 when
// unknown. 0, or -1 when nothing usable was read (bad header, unreadable or
// damaged geometry, or a count the file cannot hold) or when damage was found
// anywhere in the file, also in a table that was then left out; the reader's
// detail records (damage first, else error) name the section and the file
// position of the fault. The geometry sections must hold exactly what INFO
// counts. After -1 the caller frees the scratch Document (doc_clear). The
// stream stays open.
int projfile_read_object_file(FILE* stream, Document* doc, int drop_annotations,
                              double* version_out, ProjfileReader* reader);

// The same read in two steps, one after the other on the same stream and
// reader. First the model's own tables: header, counts, geometry, part
// attributes, layers and groups, into `doc` alone (no texts of the UI, no
// text measuring, nothing of the process's but the INFO getters' block, the
// unit-name buffer, the current language (read only) and the code-page
// tables, which fill under their own lock): 0, or -1 when nothing usable was
// read. `info` receives the INFO block for the second step, which reads
// every further table (some of them with the UI's texts and text measures)
// and answers as projfile_read_object_file.
int projfile_read_model_tables(FILE* stream, Document* doc, int32_t info[PROJFILE_INFO_BLOCK],
                               double* version_out, ProjfileReader* reader);
int projfile_read_further_tables(FILE* stream, Document* doc, int drop_annotations,
                                 const int32_t info[PROJFILE_INFO_BLOCK], ProjfileReader* reader);

// Elements 0..18 of INFO into a zeroed block of 22 words; 0 or negative.
// The block is also kept for the INFO getters.
int projfile_read_info(FILE* stream, int32_t block[PROJFILE_INFO_BLOCK], ProjfileReader* reader);
// The two doubles of PLOTDATA (metres per unit, drawing scale); 0 or negative.
int projfile_read_plotdata(FILE* stream, double block[2], ProjfileReader* reader);
// Elements 0..19 of INTINFOS / DOUBINFOS into zeroed blocks; 0 or -1.
int projfile_read_intinfos(FILE* stream, int32_t block[PROJFILE_BLOCK_WORDS],
                           ProjfileReader* reader);
int projfile_read_doubinfos(FILE* stream, double block[PROJFILE_BLOCK_WORDS],
                            ProjfileReader* reader);
// Word 7 of INFO4 (the plot sheet count) of the file; 0 when missing.
int projfile_read_info4_sheets(FILE* stream, ProjfileReader* reader);
// The version of the writing program from DOVUD_VERSION: four digits with
// the length n of the text that follows, then "01 22.0 ..." gives 22.0. Any
// other text, or a missing section, gives 0.
double projfile_read_program_version(FILE* stream, ProjfileReader* reader);
// The unit name of BEMASSUNG4 (at most 6 characters) in a buffer of this
// module, overwritten by the next call; "" when the section is missing.
const char* projfile_read_unit_name(FILE* stream, ProjfileReader* reader);

// ---- getters of the last INFO read --------------------------------------------
int projfile_info_edge_count();         // word 2
int projfile_info_symbol_count();       // word 10
int projfile_info_is_current_format();  // word 18 >= 256

// The buffer of the parts' first four reference points for the old
// dimension import and the writer's REF_PUNKTE2: (M + 3) x 96 bytes, cleared;
// part i's point j (1..min(count, 4)) as three doubles at byte
// 32 + 96 i + 24 (j - 1). (Re)allocates *buffer (free with std::free); on
// failure the buffer stays as it was and -1 is returned.
int projfile_collect_part_ref_points(const Document& doc, unsigned char** buffer);
