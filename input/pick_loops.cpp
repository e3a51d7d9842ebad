// Picking loops (see pick_loops.h).
#include "input/pick_loops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/services_used.h"
#include "app/input_context.h"
#include "foundation/command_ids.h"
#include "foundation/grow_array.h"
#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "input/pick_state.h"
#include "input/point_pick.h"
#include "input/point_services.h"
#include "input/prompts.h"
#include "input/selection_set.h"
#include "input/services_used.h"
#include "input/snap_model.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/lights.h"
#include "model/model_queries.h"
#include "model/part_table.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"
#include "views/overlay_state.h"
#include "views/view_services.h"

namespace {

// Process-wide flag read and written through pick_rectangle_flag. pick_window_edges sets it to 1,
// and nothing in this file sets it back to 0.
int g_rectangle_flag = 0;

constexpr int kStringSelected = 16336;     // " selected; "
constexpr int kStringAcceptOk = 16333;     // "Accept with Ok-key"
constexpr int kStringSecondPoint = 16357;  // "and: 2nd pt"
// Typed selection text longer than this is cut to 256 characters before parsing.
constexpr size_t kTypedTextLimit = 256;

// Resource text, or an empty string when the lookup yields null.
std::string text_of(int id) {
    const char* t = string_load_resource(id, nullptr, 0);
    return t ? t : "";
}

// Removes the entry at 1-based position i by moving the last one there.
void swap_remove(IntList* list, int i) {
    // Lists are 1-based and items[count] is the last entry, so order is not kept: removing
    // position 1 from [5,7,9] gives [9,7].
    list->items[i] = list->items[list->count];
    --list->count;
}

// The parts a rectangle may take: shown and on a changeable layer.
bool part_may_change(const Document& doc, int part) {
    // Delegates to the model's changeable test; parts that fail are skipped by every rectangle
    // selection here.
    return doc_part_is_changeable(doc, part) != 0;
}

// Projects through context->camera, or through the context's own view when no camera is set. Only
// a null context fails; the projected z is dropped.
bool view_of_point(const PickContext* context, const Point3& p, double* x, double* y) {
    if (!context) return false;
    Point3 v{};
    ogl2_camera_project_point(context->camera ? context->camera : &context->view, &v, &p);
    *x = v.x;
    *y = v.y;
    return true;
}

// Upper bound for typed element numbers; an unknown type gives 0, so pick_parse_number_list then
// takes nothing.
int element_count(Document* doc, int type) {
    switch (type) {
        case kPickPoints:
            return doc->points.count;
        case kPickEdges:
            return doc->edges.count;
        case kPickFaces:
            return doc->faces.count;
        case kPickTexts:
            return text2d_count(doc, -1);
        case kPickDimensions:
            return dim_count(doc, -1);
        case kPickLights:
            return doc->lights.count;
        default:
            return 0;
    }
}

// The one-part rule: the first element fixes the part; later ones must
// belong to it. Answers whether the element of `part` is allowed.
bool one_part_allows(PointInputSettings* settings, int element, int part) {
    // Has a side effect: while one_part is on and no first element is recorded (one_part_first ==
    // 0), the first call records element and part. For example, element 12 of part 3 is allowed
    // and fixes part 3, so a later element of part 4 is refused.
    if (!settings || !settings->one_part) return true;
    if (settings->one_part_first == 0) {
        settings->one_part_first = element;
        settings->one_part_part = part;
        return true;
    }
    return settings->one_part_part == part;
}

// Highlights the element just appended at items[count]. Edges are highlighted only when the
// one-part check passes. Faces are not highlighted for kCmdNoFaceSet.
void select_newest(Document* doc, int type, PickLists* lists, PointInputSettings* settings,
                   int command) {
    IntList* list = pick_list_of_type(lists, type);
    const int n = list->count;
    const int element = list->items[n];
    switch (type) {
        case kPickPoints:
            pick_select_points_from(doc, n, list, 0);
            break;
        case kPickEdges:
            if (pick_same_part_edge(doc, settings, element) == 0)
                pick_select_edges_from(doc, n, list, 0);
            break;
        case kPickFaces:
            if (command != kCmdNoFaceSet) pick_select_faces_from(doc, n, list, 0);
            break;
        case kPickTexts:
            text2d_set_selected(doc, element, 1);
            break;
        case kPickDimensions:
            dim_set_highlight(doc, element, 1);
            break;
        case kPickLights: {
            IntList one{};
            array_int_append(element, &one);
            doc_lights_set_selected_list(doc, 1, &one);
            array_free(&one);
            break;
        }
        default:
            break;
    }
}

// Undoes the highlight of one element of the given type, then redraws every view.
void deselect_one(Document* doc, int type, int element) {
    switch (type) {
        case kPickPoints:
            pick_deselect_point(doc, element);
            break;
        case kPickEdges:
            pick_deselect_edge(doc, element);
            break;
        case kPickFaces:
            pick_deselect_face(doc, element);
            break;
        case kPickTexts:
            text2d_set_selected(doc, element, 0);
            break;
        case kPickDimensions:
            dim_set_highlight(doc, element, 0);
            break;
        case kPickLights: {
            IntList one{};
            array_int_append(element, &one);
            doc_lights_set_selected_list(doc, 0, &one);
            array_free(&one);
            break;
        }
        default:
            break;
    }
    view_redraw_all(doc);
}

// Ascending sort of items[1..count], then adjacent duplicates are dropped: [7,3,7,1] becomes
// [1,3,7] with count 3.
void sort_unique(IntList* list) {
    std::sort(list->items + 1, list->items + 1 + list->count);
    list->count = static_cast<int>(std::unique(list->items + 1, list->items + 1 + list->count) -
                                   (list->items + 1));
}

// In single mode only the first entry survives; a list of zero or one entry is unchanged.
void keep_one_if_single(IntList* list, int single) {
    if (single && list->count > 1) list->count = 1;
}

// One pick of the generic loop; *element is the element taken (0 none).
int one_pick(Document* doc, PickContext* context, SnapResult* result, PointInputSettings* settings,
             PickState* state, int options_bits, PickLists* lists, int single, int by_points,
             int type, int command, int* element, double* start, double* end) {
    // Sets up the snap state and options for the element type, runs one pick, then handles a
    // dragged rectangle or typed numbers. Answers the pick's result, or -1 for an unknown type.
    IntList* list = pick_list_of_type(lists, type);
    PointInputOptions options{};
    pick_point_input_options(&options, options_bits);
    double c1[2] = {0, 0}, c2[2] = {0, 0};
    int crossing = 0;
    int r = 0;
    *element = 0;
    switch (type) {
        case kPickPoints:
            pick_snap_clear(state);
            pick_snap_points(state);
            // When several points may be taken, faces and face centres also snap, so picking a
            // face adds all of its points.
            if (!single) pick_snap_faces_and_centres(state);
            pick_state_right_button(state, list->count == 0 ? 1 : 0);
            r = snap_pick_point(doc, context, result, settings, state, options, 0, c1, c2,
                                &crossing, 0);
            // A point or edge-centre snap names the element. A face snap appends its missing
            // points straight into the list and highlights them, leaving *element 0 so the caller
            // does not toggle anything.
            if (result->flags & (kSnapPoints | kSnapEdgeCentres)) {
                *element = result->point;
            } else if ((result->flags & (kSnapFaces | kSnapFaceCentres)) && result->face > 0) {
                // A face brings all its points.
                IntList one{}, points{};
                array_int_append(result->face, &one);
                doc_faces_collect_points(*doc, &one, &points, 0);
                for (int i = 1; i <= points.count; ++i)
                    if (array_int_find(points.items[i], list) == 0)
                        array_int_append(points.items[i], list);
                pick_select_points(doc, &points, 0);
                array_free(&one);
                array_free(&points);
            }
            break;
        case kPickEdges: {
            // Filter 2 for visible edges and 3 for invisible ones; pick_window_edges reads these
            // via the sign of an edge's first point. The filter is reset to 1 after the pick.
            if (command == kCmdVisibleEdges) pick_edge_visibility_filter(2);
            if (command == kCmdInvisibleEdges) pick_edge_visibility_filter(3);
            pick_state_right_button(state, 1);
            // Bits 5 replace the caller's options_bits for edge picks; face picks below do the
            // same.
            pick_point_input_options(&options, 5);
            pick_snap_clear(state);
            pick_snap_edges(state);
            pick_snap_edge_centres(state);
            int edge = 0;
            r = pick_edge(doc, context, result, settings, state, options, &edge, c1, c2, &crossing,
                          start, end, 0, list->count == 0, by_points);
            pick_edge_visibility_filter(1);
            *element = edge;
            break;
        }
        case kPickFaces:
            pick_state_right_button(state, 1);
            pick_point_input_options(&options, 5);
            // Face picks drop any part restriction and include list before each pick.
            state->part_restriction = 0;
            array_free(&state->include);
            r = pick_face_by_boundary(doc, context, result, settings, state, options, list, c1, c2,
                                      &crossing, command);
            *element = result->face;
            break;
        case kPickTexts:
            pick_state_right_button(state, 1);
            pick_point_input_options(&options, 1);
            pick_snap_texts_if_any(doc, state);
            r = snap_pick_point(doc, context, result, settings, state, options, 0, c1, c2,
                                &crossing, 0);
            if (result->kind == 14) *element = result->text;
            break;
        case kPickDimensions:
            pick_snap_clear(state);
            pick_state_right_button(state, 1);
            pick_point_input_options(&options, 1);
            r = snap_pick_point(doc, context, result, settings, state, options, 0, c1, c2,
                                &crossing, 0);
            // After an ordinary pick, with no abort and no rectangle, a second search with
            // dimension snapping finds the dimension under the pointer.
            if (!ui2_abort_flag(-1) && !context->rectangle_requested) {
                state->snap_mode |= kSnapDimensions;
                snap_find(doc, context, result, settings, state);
                if (result->flags & kSnapDimensions) *element = result->dimension;
            }
            break;
        case kPickLights:
            pick_state_right_button(state, 1);
            pick_point_input_options(&options, 1);
            r = snap_pick_point(doc, context, result, settings, state, options, 0, c1, c2,
                                &crossing, 0);
            if (result->kind == 18 || result->kind == 19) *element = result->light;
            break;
        default:
            return -1;
    }
    // An option choice or an abort returns before the rectangle and typed-text handling.
    if (context->option_index != 0 || ui2_abort_flag(-1)) return r;
    // A rectangle yields no single element (*element 0), so pick_loop does not toggle. The window
    // function appends into the type's list; texts go to lists->texts and lists->text_points.
    if (context->rectangle_requested) {
        *element = 0;
        const double x0 = c1[0], y0 = c1[1], x1 = c2[0], y1 = c2[1];
        switch (type) {
            case kPickPoints:
                pick_window_points(doc, context, list, single, x0, y0, x1, y1, crossing, settings);
                break;
            case kPickEdges:
                pick_window_edges(doc, context, list, single, x0, y0, x1, y1, crossing, settings);
                break;
            case kPickFaces:
                pick_window_faces(doc, context, list, single, x0, y0, x1, y1, crossing, command);
                break;
            case kPickTexts:
                pick_window_texts(doc, context, &lists->texts, &lists->text_points, x0, y0, x1, y1,
                                  crossing);
                break;
            case kPickDimensions:
                pick_window_dimensions(doc, context, list, x0, y0, x1, y1, crossing);
                break;
            case kPickLights:
                pick_window_lights(doc, context, state, list, x0, y0, x1, y1, crossing);
                break;
            default:
                break;
        }
    } else if (context->text_typed &&
               (type == kPickPoints || type == kPickEdges || type == kPickFaces)) {
        *element = 0;
        const int before = list->count;
        pick_parse_number_list(doc, settings, context->typed_text.c_str(), list,
                               element_count(doc, type), type);
        for (int i = before + 1; i <= list->count; ++i) {
            switch (type) {
                case kPickPoints:
                    pick_select_points_from(doc, i, list, 0);
                    break;
                case kPickEdges:
                    pick_select_edges_from(doc, i, list, 0);
                    break;
                default:
                    pick_select_faces_from(doc, i, list, 0);
                    break;
            }
        }
    }
    return r;
}

}  // namespace

// Frees all eight lists, including text_points and extra, which pick_list_of_type never hands out.
void pick_lists_free(PickLists* lists) {
    if (!lists) return;
    for (IntList* l : {&lists->points, &lists->edges, &lists->faces, &lists->texts,
                       &lists->text_points, &lists->dimensions, &lists->lights, &lists->extra})
        array_free(l);
}

// Maps a pick type to its list. text_points and extra have no type, and an unknown type answers
// null, which pick_loop rejects with -1.
IntList* pick_list_of_type(PickLists* lists, int type) {
    if (!lists) return nullptr;
    switch (type) {
        case kPickPoints:
            return &lists->points;
        case kPickEdges:
            return &lists->edges;
        case kPickFaces:
            return &lists->faces;
        case kPickTexts:
            return &lists->texts;
        case kPickDimensions:
            return &lists->dimensions;
        case kPickLights:
            return &lists->lights;
        default:
            return nullptr;
    }
}

// -1 reads the flag; any other value stores it first.
int pick_rectangle_flag(int value) {
    if (value != -1) g_rectangle_flag = value;
    return g_rectangle_flag;
}

// ---- count prompt and typed numbers ---------------------------------------------------------

void pick_show_count_prompt(const char* prompt, int count) {
    if (!prompt || !*prompt) return;
    const std::string text =
        std::to_string(count) + text_of(kStringSelected) + text_of(kStringAcceptOk);
    input_prompt3_set(text.c_str());
}

// Entries are separated by ";", each a number or a "first,last" range, clamped to 1..count.
// "3;5,7" with count 10 appends 3,5,6,7 and answers 0. Null, blank or malformed input answers 1,
// but entries before the bad one stay appended.
int pick_parse_number_list(Document* doc, PointInputSettings* settings, const char* text,
                           IntList* list, int count, int type) {
    if (!text || !list) return 1;
    std::string s(text);
    if (s.size() > kTypedTextLimit) s.resize(kTypedTextLimit);
    if (s.find_first_not_of(" \t") == std::string::npos) return 1;

    // The owning part is looked up only for points and edges; other types get 0 and skip the
    // one-part rule.
    auto owner = [&](int n) {
        if (type == kPickPoints) return doc_part_of_point(*doc, n);
        if (type == kPickEdges) return doc_part_of_edge(*doc, n);
        return 0;
    };
    // Appends first..last, clamped to 1..count so that a huge typed range
    // walks no more than the elements that exist.
    auto append_range = [&](long long first, long long last) {
        first = std::max<long long>(first, 1);
        last = std::min<long long>(last, count);
        for (long long n = first; n <= last; ++n) {
            const int e = static_cast<int>(n);
            // Under the one-part rule, elements of other parts are skipped, and the first element
            // appended fixes the part.
            if ((type == kPickPoints || type == kPickEdges) &&
                !one_part_allows(settings, e, owner(e)))
                continue;
            array_int_append(e, list);
        }
    };
    // Truncates toward zero, so "4.9" is 4. A value that is not finite or lies beyond ±1e15
    // becomes 0, which the range clamp then discards.
    auto number = [](const std::string& field) {
        const double v = std::trunc(parse_decimal(field.c_str()));
        if (!(v > -1e15 && v < 1e15)) return 0LL;
        return static_cast<long long>(v);
    };

    size_t pos = 0;
    while (pos <= s.size()) {
        const size_t stop = s.find(';', pos);
        const std::string entry =
            s.substr(pos, stop == std::string::npos ? std::string::npos : stop - pos);
        const bool last_entry = stop == std::string::npos;
        const size_t lead = entry.find_first_not_of(" \t");
        // An empty entry, as in "3;;5" or a leading ";", or one starting with a comma, answers 1.
        if (lead == std::string::npos || entry[lead] == ',') return 1;
        const size_t comma = entry.find(',');
        if (comma == std::string::npos) {
            const long long n = number(entry);
            // A single number outside 1..count is ignored without an error.
            if (n >= 1 && n <= count) append_range(n, n);
        } else {
            const size_t second = entry.find(',', comma + 1);
            const std::string to = entry.substr(
                comma + 1, second == std::string::npos ? std::string::npos : second - comma - 1);
            // Two commas in one entry answer 1. Only when it is the last entry is its first range
            // still appended, so "1,3,5" alone appends 1..3 and answers 1.
            if (second != std::string::npos) {
                if (last_entry) append_range(number(entry.substr(0, comma)), number(to));
                return 1;
            }
            // A reversed range such as "7,5" appends nothing, because the clamped first exceeds
            // last.
            append_range(number(entry.substr(0, comma)), number(to));
        }
        if (last_entry) break;
        pos = stop + 1;
        // "3;" stops here after taking 3 and answers 0, rather than treating the empty tail as an
        // error.
        if (pos >= s.size()) break;  // a trailing ";" ends the list
    }
    return 0;
}

// ---- small tests ------------------------------------------------------------------------------

int pick_point_in_box_2d(double x, double y, double x0, double y0, double x1, double y1) {
    // The x corners may come in either order, but y is tested against y0..y1 exactly as passed, so
    // a hit needs y0 <= y1. Edges of the box count as inside.
    const double left = x0 < x1 ? x0 : x1, right = x0 < x1 ? x1 : x0;
    return x >= left && x <= right && y >= y0 && y <= y1 ? 1 : 0;
}

// rect holds x0, y0, x1, y1 in that order; a null rect is never a hit.
int pick_point_in_rect(double x, double y, const double* rect) {
    if (!rect) return 0;
    return pick_point_in_box_2d(x, y, rect[0], rect[1], rect[2], rect[3]);
}

int pick_point_in_window(Document* doc, const PickContext* context, int point, double x0, double y0,
                         double x1, double y1) {
    // Point numbers outside 1..points.count are never inside.
    if (!doc || point < 1 || point > doc->points.count) return 0;
    Point3 p{};
    doc_point_xyz(*doc, 0, point, &p);
    double x = 0, y = 0;
    if (!view_of_point(context, p, &x, &y)) return 0;
    return pick_point_in_box_2d(x, y, x0, y0, x1, y1);
}

// 0 when the edge is allowed, -1 when the one-part rule refuses it. The first allowed edge also
// fixes the part.
int pick_same_part_edge(Document* doc, PointInputSettings* settings, int edge) {
    if (!settings || !settings->one_part) return 0;
    return one_part_allows(settings, edge, doc_part_of_edge(*doc, edge)) ? 0 : -1;
}

// ---- rectangle selections ---------------------------------------------------------------------

void pick_window_faces(Document* doc, PickContext* context, IntList* list, int single, double x0,
                       double y0, double x1, double y1, int crossing, int command) {
    // For each changeable part, a face is taken when all of its points (window) or any of them
    // (crossing) project inside the box. A face's index list ends at its first negative entry. A
    // face with no entries read is always taken.
    if (!doc || !list) return;
    for (int part = 1; part <= doc->parts.count; ++part) {
        if (!part_may_change(*doc, part)) continue;
        const int first = doc_part_first_face(*doc, part), last = doc_part_last_face(*doc, part);
        // The f >= 1 test skips parts whose first face number is not positive.
        for (int f = first; f >= 1 && f <= last; ++f) {
            int n = 0;
            const int* entries = doc_face_index_list_and_count(*doc, 0, f, &n);
            bool all = true, any = false;
            int seen = 0;
            for (int i = 1; entries && i <= n; ++i) {
                if (entries[i - 1] < 0) break;
                ++seen;
                const bool in = pick_point_in_window(doc, context, entries[i - 1], x0, y0, x1, y1);
                all = all && in;
                any = any || in;
            }
            if (seen == 0 || (crossing ? any : all)) array_int_append(f, list);
        }
    }
    pick_faces_finish(doc, list, single, command);
}

void pick_faces_finish(Document* doc, IntList* list, int single, int command) {
    // The list is filtered to changeable layers, made unique and cut to one in single mode. For
    // kCmdFacesNotShown it is left without highlight or redraw.
    doc_keep_faces_on_changeable_layers(*doc, list);
    doc_list_unique(list);
    keep_one_if_single(list, single);
    if (command != kCmdFacesNotShown) {
        pick_select_faces(doc, list, 0);
        view_redraw_all(doc);
    }
}

// Same filtering as faces, then the edges are always highlighted and every view redrawn.
void pick_edges_finish(Document* doc, IntList* list, int single) {
    doc_keep_edges_on_changeable_layers(*doc, list);
    doc_list_unique(list);
    keep_one_if_single(list, single);
    pick_select_edges(doc, list, 0);
    view_redraw_all(doc);
}

// Only filters the list; unlike the face and edge versions it neither highlights nor redraws.
void pick_points_finish(Document* doc, IntList* list, int single) {
    doc_keep_points_on_changeable_layers(*doc, list);
    doc_list_unique(list);
    keep_one_if_single(list, single);
}

void pick_window_edges(Document* doc, PickContext* context, IntList* list, int single, double x0,
                       double y0, double x1, double y1, int crossing,
                       PointInputSettings* settings) {
    if (!doc || !list) return;
    // The current visibility filter: 2 and 3 restrict the edges taken, and any other value takes
    // all.
    const int filter = pick_edge_visibility_filter(-1);
    for (int part = 1; part <= doc->parts.count; ++part) {
        if (!part_may_change(*doc, part)) continue;
        const int first = doc_part_first_edge(*doc, part), last = doc_part_last_edge(*doc, part);
        for (int e = first; e >= 1 && e <= last; ++e) {
            int a = 0, b = 0;
            doc_edge_points_signed(*doc, 0, e, &a, &b);
            // The sign of an edge's first point marks its visibility, which filters 2 and 3 test;
            // std::abs then gives the real point numbers.
            if (filter == 3 && a > 0) continue;
            if (filter == 2 && a < 0) continue;
            const bool in_a = pick_point_in_window(doc, context, std::abs(a), x0, y0, x1, y1);
            const bool in_b = pick_point_in_window(doc, context, std::abs(b), x0, y0, x1, y1);
            // Crossing takes an edge with either end inside; window needs both ends inside.
            if (!(crossing ? (in_a || in_b) : (in_a && in_b))) continue;
            if (pick_same_part_edge(doc, settings, e) != 0) continue;
            array_int_append(e, list);
        }
    }
    // Tells later readers of pick_rectangle_flag that edges came from a rectangle.
    pick_rectangle_flag(1);
    pick_edges_finish(doc, list, single);
}

// The crossing flag is ignored, since a point is simply inside or not. In single mode no point is
// appended once the list holds one.
void pick_window_points(Document* doc, PickContext* context, IntList* list, int single, double x0,
                        double y0, double x1, double y1, int /*crossing*/,
                        PointInputSettings* settings) {
    if (!doc || !list) return;
    for (int part = 1; part <= doc->parts.count; ++part) {
        if (!part_may_change(*doc, part)) continue;
        const int first = doc_part_first_point(*doc, part);
        const int last = doc_part_last_point(*doc, part);
        for (int p = first; p >= 1 && p <= last; ++p) {
            // Ends only this part's scan; later parts still run their loop but stop at their first
            // point.
            if (single && list->count >= 1) break;
            if (!pick_point_in_window(doc, context, p, x0, y0, x1, y1)) continue;
            if (!one_part_allows(settings, p, part)) continue;
            array_int_append(p, list);
        }
    }
    doc_keep_points_on_changeable_layers(*doc, list);
    doc_list_unique(list);
    keep_one_if_single(list, single);
    pick_select_points(doc, list, 0);
    view_redraw_all(doc);
}

void pick_window_texts(Document* doc, PickContext* context, IntList* texts, IntList* text_points,
                       double x0, double y0, double x1, double y1, int crossing) {
    // Delegates to the text module with crossing reduced to 0 or 1; texts and their points go to
    // separate lists.
    text2d_window_select(doc, context, texts, text_points, x0, y0, x1, y1, crossing ? 1 : 0);
}

void pick_window_dimensions(Document* doc, PickContext* context, IntList* list, double x0,
                            double y0, double x1, double y1, int crossing) {
    dim_window_select(doc, context, list, x0, y0, x1, y1, crossing ? 1 : 0);
}

void pick_window_lights(Document* doc, PickContext* context, PickState* state, IntList* list,
                        double x0, double y0, double x1, double y1, int crossing) {
    // Lights alone get the corners reordered to min/max before the window test.
    doc_lights_select_in_window(doc, context, state, list, std::min(x0, x1), std::min(y0, y1),
                                std::max(x0, x1), std::max(y0, y1), crossing);
}

// ---- the generic loop -------------------------------------------------------------------------

int pick_loop(Document* doc, PickContext* context, SnapResult* result, PointInputSettings* settings,
              PickState* state, int options, PickLists* lists, int chain, int single, int by_points,
              int type, int command, const char* prompt, double* start, double* end) {
    // Repeats one_pick, toggling each picked element in or out of its type's list, until finish,
    // abort, confirm, or one element in single mode. Answers an option index, -1 on abort or bad
    // input, else 0, and tidies the list's order.
    IntList* list = pick_list_of_type(lists, type);
    if (!doc || !context || !result || !state || !list) return -1;
    // A model without points ends a point pick at once with an empty list.
    if (type == kPickPoints && doc->points.count == 0) return 0;
    // Resets the confirm kind, so a 2 left from an earlier pick does not end this loop
    // immediately.
    input_confirm_kind(0);
    int answer = 0;
    for (;;) {
        pick_show_count_prompt(prompt, list->count);
        input_clear_edit_text();
        int element = 0;
        one_pick(doc, context, result, settings, state, options, lists, single, by_points, type,
                 command, &element, start, end);
        if (context->option_index != 0) return context->option_index;
        if (snap_finish_flag(-1) || ui2_abort_flag(-1) ||
            (input_confirm_kind(-1) == 2 && list->count > 0))
            break;
        // An element already in the list is removed and unhighlighted; a new positive one is
        // appended and highlighted. A negative element not in the list is ignored.
        if (element != 0 && !context->rectangle_requested && !context->text_typed) {
            int at = 0;
            for (int i = 1; i <= list->count; ++i)
                if (list->items[i] == element) at = i;
            // In chain mode, picking an edge that is already listed ends the chain without
            // removing it.
            if (at != 0 && chain && type == kPickEdges) break;
            if (at != 0) {
                swap_remove(list, at);
                deselect_one(doc, type, element);
            } else if (element > 0) {
                array_int_append(element, list);
                select_newest(doc, type, lists, settings, command);
            }
            // Chain mode returns after each new edge, so the caller drives the chain one edge at a
            // time.
            if (chain && type == kPickEdges) break;
        }
        if (single && list->count > 0) break;
        if (input_confirm_kind(-1) == 2) break;
    }
    // Empty list: -1 when the user aborted, 0 otherwise.
    if (list->count == 0) return ui2_abort_flag(-1) ? -1 : 0;
    // On abort the selection sets and 2D text selection are cleared and lists->texts freed; the
    // type's own list keeps its entries.
    if (ui2_abort_flag(-1)) {
        pick_clear_selection_sets(doc);
        text2d_clear_selection(doc);
        array_free(&lists->texts);
        return -1;
    }
    // Single mode trims the list to one and leaves confirm kind 2 for the caller.
    if (single) {
        list->count = 1;
        input_confirm_kind(2);
    } else if (list->count >= 2) {
        // as_picked lists keep order and repeats. ordered lists pass through doc_list_unique. All
        // others are sorted ascending without repeats, so edges 9,4,9 become 4,9.
        const bool as_picked = (type == kPickFaces && command == kCmdFacesAsPicked) ||
                               (type == kPickEdges && (command == 18 || command == 40159 ||
                                                       command == -3 || command == 40167));
        const bool ordered = (type != kPickPoints && command == kCmdOrderedElements) ||
                             (type == kPickPoints && (command == 40121 || command == 21));
        if (ordered)
            doc_list_unique(list);
        else if (!as_picked)
            sort_unique(list);
    }
    return answer;
}

// ---- face by boundary -----------------------------------------------------------------------

void pick_boundary_remove(Document* /*doc*/, int index, int* count, PickBoundaryItem* items) {
    // index is 0-based, unlike the IntLists. The item's face list is freed, later items shift
    // down, and the vacated last slot is reset. An out-of-range index does nothing.
    if (!count || !items || index < 0 || index >= *count) return;
    array_free(&items[index].faces);
    for (int i = index; i + 1 < *count; ++i) items[i] = items[i + 1];
    items[*count - 1] = PickBoundaryItem{};
    --*count;
}

// Marks or unmarks items first..last inclusive: kind 1 as points, any other kind as edges. Empty
// slots (element <= 0) are skipped, and all views are redrawn once at the end.
void pick_toggle_boundary_items(Document* doc, int first, int last, PickBoundaryItem* items,
                                int unmark) {
    if (!items) return;
    for (int i = first; i <= last; ++i) {
        const PickBoundaryItem& it = items[i];
        if (it.element <= 0) continue;
        if (it.kind == 1) {
            if (unmark)
                pick_deselect_point(doc, it.element);
            else
                pick_select_point(doc, it.element);
        } else {
            if (unmark)
                pick_deselect_edge(doc, it.element);
            else
                pick_select_edge(doc, it.element);
        }
    }
    view_redraw_all(doc);
}

namespace {

// The faces that both lists hold.
IntList intersect(const IntList& a, const IntList& b) {
    // Keeps a's order and drops repeats; the caller owns and frees the result.
    IntList out{};
    for (int i = 1; i <= a.count; ++i)
        if (array_int_find(a.items[i], &b) > 0 && array_int_find(a.items[i], &out) == 0)
            array_int_append(a.items[i], &out);
    return out;
}

}  // namespace

// Takes a face picked directly, or narrows one from up to three points or edges of one part until
// exactly one shared face remains. Answers the last snap result, with the face and its part in
// result.
int pick_face_by_boundary(Document* doc, PickContext* context, SnapResult* result,
                          PointInputSettings* settings, PickState* state,
                          const PointInputOptions& options, IntList* faces, double* corner1,
                          double* corner2, int* crossing, int command) {
    if (!doc || !context || !result || !state) return -1;
    // A one-face model answers face 1 without asking, unless the command is kCmdSingleFaceAsked;
    // the whole result is replaced.
    if (doc->faces.count == 1 && command != kCmdSingleFaceAsked) {
        *result = SnapResult{};
        result->face = 1;
        result->part = doc_part_of_face(*doc, 1);
        return 0;
    }
    // The edit text is put back after every pick, so the snap does not leave its own text behind.
    const std::string saved_edit = input_edit_text() ? input_edit_text() : "";
    // At most three items; a third that still leaves several faces resets them all (see count ==
    // 3).
    PickBoundaryItem items[3];
    int count = 0;
    int fixed_part = 0;
    int r = 0;
    int found = 0;
    // The caller's part restriction is restored at the end, after snapping was limited to
    // fixed_part meanwhile.
    const int restriction_before = state->part_restriction;
    for (;;) {
        pick_snap_clear(state);
        state->snap_mode |=
            kSnapPoints | kSnapEdges | kSnapFaceEdgesOnly | kSnapFaces | kSnapFaceCentres;
        // 0 while no item is held; once one is, snapping stays on that item's part.
        state->part_restriction = fixed_part;
        r = snap_pick_point(doc, context, result, settings, state, options, 0, corner1, corner2,
                            crossing, 0);
        input_set_edit_text(saved_edit.c_str());
        if (ui2_abort_flag(-1) || context->option_index != 0 || context->rectangle_requested ||
            context->text_typed)
            break;
        const bool alternative = input_confirm_kind(-1) == 2;
        // The alternative confirm ends the pick only when the caller's face list already holds
        // faces.
        if (alternative && faces && faces->count > 0) break;
        if ((result->flags & (kSnapFaces | kSnapFaceCentres)) && result->face > 0) {
            found = result->face;
            break;
        }
        int element = 0, kind = 0;
        if ((result->flags & kSnapPoints) && result->point > 0) {
            element = result->point, kind = 1;
        } else if ((result->flags & (kSnapEdges | kSnapEdgeCentres)) && result->edge > 0) {
            element = result->edge, kind = 2;
        }
        if (kind == 0) {
            // Enter or a right click on nothing: the user is done.
            if (alternative || snap_finish_flag(-1)) break;
            continue;
        }
        const int part =
            kind == 1 ? doc_part_of_point(*doc, element) : doc_part_of_edge(*doc, element);
        // Elements without a part, or of another part than the first item's, are ignored.
        if (part < 1 || (fixed_part != 0 && part != fixed_part)) continue;
        const int first_face = doc_part_first_face(*doc, part);
        const int last_face = doc_part_last_face(*doc, part);

        // A point picked again, or an edge through item points, takes them out.
        bool removed = false;
        // Picking a held point again unmarks and drops it. When it was the last item, the part
        // lock is released.
        if (kind == 1) {
            for (int i = 0; i < count; ++i) {
                if (items[i].kind == 1 && items[i].element == element) {
                    pick_toggle_boundary_items(doc, i, i, items, 1);
                    pick_boundary_remove(doc, i, &count, items);
                    removed = true;
                    break;
                }
            }
            if (removed) {
                if (count == 0) fixed_part = 0;
                continue;
            }
        } else {
            int a = 0, b = 0;
            doc_edge_points(*doc, 0, element, &a, &b);
            // Runs backwards because pick_boundary_remove shifts later items down. After dropping
            // the points, the edge itself goes on as a new item.
            for (int i = count - 1; i >= 0; --i) {
                if (items[i].kind == 1 && (items[i].element == a || items[i].element == b)) {
                    pick_toggle_boundary_items(doc, i, i, items, 1);
                    pick_boundary_remove(doc, i, &count, items);
                }
            }
        }

        IntList candidates{};
        if (kind == 1) {
            // One slot per face of the part plus one, because the buffer is filled 1-based.
            std::vector<int> buffer(static_cast<size_t>(std::max(0, last_face - first_face + 1)) +
                                    1);
            int n = 0;
            doc_faces_with_point(*doc, element, &n, buffer.data(),
                                 static_cast<int>(buffer.size()) - 1, first_face, last_face);
            for (int i = 1; i <= n; ++i)
                array_int_append(buffer[static_cast<size_t>(i)], &candidates);
            if (candidates.count == 0) continue;  // a point of no face says nothing
        } else {
            int f1 = 0, f2 = 0;
            doc_edge_faces(*doc, 0, element, &f1, &f2);
            if (f1 > 0) array_int_append(f1, &candidates);
            if (f2 > 0 && f2 != f1) array_int_append(f2, &candidates);
            if (candidates.count == 0) continue;
            // An edge that borders only one face identifies it directly.
            if (candidates.count == 1) {
                found = candidates.items[1];
                array_free(&candidates);
                break;
            }
        }
        // The first kept item fixes the part for all later picks.
        if (count == 0) fixed_part = part;

        // What the new item leaves of the earlier ones' faces.
        IntList common{};
        // Example: a point in faces {4,5,6} then an edge with {5,6} leaves {5,6}; a third point in
        // {6,7} leaves {6}, which is found.
        array_int_copy(&common, &candidates);
        for (int i = 0; i < count; ++i) {
            IntList next = intersect(common, items[i].faces);
            array_free(&common);
            common = next;
        }
        if (common.count == 1) {
            found = common.items[1];
            array_free(&common);
            array_free(&candidates);
            break;
        }
        // The new item is dropped when it shares no face with the held ones. It is also dropped
        // when it is the second item, of the other kind, and leaves several faces.
        bool drop = common.count == 0;
        if (count == 1 && !drop) {
            const int k0 = items[0].kind;
            if (k0 != kind && common.count > 1) drop = true;  // a point on the edge adds nothing
        }
        array_free(&common);
        if (drop) {
            array_free(&candidates);
            if (count == 0) fixed_part = 0;
            continue;
        }
        // The item takes over the candidates list, which pick_boundary_remove frees later.
        items[count].element = element;
        items[count].kind = kind;
        items[count].faces = candidates;
        ++count;
        pick_toggle_boundary_items(doc, count - 1, count - 1, items, 0);
        if (count == 3) {
            // Three items that leave more than one face: start again.
            pick_toggle_boundary_items(doc, 0, count - 1, items, 1);
            while (count > 0) pick_boundary_remove(doc, 0, &count, items);
            fixed_part = 0;
        }
    }
    // Every exit unmarks and frees all remaining items.
    if (count > 0) pick_toggle_boundary_items(doc, 0, count - 1, items, 1);
    while (count > 0) pick_boundary_remove(doc, 0, &count, items);
    state->part_restriction = restriction_before;
    // A found face sets face and part. Without one, the face is cleared unless the last snap
    // itself hit a face.
    if (found > 0) {
        result->face = found;
        result->part = doc_part_of_face(*doc, found);
    } else if (!((result->flags & (kSnapFaces | kSnapFaceCentres)) && result->face > 0)) {
        result->face = 0;
    }
    return r;
}

// ---- edges ------------------------------------------------------------------------------------

namespace {

// The edge whose end points are a and b, in either order; 0 when none.
int edge_between(const Document& doc, int a, int b) {
    // Linear scan over every edge; the first one joining a and b in either direction wins.
    for (int e = 1; e <= doc.edges.count; ++e) {
        int s = 0, t = 0;
        doc_edge_points(doc, 0, e, &s, &t);
        if ((s == a && t == b) || (s == b && t == a)) return e;
    }
    return 0;
}

// A real point hit: the snap is a point, not a grid point, and names a model point.
bool is_point_hit(const SnapResult& r) {
    return !snap_hit_is_not_point(&r) && snap_hit_is_not_grid(&r) && r.point > 0;
}

}  // namespace

// Answers the snap result and sets *edge to the edge snapped, the nearest edge, or, with
// by_points, the edge joining two picked points of one part. start and end, when given, get its
// end coordinates.
int pick_edge(Document* doc, PickContext* context, SnapResult* result, PointInputSettings* settings,
              PickState* state, const PointInputOptions& options, int* edge, double* corner1,
              double* corner2, int* crossing, double* start, double* end, int live, int first_pick,
              int by_points) {
    if (edge) *edge = 0;
    if (!doc || !context || !result || !state) return -1;
    if (by_points) pick_snap_from_settings(doc, state, 0);
    // live uses the live pick with a rubber band; otherwise a normal pick that may also yield a
    // rectangle or typed text.
    int r = live ? snap_pick_point_live(doc, context, 3, result, settings, state, 1, 0)
                 : snap_pick_point(doc, context, result, settings, state, options, 0, corner1,
                                   corner2, crossing, 0);
    if (context->option_index != 0 || context->rectangle_requested || context->text_typed) return r;
    // An abort also raises the finish flag, so the surrounding loop ends as well.
    if (ui2_abort_flag(-1)) {
        snap_finish_flag(1);
        return r;
    }
    // On the first pick the alternative confirm clears the finish flag, so that pick is not read
    // as finishing.
    if (first_pick && input_confirm_kind(-1) == 2) snap_finish_flag(0);
    if (snap_finish_flag(-1)) return r;

    int found = 0;
    // A fresh search over the edges of all parts; answers 0 when none is near.
    auto nearest_edge = [&] {
        SnapResult near{};
        near.kind = 0;
        snap_edges_all_parts(doc, context, &near, settings, state);
        return near.edge;
    };
    if ((result->flags & (kSnapEdges | kSnapEdgeCentres)) && result->edge > 0) {
        found = result->edge;
    } else if (!by_points || !is_point_hit(*result)) {
        found = nearest_edge();
    } else {
        // Two-point mode: the first point anchors a rubber band, and a second live pick chooses
        // the other end.
        const int first_point = result->point;
        const Point3 first_at = context->snapped;
        input_set_edit_text_id(kStringSecondPoint);
        input_prompt1_set_id(kStringSecondPoint);
        view_rubber_set_start(first_at.x, first_at.y, first_at.z);
        r = snap_pick_point_live(doc, context, 3, result, settings, state, 1, 0);
        if (ui2_abort_flag(-1)) {
            snap_finish_flag(1);
            input_prompt1_clear();
            return r;
        }
        if (!is_point_hit(*result)) {
            if ((result->flags & (kSnapEdges | kSnapEdgeCentres)) && result->edge > 0)
                found = result->edge;
            else
                found = nearest_edge();
        } else if (doc_part_of_point(*doc, first_point) != doc_part_of_point(*doc, result->point)) {
            input_prompt1_clear();
        } else {
            // 0 when no edge joins the two points.
            found = edge_between(*doc, first_point, result->point);
        }
        input_prompt1_clear();
    }
    if (found > 0) {
        int a = 0, b = 0;
        doc_edge_points(*doc, 0, found, &a, &b);
        Point3 pa{}, pb{};
        doc_point_xyz(*doc, 0, a, &pa);
        doc_point_xyz(*doc, 0, b, &pb);
        if (start) start[0] = pa.x, start[1] = pa.y, start[2] = pa.z;
        if (end) end[0] = pb.x, end[1] = pb.y, end[2] = pb.z;
        result->edge = found;
    }
    if (edge) *edge = found;
    return r;
}

int pick_edge_for_measure(Document* doc, PickContext* context, SnapResult* result,
                          PointInputSettings* settings, const PointInputOptions& options, int* edge,
                          int live, int first_pick) {
    // A local snap state for edges and edge centres, freed after the pick; no rectangle or
    // coordinates are returned.
    PickState state{};
    pick_snap_edges(&state);
    pick_snap_edge_centres(&state);
    const int r = pick_edge(doc, context, result, settings, &state, options, edge, nullptr, nullptr,
                            nullptr, nullptr, nullptr, live, first_pick, 0);
    pick_state_free(&state);
    return r;
}

// ---- faces and dimensions -------------------------------------------------------------------

int pick_face(Document* doc, PickContext* context, int* part, const char* prompt) {
    // Answers the face number, -1 on cancel or abort, or 0 when none was picked. A one-face model
    // selects face 1 at once and sets *part to 1.
    if (part) *part = 0;
    if (!doc || !context) return 0;
    if (doc->faces.count == 1) {
        pick_select_face(doc, 1);
        view_redraw_all(doc);
        if (part) *part = 1;
        return 1;
    }
    if (prompt && *prompt) input_prompt1_set(prompt);
    PickLists lists{};
    PickState state{};
    SnapResult result{};
    PointInputSettings settings{};
    // A single-element face pick with option bits 5 and no count prompt.
    const int r = pick_loop(doc, context, &result, &settings, &state, 5, &lists, 0, 1, 0,
                            kPickFaces, 0, "", nullptr, nullptr);
    int face = 0;
    if (r == -1 || ui2_abort_flag(-1)) {
        face = -1;
    } else if (lists.faces.count > 0) {
        face = lists.faces.items[1];
        if (part) *part = doc_part_of_face(*doc, face);
    }
    pick_state_free(&state);
    pick_lists_free(&lists);
    return face;
}

// Answers the dimension number, or 0. Dimension display is switched on first so dimensions can be
// seen and picked.
int pick_dimension(Document* doc, PickContext* context, int skip_shortcuts, const char* prompt) {
    if (!doc || !context) return 0;
    if (!doc->dimension_switch) {
        doc->dimension_switch = 1;
        view_redraw_all(doc);
    }
    // Shortcuts: a single dimension, or a single used one, is highlighted and answered without
    // asking. In the second case the answer may be 0 when nothing is pickable.
    if (!skip_shortcuts) {
        if (dim_count(doc, -1) == 1) {
            dim_set_highlight(doc, 1, 1);
            view_redraw_all(doc);
            return 1;
        }
        if (dim_used_count(doc) == 1) {
            const int d = dim_first_pickable(doc);
            if (d > 0) {
                dim_set_highlight(doc, d, 1);
                view_redraw_all(doc);
            }
            return d;
        }
    }
    if (prompt && *prompt) input_prompt1_set(prompt);
    PickLists lists{};
    PickState state{};
    SnapResult result{};
    PointInputSettings settings{};
    pick_loop(doc, context, &result, &settings, &state, 1, &lists, 0, 1, 0, kPickDimensions, 0, "",
              nullptr, nullptr);
    // An abort during the loop answers 0, even if a dimension was taken.
    const int d = lists.dimensions.count > 0 && !ui2_abort_flag(-1) ? lists.dimensions.items[1] : 0;
    pick_state_free(&state);
    pick_lists_free(&lists);
    view_redraw_all(doc);
    view_update_all();
    return d;
}

// ---- the part under the pointer -------------------------------------------------------------

int pick_part_under_cursor(Document* doc, PickContext* context) {
    // Snaps at the current pointer position in the view under the mouse. Answers that part when it
    // is changeable, else 0.
    if (!doc) return 0;
    void* view = nullptr;
    const int pane = ui2_mouse_view(&view);
    if (!view || pane < 0) return 0;
    double x = 0, y = 0;
    ui2_mouse_view_position(&x, &y);
    InputEvent event{};
    event.window = view;
    event.pane = pane;
    PointInputSettings settings{};
    PickContext pick{};
    ui2_pick_from_view_point(doc, view, pane, ui2_pane_camera_type(&event), x, y, &pick, &settings);
    // Without a camera transform from the view no search is made.
    if (!pick.camera) return 0;  // the view gave no transform

    // The grid must not catch the pointer before the model does.
    const int raster = doc->settings.snap_raster;
    // The snap raster is switched off only for this search and restored right after.
    doc->settings.snap_raster = 0;
    PickState state{};
    pick_snap_from_settings(doc, &state, 0);
    pick_snap_no_grid(&state);
    SnapResult result{};
    snap_find(doc, &pick, &result, &settings, &state);
    doc->settings.snap_raster = raster;
    pick_state_free(&state);

    // When the snap names no part directly, the part comes from the edge, then from the point,
    // that was hit.
    int part = result.part;
    if (part == 0 && result.edge > 0) part = doc_part_of_edge(*doc, result.edge);
    if (part == 0 && result.point > 0) part = doc_part_of_point(*doc, result.point);
    // The copy's camera is pointed at its own view member, so the caller's context keeps no
    // pointer taken from the local pick.
    if (context) {
        *context = pick;
        context->camera = &context->view;
    }
    // A part on an unchangeable layer, or no part, answers 0.
    return part > 0 && doc_part_is_changeable(*doc, part) ? part : 0;
}
