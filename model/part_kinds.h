// Part kinds and workshop flags: the small shared predicates by which the
// views, the 2D annotations and the derived-data builders treat parts
// differently (laid flat, nested, bore holes, footprints ...), the label name
// of a part, the workshop name separator, and the CAM system selection of the
// Document (number, flags A to E, six short texts, the menu item that shows
// it). Prefixes doc_part_, doc_cam_system_. UI thread only.
#pragma once

#include "foundation/grow_array.h"
#include "model/document.h"

// Workshop flag bits.
inline constexpr int kWorkshopFlag1 = 0x1;
inline constexpr int kWorkshopFlag2 = 0x2;
inline constexpr int kWorkshopFlag8 = 0x8;
inline constexpr int kWorkshopFlagMilling = 0x40;
inline constexpr int kWorkshopFlagLaidFlat = 0x4000;
inline constexpr int kWorkshopFlagNested = 0x8000;

// Part kinds with a meaning of their own.
inline constexpr int kPartKindNested26 = 26;
inline constexpr int kPartKindHidden33 = 33;
inline constexpr int kPartKindBoreHoles = 41;
inline constexpr int kPartKindFootprint = 42;

// The menu item that shows the CAM system: program menu 53, command 41540.
inline constexpr int kCamSystemMenu = 53;
inline constexpr int kCamSystemCommand = 41540;
// Text shown for CAM system -1: "User layer".
inline constexpr int kCamSystemNoneTextId = 23671;
// Highest CAM system number.
inline constexpr int kCamSystemMax = 10;

// ---- predicates: (Document, part) -> 1 or 0; 0 for a part outside 1..count,
// except the two kind tests that read the kind directly (kind 0 outside) ----

int doc_part_workshop_flags_2_or_8(const Document& doc, int part);
// Kind 24, 27, 32 or 45, or flags with 0x4000 and without 0x8000.
int doc_part_is_laid_flat(const Document& doc, int part);
// Kind 26 or 31, or flags with 0x8000.
int doc_part_is_nested(const Document& doc, int part);
int doc_part_is_flat_or_nested(const Document& doc, int part);
// Kind 32, or flags without 0x8000 that hold both 0x4000 and 0x40.
int doc_part_is_flat_milling(const Document& doc, int part);
// Kind 33, or flags with neither 0x4000 nor 0x8000 that equal 8.
int doc_part_is_kind33_or_flag8(const Document& doc, int part);
// Flags with neither 0x4000 nor 0x8000 that equal 1.
int doc_part_workshop_flags_is_1(const Document& doc, int part);
// Kind 26, or flags with both 0x8000 and 0x1.
int doc_part_is_kind26_or_nested_bit1(const Document& doc, int part);
int doc_part_is_kind41(const Document& doc, int part);
int doc_part_is_kind42(const Document& doc, int part);
// Kind 41 or 42.
int doc_part_is_bore_holes_or_footprint(const Document& doc, int part);
// The part with that persistent id has a negative signed type word.
int doc_part_by_id_is_negative(const Document& doc, int id);

// ---- names ------------------------------------------------------------------

// Width of the label buffer, terminator included.
inline constexpr int kPartLabelWidth = 256;
// The name used to label a part, copied into `buffer` (kPartLabelWidth
// bytes). A part of kind 26 or nested with bit 0x1 takes the name of its
// linked part (of that part's own linked part when the linked part is laid
// flat), or its own name when that one is empty, and answers the part whose
// name was taken. Any other part takes its own name cut before the workshop
// separator and answers the number behind it (-1 when there is none).
int doc_part_label_name(const Document& doc, int part, char* buffer);
// Removes every part whose name is empty, from the end, moving the last entry
// into the gap.
void doc_part_list_drop_unnamed(const Document& doc, IntList* parts);

// ---- workshop separator -------------------------------------------------------

// The Document's separator ("" when it has none; then the default applies).
const char* doc_workshop_separator(const Document& doc);
// Stores the separator text (null stores the empty text; cut to 7 bytes at
// a whole character); answers the address just past the given text.
const char* doc_set_workshop_separator(Document* doc, const char* text);
// The length in bytes of the Document's separator when the text contains it;
// else of the default separator "_§_" (4 bytes of UTF-8) when the text holds
// that; else 0.
int doc_separator_length_in(const Document& doc, const char* text);

// ---- CAM system -----------------------------------------------------------------

// Recomputes flags A to E from the number.
void doc_cam_system_flags_update(CamSystem* cam);
// Copies the six short texts for the number into the global text table:
// "SF", "FF", "SFS", "FFF", "SFU", "SFSU" for systems 3 and 10, else
// "LS", "SS", "LSL", "SSS", "LSU", "LSLU".
void doc_cam_system_texts_select(int number);
// Short text 0..5 of the global table ("" out of range or before a select).
const char* doc_cam_system_text(int index);
// Fills the table of CAM system names (name i for system i, 0..count-1, at
// most kCamSystemMax + 1); names beyond the count are cleared.
void doc_cam_system_set_names(const char* const* names, int count);
// The name of system `number` ("" when none is known).
const char* doc_cam_system_name(int number);
// Writes the selected system's name, or text 23671 for -1, as the label of
// the item of command 41540 in menu 53; when menu 53 is current it is
// selected again so that the change shows.
void doc_toolbar_show_cam_system(const CamSystem* cam);
// The menu item, the flags and the short texts of a newly set number, in
// that order.
void doc_cam_system_select(Document* doc, int number);

// ---- module statics -------------------------------------------------------------

// A list of settings records that each own one buffer.
struct SettingsRecord {
    void* buffer;
};
struct SettingsRecordList {
    int count;
    SettingsRecord* records;
};
// Frees every record's buffer and the list; count 0, pointer null.
void doc_free_record_list(SettingsRecordList* list);
// Free the module's static tables: the CAM system names (a) and the short
// texts (b). Called at exit; tests call them to start afresh.
void doc_free_statics_a();
void doc_free_statics_b();
