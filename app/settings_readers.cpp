// The settings readers: every section of the application profile is read,
// key by key in a fixed order, into the Document field, global or setter
// named after its key. Each reader is a table of rows (key, kind, default,
// destination, rule) walked in order; the rule post-processes a value
// before it is stored. Texts going into fixed fields are cut at a whole
// UTF-8 character.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "app/app_settings.h"
#include "app/message_boxes.h"
#include "model/drawing_units.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "model/line_types.h"
#include "model/part_kinds.h"
#include "model/pens.h"
#include "model/scales_images.h"
#include "model/services_used.h"
#include "platform/profile.h"

// =============================================================================
// Profiles
// =============================================================================

int Ui2Profile::get_int(std::string_view section, std::string_view key, int def) {
    // Each getter forwards section, key and default unchanged to the platform profile function of
    // the same kind and returns its answer as it is.
    return platform_profile_get_int(section, key, def);
}
std::string Ui2Profile::get_string(std::string_view section, std::string_view key,
                                   std::string_view def) {
    return platform_profile_get_string(section, key, def);
}
double Ui2Profile::get_double(std::string_view section, std::string_view key, double def,
                              int /*flag*/) {
    // The flag parameter is not passed on, so the flag that rows and readers give (0 or 1) changes
    // nothing in how the value is read here.
    return platform_profile_get_double(section, key, def);
}
bool Ui2Profile::get_binary(std::string_view section, std::string_view key, std::string* data) {
    // Fills data with the stored bytes; the answer tells whether the key was present, which
    // read_printer_block tests before it looks at any byte.
    return platform_profile_get_binary(section, key, data);
}
bool Ui2Profile::write_int(std::string_view section, std::string_view key, int value) {
    // The only writing call here; ui2_save_window_placement uses it for all eleven placement keys.
    return platform_profile_write_int(section, key, value);
}

namespace {

// Used by ui2_current_profile whenever no profile was installed with ui2_set_current_profile, also
// after one is set back to null.
Ui2Profile g_default_profile;
Ui2Profile* g_profile = nullptr;

// A non-null app is taken to be a Ui2Profile, so every public reader called with an app must be
// given one; with null the current profile is used.
Ui2Profile& profile_of(void* app) {
    if (app) return *static_cast<Ui2Profile*>(app);
    return *ui2_current_profile();
}

// ---- globals of the start-up reader -----------------------------------------------
CamRecord g_cam[kCamRecordCount];
// Start value only until the start-up reader's Laenge_Recallbuffer row overwrites it;
// ui2_recall_buffer_length returns it.
int g_recall_length = 200;
// Written only by set_kvo_lock from the KVO_sperren row, always as 0 or 1.
int g_kvo_lock = 0;
// Becomes 1 inside ui2_read_settings just before its last table and is never reset in this file.
int g_settings_read = 0;
// Start value of ui2_start_view_type; the Start_grafik row replaces it with the profile's value,
// whose default there is 5.
int g_start_view_type = 4;
// Indexed as the OPTION_FN lines below assign them (0 all axes through 13 hidden edges); these
// start values hold until the start-up reader's option rows run.
int g_options[14] = {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0};

// The part of `value` that fits into a field of `size` bytes with its
// terminator, never ending inside a UTF-8 sequence.
void copy_field(char* field, size_t size, std::string_view value) {
    // A zero-size field gets nothing, not even a terminator.
    if (size == 0) return;
    // n is the whole text when it fits with its terminator, else size - 1 bytes; a text exactly
    // size bytes long is cut as well.
    size_t n = value.size() < size ? value.size() : size - 1;
    if (n < value.size()) {
        // Step back over continuation bytes to the start of the cut character.
        while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80) --n;
    }
    // Example: size 4, value "abé" (4 bytes, é as 0xC3 0xA9): n starts at 3, byte 3 is a
    // continuation byte, so n drops to 2 and "ab" is stored.
    std::memcpy(field, value.data(), n);
    // Zero-fills everything after the copy, so the field is always terminated and keeps no bytes
    // of an earlier value.
    std::memset(field + n, 0, size - n);
}

// ---- rows ---------------------------------------------------------------------------

struct Ctx {
    // Null in the readers that only fill a record (workshop, leader, raytracer); their tables hold
    // only REC_ rows, which never touch doc.
    Document* doc;
    // The profile that every row of a table is read from.
    Ui2Profile* p;
    // REC_ rows cast this to their record type, so it must point to that type for the table being
    // read.
    void* rec;  // the record a reader fills, when it fills one
};

// Byte rows read like Int rows but store 1 for any non-zero value.
enum class Kind { Int, Dbl, Text, Byte };

// Post-processing before a value is stored.
enum class Rule {
    None,
    Abs,          // the absolute value
    ZeroTo,       // 0 becomes a
    BelowTo,      // below a becomes b
    AboveTo,      // above a becomes b
    AbsMin3,      // the absolute value, at least 3
    Not01To0,     // anything but 0 or 1 becomes 0
    // EmptyTo and TrailingSep act only in read_row's Text case; the numeric rules act only in
    // apply_number_rule.
    EmptyTo,      // an empty text becomes the row's text
    TrailingSep,  // a non-empty folder ends with '/'
};

using FieldFn = void* (*)(Ctx&);
using SetFn = void (*)(Ctx&, double, const char*);

// Each factory below fills either field or set, never both; read_row calls set whenever it is
// non-null.
struct Row {
    const char* key;
    Kind kind;
    // The default of numeric rows, kept as a double even for Int rows; to_int turns it back into
    // an int for get_int.
    double def;
    // The default of Text rows; read_row passes an empty text when it is null.
    const char* text_def;
    int size;       // text field size with its terminator
    FieldFn field;  // where the value goes ...
    SetFn set;      // ... or the setter that takes it
    Rule rule;
    // The arguments of the numeric rules: ZeroTo uses a as the replacement, BelowTo and AboveTo
    // use a as the limit and b as the replacement.
    double a, b;
    // The replacement text of EmptyTo.
    const char* rule_text;
    int flag;  // the double getter's fourth argument
};

// An Int row stored into a field; the rule and its two arguments are optional.
constexpr Row I(const char* key, int def, FieldFn f, Rule r = Rule::None, double a = 0,
                double b = 0) {
    return Row{key, Kind::Int, double(def), nullptr, 0, f, nullptr, r, a, b, nullptr, 0};
}
// An Int row handed to a setter; setter rows carry no rule.
constexpr Row IS(const char* key, int def, SetFn s) {
    return Row{key, Kind::Int, double(def), nullptr, 0, nullptr, s, Rule::None, 0, 0, nullptr, 0};
}
// A double row; flag goes to get_double, and the optional rule with its arguments follows it.
constexpr Row D(const char* key, double def, FieldFn f, int flag = 0, Rule r = Rule::None,
                double a = 0, double b = 0) {
    return Row{key, Kind::Dbl, def, nullptr, 0, f, nullptr, r, a, b, nullptr, flag};
}
constexpr Row DS(const char* key, double def, SetFn s) {
    return Row{key, Kind::Dbl, def, nullptr, 0, nullptr, s, Rule::None, 0, 0, nullptr, 0};
}
// A Text row copied into a field of size bytes (terminator included) through copy_field.
constexpr Row T(const char* key, const char* def, int size, FieldFn f, Rule r = Rule::None,
                const char* rule_text = nullptr) {
    return Row{key, Kind::Text, 0, def, size, f, nullptr, r, 0, 0, rule_text, 0};
}
// A Text row handed to a setter as a C string, with no size limit applied here.
constexpr Row TS(const char* key, const char* def, SetFn s) {
    return Row{key, Kind::Text, 0, def, 0, nullptr, s, Rule::None, 0, 0, nullptr, 0};
}
// A flag row, stored as 0 or 1.
constexpr Row B(const char* key, int def, FieldFn f) {
    return Row{key, Kind::Byte, double(def), nullptr, 0, f, nullptr, Rule::None, 0, 0, nullptr, 0};
}

// Each macro is a captureless lambda turned into a plain function pointer by the unary plus so
// that it fits FieldFn; S_ and DOC_ dereference c.doc, REC_ dereferences c.rec, GLOBAL_ ignores
// the context.
#define S_(field) +[](Ctx& c) -> void* { return &c.doc->settings.field; }
#define DOC_(field) +[](Ctx& c) -> void* { return &c.doc->field; }
#define REC_(type, field) +[](Ctx& c) -> void* { return &static_cast<type*>(c.rec)->field; }
#define GLOBAL_(var) +[](Ctx&) -> void* { return &var; }

// Examples: BelowTo with a 0.0001 and b 5 turns 0 into 5; AboveTo with a 90 and b 35 turns 95 into
// 35; AbsMin3 turns -2 into 3 and -72 into 72.
double apply_number_rule(const Row& r, double v) {
    switch (r.rule) {
        case Rule::Abs:
            return std::fabs(v);
        case Rule::ZeroTo:
            return v == 0 ? r.a : v;
        case Rule::BelowTo:
            // The comparison is strict: a value equal to a is kept.
            return v < r.a ? r.b : v;
        case Rule::AboveTo:
            return v > r.a ? r.b : v;
        case Rule::AbsMin3: {
            const double m = std::fabs(v);
            return m < 3 ? 3 : m;
        }
        case Rule::Not01To0:
            // A stored 2 or -1 becomes 0; only 0 and 1 pass through.
            return (v == 0 || v == 1) ? v : 0;
        default:
            return v;
    }
}

// Clamps to the int range first, then truncates toward zero: 2.9 becomes 2, -2.9 becomes -2, 3e9
// becomes 2147483647.
int to_int(double v) {
    // Abs of INT_MIN does not fit: keep the largest int.
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

void read_row(Ctx& c, std::string_view section, const Row& r) {
    switch (r.kind) {
        case Kind::Int:
        case Kind::Byte: {
            // The rule works on the read int as a double, so Abs or AbsMin3 of the smallest int
            // cannot overflow before to_int clamps the result.
            const double v = apply_number_rule(r, c.p->get_int(section, r.key, to_int(r.def)));
            if (r.set) {
                // Setters get the value after the rule as a double and convert it themselves,
                // mostly with to_int.
                r.set(c, v, nullptr);
            } else if (r.kind == Kind::Byte) {
                *static_cast<int*>(r.field(c)) = v != 0 ? 1 : 0;  // a flag: 0 or 1
            } else {
                *static_cast<int*>(r.field(c)) = to_int(v);
            }
            break;
        }
        case Kind::Dbl: {
            const double v = apply_number_rule(r, c.p->get_double(section, r.key, r.def, r.flag));
            if (r.set)
                r.set(c, v, nullptr);
            else
                *static_cast<double*>(r.field(c)) = v;
            break;
        }
        case Kind::Text: {
            // A null text default reads as an empty text.
            std::string t = c.p->get_string(section, r.key, r.text_def ? r.text_def : "");
            // EmptyTo replaces only a text that came back empty; any non-empty stored text is kept
            // as it is.
            if (r.rule == Rule::EmptyTo && t.empty() && r.rule_text) t = r.rule_text;
            if (r.rule == Rule::TrailingSep && !t.empty() && t.back() != '/' && t.back() != '\\')
                t += '/';
            if (r.set)
                r.set(c, 0, t.c_str());
            else
                copy_field(static_cast<char*>(r.field(c)), static_cast<size_t>(r.size), t);
            break;
        }
    }
}

void read_rows(Ctx& c, std::string_view section, std::span<const Row> rows) {
    // Rows are read strictly in table order; a setter that acts on the Document sees every earlier
    // row already applied.
    for (const Row& r : rows) read_row(c, section, r);
}

// The printer-settings rule: a block is kept only when a printer is named and
// the block is at least an ANSI printer-settings record (156 bytes) whose
// dmSize (16-bit, byte 36) plus dmDriverExtra (16-bit, byte 38) is its length.
void read_printer_block(Ctx& c, std::string_view section, std::string_view key,
                        const char* printer_name, std::vector<unsigned char>* out) {
    // Cleared first, so every early return leaves an empty block.
    out->clear();
    std::string data;
    const bool present = c.p->get_binary(section, key, &data);
    // printer_name must be a terminated text; with an empty name any stored block is dropped.
    if (!present || printer_name[0] == '\0' || data.size() < 156) return;
    const auto u16 = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(data[at]) |
                                   (static_cast<unsigned char>(data[at + 1]) << 8));
    };
    // The two 16-bit values are read little-endian. Example: dmSize 156 and dmDriverExtra 40 need
    // exactly 196 stored bytes; 195 or 197 are refused.
    if (u16(36) + u16(38) != data.size()) return;
    out->assign(data.begin(), data.end());
}

// =============================================================================
// Section DovudFrame and DovudApp: the start-up reader
// =============================================================================

void set_gizmo(Ctx& c, double v, const char*) {
    // These setters pass the row value, truncated by to_int, to the Document or module function
    // they name instead of storing it into a field.
    doc_gizmo_enabled(c.doc, to_int(v));
}
void set_perma(Ctx& c, double v, const char*) {
    doc_perma_mode(c.doc, to_int(v));
}
void set_footer(Ctx& c, double v, const char*) {
    doc_footer_input_mode(c.doc, to_int(v));
}
void set_asso(Ctx& c, double v, const char*) {
    doc_asso_live_update(c.doc, to_int(v));
}
void set_start_view(Ctx&, double v, const char*) {
    ui2_start_view_type(1, to_int(v));
}
void set_linetype_scale(Ctx&, double v, const char*) {
    linetype_set_scale(v);
}
void set_pz(Ctx& c, double v, const char*) {
    doc_set_persistent_counter(c.doc, to_int(v));
}
void set_pz_inc(Ctx& c, double v, const char*) {
    doc_set_persistent_increment(c.doc, to_int(v));
}
void set_screen_font(Ctx& c, double, const char* t) {
    doc_set_screen_font_name(c.doc, t);
}
void set_kvo_lock(Ctx&, double v, const char*) {
    // Any non-zero value locks; the stored switch is always 0 or 1.
    g_kvo_lock = v != 0 ? 1 : 0;
}
// Writes both the live grid spacing and its saved copy, so the two agree right after reading; the
// Raster rows pass axis 0, 1 and 2 for x, y and z.
void set_grid(Ctx& c, int axis, double v) {
    c.doc->grid_spacing[axis] = v;
    c.doc->settings.grid_spacing_saved[axis] = v;
}

// Wraps an option switch as a SetFn; the switch itself reduces the value to 0 or 1.
#define OPTION_(fn) +[](Ctx&, double v, const char*) { fn(to_int(v)); }

// The only table read from the DovudFrame section; all other start-up tables are read from
// DovudApp.
const Row kFrameRows[] = {
    I("ui2_left", 0, S_(ui2_left)),
    I("ui2_right", 0, S_(ui2_right)),
    I("ui2_bottom", 0, S_(ui2_bottom)),
    I("ui2_top", 0, S_(ui2_top)),
};

// Steps 2 to 5: axes and line widths, gizmo, zoom animation, input details.
const Row kAppRows1[] = {
    I("AchsenFarbig", 1, S_(AchsenFarbig)),
    I("achslabel_continuous", 0, S_(achslabel_continuous)),
    I("globale_zeichendicken.objektkante", -1, S_(globale_zeichendicken_objektkante)),
    I("globale_zeichendicken.cursor", 0, S_(globale_zeichendicken_cursor)),
    I("globale_zeichendicken.achsenkreuz", 2, S_(globale_zeichendicken_achsenkreuz)),
    I("globale_zeichendicken.hilfslinien", 3, S_(globale_zeichendicken_hilfslinien)),
    I("globale_zeichendicken.gizmo_dicke", 2, S_(globale_zeichendicken_gizmo_dicke)),
    I("globale_zeichendicken.lineal", 2, S_(globale_zeichendicken_lineal)),
    I("globale_zeichendicken.trennkreuz", 3, S_(globale_zeichendicken_trennkreuz)),
    I("globale_zeichendicken.kamera_line_width", 3, S_(globale_zeichendicken_kamera_line_width)),
    I("globale_zeichendicken.curve", 1, S_(globale_zeichendicken_curve)),
    IS("Gizmo", 1, set_gizmo),
    D("GizmoRasterSteps", 100.0, S_(GizmoRasterSteps)),
    I("lupen_einsteller_lupe_smooth", 1, S_(lupen_einsteller_lupe_smooth)),
    I("lupen_einsteller_lupe_zehntel", 4, S_(lupen_einsteller_lupe_zehntel)),
    I("ArtikelFragen", 0, S_(ArtikelFragen)),
    I("FussPunkt", 1, S_(FussPunkt)),
    IS("PermaMode", 0, set_perma),
    I("Zeige_bildplattenrand", 0, S_(Zeige_bildplattenrand)),
    I("scroll_richtung", 1, S_(scroll_richtung)),
    I("RefpEingabe", 1, S_(RefpEingabe)),
    I("hide_invisible_masse", 1, S_(hide_invisible_masse)),
    I("bogenmass_nach_din", 0, S_(bogenmass_nach_din)),
    I("check_collision", 0, S_(check_collision)),
    D("displace", 60.0, S_(displace)),
    IS("FussEingabe", 0, set_footer),
    I("Zeige_kantenattribute", 0, S_(Zeige_kantenattribute)),
    I("Zeige_fraesattribute", 0, S_(Zeige_fraesattribute)),
    I("ansicht_text_unten_zeichnen", 1, S_(ansicht_text_unten_zeichnen)),
    I("text_zu_label_zeichnen", 1, S_(text_zu_label_zeichnen)),
    I("axo_masstext_3d", 1, S_(axo_masstext_3d)),
    I("dont_show_message", 0, S_(dont_show_message)),
};

// Step 6: start values of the view display switches.
const Row kOptionRows[] = {
    IS("referenzpunkte", 0, OPTION_(ui2_option_reference_points)),
    IS("alleachsen_status", 1, OPTION_(ui2_option_all_axes)),
    IS("kleineachsen_status", 1, OPTION_(ui2_option_small_axes)),
    IS("verdeckte_kanten", 0, OPTION_(ui2_option_hidden_edges)),
    IS("solid_plus", 1, OPTION_(ui2_option_solid)),
    IS("kanten_plus", 1, OPTION_(ui2_option_edges)),
    IS("schattiert_plus", 1, OPTION_(ui2_option_shaded)),
    IS("schattenebene_plus", 1, OPTION_(ui2_option_shadow_plane)),
    IS("Zeige_materialien", 0, OPTION_(ui2_option_materials)),
    IS("Anti_aliasing", 1, OPTION_(ui2_option_antialiasing)),
    IS("raster", 0, OPTION_(ui2_option_grid)),
    IS("rasterschachbrett", 0, OPTION_(ui2_option_checkerboard_grid)),
    IS("schraffur", 1, OPTION_(ui2_option_hatching)),
    IS("schraffurinseln", 1, OPTION_(ui2_option_hatching_islands)),
};

// Steps 7 to 20.
const Row kAppRows2[] = {
    I("vmenu_fett", 0, S_(vmenu_fett)),
    I("kleine_dialoge", 0, S_(kleine_dialoge)),
    I("parametrik_links_rechts", 1, S_(parametrik_links_rechts)),
    IS("AssoLiveUpdate", 0, set_asso),
    I("FoopsLiveUpdate", 0, S_(FoopsLiveUpdate)),
    I("ZeigeAssLinien", 1, S_(ZeigeAssLinien)),
    I("automatik_mass_einzeln", 0, S_(automatik_mass_einzeln)),
    D("auto_mass_distance", 0.15, S_(auto_mass_distance)),
    D("GenauRadius", 0.02, S_(GenauRadius)),
    D("achsmarken_abstand", 1000.0, S_(achsmarken_abstand)),
    IS("Start_grafik", 5, set_start_view),
    I("Laenge_Recallbuffer", 200, GLOBAL_(g_recall_length)),
    I("Undo_flag", 1, S_(Undo_flag)),
    I("Undo_tiefe", 100, S_(Undo_tiefe)),
    DS("basic_pattern_length_mm", 0.5, set_linetype_scale),
    D("master_kamera.b_zu_h", 1.33, DOC_(camera.b_zu_h)),
    D("Aperture", 54.0, DOC_(camera.aperture), 0, Rule::Abs),
    D("EyeDistance", 100.0, DOC_(camera.eye_distance)),
    I("muster", 1, DOC_(camera.muster)),
    I("typ_von_abstand", 0, DOC_(camera.typ_von_abstand)),
    D("Kamera_Abstand", 0.01, S_(Kamera_Abstand)),
    D("Kamera_Phix", 60.0, S_(Kamera_Phix)),
    D("Kamera_Phiz", 250.0, S_(Kamera_Phiz)),
    I("PruefeKvoGueltigkeit", 1, S_(PruefeKvoGueltigkeit)),
    I("add_touching_faces", 1, S_(add_touching_faces)),
    I("Ray_Bildbreite", 400, S_(Ray_Bildbreite)),
    I("Ray_Bildhoehe", 300, S_(Ray_Bildhoehe)),
    I("Ray_Tiefe", 1, S_(Ray_Tiefe)),
    I("Ray_Schatten", 1, S_(Ray_Schatten)),
    I("Ray_AA_Farbwechsel", 0, S_(Ray_AA_Farbwechsel)),
    I("Ray_AA_Objektwechsel", 0, S_(Ray_AA_Objektwechsel)),
    I("Ray_AA_Texturwechsel", 0, S_(Ray_AA_Texturwechsel)),
    D("Ray_AspectRatio", 1.3333, S_(Ray_AspectRatio)),
    D("Ray_AmbientLicht0", 0.15, S_(Ray_AmbientLicht[0]), 1),
    D("Ray_AmbientLicht1", 0.15, S_(Ray_AmbientLicht[1]), 1),
    D("Ray_AmbientLicht2", 0.15, S_(Ray_AmbientLicht[2]), 1),
    I("KurvenPkte", 16, S_(KurvenPkte)),
    I("KurveStetig", 1, S_(KurveStetig)),
    D("KurveWinkel", 5.0, S_(KurveWinkel)),
    I("UkpenSolid", 2, S_(UkpenSolid)),
    I("UkLtSolid", 4, S_(UkLtSolid)),
    DS(
        "Raster_x", 250.0, +[](Ctx& c, double v, const char*) { set_grid(c, 0, v); }),
    DS(
        "Raster_y", 250.0, +[](Ctx& c, double v, const char*) { set_grid(c, 1, v); }),
    DS(
        "Raster_z", 250.0, +[](Ctx& c, double v, const char*) { set_grid(c, 2, v); }),
    D("dnd_winkel", 15.0, S_(dnd_winkel)),
    I("dd_winkel_conti", 0, S_(dd_winkel_conti)),
    I("HilfslinienStetig", 0, S_(HilfslinienStetig)),
    I("rota_winkel_conti", 0, S_(rota_winkel_conti)),
    D("rota_winkel_raster", 15.0, S_(rota_winkel_raster)),
    D("LinealWinkelFein", 5.0, S_(LinealWinkelFein), 0, Rule::BelowTo, 0.0001, 5.0),
    D("LinealWinkelGrob", 10.0, S_(LinealWinkelGrob), 0, Rule::BelowTo, 0.0001, 10.0),
    I("schraffur_linientyp", 1, S_(schraffur_linientyp), Rule::ZeroTo, 1),
    I("Schraffur_stift", 2, S_(Schraffur_stift), Rule::ZeroTo, 1),
    D("SchraffAbst", 2.0, S_(SchraffAbst)),
    D("SchraffWink", 45.0, S_(SchraffWink), 1),
    I("default_2dtext_stift", 3, S_(default_2dtext_stift)),
    I("PlotBlattStift", 3, S_(PlotBlattStift)),
    // Read for the record only: the renderer decides the line program.
    IS(
        "RenderLineMode", 0,
        +[](Ctx& c, double, const char*) { c.doc->settings.line_program = 0; }),
};

// Steps 22 to 32 (the CAM reader and the monitor pens run between them).
const Row kAppRows3[] = {
    I("konform_modus", 0, S_(konform_modus)),
    I("kopieren_keepset_mode", 0, S_(kopieren_keepset_mode)),
    I("bewegen_keepset_mode", 0, S_(bewegen_keepset_mode)),
    I("footprint_merk_index", 1, S_(footprint_merk_index)),
};

// The two font texts are cut to 256 bytes with their terminator, while the screen font goes to its
// setter uncut.
const Row kAppRows4[] = {
    I("bohrbild_dialog_dauermodus", 0, S_(bohrbild_dialog_dauermodus)),
    D("TrueTypeFontHoehe", 3.0, S_(TrueTypeFontHoehe)),
    D("PlotBlattFontHoehe", 3.0, S_(PlotBlattFontHoehe)),
    D("PlotBlattFontBzuh", 0.0, S_(PlotBlattFontBzuh)),
    I("PlotBlattBold", 0, S_(PlotBlattBold)),
    I("PlotBlattItalic", 0, S_(PlotBlattItalic)),
    I("default_2dtext_in_ou", 0, S_(default_2dtext_in_ou)),
    I("text_box_fitten", 1, S_(text_box_fitten)),
    I("snap_punkt", 1, S_(snap_punkt)),
    I("snap_referenzpunkt", 1, S_(snap_referenzpunkt)),
    I("snap_kante", 1, S_(snap_kante)),
    I("snap_kantenmitte", 1, S_(snap_kantenmitte)),
    I("snap_raster", 0, S_(snap_raster)),
    I("snap_axtic", 1, S_(snap_axtic)),
    I("snap_hilfspunkt", 1, S_(snap_hilfspunkt)),
    I("snap_mass_auf_mass", 1, S_(snap_mass_auf_mass)),
    I("snap_koordinaten_anzeigen", 1, S_(snap_koordinaten_anzeigen)),
    IS("sl_persistenter_zaehler", 10, set_pz),
    IS("sl_pz_inkrement", 2, set_pz_inc),
    T("2D-Schrift", "Arial", 256, S_(Schrift_2D)),
    T("PlotBlatt-Schrift", "Arial", 256, S_(PlotBlatt_Schrift)),
    TS("Screen_cs_Font", "Arial", set_screen_font),
};

// The undo folder gets a trailing '/' when it lacks a separator; its field holds 259 bytes, the
// two export paths 260.
const Row kAppRows5[] = {
    T("Undo_pfad_20", "", 259, S_(Undo_pfad_20), Rule::TrailingSep),
    T("kv_excel_pfad", "", 260, S_(kv_excel_pfad)),
    T("kv_excel_bitmap_pfad", "", 260, S_(kv_excel_bitmap_pfad)),
};

// Read last by ui2_read_settings, after g_settings_read has become 1.
const Row kAppRows6[] = {
    IS("KVO_sperren", 0, set_kvo_lock),
    D("Stereo", 3.0, S_(Stereo)),
    B("Layer_Vorgabedatei_immer_laden", 1, S_(Layer_Vorgabedatei_immer_laden)),
    I("Layer_Import_Startindex", 16, S_(Layer_Import_Startindex)),
    T("current_dragdrop_library", "", 260, S_(current_dragdrop_library)),
};

// =============================================================================
// Readers of their own sections
// =============================================================================

const Row kDxfRows[] = {
    T("dxf_einsteller_dxf_name", "_dxf", 260, REC_(DxfExportRecord, dxf_name)),
    T("dxf_einsteller_dxf_def_pfad", "", 260, REC_(DxfExportRecord, dxf_def_pfad)),
    T("dxf_einsteller_dxf_separator", "", 8, REC_(DxfExportRecord, dxf_separator)),
    I("dxf_einsteller_quelle_name", 0, REC_(DxfExportRecord, quelle_name)),
};
// Read after the seven index pairs in ui2_read_dxf_settings.
const Row kDxfRowsEnd[] = {
    I("dxf_einsteller_dxf_eigene_extension", 0, REC_(DxfExportRecord, eigene_extension)),
    T("dxf_einsteller_dxf_file_extension", "dxf", 8, REC_(DxfExportRecord, file_extension)),
    I("dxf_append_extension", 1, REC_(DxfExportRecord, append_extension)),
};

// Read both from LayFlat and from dxf_settings with the same keys; the caller chooses the section
// and the record.
const Row kWorkshopRows[] = {
    I("entferne_griff", 0, REC_(WorkshopSwitches, entferne_griff)),
    I("entferne_namenlose", 0, REC_(WorkshopSwitches, entferne_namenlose)),
    I("konturen_suchen", 1, REC_(WorkshopSwitches, konturen_suchen)),
    I("bohrungen_suchen", 1, REC_(WorkshopSwitches, bohrungen_suchen)),
    I("true_outline", 0, REC_(WorkshopSwitches, true_outline)),
    I("elemente_einzeln", 1, REC_(WorkshopSwitches, elemente_einzeln)),
    I("rotieren_erlaubt", 1, REC_(WorkshopSwitches, rotieren_erlaubt)),
    I("rotieren_gewollt", 1, REC_(WorkshopSwitches, rotieren_gewollt)),
    I("rotieren_typ", 1, REC_(WorkshopSwitches, rotieren_typ)),
    I("position_behalten", 0, REC_(WorkshopSwitches, position_behalten)),
    I("umleimer_kuerzen", 0, REC_(WorkshopSwitches, umleimer_kuerzen)),
    I("no_horizontal_bohrungen", 0, REC_(WorkshopSwitches, no_horizontal_bohrungen)),
    I("vier_programme", 0, REC_(WorkshopSwitches, vier_programme)),
    I("extra_umleimer_kante", 0, REC_(WorkshopSwitches, extra_umleimer_kante)),
    I("auto_saegen", 1, REC_(WorkshopSwitches, auto_saegen)),
    I("werkstatt_dxf_bleibe_in_inches", 0, REC_(WorkshopSwitches, werkstatt_dxf_bleibe_in_inches)),
    I("dxf_einsteller_cam_prog_starten", 1,
      REC_(WorkshopSwitches, dxf_einsteller_cam_prog_starten)),
};

// The pen must be at least 1: a stored 0 or negative pen becomes 4; an empty font name becomes
// "Arial".
const Row kLayFlatRows[] = {
    D("flachtext_font_screenfaktor", 1.0, REC_(FlatTextStyle, font_screenfaktor)),
    I("flachtext_textbottom_flag", 1, REC_(FlatTextStyle, textbottom_flag)),
    T("flachtext_font_name", "Arial", 32, REC_(FlatTextStyle, font_name), Rule::EmptyTo, "Arial"),
    D("flachtext_font_hoehe_mm", 3.0, REC_(FlatTextStyle, font_hoehe_mm)),
    D("flachtext_font_bzuh", 0.0, REC_(FlatTextStyle, font_bzuh)),
    I("flachtext_font_is_bold", 0, REC_(FlatTextStyle, font_is_bold)),
    I("flachtext_font_is_italic", 0, REC_(FlatTextStyle, font_is_italic)),
    I("flachtext_stift", 4, REC_(FlatTextStyle, stift), Rule::BelowTo, 1, 4),
    // Underscore, section sign, underscore: the sign is byte 0xA7 of the
    // Western code page, held here as UTF-8.
    T("werkstatt_trennzeichen", "_\xC2\xA7_", 8, REC_(FlatTextStyle, werkstatt_trennzeichen)),
};

// A zero label_x or label_y becomes 1; other values, negative ones included, are kept.
const Row kLabelRows[] = {
    I("label_x", 2, REC_(LabelSettings, label_x), Rule::ZeroTo, 1),
    I("label_y", 4, REC_(LabelSettings, label_y), Rule::ZeroTo, 1),
    D("label_randabstand", 3.0, REC_(LabelSettings, randabstand)),
    I("label_trennlinie", 1, REC_(LabelSettings, trennlinie)),
    I("label_use_barcode", 1, REC_(LabelSettings, use_barcode)),
    I("label_use_qrcode", 0, REC_(LabelSettings, use_qrcode)),
    I("label_plotte_baugruppe", 1, REC_(LabelSettings, plotte_baugruppe)),
    I("label_plotte_bauteile", 1, REC_(LabelSettings, plotte_bauteile)),
    I("label_plotte_dxfpfad", 1, REC_(LabelSettings, plotte_dxfpfad)),
    I("label_plotte_gruppenname", 1, REC_(LabelSettings, plotte_gruppenname)),
    D("label_barcode_Groesse_x", 60.0, REC_(LabelSettings, barcode_groesse_x)),
    D("label_barcode_Groesse_y", 10.0, REC_(LabelSettings, barcode_groesse_y)),
    D("label_barcode_randabstand_x", 3.0, REC_(LabelSettings, barcode_randabstand_x)),
    D("label_barcode_randabstand_y", 3.0, REC_(LabelSettings, barcode_randabstand_y)),
    I("label_barcode_typ", 1, REC_(LabelSettings, barcode_typ)),
};
// Ends with the printer name, which read_printer_block needs right after.
const Row kLabelRowsEnd[] = {
    T("label_projektkopf_font_name", "Arial", 32, REC_(LabelSettings, projektkopf_font_name),
      Rule::EmptyTo, "Arial"),
    D("label_projektkopf_font_hoehe_mm", 2.0, REC_(LabelSettings, projektkopf_font_hoehe_mm)),
    D("label_projektkopf_font_bzuh", 0.0, REC_(LabelSettings, projektkopf_font_bzuh)),
    I("label_projektkopf_font_is_bold", 0, REC_(LabelSettings, projektkopf_font_is_bold)),
    I("label_projektkopf_font_is_italic", 0, REC_(LabelSettings, projektkopf_font_is_italic)),
    I("label_projektkopf_stift", 2, REC_(LabelSettings, projektkopf_stift), Rule::ZeroTo, 1),
    T("label_gdiprinter_name", "", 256, REC_(LabelSettings, gdiprinter_name)),
};

// plot_ausschnitte_als_bitmap keeps only 0 and 1; a zero pen in the three title-block pen rows
// becomes that row's default (3, 1, 2).
const Row kSheetRows[] = {
    I("plot_rand", 1, REC_(SheetTemplate, rand)),
    I("plot_faltmarken", 1, REC_(SheetTemplate, faltmarken)),
    I("plot_ausschnitte_als_bitmap", 0, REC_(SheetTemplate, ausschnitte_als_bitmap),
      Rule::Not01To0),
    I("plot_randstift_aussen", 3, REC_(SheetTemplate, randstift_aussen)),
    I("plot_randstift_innen", 2, REC_(SheetTemplate, randstift_innen)),
    I("plot_dateipfad", 1, REC_(SheetTemplate, dateipfad)),
    I("plot_datum", 1, REC_(SheetTemplate, datum)),
    I("plot_dateipfad_stift", 1, REC_(SheetTemplate, dateipfad_stift)),
    I("plot_schriftfeld_automatisch", 0, REC_(SheetTemplate, schriftfeld_automatisch)),
    I("plot_automatik_sfeldtyp", 1, REC_(SheetTemplate, automatik_sfeldtyp)),
    T("plot_schriftfeld_pfad", "", 260, REC_(SheetTemplate, schriftfeld_pfad)),
    I("plot_template_automatisch", 0, REC_(SheetTemplate, template_automatisch)),
    T("plot_template_pfad", "", 260, REC_(SheetTemplate, template_pfad)),
    I("plot_standard_schriftfeldstift_dick", 3, REC_(SheetTemplate, schriftfeldstift_dick),
      Rule::ZeroTo, 3),
    I("plot_standard_schriftfeldstift_mittel", 1, REC_(SheetTemplate, schriftfeldstift_mittel),
      Rule::ZeroTo, 1),
    I("plot_standard_schriftfeldstift_duenn", 2, REC_(SheetTemplate, schriftfeldstift_duenn),
      Rule::ZeroTo, 2),
    I("plot_runden", 0, REC_(SheetTemplate, runden)),
    D("plot_textzeile_bzuh", 0.0, REC_(SheetTemplate, textzeile_bzuh)),
    D("plot_textzeile_hoehe", 3.0, REC_(SheetTemplate, textzeile_hoehe)),
    I("plot_textzeile_stift", 1, REC_(SheetTemplate, textzeile_stift), Rule::ZeroTo, 1),
    T("plot_textzeile_font", "Arial", 256, REC_(SheetTemplate, textzeile_font)),
    T("plot_textzeile_text", "", 256, REC_(SheetTemplate, textzeile_text)),
    T("plot_blatt_name", "p_", 256, REC_(SheetTemplate, blatt_name)),
    T("plot_gdiprinter_name", "", 256, REC_(SheetTemplate, gdiprinter_name)),
    T("plot_gdiprinter_papername", "", 256, REC_(SheetTemplate, gdiprinter_papername)),
};

// Read from DovudApp into whatever RaytracerSettings record the caller passes.
const Row kRaytracerRows[] = {
    I("raytracer2_image_width_px", 1920, REC_(RaytracerSettings, image_width_px)),
    I("raytracer2_image_height_px", 1080, REC_(RaytracerSettings, image_height_px)),
    I("raytracer2_use_fix_w2h", 0, REC_(RaytracerSettings, use_fix_w2h)),
    I("raytracer2_indirect_light", 0, REC_(RaytracerSettings, indirect_light)),
    D("raytracer2_ambient_r", 0.15, REC_(RaytracerSettings, ambient[0])),
    D("raytracer2_ambient_g", 0.15, REC_(RaytracerSettings, ambient[1])),
    D("raytracer2_ambient_b", 0.15, REC_(RaytracerSettings, ambient[2])),
    I("raytracer2_ambient_occlusion", 0, REC_(RaytracerSettings, ambient_occlusion)),
    D("raytracer2_occlusion_dist_ou", 100.0, REC_(RaytracerSettings, occlusion_dist_ou)),
    I("raytracer2_shadow_catcher", 0, REC_(RaytracerSettings, shadow_catcher)),
    I("raytracer2_use_srgb_colorspace", 1, REC_(RaytracerSettings, use_srgb_colorspace)),
};

// Both segment counts are made positive and at least 3, so a stored 0 or -2 reads as 3.
const Row kImportRows[] = {
    I("KreisSegmente", 72, S_(KreisSegmente), Rule::AbsMin3),
    I("settings_import_kreis_segmente", 72, S_(settings_import_kreis_segmente), Rule::AbsMin3),
};
// DF_RundungsWinkel above 90 becomes 35; 90 itself is kept.
const Row kImportRowsEnd[] = {
    D("DF_RundungsWinkel", 22.0, S_(DF_RundungsWinkel), 0, Rule::AboveTo, 90.0, 35.0),
    D("AnalyseDistanz", 0.1, S_(AnalyseDistanz)),
    I("picke_beim_import", 0, S_(picke_beim_import)),
    I("Masse_defekt", 0, S_(Masse_defekt)),
    I("Zeichnung_defekt", 0, S_(Zeichnung_defekt)),
    D("AxoAlpha", 23.0, S_(AxoAlpha)),
    D("AxoBeta", 50.0, S_(AxoBeta)),
};

// A linetype below 1 becomes 1, a pen below 1 becomes 3.
const Row kLeaderRows[] = {
    D("LeaderPfeilLaenge", 3.0, REC_(LeaderSettings, pfeil_laenge)),
    D("LeaderLaenge", 10.0, REC_(LeaderSettings, laenge)),
    I("LeaderLinientyp", 1, REC_(LeaderSettings, linientyp), Rule::BelowTo, 1, 1),
    I("LeaderStift", 3, REC_(LeaderSettings, stift), Rule::BelowTo, 1, 3),
};

// The built-in CAM post-processors.
constexpr const char* kCamNames[kCamRecordCount] = {"WoodWOP",  "NC Hops", "AlphaCam",   "EnRoute",
                                                    "Biesse",   "CADCode", "Router-CIM", "Cobus",
                                                    "Format-4", "Imawop",  "Analyzer"};
// Only the first record has a non-empty fallback command; for the others an empty stored command
// stays empty.
constexpr const char* kCamArguments[kCamRecordCount] = {
    "-Convert=[edit]", "", "", "", "", "", "", "", "", "", ""};

// Reads (string index, maximum characters) pairs with the defaults i + 1 and 3.
void read_index_pairs(Ctx& c, std::string_view section, const char* index_key, const char* max_key,
                      int* index, int* max) {
    // The caller's formats take i from 0 to 6: "dxf_einsteller_dxf_string_index0" defaults to 1,
    // "..._string_index6" to 7, and every maximum to 3.
    char key[96];
    for (int i = 0; i < 7; ++i) {
        std::snprintf(key, sizeof key, index_key, i);
        index[i] = c.p->get_int(section, key, i + 1);
        std::snprintf(key, sizeof key, max_key, i);
        max[i] = c.p->get_int(section, key, 3);
    }
}

// One dimension-style key: metric and imperial names and defaults.
struct DimRow {
    const char* metric;
    const char* imperial;
    Kind kind;
    double def_metric;
    double def_imperial;
    // Lets one table address the same member in both the block and the stored copy.
    void* (*field)(DimensionSettings&);
    // When set, a read double is made positive; only length_offset uses it.
    bool abs;
    // Passed to get_double, which does not use it.
    int flag;
};
#define DIM_(f) +[](DimensionSettings& d) -> void* { return &d.f; }

// Text rows ignore both numeric defaults and fall back to "Arial"; Int defaults go through to_int,
// so m_mass_layer defaults to 1 and i_mass_layer to -1.
const DimRow kDimRows[] = {
    {"m_mass_dezimalen", "i_mass_dezimalen", Kind::Int, 0, 1, DIM_(decimals), false, 0},
    {"m_mass_text_stift", "i_mass_text_stift", Kind::Int, 2, 2, DIM_(text_pen), false, 0},
    {"m_mass_linien_stift", "i_mass_linien_stift", Kind::Int, 3, 3, DIM_(line_pen), false, 0},
    {"m_mass_hilfslinien_stift", "i_mass_hilfslinien_stift", Kind::Int, 4, 4, DIM_(extension_pen),
     false, 0},
    {"m_mass_begrenzungs_stift", "i_mass_begrenzungs_stift", Kind::Int, 3, 3, DIM_(terminator_pen),
     false, 0},
    {"m_mass_text_hoehe_mm_oder_inch", "i_mass_text_hoehe_mm_oder_inch", Kind::Dbl, 3.0, 0.2,
     DIM_(text_height), false, 0},
    {"m_mass_text_bzuh", "i_mass_text_bzuh", Kind::Dbl, 0.0, 0.0, DIM_(text_bzuh), false, 0},
    {"m_mass_text_abstand_mm", "i_mass_text_abstand_mm", Kind::Dbl, 1.0, 3.0, DIM_(text_distance),
     false, 1},
    {"m_mass_hilfslinien_typ", "i_mass_hilfslinien_typ", Kind::Int, 1, 1, DIM_(extension_kind),
     false, 0},
    {"m_mass_begenzungstyp", "i_mass_begenzungstyp", Kind::Int, 1, 1, DIM_(terminator_kind), false,
     0},
    {"m_mass_begrenzungs_groesse_mm", "i_mass_begrenzungs_groesse_mm", Kind::Dbl, 3.0, 5.0,
     DIM_(terminator_size), false, 0},
    {"m_mass_font_name", "i_mass_font_name", Kind::Text, 0, 0, DIM_(font_name), false, 0},
    {"m_mass_lage", "i_mass_lage", Kind::Int, 1, 1, DIM_(position), false, 0},
    {"m_mass_architektur_notation", "i_mass_architektur_notation", Kind::Int, 0, 0,
     DIM_(architectural), false, 0},
    {"m_mass_laenge_abstand", "i_mass_laenge_abstand", Kind::Dbl, 5.0, 5.0, DIM_(length_offset),
     true, 1},
    {"m_mass_typ_laenge_abstand", "i_mass_typ_laenge_abstand", Kind::Int, 2, 2,
     DIM_(length_offset_kind), false, 0},
    {"m_mass_layer", "i_mass_layer", Kind::Int, 1, -1, DIM_(layer), false, 0},
    {"m_mass_archi_dezi_faktor", "i_mass_archi_dezi_faktor", Kind::Dbl, 0.8, 0.8,
     DIM_(archi_decimal_factor), false, 0},
    {"metric_toleranz_faktor1", "imperial_toleranz_faktor1", Kind::Dbl, 0.8, 0.8,
     DIM_(tolerance_factor1), false, 0},
    {"metric_toleranz_faktor2", "imperial_toleranz_faktor2", Kind::Dbl, 0.7, 0.7,
     DIM_(tolerance_factor2), false, 0},
};

// Defaults of list entries 1 to 15 in ui2_read_scale_lists; entries after them default to 125.
constexpr double kBuiltinScales[15] = {1,  2,     2.5, 5,  10, 15,  20, 25,
                                       30, 33.33, 40,  50, 75, 100, 125};

}  // namespace

// =============================================================================
// Public readers
// =============================================================================

Ui2Profile* ui2_current_profile() {
    // Never null: without an installed profile the file-level default one is answered.
    return g_profile ? g_profile : &g_default_profile;
}
void ui2_set_current_profile(Ui2Profile* profile) {
    // Only the pointer is stored; the caller keeps the profile alive while it is current, and null
    // returns to the default profile.
    g_profile = profile;
}

CamRecord* ui2_cam_records() {
    // The kCamRecordCount records that ui2_read_cam_settings fills; the pointer refers to the
    // file-level array and stays the same.
    return g_cam;
}
int ui2_recall_buffer_length() {
    return g_recall_length;
}
int ui2_kvo_lock_switch() {
    return g_kvo_lock;
}
// 0 until ui2_read_settings has reached its last table.
int ui2_settings_read_flag() {
    return g_settings_read;
}

int ui2_start_view_type(int mode, int value) {
    // Mode 1 stores the value; any other mode only reads it.
    if (mode == 1) g_start_view_type = value;
    return g_start_view_type;
}

// -1 reads; any other value is stored as 0 or 1 by its truth and returned. Example:
// ui2_option_grid(5) stores and returns 1.
#define OPTION_FN(name, index)                          \
    int name(int value) {                               \
        if (value != -1) g_options[index] = value != 0; \
        return g_options[index];                        \
    }
OPTION_FN(ui2_option_all_axes, 0)
OPTION_FN(ui2_option_antialiasing, 1)
OPTION_FN(ui2_option_edges, 2)
OPTION_FN(ui2_option_small_axes, 3)
OPTION_FN(ui2_option_materials, 4)
OPTION_FN(ui2_option_grid, 5)
OPTION_FN(ui2_option_checkerboard_grid, 6)
OPTION_FN(ui2_option_reference_points, 7)
OPTION_FN(ui2_option_shadow_plane, 8)
OPTION_FN(ui2_option_shaded, 9)
OPTION_FN(ui2_option_hatching, 10)
OPTION_FN(ui2_option_hatching_islands, 11)
OPTION_FN(ui2_option_solid, 12)
OPTION_FN(ui2_option_hidden_edges, 13)

void ui2_read_dxf_settings(void* app, Document* doc) {
    // The record is reset first, so a field that no row reads keeps its value-initialised state
    // rather than an earlier one.
    DxfExportRecord& r = doc->settings.dxf_export;
    r = DxfExportRecord{};
    copy_field(r.file_extension, sizeof r.file_extension, "dxf");
    r.append_extension = 1;
    // Reads kDxfRows, then the seven index pairs, then kDxfRowsEnd; the order of keys is the order
    // of profile reads.
    Ctx c{doc, &profile_of(app), &r};
    read_rows(c, "dxf_settings", kDxfRows);
    read_index_pairs(c, "dxf_settings", "dxf_einsteller_dxf_string_index%d",
                     "dxf_einsteller_dxf_max_zeichen%d", r.string_index, r.max_zeichen);
    read_rows(c, "dxf_settings", kDxfRowsEnd);
}

void ui2_read_workshop_export_settings(void* app, const char* section, WorkshopSwitches* record) {
    // doc is null here, which kWorkshopRows allows since it only writes into the record.
    Ctx c{nullptr, &profile_of(app), record};
    read_rows(c, section, kWorkshopRows);
}

void ui2_read_layflat_settings(void* app, Document* doc) {
    Ctx c{doc, &profile_of(app), &doc->settings.flat_text};
    read_rows(c, "LayFlat", kLayFlatRows);
    // The LayFlat section also holds a full set of workshop switches, read into the lay-flat
    // record.
    ui2_read_workshop_export_settings(app, "LayFlat", &doc->settings.workshop_layflat);
}

void ui2_read_plot_label_settings(void* app, Document* doc) {
    LabelSettings& r = doc->settings.labels;
    Ctx c{doc, &profile_of(app), &r};
    read_rows(c, "PlotLabel", kLabelRows);
    read_index_pairs(c, "PlotLabel", "label_barcode_string_index%d", "label_barcode_max_zeichen%d",
                     r.barcode_string_index, r.barcode_max_zeichen);
    read_rows(c, "PlotLabel", kLabelRowsEnd);
    // Runs after kLabelRowsEnd because it tests the printer name those rows have just read.
    read_printer_block(c, "PlotLabel", "label_plot_devmode", r.gdiprinter_name,
                       &r.printer_settings);
}

void ui2_read_cam_settings(void* app) {
    Ui2Profile& p = profile_of(app);
    char key[64];
    // The lambda shares key with this loop and formats its key from its pattern and n, so
    // "cam_name %d" becomes "cam_name 0" for the first record.
    for (int n = 0; n < kCamRecordCount; ++n) {
        CamRecord& r = g_cam[n];
        const auto text = [&](const char* pattern, const char* def, char* field, size_t size,
                              const char* if_empty) {
            std::snprintf(key, sizeof key, pattern, n);
            std::string t = p.get_string("Cad_cam", key, def);
            // Only name and command have fallbacks; an empty name becomes the built-in name of
            // record n.
            if (t.empty() && if_empty) t = if_empty;
            copy_field(field, size, t);
        };
        text("cam_name %d", "", r.name, sizeof r.name, kCamNames[n]);
        text("cam_pfad %d", "", r.pfad, sizeof r.pfad, nullptr);
        text("cam_command %d", "", r.command, sizeof r.command, kCamArguments[n]);
        text("cam_profil %d", "", r.profil, sizeof r.profil, nullptr);
        text("cam_layoutfile %d", "", r.layoutfile, sizeof r.layoutfile, nullptr);
        // "txt" is passed as the default of the extension, but unlike the name there is no
        // fallback for an empty stored text.
        text("cam_lf_extension %d", "txt", r.lf_extension, sizeof r.lf_extension, nullptr);
        std::snprintf(key, sizeof key, "cam_do_layoutfile %d", n);
        r.do_layoutfile = p.get_int("Cad_cam", key, 0);
    }
    // EnRoute always writes its layout file.
    g_cam[3].do_layoutfile = 1;
    // The menu item of the CAM system shows these names.
    const char* names[kCamRecordCount];
    for (int n = 0; n < kCamRecordCount; ++n) names[n] = g_cam[n].name;
    // The pointers refer to the names inside the file-level g_cam records, not to temporary text.
    doc_cam_system_set_names(names, kCamRecordCount);
}

void ui2_read_monitor_pens(void* app, Document* doc) {
    Ui2Profile& p = profile_of(app);
    double screen[40][3];
    // The built-in colours are fetched first and serve only as per-key defaults.
    doc_monitor_pen_colours_defaults(screen);
    char key[32];
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 3; ++j) {
            std::snprintf(key, sizeof key, "rgb %d %d", i, j);
            // 40 pens of three components each, keys "rgb 0 0" to "rgb 39 2", read with flag 1.
            doc->pens.screen[i][j] = p.get_double("Monitorstift_data", key, screen[i][j], 1);
        }
    }
}

void ui2_read_dimension_styles(void* app, Document* doc, const char* section,
                               DimensionSettings* block, DimensionSettings* stored) {
    Ui2Profile& p = profile_of(app);
    // The answer of unit_inch_mode chooses, for every row, between its metric and imperial key and
    // default.
    const bool imperial = unit_inch_mode(doc, -1) != 0;
    if (std::strcmp(section, "Dimension_data") == 0)
        block->mass_in_ou = p.get_int(section, "mass_in_ou", 0);
    for (const DimRow& r : kDimRows) {
        const char* key = imperial ? r.imperial : r.metric;
        const double def = imperial ? r.def_imperial : r.def_metric;
        switch (r.kind) {
            case Kind::Int:
            case Kind::Byte: {
                const int v = p.get_int(section, key, to_int(def));
                *static_cast<int*>(r.field(*block)) = v;
                *static_cast<int*>(r.field(*stored)) = v;
                break;
            }
            case Kind::Dbl: {
                double v = p.get_double(section, key, def, r.flag);
                if (r.abs) v = std::fabs(v);
                *static_cast<double*>(r.field(*block)) = v;
                *static_cast<double*>(r.field(*stored)) = v;
                break;
            }
            case Kind::Text: {
                const std::string t = p.get_string(section, key, "Arial");
                copy_field(block->font_name, sizeof block->font_name, t);
                copy_field(stored->font_name, sizeof stored->font_name, t);
                break;
            }
        }
    }
}

void ui2_read_scale_lists(void* app, Document* doc) {
    Ui2Profile& p = profile_of(app);
    const int n = p.get_int("scale", "massstabslisten_laenge", 15);
    // With 15 or fewer entries nothing is read and the Document's list stays as it was set up
    // before.
    if (n <= 15) return;
    // A length beyond anything a user could have built is a damaged value:
    // keep the built-in list rather than allocate without bound.
    if (n > 100000) return;
    // One extra slot so the vectors are indexed 1..n like the keys; slot 0 is never read.
    std::vector<double> values(static_cast<size_t>(n) + 1), times(static_cast<size_t>(n) + 1);
    char key[64];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(key, sizeof key, "massstabslisten_wert %d", i);
        // Example: n 17 reads keys 1 to 17; keys 1 to 15 default to the built-in scales, 16 and 17
        // to 125.
        values[i] = p.get_double("scale", key, i <= 15 ? kBuiltinScales[i - 1] : 125.0, 0);
        std::snprintf(key, sizeof key, "massstabslisten_zeit %d", i);
        times[i] = p.get_double("scale", key, 1.0, 0);
    }
    // When the resize does not answer KV_OK, none of the read values reach the Document.
    if (doc_scale_list_resize(doc, n) != KV_OK) return;
    for (int i = 1; i <= n; ++i) {
        doc_scale_list_set_value(doc, i, values[i]);
        doc_scale_list_set_time(doc, i, times[i]);
    }
}

void ui2_read_dimension_units(void* app, Document* doc) {
    Ui2Profile& p = profile_of(app);
    // The defaults come first, so a profile without a longer list still leaves the built-in scale
    // list in place.
    doc_scale_list_defaults(doc);
    ui2_read_scale_lists(app, doc);
    // Read from DovudApp as a double with default 1, then handed to the Document.
    doc_set_drawing_scale(doc, p.get_double("DovudApp", "massstab_in_construction", 1.0, 0), 1);
    const std::string unit = p.get_string("DovudApp", "Dimension", "mm");
    // The drawing unit is set from its stored name, "mm" by default.
    unit_set_drawing_unit(doc, unit.c_str(), 1);
    doc->settings.imperial_style = p.get_int("DovudApp", "imperial_style", 1);
    doc->settings.imperial_potenz = p.get_int("DovudApp", "imperial_potenz", 6);
}

void ui2_read_plotter_pens(void* app, Document* doc) {
    Ui2Profile& p = profile_of(app);
    double widths[20];
    double colours[20][3];
    // Default widths and colours for all 20 pens, indexed from 0.
    doc_plot_pens_defaults(widths, colours);
    static const char* const kComponent[3] = {"R", "G", "B"};
    char key[32];
    // Pens are numbered 1..20 in the keys and in the Document arrays, while the default arrays
    // start at 0, hence pen - 1.
    for (int pen = 1; pen <= 20; ++pen) {
        std::snprintf(key, sizeof key, "Stift %d", pen);
        (void)p.get_int("Plotterstift_data", key, pen);  // read, without effect
        for (int c = 0; c < 3; ++c) {
            // Keys run from "Stift 1 R" to "Stift 20 B"; the width key of a pen is "Stift n d".
            std::snprintf(key, sizeof key, "Stift %d %s", pen, kComponent[c]);
            doc->pens.print_edited[pen][c] =
                p.get_double("Plotterstift_data", key, colours[pen - 1][c], 1);
        }
        std::snprintf(key, sizeof key, "Stift %d d", pen);
        doc->pens.widths[pen] = p.get_double("Plotterstift_data", key, widths[pen - 1], 1);
    }
    // The edited print colours are all read before doc_pen_colours_copy takes them over, which is
    // why the call comes last.
    doc_pen_colours_copy(doc);
}

void ui2_read_raytrace_background(void* app, Document* doc) {
    Ui2Profile& p = profile_of(app);
    RaytraceBackground& r = doc->settings.raytrace_background;
    char key[64];
    // All rt_bg keys live in DovudApp; the RAYTRA_BC colours further down come from their own
    // section with their own defaults.
    r.type = p.get_int("DovudApp", "rt_bg_type", 0);
    r.mapping = p.get_int("DovudApp", "rt_bg_mapping", 0);
    copy_field(r.texture, sizeof r.texture, p.get_string("DovudApp", "rt_bg_texture", ""));
    // Two background colours of three components: keys rt_bg_color00 to rt_bg_color12, each 0 by
    // default.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            std::snprintf(key, sizeof key, "rt_bg_color%d%d", i, j);
            r.color[i][j] = p.get_double("DovudApp", key, 0.0, 0);
        }
    r.use_as_ls = p.get_int("DovudApp", "rt_bg_use_as_ls", 0);
    r.ls_intensity = p.get_double("DovudApp", "rt_bg_ls_intensity", 1.0, 0);
    r.replace_type = p.get_int("DovudApp", "rt_bg_replace_type", 0);
    copy_field(r.replace_texture, sizeof r.replace_texture,
               p.get_string("DovudApp", "rt_bg_replace_texture", ""));
    // Four replacement colours: keys rt_bg_replace_color00 to rt_bg_replace_color32, each 0 by
    // default.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            std::snprintf(key, sizeof key, "rt_bg_replace_color%d%d", i, j);
            r.replace_color[i][j] = p.get_double("DovudApp", key, 0.0, 0);
        }
    // Defaults of the four RAYTRA_BC colours, indexed like their keys.
    static const double kRaytra[4][3] = {
        {0.5, 0.5, 0.1}, {0.5, 0.5, 0.1}, {0.2, 0.1, 0.1}, {0.2, 0.1, 0.1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            std::snprintf(key, sizeof key, "RAYTRA_BC%d%d", i, j);
            r.raytra_bc[i][j] = p.get_double("Hintergrund_raytra", key, kRaytra[i][j], 1);
        }
}

void ui2_read_background_colours(void* app, Document* doc) {
    Ui2Profile& p = profile_of(app);
    double defaults[12];
    // Every component of all four colours defaults to 0.25.
    for (double& d : defaults) d = 0.25;
    char key[32];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            std::snprintf(key, sizeof key, "dovud_c%d%d", i, j);
            // Stored flat, three components per colour: colour 2, component 1 lands at index 7.
            doc->settings.background[i * 3 + j] =
                p.get_double("Hintergrund_dovud", key, defaults[i * 3 + j], 1);
        }
}

void ui2_read_import_settings(void* app, Document* doc) {
    Ctx c{doc, &profile_of(app), nullptr};
    read_rows(c, "DovudApp", kImportRows);
    // Set after the segment counts and before the rest; the flag is 1 whether or not the keys were
    // present.
    doc->settings.import_kreis_segmente_set = 1;
    read_rows(c, "DovudApp", kImportRowsEnd);
}

void ui2_read_leader_settings(void* app, LeaderSettings* leader) {
    Ctx c{nullptr, &profile_of(app), leader};
    read_rows(c, "DovudApp", kLeaderRows);
}

void ui2_read_sheet_settings(void* app, Document* doc, SheetTemplate* sheet) {
    Ctx c{doc, &profile_of(app), sheet};
    // The printer block is read after the rows because it needs the gdiprinter_name they fill.
    read_rows(c, "PlotlattEinsteller", kSheetRows);
    read_printer_block(c, "PlotlattEinsteller", "plot_gdiprinter_devmode", sheet->gdiprinter_name,
                       &sheet->printer_settings);
    Ui2Profile& p = *c.p;
    // The inch mode picks only the defaults and the margin key; width and height use the same keys
    // in both units.
    if (unit_inch_mode(doc, -1) != 0) {
        sheet->blatt_breite_pu =
            p.get_double("PlotlattEinsteller", "plot_blatt_breite_pu", 11176.0, 0);
        sheet->blatt_hoehe_pu =
            p.get_double("PlotlattEinsteller", "plot_blatt_hoehe_pu", 8636.0, 0);
        sheet->paper_margin_pu = p.get_double("PlotlattEinsteller", "plot_paper_margin_pu_imperial",
                                              253.99999999999997, 1);
    } else {
        sheet->blatt_breite_pu =
            p.get_double("PlotlattEinsteller", "plot_blatt_breite_pu", 11880.0, 0);
        sheet->blatt_hoehe_pu =
            p.get_double("PlotlattEinsteller", "plot_blatt_hoehe_pu", 8400.0, 0);
        sheet->paper_margin_pu =
            p.get_double("PlotlattEinsteller", "plot_paper_margin_pu_metric", 200.0, 1);
    }
    char key[48];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(key, sizeof key, "plot_gdiprinter_margin_pu%d", i);
        // Four printer margins, keys plot_gdiprinter_margin_pu0 to plot_gdiprinter_margin_pu3,
        // each 200 by default in either unit.
        sheet->gdiprinter_margin_pu[i] = p.get_double("PlotlattEinsteller", key, 200.0, 1);
    }
}

void ui2_read_raytracer_settings(void* app, RaytracerSettings* settings) {
    Ctx c{nullptr, &profile_of(app), settings};
    read_rows(c, "DovudApp", kRaytracerRows);
}

void ui2_read_project_header_settings(void* app, Document* doc) {
    Ui2Profile& p = profile_of(app);
    char key[32];
    for (int n = 0; n < 12; ++n) {
        // Twelve header lines, keys pk_wert0 to pk_wert11.
        ProjectHeaderLine& line = doc->project_header.lines[n];
        std::snprintf(key, sizeof key, "pk_wert%d", n);
        // The value field holds 64 characters with its terminator.
        std::memset(line.text, 0, sizeof line.text);
        // The memset clears the whole field; copy_field then fills only its first 64 bytes, cut at
        // a whole UTF-8 character.
        copy_field(line.text, 64, p.get_string("Projektkopfeingabe", key, ""));
        static const char* const kSwitch[3] = {"to_etikett%d", "to_partlist%d", "to_schriftfeld%d"};
        for (int k = 0; k < 3; ++k) {
            std::snprintf(key, sizeof key, kSwitch[k], n);
            // Three switches per line, keys such as to_etikett0, to_partlist0 and to_schriftfeld0,
            // each 0 by default.
            line.flags[k] = p.get_int("Projektkopfeingabe", key, 0);
        }
    }
}

int ui2_load_window_placement(void* app, const char* dialog, WindowPlacement* placement) {
    Ui2Profile& p = profile_of(app);
    // A null dialog name gives the bare "Dialog_11\" section.
    const std::string section = std::string("Dialog_11\\") + (dialog ? dialog : "");
    struct Key {
        const char* name;
        int WindowPlacement::*field;
        // Whether a missing key makes the whole placement count as absent.
        bool tested;
    };
    static const Key kKeys[] = {
        {"length", &WindowPlacement::length, true},
        {"flags", &WindowPlacement::flags, true},
        {"showCmd", &WindowPlacement::showCmd, true},
        {"ptMinPositionx", &WindowPlacement::ptMinPositionx, false},
        {"ptMinPositiony", &WindowPlacement::ptMinPositiony, false},
        {"ptMaxPositionx", &WindowPlacement::ptMaxPositionx, false},
        {"ptMaxPositiony", &WindowPlacement::ptMaxPositiony, false},
        {"rcNormalPositionleft", &WindowPlacement::rcNormalPositionleft, true},
        {"rcNormalPositiontop", &WindowPlacement::rcNormalPositiontop, true},
        {"rcNormalPositionright", &WindowPlacement::rcNormalPositionright, true},
        {"rcNormalPositionbottom", &WindowPlacement::rcNormalPositionbottom, true},
    };
    for (const Key& k : kKeys) {
        // -1 is the absence marker, so a stored -1 in a tested key reads as absent as well.
        const int v = p.get_int(section, k.name, -1);
        placement->*k.field = v;
        // Returns at the first tested key that reads -1; fields before it are already overwritten,
        // fields after it keep their old values. The four point keys may be -1 without effect.
        if (k.tested && v == -1) return -1;
    }
    // 0: all seven tested keys were found.
    return 0;
}

void ui2_save_window_placement(void* app, const char* dialog, const WindowPlacement& w) {
    Ui2Profile& p = profile_of(app);
    const std::string section = std::string("Dialog_11\\") + (dialog ? dialog : "");
    // Same order and names as kKeys in ui2_load_window_placement, so a saved placement reads back
    // field for field.
    const int values[11] = {w.length,
                            w.flags,
                            w.showCmd,
                            w.ptMinPositionx,
                            w.ptMinPositiony,
                            w.ptMaxPositionx,
                            w.ptMaxPositiony,
                            w.rcNormalPositionleft,
                            w.rcNormalPositiontop,
                            w.rcNormalPositionright,
                            w.rcNormalPositionbottom};
    static const char* const kNames[11] = {"length",
                                           "flags",
                                           "showCmd",
                                           "ptMinPositionx",
                                           "ptMinPositiony",
                                           "ptMaxPositionx",
                                           "ptMaxPositiony",
                                           "rcNormalPositionleft",
                                           "rcNormalPositiontop",
                                           "rcNormalPositionright",
                                           "rcNormalPositionbottom"};
    // Every field is written, the point positions the loader does not test included.
    for (int i = 0; i < 11; ++i) p.write_int(section, kNames[i], values[i]);
}

// A fixed registry-style path whose last part matches the Dialog_11 section prefix used by the
// placement readers.
std::string ui2_dialog_placement_key() {
    // The viewer never writes this key, and the key may belong to another
    // program that shares the product key: nothing is deleted.
    return "SOFTWARE\\Velmora\\KAVRO22.0\\Dialog_11";
}

// The start-up reader: sections DovudFrame and DovudApp, then the readers of
// their own sections, in a fixed order.
void ui2_read_settings(void* app, Document* doc) {
    // rec is null, so only S_, DOC_ and GLOBAL_ rows and setters may appear in the start-up
    // tables.
    Ctx c{doc, &profile_of(app), nullptr};
    read_rows(c, "DovudFrame", kFrameRows);
    read_rows(c, "DovudApp", kAppRows1);
    // The dont-show store is read from DovudApp right after the first table and before the display
    // switches.
    ui2_read_dont_show_store(app, "DovudApp");
    read_rows(c, "DovudApp", kOptionRows);
    // Edges and shaded both off would show nothing: switch edges, shaded and
    // solid on.
    if (ui2_option_edges(-1) + ui2_option_shaded(-1) == 0) {
        ui2_option_edges(1);
        ui2_option_shaded(1);
        ui2_option_solid(1);
    }
    read_rows(c, "DovudApp", kAppRows2);
    // The section readers run here in a fixed order: lay-flat, DXF, DXF workshop switches, plot
    // labels.
    ui2_read_layflat_settings(app, doc);
    ui2_read_dxf_settings(app, doc);
    ui2_read_workshop_export_settings(app, "dxf_settings", &doc->settings.workshop_dxf);
    ui2_read_plot_label_settings(app, doc);
    read_rows(c, "DovudApp", kAppRows3);
    // The CAM records are read before globales_cam_system, whose value, -1 by default, also
    // becomes the current system.
    ui2_read_cam_settings(app);
    doc->settings.cam_system_global = c.p->get_int("DovudApp", "globales_cam_system", -1);
    doc->settings.cam_system_current = doc->settings.cam_system_global;
    doc->settings.format_4_gehrungs_tool = c.p->get_int("DovudApp", "format_4_gehrungs_tool", 0);
    read_rows(c, "DovudApp", kAppRows4);
    ui2_read_monitor_pens(app, doc);
    read_rows(c, "DovudApp", kAppRows5);
    // The untitled project: "%s.kvo" with the UI language's word for "new".
    char name[256];
    // The resource text fills the %s; the result serves only as the default passed for
    // Default_name.
    std::snprintf(name, sizeof name, "%s.kvo", string_load_resource(23763, nullptr, 0));
    copy_field(doc->settings.Default_name, sizeof doc->settings.Default_name,
               c.p->get_string("DovudApp", "Default_name", name));
    // Set before the last table, so its rows and setters run with the flag already at 1.
    g_settings_read = 1;
    read_rows(c, "DovudApp", kAppRows6);
}
