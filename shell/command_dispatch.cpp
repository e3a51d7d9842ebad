// The central dispatcher: two tables of command rows. Commands of the first
// table ask the gate with their own class (none: they run in every state);
// every other id takes the general path, which asks the gate with class 1
// and resets the display and interaction state around its operation.
#include <array>
#include <cstring>

#include "app/command_exec.h"
#include "app/cursors.h"
#include "shell/display_switch_commands.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "shell/main_frame.h"
#include "app/point_input.h"
#include "app/selection_state.h"
#include "shell/shell_services.h"
#include "shell/sheet_output_commands.h"
#include "dialogs/project_header_dialog.h"
#include "dialogs/number_pad.h"
#include "dimensions/dimension_picking.h"
#include "foundation/command_ids.h"
#include "foundation/grow_array.h"
#include "drawing2d/text_services.h"
#include "input/measure_commands.h"
#include "input/part_tool.h"
#include "input/prompts.h"
#include "input/selection_set.h"
#include "input/snap_aux.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/lights.h"
#include "model/part_table.h"
#include "model/part_visibility.h"
#include "model/services_used.h"
#include "plot/plot_view_commands.h"
#include "projectfile/open_project.h"
#include "views/view_menu_commands.h"
#include "views/view_messages.h"
#include "views/view_services.h"

namespace {

constexpr int kNoGate = 0;

using Handler = void (*)(Document*, int, CommandArgs*);

struct CommandRow {
    int first;
    int last;
    int gate_class;   // kNoGate: runs without asking the gate
    Handler handler;  // null: nothing beyond the gate
};

void cmd_reference_points(Document* doc, int, CommandArgs*) {
    ui2_cmd_reference_points(doc);
}

// The standard views (types 1 to 6 from top view on) and the opposite sides
// (types -1 to -3).
void cmd_view_type(Document* doc, int id, CommandArgs*) {
    if (id == kCmdFourPanes)
        ui2_view_four_pane_layout(doc);
    else if (id >= kCmdOppositeTopView)
        ui2_set_view_type(doc, kCmdOppositeTopView - 1 - id, 0);
    else
        ui2_set_view_type(doc, id - kCmdTopView + 1, 0);
}

void cmd_view_flag(Document* doc, int id, CommandArgs*) {
    switch (id) {
        case kCmdShadowPlane:
            ui2_cmd_shadow_plane();
            break;
        case kCmdPoints:
            ui2_cmd_points(doc);
            break;
        case kCmdEdges:
            ui2_cmd_edges();
            break;
        case kCmdShaded:
            ui2_cmd_shaded();
            break;
        case kCmdSolid:
            ui2_cmd_solid();
            break;
        case kCmdObjects:
            ui2_cmd_objects();
            break;
        case kCmdHiddenEdges:
            ui2_cmd_hidden_edges();
            break;
        case kCmdHatching:
            ui2_cmd_hatching(doc);
            break;
        case kCmdMaterials:
            ui2_cmd_materials(doc);
            break;
        case kCmdAllAxes:
            ui2_cmd_all_axes();
            break;
        case kCmdHatchingIslands:
            ui2_cmd_hatching_islands(doc);
            break;
        case kCmdAntialiasing:
            ui2_cmd_antialiasing();
            break;
        case kCmdSmallAxes:
            ui2_cmd_small_axes();
            break;
        case kCmdPreviousView:
            ui2_cmd_previous_view();
            break;
        case kCmdNextView:
            ui2_cmd_next_view();
            break;
        default:
            break;
    }
}

void cmd_doc_display(Document* doc, int id, CommandArgs*) {
    switch (id) {
        case kCmdAuxiliaryLines:
            ui2_toggle_auxiliary_lines(doc);
            break;
        case kCmdCurve:
            ui2_toggle_curve(doc);
            break;
        case kCmdPositionNumbers:
            ui2_toggle_position_numbers(doc);
            break;
        case kCmdLightSources:
            ui2_toggle_light_sources(doc);
            break;
        case kCmdPointNumbers:
            ui2_toggle_point_numbers(doc);
            break;
        case kCmdTexts:
            ui2_toggle_2d_text(doc);
            break;
        case kCmdCamera:
            ui2_toggle_camera(doc);
            break;
        case kCmdImagePaneBorder:
            ui2_toggle_image_pane_border(doc);
            break;
        case kCmdHideAllToolbars:
        case kCmdResetToolbars:
            ui2_toolbar_command();
            break;
        default:
            break;
    }
}

void cmd_back_to_main_menu(Document* doc, int, CommandArgs*) {
    ui2_back_to_main_menu(doc);
    ui2_restore_menu_after_command(0);
}

void cmd_redraw(Document* doc, int, CommandArgs*) {
    view_redraw_all(doc);
}

// A project path travels as the data bytes of the args, NUL-terminated. It
// opens through the open procedure: the unsaved-changes question, the
// remembered folder, the lock and the read-only question.
void cmd_open_given(Document* doc, int, CommandArgs* args) {
    if (!args || args->length == 0) return;
    const char* path = static_cast<const char*>(ui2_shared_blob_data(args));
    if (path[args->length - 1] != '\0') return;  // not a text: refused
    if (projfile_open_given_command(doc, path) != 0) ui2_restore_menu_after_command(0);
}

// The open commands answer non-zero after showing a project of plot sheets;
// the menu then stays as that command left it.
void cmd_open_dialog(Document* doc, int, CommandArgs*) {
    if (projfile_open_dialog_command(doc) != 0) ui2_restore_menu_after_command(0);
}

void cmd_open_recent(Document* doc, int id, CommandArgs*) {
    if (projfile_open_recent_command(doc, id - kCmdRecentFileFirst) != 0)
        ui2_restore_menu_after_command(0);
}

// The parts of the display that a model update changes are rebuilt, then drawn.
void cmd_update_and_redraw(Document* doc, int id, CommandArgs* args) {
    doc_all_parts_update_and_notify(doc, 0, 0, 0, 0, 0);
    cmd_redraw(doc, id, args);
}

void cmd_zoom_rectangle(Document* doc, int, CommandArgs*) {
    view_zoom_rectangle_command(doc);
}
void cmd_grid(Document* doc, int, CommandArgs*) {
    view_grid_command(doc);
}
void cmd_rotate_axonometry(Document* doc, int, CommandArgs*) {
    view_rotate_axonometry_auto(doc);
}
void cmd_reset_axonometry(Document* doc, int, CommandArgs*) {
    view_reset_axonometry(doc);
}
void cmd_show_numbers(Document* doc, int id, CommandArgs*) {
    view_show_numbers(doc, id);
}
void cmd_doc_switch(Document* doc, int id, CommandArgs*) {
    view_toggle_doc_switch(doc, id);
}
void cmd_open_manual(Document*, int id, CommandArgs*) {
    ui2_open_manual(id);
}
void cmd_sheets(Document* doc, int, CommandArgs*) {
    plot_command_sheets(doc);
}
void cmd_plot_zoom_rectangle(Document* doc, int, CommandArgs*) {
    plot_zoom_rectangle_command(doc);
}
void cmd_plot_fit_viewports(Document* doc, int, CommandArgs*) {
    plot_fit_viewports_command(doc);
}
void cmd_plot_refresh_active(Document* doc, int, CommandArgs*) {
    plot_refresh_active_sheet(doc);
}

void cmd_plot_refresh_current(Document* doc, int, CommandArgs*) {
    plot_refresh_current_sheet(doc);
    input_prompt3_clear();
}

// The plot view stores the double-clicked viewport before it sends its command.
void cmd_plot_viewport_properties(Document* doc, int, CommandArgs*) {
    plot_clicked_viewport_properties(doc);
}

void cmd_no_more_sheets(Document*, int, CommandArgs*) {
    plot_no_more_sheets_message();
    input_prompt3_clear();
}

// The zoom factor travels as one double in the args; without it nothing happens.
void cmd_plot_fit(Document* doc, int, CommandArgs* args) {
    if (!args || args->length < sizeof(double)) return;
    double percent = 0;
    std::memcpy(&percent, ui2_shared_blob_data(args), sizeof percent);
    view_plot_fit_command(doc, percent);
}

// Previous and next view of the plot view go to its history.
void cmd_plot_history(Document*, int id, CommandArgs*) {
    platform_send_message(ui2_plot_view_window(), kViewMsgCommand, static_cast<uintptr_t>(id), 0);
}

// The number pad shows or hides; it is a window, not a command of the model.
void cmd_numpad(Document*, int, CommandArgs*) {
    Ui2MainFrame* frame = ui2_main_frame();
    CNumpadDialog* pad = frame ? frame->numpad() : nullptr;
    if (!pad) return;
    if (pad->isVisible())
        pad->hide();
    else
        pad->show();
}

// Rows of the view, plot and parts-list commands. Operations of the views
// and the plot layout that are not offered yet are rows without a handler:
// the gate still switches the main window for them.
constexpr std::array kGatedCommands = {
    CommandRow{kCmdTopView, kCmdPerspective, 4, cmd_view_type},
    CommandRow{kCmdOppositeTopView, kCmdOppositeSideView, 4, cmd_view_type},
    CommandRow{kCmdShadowPlane, kCmdShadowPlane, 4, cmd_view_flag},
    CommandRow{kCmdZoomRectangle, kCmdZoomRectangle, 4, cmd_zoom_rectangle},
    CommandRow{kCmdGrid, kCmdGrid, 4, cmd_grid},
    CommandRow{kCmdUpdateAndRedraw, kCmdUpdateAndRedraw, 4, cmd_update_and_redraw},
    CommandRow{kCmdPoints, kCmdPoints, 4, cmd_view_flag},
    CommandRow{kCmdReferencePoints, kCmdReferencePoints, kNoGate, cmd_reference_points},
    CommandRow{kCmdReferencePointsCheck, kCmdReferencePointsCheck, kNoGate, cmd_reference_points},
    CommandRow{kCmdEdges, kCmdSolid, 4, cmd_view_flag},
    CommandRow{kCmdObjects, kCmdObjects, 4, cmd_view_flag},
    CommandRow{kCmdHiddenEdges, kCmdHiddenEdges, 4, cmd_view_flag},
    CommandRow{kCmdHatching, kCmdHatching, 4, cmd_view_flag},
    CommandRow{kCmdMaterials, kCmdMaterials, 4, cmd_view_flag},
    CommandRow{kCmdAllAxes, kCmdAllAxes, 4, cmd_view_flag},
    CommandRow{kCmdHatchingIslands, kCmdHatchingIslands, 4, cmd_view_flag},
    CommandRow{kCmdAntialiasing, kCmdAntialiasing, 4, cmd_view_flag},
    CommandRow{kCmdSmallAxes, kCmdSmallAxes, 4, cmd_view_flag},
    CommandRow{kCmdPreviousView, kCmdNextView, 4, cmd_view_flag},
    CommandRow{kCmdRotateAxonometry, kCmdRotateAxonometry, 4, cmd_rotate_axonometry},
    CommandRow{kCmdResetView, kCmdResetView, 4, cmd_reset_axonometry},
    CommandRow{kCmdShowPointNumbers, kCmdShowPartNames, 4, cmd_show_numbers},
    CommandRow{kCmdShowCurvePointNumbers, kCmdShowCurvePointNumbers, 4, cmd_show_numbers},
    CommandRow{kCmdShowPositionNumbers, kCmdShowPositionNumbers, 4, cmd_show_numbers},
    CommandRow{kCmdShowGroupBoxes, kCmdShowGroupBoxes, 4, cmd_show_numbers},
    CommandRow{kCmdAxesRgb, kCmdAxesRgb, 4, cmd_doc_switch},
    CommandRow{kCmdExtendedAxisLabels, kCmdExtendedAxisLabels, 4, cmd_doc_switch},
    CommandRow{kCmdSectionSymbols, kCmdSectionSymbols, 4, cmd_doc_switch},
    CommandRow{kCmdDimensions, kCmdDimensions, 4, cmd_doc_switch},
    CommandRow{kCmdSymbols, kCmdSymbols, 4, cmd_doc_switch},
    CommandRow{kCmdEdgeBanding, kCmdTextBelowFlat, 4, cmd_doc_switch},
    CommandRow{kCmdTextOnFlat, kCmdTextOnFlat, 4, cmd_doc_switch},
    CommandRow{kCmdRouterPath, kCmdRouterPath, 4, cmd_doc_switch},
    CommandRow{kCmdResetDialogs, kCmdResetDialogs, 4,
               [](Document* d, int, CommandArgs*) { ui2_reset_dialog_placements(d); }},
    CommandRow{kCmdAuxiliaryLines, kCmdCurve, 4, cmd_doc_display},
    CommandRow{kCmdPositionNumbers, kCmdPositionNumbers, 4, cmd_doc_display},
    CommandRow{kCmdLightSources, kCmdPointNumbers, 4, cmd_doc_display},
    CommandRow{kCmdTexts, kCmdTexts, 4, cmd_doc_display},
    CommandRow{kCmdCamera, kCmdCamera, 4, cmd_doc_display},
    CommandRow{kCmdImagePaneBorder, kCmdImagePaneBorder, 4, cmd_doc_display},
    CommandRow{kCmdHideAllToolbars, kCmdHideAllToolbars, 4, cmd_doc_display},
    CommandRow{kCmdResetToolbars, kCmdResetToolbars, 4, cmd_doc_display},
    CommandRow{kCmdNumpad, kCmdNumpad, kNoGate, cmd_numpad},
    CommandRow{kCmdAbout, kCmdAbout, kNoGate,
               [](Document*, int, CommandArgs*) { ui2_show_about(); }},
    CommandRow{kCmdViewerManual, kCmdViewerManual, kNoGate, cmd_open_manual},
    CommandRow{kCmdSheets, kCmdSheets, kNoGate, cmd_sheets},
    CommandRow{kCmdPlotMode, kCmdPlotMode, 8, nullptr},
    CommandRow{kCmdPlotView, kCmdPlotView, 8, nullptr},
    CommandRow{kCmdPartsList, kCmdPartsList, 32, nullptr},
    CommandRow{kCmdPlotZoomRectangle, kCmdPlotZoomRectangle, 16, cmd_plot_zoom_rectangle},
    CommandRow{kCmdFitViewports, kCmdFitViewports, 16, cmd_plot_fit_viewports},
    CommandRow{kCmdRefreshActiveSheet, kCmdRefreshActiveSheet, 16, cmd_plot_refresh_active},
    CommandRow{kCmdRefreshCurrentSheet, kCmdRefreshCurrentSheet, 8, cmd_plot_refresh_current},
    CommandRow{kCmdNoMoreSheets, kCmdNoMoreSheets, 8, cmd_no_more_sheets},
    CommandRow{kCmdViewportProperties, kCmdViewportProperties, 16, cmd_plot_viewport_properties},
    CommandRow{kCmdPlotFit, kCmdPlotFit, 16, cmd_plot_fit},
    CommandRow{kCmdPreviousPlotView, kCmdNextPlotView, 16, cmd_plot_history},
    CommandRow{kCmdPrintSheet, kCmdExportSheetHpgl, 16,
               [](Document* d, int id, CommandArgs*) { ui2_sheet_output_command(d, id); }},
};

void cmd_measure(Document* doc, int id, CommandArgs*) {
    switch (id) {
        case kCmdMeasureDistance:
            measure_distance(doc);
            break;
        case kCmdAngleBetweenEdges:
            measure_angle_between_edges(doc);
            break;
        case kCmdAngleEdgeFace:
            measure_angle_edge_face(doc);
            break;
        case kCmdAngleBetweenFaces:
            measure_angle_between_faces(doc);
            break;
        case kCmdAngleBetweenPlanes:
            measure_angle_between_planes(doc);
            break;
        case kCmdAngleEdgeAxis:
            measure_angle_edge_axis(doc);
            break;
        case kCmdEdgePlaneIntersection:
            measure_edge_plane_intersection(doc);
            break;
        case kCmdMeasurePoint:
            measure_point_info(doc);
            break;
        default:
            break;
    }
}

void cmd_default_camera(Document* doc, int, CommandArgs*) {
    view_params_refresh(doc);
}
void cmd_quick_layers(Document* doc, int, CommandArgs*) {
    doc_quick_layer_selection(doc);
}
void cmd_project_header(Document* doc, int, CommandArgs*) {
    dlg_show_project_header(doc);
}
void cmd_show_all_parts(Document* doc, int, CommandArgs*) {
    doc_show_all_parts(doc);
}

// The part tool starts from an empty scratch list of parts: the user picks them.
void cmd_part_tool(Document* doc, int id, CommandArgs*) {
    IntList scratch{};
    pick_run_part_tool(doc, id, &scratch, 0);
    array_free(&scratch);
}

// Rows of the general commands (gate class 1).
constexpr std::array kGeneralCommands = {
    CommandRow{kCmdDefaultCamera, kCmdDefaultCamera, 1, cmd_default_camera},
    CommandRow{kCmdMeasureDistance, kCmdMeasureDistance, 1, cmd_measure},
    CommandRow{kCmdAngleBetweenEdges, kCmdMeasurePoint, 1, cmd_measure},
    CommandRow{kCmdQuickLayers, kCmdQuickLayers, 1, cmd_quick_layers},
    CommandRow{kCmdProjectHeader, kCmdProjectHeader, 1, cmd_project_header},
    CommandRow{kCmdAllVisible, kCmdAllVisible, 1, cmd_show_all_parts},
    CommandRow{kCmdSelectedVisible, kCmdSelectedVisible, 1, cmd_part_tool},
    CommandRow{kCmdOpenGivenProject, kCmdOpenGivenProject, 1, cmd_open_given},
    // A dropped project opens like a given one.
    CommandRow{kCmdDroppedProject, kCmdDroppedProject, 1, cmd_open_given},
    CommandRow{kCmdFileOpen, kCmdFileOpen, 1, cmd_open_dialog},
    CommandRow{kCmdRecentFileFirst, kCmdRecentFileLast, 1, cmd_open_recent},
    CommandRow{kCmdMainMenu, kCmdMainMenu, 1, cmd_back_to_main_menu},
    CommandRow{kCmdModelView, kCmdModelView, 1, cmd_back_to_main_menu},
};

template <size_t N>
const CommandRow* find_row(const std::array<CommandRow, N>& table, int id) {
    for (const CommandRow& r : table)
        if (id >= r.first && id <= r.last) return &r;
    return nullptr;
}

}  // namespace

int ui2_reference_points_shown() {
    return ui2_view_reference_points(nullptr, -1, 0);
}

int ui2_dispatch_command(Document* doc, int id, CommandArgs* args) {
    ui2_restore_menu_after_command(1);
    if (id == 0) return 0;
    if (const CommandRow* row = find_row(kGatedCommands, id)) {
        if (row->gate_class != kNoGate && (ui2_command_gate(row->gate_class, id, args) & 0xFF) != 1)
            return 0;
        // These commands may run over one that waits for input: while they
        // run the prompt line and the edit show only their own prompts, and
        // the waiting command's come back when they end.
        const InputPromptTexts outer = input_prompts_set_aside();
        if (row->handler) row->handler(doc, id, args);
        input_prompts_put_back(outer);
        return 1;
    }
    if ((ui2_command_gate(1, id, args) & 0xFF) != 1) {
        input_prompt3_clear();
        return 0;
    }
    ui2_reset_display_state(doc);
    if (const CommandRow* row = find_row(kGeneralCommands, id); row && row->handler)
        row->handler(doc, id, args);
    ui2_reset_interaction_state(doc);
    return 1;
}

// Numbers and names shown by the view commands last until the next general
// command; so do the markers, the selection and the prompts of the last one.
void ui2_reset_display_state(Document* doc) {
    if (!doc) return;
    doc->shown_numbers = ShownNumbers{};
    doc->thickness_face_part = 0;
    doc_temp_objects_shown(doc, 0);
    input_set_edit_default("");
    input_set_selection_prompt("");
    pick_free_selection_sets();
    const int markers = view_markers_reset();
    view_number_list_free();
    doc_lights_deselect_all(doc);
    doc_point_input_state(doc, 0);
    if (markers > 0) view_redraw_all(doc);
    input_prompt1_clear();
    input_prompt2_clear();
    input_refresh_command_ui();
}

void ui2_reset_interaction_state(Document* doc) {
    if (!doc) return;
    ui2_set_selection_state(0);
    doc_cursor_feedback(doc, 1);
    ui2_push_arrow_cursor(doc);
    ui2_cursor_feedback_mode(0);
    ui2_cursor_feedback_text(0, nullptr, 0);
    ui2_abort_flag(0);
    snap_aux_temp_points_clear();
    snap_aux_temp_lines_clear();
    snap_aux_marked_circles_free();
    pick_clear_markers();
    view_temp_lines_clear();
    view_pending_points_clear();
    view_drag_frame_off(doc);
    pick_free_selection_sets();
    dim_clear_highlight_all(doc);
    text2d_clear_selection(doc);
    pick_clear_selection_sets(doc);
    doc_footer_input_settle(doc);
    input_set_selection_prompt("");
    input_prompt3_clear();
    input_clear_edit_text();
    view_redraw_all(doc);
    projfile_undo_snapshots_armed(1);
}

// Part visibility commands on a list of parts: show all, isolate or hide
// them; the selection and the markers are cleared and the views redrawn.
void ui2_part_visibility_command(Document* doc, IntList* parts, int, int, int id) {
    if (!doc) return;
    switch (id) {
        case kCmdAllVisible:
            doc_show_all_parts(doc);
            break;
        case kCmdOnlyThisVisible:
            doc_isolate_parts(doc, parts);
            break;
        case kCmdThisInvisible:
            doc_hide_parts(doc, parts);
            break;
        default: {
            IntList groups{};
            IntList points{};
            doc_groups_covered_by_parts(*doc, &groups, parts);
            doc_parts_collect_points_unique(*doc, parts, &points);
            if (id == kCmdSelectedVisible) doc_isolate_parts(doc, parts);
            array_free(&groups);
            array_free(&points);
            break;
        }
    }
    pick_clear_selection_sets(doc);
    pick_clear_markers();
    view_redraw_all(doc);
    pick_deselect_list(doc, parts);
    text2d_clear_selection(doc);
    view_redraw_all(doc);
}
