// Settings records of the Document that the application shell's settings
// readers fill at start: export, workshop, label, sheet-template, camera,
// ray-trace and dimension-style blocks. Fields are named after their
// settings keys; the readers (app/settings_readers.cpp) give every default.
// Plain data: no Qt, no view pointers.
#pragma once

#include <vector>

// DXF export: how file names are composed.
struct DxfExportRecord {
    char dxf_name[260];      // dxf_einsteller_dxf_name
    char dxf_def_pfad[260];  // default folder
    char dxf_separator[8];
    int quelle_name;      // take the source name
    int string_index[7];  // (string index, maximum characters) pairs
    int max_zeichen[7];
    int eigene_extension;  // own extension switch
    char file_extension[8];
    int append_extension;
};

// The 17 workshop export switches, in reading order.
struct WorkshopSwitches {
    int entferne_griff;
    int entferne_namenlose;
    int konturen_suchen;
    int bohrungen_suchen;
    int true_outline;
    int elemente_einzeln;
    int rotieren_erlaubt;
    int rotieren_gewollt;
    int rotieren_typ;
    int position_behalten;
    int umleimer_kuerzen;
    int no_horizontal_bohrungen;
    int vier_programme;
    int extra_umleimer_kante;
    int auto_saegen;
    int werkstatt_dxf_bleibe_in_inches;
    int dxf_einsteller_cam_prog_starten;
};

// Flat texts of parts laid flat.
struct FlatTextStyle {
    double font_screenfaktor;
    int textbottom_flag;
    char font_name[32];
    double font_hoehe_mm;
    double font_bzuh;
    int font_is_bold;
    int font_is_italic;
    int stift;
    char werkstatt_trennzeichen[8];  // workshop name separator, UTF-8 "_§_"
};

// Labels: grid, margins, barcode and header font, printer.
struct LabelSettings {
    int label_x;
    int label_y;
    // Size of one label cell in plot units: the sheet frame's rectangle
    // divided evenly by label_x and label_y, stored when the frame is drawn.
    int label_cell_width;
    int label_cell_height;
    double randabstand;
    int trennlinie;
    int use_barcode;
    int use_qrcode;
    int plotte_baugruppe;
    int plotte_bauteile;
    int plotte_dxfpfad;
    int plotte_gruppenname;
    double barcode_groesse_x;
    double barcode_groesse_y;
    double barcode_randabstand_x;
    double barcode_randabstand_y;
    int barcode_typ;
    int barcode_string_index[7];
    int barcode_max_zeichen[7];
    char projektkopf_font_name[32];
    double projektkopf_font_hoehe_mm;
    double projektkopf_font_bzuh;
    int projektkopf_font_is_bold;
    int projektkopf_font_is_italic;
    int projektkopf_stift;
    char gdiprinter_name[256];
    std::vector<unsigned char> printer_settings;  // the printer block, when valid
};

// One CAM post-processor (a row of the global table of 11).
struct CamRecord {
    char name[64];
    char pfad[260];
    char command[260];
    char profil[260];
    char layoutfile[260];
    char lf_extension[64];
    int do_layoutfile;
};
inline constexpr int kCamRecordCount = 11;

// The settings of new plot sheets (plot layout completes its use).
struct SheetTemplate {
    int rand;
    int faltmarken;
    int ausschnitte_als_bitmap;
    int randstift_aussen;
    int randstift_innen;
    int dateipfad;
    int datum;
    int dateipfad_stift;
    int schriftfeld_automatisch;
    int automatik_sfeldtyp;
    char schriftfeld_pfad[260];
    int template_automatisch;
    char template_pfad[260];
    int schriftfeldstift_dick;
    int schriftfeldstift_mittel;
    int schriftfeldstift_duenn;
    int runden;
    double textzeile_bzuh;
    double textzeile_hoehe;
    int textzeile_stift;
    char textzeile_font[256];
    char textzeile_text[256];
    char blatt_name[256];
    char gdiprinter_name[256];
    char gdiprinter_papername[256];
    std::vector<unsigned char> printer_settings;
    double blatt_breite_pu;  // sheet size in plot units of 1/40 mm
    double blatt_hoehe_pu;
    double paper_margin_pu;
    double gdiprinter_margin_pu[4];
};

// Background of ray-traced images.
struct RaytraceBackground {
    int type;
    int mapping;
    char texture[260];
    double color[2][3];
    int use_as_ls;
    double ls_intensity;
    int replace_type;
    char replace_texture[260];
    double replace_color[4][3];
    double raytra_bc[4][3];  // section Hintergrund_raytra
};

// Settings of one ray trace of a pane (the second ray tracer).
struct RaytracerSettings {
    int image_width_px;
    int image_height_px;
    int use_fix_w2h;
    int indirect_light;
    double ambient[3];
    int ambient_occlusion;
    double occlusion_dist_ou;
    int shadow_catcher;
    int use_srgb_colorspace;
};

// The leader style of 2D texts.
struct LeaderSettings {
    double pfeil_laenge;
    double laenge;
    int linientyp;
    int stift;
};

// A dialog's stored placement: the eleven values of a window placement.
struct WindowPlacement {
    int length;
    int flags;
    int showCmd;
    int ptMinPositionx;
    int ptMinPositiony;
    int ptMaxPositionx;
    int ptMaxPositiony;
    int rcNormalPositionleft;
    int rcNormalPositiontop;
    int rcNormalPositionright;
    int rcNormalPositionbottom;
};
