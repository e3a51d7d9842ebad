// Applying import variables to the parametric dimensions of placeholder
// parts that were just resolved.
#include <algorithm>
#include <vector>

#include "foundation/grow_array.h"
#include "model/groups.h"
#include "model/scales_images.h"
#include "model/services_used.h"

// Applies variables to the linear dimensions numbered after `last_old_dimension`, which are the
// ones added since that count. For example, with an old count of 5 and 9 dimensions, dimensions 6
// to 9 are handled, and an old count of -1 starts at 1. `value` is not read. Returns -1 when
// `dim_set_value` answers -2, otherwise 0.
int doc_apply_variables(Document* doc, int last_old_dimension, double value, int skip_view_switch) {
    (void)value;
    // The highlight list and the groups it covers are kept while values are
    // set, as setting a value may replace the highlight.
    IntList highlight{};
    IntList groups{};
    pick_get_highlight_list(&highlight);
    doc_groups_covered_by_parts(*doc, &groups, &highlight);
    auto free_lists = [&] {
        array_free(&highlight);
        array_free(&groups);
    };
    const int first = std::max(last_old_dimension + 1, 1);
    const int last = doc->dims.count;
    if (!skip_view_switch) {
        // Collects the plane of each new linear dimension whose name asks a query. The view
        // changes only when some plane differs from the camera of the single view. It switches to
        // that plane's view only when all the planes agree, and the cameras are refreshed in
        // either case. When no dimension asks, nothing changes.
        std::vector<int> planes;
        for (int d = first; d <= last; ++d)
            if (dim_is_linear_type(doc, d, 0) && projfile_dimension_name_has_query(doc, d, d))
                planes.push_back(dim_plane(doc, d, 0));
        const int camera = ui2_single_view_camera_type();
        const bool differs =
            std::any_of(planes.begin(), planes.end(), [&](int p) { return p != camera; });
        if (differs) {
            if (std::all_of(planes.begin(), planes.end(), [&](int p) { return p == planes[0]; }))
                view_select_by_type(doc, planes[0]);
            view_refresh_cameras(doc);
        }
    }
    for (int d = first; d <= last; ++d) {
        if (!dim_is_linear_type(doc, d, 0)) continue;
        char name[kDimNameSize] = {};
        char variable[kDimNameSize] = {};
        char values[49][25] = {};
        int asks = 0, has_variable = 0, count = 1, value_count = 0;
        projfile_parse_dimension_name(doc, d, 1.0, &asks, nullptr, &has_variable, name, variable,
                                      &count, &value_count, values, nullptr);
        // A name bound to a variable takes its value; one that only asks
        // ("?") gets it from the user.
        if (!has_variable && !asks) continue;
        double known = 0;
        const int found = has_variable ? doc_variable_find(variable, &known) : 0;
        // The dimension is highlighted and the views are redrawn before its value is set, so it is
        // marked on screen while its value is asked for.
        dim_set_highlight(doc, d, 1);
        view_redraw_all(doc);
        projfile_undo_snapshots_armed(0);
        double used = known;
        if (dim_set_value(doc, 0, d, last_old_dimension, name, count, &used, found, 0, 0, 0,
                          &highlight, &groups, nullptr, value_count, values, nullptr,
                          doc->settings.parametrik_links_rechts) == -2) {
            // A result of -2 stops the whole run. Dimensions not reached yet keep their values.
            free_lists();
            return -1;
        }
        // A variable first met here takes the value that was used. Later dimensions bound to the
        // same name then find it and are not asked again.
        if (has_variable && !found) doc_variable_add(used, variable);
    }
    doc_variables_drop_unstarred();
    free_lists();
    return 0;
}

int doc_dimension_apply_value(const DimensionValueRequest& request) {
    Document* doc = request.doc;
    char name[kDimNameSize] = {};
    char values[49][25] = {};
    int count = 1, value_count = 0;
    projfile_parse_dimension_name(doc, request.dimension, 1.0, nullptr, nullptr, nullptr, name,
                                  nullptr, &count, &value_count, values, nullptr);
    projfile_undo_snapshots_armed(0);
    double value = request.value;
    // A negative `plain_stretch` falls back to the document's setting.
    const int plain =
        request.plain_stretch >= 0 ? request.plain_stretch : doc->settings.parametrik_links_rechts;
    const int result =
        dim_set_value(doc, 2, request.dimension, request.base, name, count, &value,
                      request.value_given, request.ref_part, request.ref_point1, request.ref_point2,
                      request.parts, request.groups, nullptr, value_count, values, nullptr, plain);
    // `*request.used` is written only when the result is 1. Any other result leaves it unchanged.
    if (request.used && result == 1) *request.used = value;
    return result;
}
