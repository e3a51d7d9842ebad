// Assignments to lists of parts that go beyond one typed value: the material
// from a library, the coverings of a board's two main faces with the coating
// extra length, the core hatching through the hatch dialog, position numbers
// (typed, or numbered through their dialog) and part names (typed or chosen
// from the names list); the display form of a part's name and the name tests
// of handle, knob and NOFLAT parts. Each routine leaves the Document's abort
// flag at 0 after success and at 1 after a cancel, so that the check walks
// stop. Callers: the attribute checks, the part commands, nesting and
// grouping. Prefixes doc_assign_, doc_part_, doc_material_library_. UI
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/grow_array.h"
#include "model/document.h"
#include "model/names_file.h"

// The values the hatch dialog edits and hands back, from which the 2D
// drawing finds or makes a hatch style.
struct HatchDialogValues {
    int32_t type;                   // 0 none, 1 regular ... 9 coating text
    double angle;                   // degrees
    double distance;                // line spacing
    int32_t linetype;               // 0: the pattern file's own
    int32_t pen;                    // 0: the pattern file's own
    int32_t align_to_longest_edge;  // the style's mode
    char file_name[260];            // pattern or bitmap file
    int32_t object_units;           // the style's flags
    int32_t reserved[3];            // passed through unchanged
};

// The options of numbering a list of parts, edited by the position-number
// dialog and kept for the run.
struct PosnumOptions {
    int32_t mode;  // 1 define numbers, 0 remove them
    char prefix[256];
    int32_t start;
    int32_t increment;
    int32_t skip_noflat;          // parts whose name holds NOFLAT get none
    int32_t skip_nameless;        // parts without a name get none
    int32_t only_without_number;  // parts with a number are passed over
};

// ---- assignments --------------------------------------------------------------------

// Asks for a text of at most `limit` characters: 1 with the answer; 0 when
// the question was cancelled or the answer is longer (the input loops'
// abort flag is then 1 and nothing should be stored).
int doc_ask_text(const char* title, const char* preset, int limit, std::string* answer);

// Asks for a material of a library (the file dialog when no library is
// remembered, then the material picker) and gives every listed part the
// material path "library/name"; announced once with mask 128.
void doc_assign_material_from_library(Document* doc, const IntList* parts);
// The names of a library file into names[0..n-1] (20 bytes each): with a
// null buffer or capacity 0 the number of materials n; with capacity >= n
// the names are read and n answered; -1 when the file cannot be opened,
// holds no material, the buffer is too small or the names cannot be read.
int doc_material_library_read_names(const char* path, char (*names)[20], int capacity);
// Frees the remembered library path (exit).
void doc_material_library_path_free();
// Asks for the coverings of each listed board's two main faces and, after a
// covering of the first, the coating extra length.
void doc_assign_face_coating(Document* doc, const IntList* parts);
// Runs the hatch dialog and gives every listed part the chosen hatch as its
// core hatch.
void doc_assign_core_hatching(Document* doc, const IntList* parts);
// Numbers a list of two or more parts through the dialog, or asks for the
// number of one part; then shows the position numbers.
void doc_assign_position_number(Document* doc, const IntList* parts);
// Runs the position-number dialog and numbers or clears the listed parts:
// 0, or -1 when the dialog was cancelled.
int doc_position_numbers_dialog(Document* doc, const IntList* parts);
// Gives every listed part a name, typed (from_list 0) or chosen from the
// names list (1); trimmed; announced with mask 1024 each and 512 together.
void doc_assign_part_name(Document* doc, int from_list, const IntList* parts);
// Offers the names list with the entry equal to `current` preselected;
// `result` (64 bytes) receives the chosen name. Its index, -1 on cancel.
int doc_choose_name_from_list(char* result, const char* current);

// ---- names --------------------------------------------------------------------------

// The part's name prepared for display: trimmed, without the marker '$',
// cut before the workshop separator and without the NOFLAT tag. In the
// 256-byte result buffer that doc_group_display_name shares: each call of
// either replaces the previous result. "" for a part below 1.
const char* doc_part_display_name(const Document& doc, int part);
// 1 when the upper-cased name of the part contains "NOFLAT".
int doc_part_is_noflat(const Document& doc, int part);
// 1 when the part counts as a handle, knob or NOFLAT part by its name.
int doc_part_is_handle_or_knob(const Document& doc, int part);
// 1 when the part's name is empty.
int doc_part_name_is_empty(const Document& doc, int part);
// "Handle, Knob, Noflat"; with prefix 1 "Exclude: " before it (64-byte
// static buffer).
const char* doc_handle_knob_exclusion_label(int prefix);

// ---- remembered values (for the commands that show them, and tests) ------------------

// The position-number options kept for the run (define, "", 1, 1, 1, 0, 1
// at start).
PosnumOptions* doc_position_number_options();
// The names list the name choice offers (empty at start; the dialog may
// edit it).
NamesList* doc_assignment_names_list();
// The remembered library path ("" when none) and whether it is remembered.
const char* doc_material_library_path();
int doc_material_library_remembered();
// Resets every remembered value to its start and frees what they hold.
void doc_part_assignments_cleanup();
