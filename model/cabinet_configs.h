// Cabinet configurations: the parameter record of each cabinet the cabinet
// generator built (position, size, carcass, plinth, back, columns and
// compartments with fronts, drawers and handles, roof, materials, pens and
// the persistent ids of the cabinet's parts). The Document holds a 0-based
// table of exactly count records. Stored, copied, offset, renumbered,
// scaled to a new drawing unit and freed here, and moved through the project
// file as text blocks (section 174), which this module writes and reads from
// memory. Callers: project reader and writer, the merge, the part-id
// renumbering, the unit change. Prefix doc_cabinet_. UI thread only.
//
// The text block, one configuration (lines end in CR LF; the reader accepts
// LF as well; numbers in the "C" format, doubles with six decimals; the name
// and the prefix in the Windows code page of the UI language):
//   five head lines: "Schrankabmessungen - Cabinet configurations", the
//   maker, its web address, "Version 23", "---Cab_Werte---"; then value
//   lines "key , value" in a fixed order that depends on the version, the
//   name on a line of its own, one "---Cab_Spalte-c---" part per column and
//   one "---Cab_Fach-f---" part per compartment of it, the tail, and the
//   closing line "---Ende-der-Werte---". The reader steps over each key
//   without checking it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/document.h"

// A list of persistent part ids (malloc block of count ids, null when 0).
struct CabIdList {
    int32_t count;
    uint32_t* ids;
};

// The part ids of a column's or compartment's front: drawer lists exist only
// for front kind 3 (drawers) and then hold front_schubzahl + 2 drawers.
struct CabFrontIds {
    uint32_t sockel_v_per_id;
    CabIdList schublade_per_id;  // six per drawer
    uint32_t tuer_l_per_id[5];
    uint32_t tuer_r_per_id[5];
    uint32_t griff_l_per_id;
    uint32_t griff_r_per_id;
    CabIdList griff_s_per_id;  // one per drawer
};

// Front kind of drawers.
inline constexpr int kCabFrontDrawers = 3;

struct CabCompartment {
    double hoehe_dez;   // height
    double hoehe_proz;  // height in per cent
    uint8_t hoehe_wie;  // how the height is given
    double front_ruecksprung;
    int32_t front_schubzahl;  // number of drawers (front kind 3: + 2 in the lists)
    double front_tuerspalt, front_h, front_v, front_l, front_r;
    uint8_t front_fach, front_aufschlagend, front_gleich;
    int32_t front_art;  // front kind; 3 = drawers
    int32_t fester_fb;  // fixed shelf
    uint32_t fb_id;     // shelf id
    int32_t griff_pos;  // handle position 0..2
    double griff_dx;
    double griff_dz[3];  // handle offset per position
    CabFrontIds ids;
};

struct CabColumn {
    double breite_dez;    // width
    double breite_proz;   // width in per cent
    uint8_t breite_wie;   // how the width is given
    int32_t faecherzahl;  // number of compartments
    double front_ruecksprung;
    int32_t front_schubzahl;
    double front_tuerspalt, front_h, front_v, front_l, front_r;
    uint8_t front_spalte, front_aufschlagend, front_gleich;
    int32_t front_art;
    uint8_t unterbau;
    int32_t griff_pos;
    double griff_dx;
    double griff_dz[3];
    int32_t fach_count;  // records allocated in faecher
    CabCompartment* faecher;
    CabFrontIds ids;
};

// Number of components with their own material, pen and part id.
inline constexpr int kCabComponents = 28;
// Byte widths of the two texts (UTF-8 in memory, terminator included).
inline constexpr int kCabTextWidth = 256;

// One cabinet configuration. Lengths are in drawing units.
struct CabinetConfig {
    uint32_t Schrank_Per_ID;  // persistent id of the cabinet
    double faktor;            // millimetres per drawing unit
    int32_t is_inch;
    int32_t extra_a, extra_b;  // carried by copies, not in the text block
    double X, Y, Z;
    double winkel;
    double breite, hoehe, tiefe;
    double seiten_d_l, seiten_d_r;
    double boden_d, oberboden_d;
    uint8_t traverse;
    double tiefe_tr;
    uint8_t art;
    int32_t sockel_ja_nein;
    uint8_t sockeltyp;
    double sockel_hoehe, sockel_dicke_v, sockel_dicke_h, sockel_dicke_r, sockel_dicke_l;
    uint8_t sockel_dicke_gleich;
    double sockel_v, sockel_h, sockel_l, sockel_r;
    uint8_t sockel_gleich;
    int32_t back_ja_nein;
    uint8_t back_durch;  // one back part per column
    double back_d, back_nut_d;
    uint8_t back_gleich;
    double back_o, back_u, back_l, back_r;
    int32_t back_div_art;
    double back_div_d;
    int32_t current_spalte, current_fach;
    double konstr_d, rueck_div, rueck_fach, rueck_konstr, pm_fach, pm_konstr;
    int32_t back_durch_oben, back_durch_unten;
    int32_t divisions;  // the cabinet has divisions + 1 columns
    double div_d;
    int32_t fachboeden;
    double fach_d;
    uint8_t durch_top, durch_bottom, durch_sockel;  // one part per column
    uint8_t spalten_gleich;
    int32_t griff;
    uint8_t lichte, blende_l, blende_r;
    double blende_l_d, blende_r_d, blende_l_vor, blende_r_vor;
    uint8_t seite_gleich;
    double seite_h, seite_v, seite_l, seite_r;
    int32_t fp_vorne;
    char name[kCabTextWidth];
    int32_t front_style;
    double rahmen_lr, rahmen_ou, rahmen_vertiefung, rahmen_nut, rahmen_ueberstand, front_d;
    char nr_prefix[kCabTextWidth];  // empty for none
    uint32_t nr;
    int32_t werkstoff[kCabComponents];
    int32_t stift[kCabComponents];
    uint32_t per_id[kCabComponents];
    CabIdList back_per_id;      // per column with back_durch, else one
    CabIdList boden_per_id;     // durch_bottom
    CabIdList sockel_h_per_id;  // durch_sockel
    CabIdList sockel_v_per_id;  // durch_sockel
    CabIdList top_per_id;       // durch_top
    CabIdList tr_v_per_id;      // durch_top
    CabIdList tr_h_per_id;      // durch_top
    CabIdList dach_per_id;      // six, or six per column with durch_top
    int32_t dach_l, dach_r;
    double dach_dicke_l, dach_dicke_r, dach_knie_l, dach_knie_r;
    double dach_winkel_l, dach_winkel_r;
    int32_t dach_art;
    double front_dist_u, front_dist_s, front_dist_u_2, front_dist_h;
    int32_t column_count;  // records allocated in spalten (divisions + 1)
    CabColumn* spalten;
};

// A read position over the bytes of section 174.
struct CabTextCursor {
    const char* data;
    std::size_t size;
    std::size_t pos;
};

struct PartIdRenumbering;

// ---- table ---------------------------------------------------------------------

// The count; any value but -1 is stored first (not below 0, not above the
// records the table holds).
int doc_cabinet_config_count(Document* doc, int count);
// Copies the source's records (with part ids, each id plus the offset; ids
// of 0 stay 0) into the target from index start on, replacing what was
// there; the target count becomes start + source count. Nothing when the
// source has none. 0, or -1 with the target unchanged when memory fails.
int doc_cabinet_configs_append(Document* target, const Document& source, int id_offset, int start);
// Deep copy of every scalar, text and list (sized by the source's lists);
// part ids only with with_ids (else 0). 0, or -1 when memory fails (the
// target is then freed and zero-filled).
int doc_cabinet_config_copy(CabinetConfig* target, const CabinetConfig* source, int with_ids);
// Adds the offset to every stored part id that is not 0.
void doc_cabinet_config_offset_ids(CabinetConfig* record, int offset);
// Maps every stored part id through the renumbering: 0 stays 0, an id whose
// part is gone becomes 0, any other the new id of its part.
void doc_cabinet_configs_renumber_ids(Document* doc, const PartIdRenumbering& table);
// Frees every list of the record and clears the pointers and counts.
void doc_cabinet_config_free(CabinetConfig* record);
// Multiplies every length of the record, its columns' and their
// compartments' by the factor (a drawing-unit change that keeps the model's
// size); counts, flags, choices, ids, per cents, angles, materials, pens,
// texts and the unit fields stay as they are.
void doc_cabinet_config_scale_lengths(CabinetConfig* record, double factor);
// Gives the record the Document's unit: the inch flag and the millimetres
// per drawing unit (25.4 in inch).
void doc_cabinet_config_set_unit(Document* doc, CabinetConfig* record);
// Frees every record and the table; count 0.
void doc_cabinet_configs_free(Document* doc);

// ---- text blocks ------------------------------------------------------------------

// Reads one block at the cursor. Without ids the record's lists are freed
// first; with ids the caller hands over a zero-filled record. 1 when the
// block ends with the closing line; 0 when it does not start with the head
// text, a value cannot be read, a count is out of range or the closing line
// differs; then the record's lists are freed. Never reads past the data.
int doc_cabinet_config_parse(CabTextCursor* cursor, int with_ids, CabinetConfig* record);
// Appends one version-23 block to `out`; 0, or -1 when memory fails.
int doc_cabinet_config_write_text(std::string* out, int with_ids, const CabinetConfig* record);
// Parses `count` blocks with ids from the bytes into a new table that
// replaces the Document's only when every block parsed. 0, or -1 (nothing
// changed) for a block that does not parse or a failed allocation.
int doc_cabinet_configs_read_blocks(Document* doc, const char* data, std::size_t size, int count);
// Writes section 173 (the count) and, when the count is not 0, section 174
// (the blocks with ids); answers the result of writing section 173.
int doc_cabinet_configs_write_sections(Document* doc, FILE* stream);
// The same, under the name the project writer calls.
int doc_write_cabinet_configs(Document* doc, FILE* stream);
