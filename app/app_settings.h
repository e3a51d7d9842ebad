// Settings of the application profile read into the Document and a few
// globals at start-up. The readers ask the profile through Ui2Profile, so a
// test can hand them a profile that answers other values; the application's
// own profile answers every read with the caller's default, which makes the
// defaults written in the readers' tables the configuration.
// Called by the application object and by the Document's defaults.
// Prefix ui2_read_ (readers), ui2_ (globals and placements).
#pragma once

#include <string>
#include <string_view>

#include "model/settings_records.h"

struct Document;
struct DimensionSettings;

// What the readers ask of a profile. Every read passes the caller's default.
class Ui2Profile {
public:
    virtual ~Ui2Profile() = default;
    virtual int get_int(std::string_view section, std::string_view key, int def);
    virtual std::string get_string(std::string_view section, std::string_view key,
                                   std::string_view def);
    // `flag` is the getter's fourth argument; it never changes the value.
    virtual double get_double(std::string_view section, std::string_view key, double def, int flag);
    // False and no data when nothing is stored.
    virtual bool get_binary(std::string_view section, std::string_view key, std::string* data);
    virtual bool write_int(std::string_view section, std::string_view key, int value);
};

// The profile the readers use when their `app` argument is null: the
// application's defaults-only profile unless a test installed another.
// Installing null restores the default.
Ui2Profile* ui2_current_profile();
void ui2_set_current_profile(Ui2Profile* profile);

// ---- readers (app may be null: the current profile) ---------------------------
void ui2_read_settings(void* app, Document* doc);
void ui2_read_import_settings(void* app, Document* doc);
void ui2_read_dimension_units(void* app, Document* doc);
void ui2_read_leader_settings(void* app, LeaderSettings* leader);
void ui2_read_dxf_settings(void* app, Document* doc);
void ui2_read_layflat_settings(void* app, Document* doc);
void ui2_read_workshop_export_settings(void* app, const char* section, WorkshopSwitches* record);
void ui2_read_plot_label_settings(void* app, Document* doc);
void ui2_read_cam_settings(void* app);
void ui2_read_monitor_pens(void* app, Document* doc);
void ui2_read_dimension_styles(void* app, Document* doc, const char* section,
                               DimensionSettings* block, DimensionSettings* stored);
void ui2_read_scale_lists(void* app, Document* doc);
void ui2_read_plotter_pens(void* app, Document* doc);
void ui2_read_raytrace_background(void* app, Document* doc);
void ui2_read_background_colours(void* app, Document* doc);
void ui2_read_sheet_settings(void* app, Document* doc, SheetTemplate* sheet);
void ui2_read_raytracer_settings(void* app, RaytracerSettings* settings);
void ui2_read_project_header_settings(void* app, Document* doc);

// ---- dialog placements ----------------------------------------------------------
// 0 when all eleven values were stored (the dialog applies them), else -1.
int ui2_load_window_placement(void* app, const char* dialog, WindowPlacement* placement);
void ui2_save_window_placement(void* app, const char* dialog, const WindowPlacement& placement);
// The placements' key under the current user; deleting it is a no-op here,
// since the viewer never writes it. Returns the key.
std::string ui2_dialog_placement_key();

// ---- globals the start-up reader fills --------------------------------------------
// The CAM post-processor table, index 0..10.
CamRecord* ui2_cam_records();
// The number of entries of the typed-input history.
int ui2_recall_buffer_length();
// The project-file lock switch (KVO_sperren): 0 or 1.
int ui2_kvo_lock_switch();
// Raised when the start-up reader has run.
int ui2_settings_read_flag();

// The fourteen start options of the 3D views' display flags: -1 queries, any
// other value stores its truth value; each answers the (new) value.
int ui2_option_all_axes(int value);
int ui2_option_antialiasing(int value);
int ui2_option_edges(int value);
int ui2_option_small_axes(int value);
int ui2_option_materials(int value);
int ui2_option_grid(int value);
int ui2_option_checkerboard_grid(int value);
int ui2_option_reference_points(int value);
int ui2_option_shadow_plane(int value);
int ui2_option_shaded(int value);
int ui2_option_hatching(int value);
int ui2_option_hatching_islands(int value);
int ui2_option_solid(int value);
int ui2_option_hidden_edges(int value);

// The start view type: mode 1 sets it; answers the current value (initially 4).
int ui2_start_view_type(int mode, int value);
