// The settings readers: each section of the application profile is read
// into the Document field named after its key, with the coded default.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_settings.h"
#include "foundation/drawing_units.h"
#include "model/document.h"
#include "model/line_types.h"
#include "model/pens.h"
#include "model/scales_images.h"
#include "model/services_used.h"
#include "platform/profile.h"

namespace {

void copy_text(char* field, size_t size, const std::string& value) {
    const size_t n = value.size() < size ? value.size() : size - 1;
    std::memcpy(field, value.data(), n);
    field[n] = '\0';
}

}  // namespace

void ui2_read_dimension_units(void* /*app*/, Document* doc) {
    doc_set_drawing_scale(
        doc, platform_profile_get_double("DovudApp", "massstab_in_construction", 1.0), 1);
    const std::string unit = platform_profile_get_string("DovudApp", "Dimension", "mm");
    unit_set_drawing_unit(doc, unit.c_str(), 1);
    doc->settings.imperial_style = platform_profile_get_int("Dimension", "imperial_style", 1);
    doc->settings.imperial_potenz = platform_profile_get_int("Dimension", "imperial_potenz", 6);
}

void ui2_read_dimension_styles(void* /*app*/, Document* /*doc*/, const char* /*section*/,
                               DimensionSettings* /*block*/, DimensionSettings* /*stored*/) {
    // The dimension settings blocks come with the dimensions.
}

void ui2_read_plotter_pens(void* /*app*/, Document* doc) {
    double widths[20];
    double colours[20][3];
    doc_plot_pens_defaults(widths, colours);
    static const char* const kComponent[3] = {"R", "G", "B"};
    char key[32];
    for (int pen = 1; pen <= 20; ++pen) {
        for (int c = 0; c < 3; ++c) {
            std::snprintf(key, sizeof key, "Stift %d %s", pen, kComponent[c]);
            doc->pens.print_edited[pen][c] =
                platform_profile_get_double("Plotterstift_data", key, colours[pen - 1][c]);
        }
        std::snprintf(key, sizeof key, "Stift %d d", pen);
        doc->pens.widths[pen] = platform_profile_get_double("Plotterstift_data", key, widths[pen - 1]);
    }
    doc_pen_colours_copy(doc);
}

void ui2_read_raytrace_background(void* /*app*/, Document* /*doc*/) {}

void ui2_read_background_colours(void* /*app*/, Document* doc) {
    doc_background_colours_defaults(doc->settings.background);
}

void ui2_read_import_settings(void* /*app*/, Document* doc) {
    AppSettings& s = doc->settings;
    s.AxoAlpha = platform_profile_get_double("DovudApp", "AxoAlpha", 23.0);
    s.AxoBeta = platform_profile_get_double("DovudApp", "AxoBeta", 50.0);
    s.DF_RundungsWinkel = platform_profile_get_double("DovudApp", "DF_RundungsWinkel", 22.0);
    if (s.DF_RundungsWinkel > 90.0) s.DF_RundungsWinkel = 35.0;
}

void ui2_read_project_header_settings(void* /*app*/, Document* /*doc*/) {}

Document* ui2_reset_document_start_state(Document* doc) {
    doc->project_header = ProjectHeader{};
    doc_set_axo_angles(doc, doc->settings.AxoAlpha, doc->settings.AxoBeta);
    doc->current_layer = 1;
    doc->pending_layer = 1;
    return doc;
}

void ui2_read_settings(void* app, Document* doc) {
    AppSettings& s = doc->settings;
    s.Zeige_fraesattribute = platform_profile_get_int("DovudApp", "Zeige_fraesattribute", 0);
    s.Zeige_kantenattribute = platform_profile_get_int("DovudApp", "Zeige_kantenattribute", 0);
    doc_asso_live_update(doc, platform_profile_get_int("DovudApp", "AssoLiveUpdate", 0));
    doc_gizmo_enabled(doc, platform_profile_get_int("DovudApp", "Gizmo", 1));
    doc_perma_mode(doc, platform_profile_get_int("DovudApp", "PermaMode", 0));
    doc_footer_input_mode(doc, platform_profile_get_int("DovudApp", "FussEingabe", 0));
    doc_set_screen_font_name(
        doc, platform_profile_get_string("DovudApp", "Screen_cs_Font", "Arial").c_str());
    doc_set_persistent_counter(doc,
                               platform_profile_get_int("DovudApp", "sl_persistenter_zaehler", 10));
    doc_set_persistent_increment(doc, platform_profile_get_int("DovudApp", "sl_pz_inkrement", 2));
    s.PruefeKvoGueltigkeit = platform_profile_get_int("DovudApp", "PruefeKvoGueltigkeit", 1);
    s.Layer_Vorgabedatei_immer_laden =
        platform_profile_get_int("DovudApp", "Layer_Vorgabedatei_immer_laden", 1);
    s.Layer_Import_Startindex = platform_profile_get_int("DovudApp", "Layer_Import_Startindex", 16);
    s.globale_zeichendicken_objektkante =
        platform_profile_get_int("DovudApp", "globale_zeichendicken.objektkante", -1);
    s.globale_zeichendicken_achsenkreuz =
        platform_profile_get_int("DovudApp", "globale_zeichendicken.achsenkreuz", 2);
    s.globale_zeichendicken_trennkreuz =
        platform_profile_get_int("DovudApp", "globale_zeichendicken.trennkreuz", 3);
    s.AchsenFarbig = platform_profile_get_int("DovudApp", "AchsenFarbig", 1);
    linetype_set_scale(platform_profile_get_double("DovudApp", "basic_pattern_length_mm", 0.5));
    double screen[40][3];
    doc_monitor_pen_colours_defaults(screen);
    char key[32];
    for (int entry = 0; entry < 40; ++entry) {
        for (int c = 0; c < 3; ++c) {
            std::snprintf(key, sizeof key, "rgb %d %d", entry, c);
            doc->pens.screen[entry][c] =
                platform_profile_get_double("Monitorstift_data", key, screen[entry][c]);
        }
    }
    copy_text(s.Default_name, sizeof s.Default_name,
              platform_profile_get_string("DovudApp", "Default_name", "NEW.kvo"));
    ui2_read_project_header_settings(app, doc);
}
