// Unit change.
#include "model/unit_change.h"

#include <cstring>

#include "model/drawing_units.h"
#include "foundation/ui_texts.h"
#include "model/cabinet_configs.h"
#include "model/change_notify.h"
#include "model/geometry_edits.h"
#include "model/services_used.h"

// Returns 0 without changing anything for a null argument, equal names, or an answer other than 0
// or 1. The inch mode is read before the unit is set, so a switch between inch and metric can be
// detected afterwards.
int doc_change_unit(Document* doc, const char* old_name, const char* new_name) {
    if (!doc || !old_name || !new_name) return 0;
    if (std::strcmp(old_name, new_name) == 0) return 0;
    const int inch_before = unit_inch_mode(doc, -1);
    int answer = 0;  // an empty document counts as No
    if (!doc_is_empty(*doc)) {
        answer = ui2_question_box_with_mark(string_load_resource(10101, nullptr, 0));
        if (answer != 0 && answer != 1) {
            input_refresh_command_ui();
            return 0;
        }
    }
    unit_set_drawing_unit(doc, new_name, 1);
    const int inch_after = unit_inch_mode(doc, -1);
    const int inch_changed = inch_after != inch_before ? 1 : 0;
    if (answer == 1) {
        // The factor is taken after the new unit is set. For example, mm to cm gives 0.001 / 0.01
        // = 0.1, so a length of 50 becomes 5.
        const double f = unit_name_to_metres(old_name) / unit_metres_per_unit(*doc);
        // The snapshot must restore the model in the unit it was drawn in.
        unit_set_drawing_unit(doc, old_name, 1);
        projfile_undo_checkpoint(doc);
        unit_set_drawing_unit(doc, new_name, 1);
        // Points and parts are 1-based and scaled about the origin 0,0,0.
        doc_points_scale_range(doc, 1, doc->points.count, 0, 0, 0, f, 1, 2, 3);
        doc_parts_scale_ref_points(doc, 1, doc->parts.count, 0, 0, 0, f, 1, 2, 3);
        for (int t = 1; t <= doc->text_count; ++t) text2d_scale_text(doc, t, f);
        for (int p = 1; p <= doc->text_point_count; ++p) text2d_scale_point(doc, p, f);
        dim_rescale(doc, f, inch_changed);
        for (int i = 0; doc->cabinet_configs && i < doc->cabinet_config_count; ++i)
            unit_convert_dimension_style(doc, &doc->cabinet_configs[i], f);
    } else {
        for (int i = 0; doc->cabinet_configs && i < doc->cabinet_config_count; ++i)
            doc_cabinet_config_set_unit(doc, &doc->cabinet_configs[i]);
    }
    // Dimension styles are reread from both settings sections only when inch mode changed.
    if (inch_changed) {
        ui2_read_dimension_styles(nullptr, doc, "Dimension_data", &doc->dim_model,
                                  &doc->settings.dim_model_stored);
        ui2_read_dimension_styles(nullptr, doc, "Dimension_data_plot", &doc->dim_plot,
                                  &doc->settings.dim_plot_stored);
    }
    doc_all_parts_update_and_notify(doc, 0, 0, 0, 0, 0);
    const int dims_in_use = dim_used_count(doc);
    // A scaled model always refreshes the views, even with no dimensions in use.
    if ((dims_in_use > 0 && doc->dimension_switch) || answer == 1)
        return view_refresh_after_change(doc, 0);
    return dims_in_use;
}
