// Lights.
#include "model/lights.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "model/model_queries.h"
#include "model/services_used.h"

namespace {

// Maps a 1-based light number to its slot, or null when the number lies outside 1..count or there
// is no array. Slot 0 exists but is never a light.
LightSource* light_at(Document* doc, int light) {
    if (light < 1 || light > doc->lights.count || doc->lights.lights == nullptr) return nullptr;
    return &doc->lights.lights[light];
}

// The const twin of the lookup above, with the same range rule, used by the read-only queries.
const LightSource* light_at(const Document& doc, int light) {
    if (light < 1 || light > doc.lights.count || doc.lights.lights == nullptr) return nullptr;
    return &doc.lights.lights[light];
}

// Euclidean distance between two 3-vectors; lights_equal uses it to compare position, colour and
// direction as whole vectors.
double distance3(const double* a, const double* b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Equal means the same type, with every vector, the cone angle and the intensity within
// geom_tolerance. The selected switch is ignored, so a selected light still matches an unselected
// copy.
bool lights_equal(const LightSource& a, const LightSource& b) {
    return a.type == b.type && distance3(a.position, b.position) < geom_tolerance &&
           distance3(a.colour, b.colour) < geom_tolerance &&
           distance3(a.direction, b.direction) < geom_tolerance &&
           std::fabs(a.cone_angle - b.cone_angle) < geom_tolerance &&
           std::fabs(a.intensity - b.intensity) < geom_tolerance;
}

// Type 2 aim lengths depend on this value, so changing the model moves a type 2 light's aim point
// and snap target.
double model_size(const Document& doc) {
    // The plot extents are derived data the size query may build.
    return plot_model_size(const_cast<Document*>(&doc));
}

// World point to pane coordinates through the context's camera; window selection and snapping
// compare only these 2D values.
void project(const PickContext* context, const double* p, double* x, double* y) {
    geom_project_point_to_view(context->camera, p[0], p[1], p[2], x, y);
}

// Bounds are inclusive, so a light exactly on the window edge counts as inside.
bool inside(double x, double y, double x_min, double y_min, double x_max, double y_max) {
    return x_min <= x && x <= x_max && y_min <= y && y <= y_max;
}

// Angles in [0, 360): the smaller way round between them.
double angle_between(double a, double b) {
    // For example, a = 350 and b = 10 give d = 340, which becomes 20.
    double d = std::fabs(a - b);
    if (d > 180.0) d = 360.0 - d;
    return d;
}

}  // namespace

// ---- table ----------------------------------------------------------------------

int doc_light_count(Document* doc, int n) {
    // Only the count changes; the array is neither grown nor cleared here.
    if (n != -1) doc->lights.count = n;
    return doc->lights.count;
}

int doc_light_add(Document* doc, int type) {
    LightTable& t = doc->lights;
    const int n = t.count + 1;
    // The array needs slots 0..n+1: slot 0, the new light n and a zeroed slot after it. Capacity
    // records the highest usable index, so the table grows one light at a time. For example, the
    // first add allocates 3 entries with capacity 2, and the second allocates 4 with capacity 3.
    if (t.lights == nullptr || t.capacity < n + 1) {
        void* p = std::realloc(static_cast<void*>(t.lights),
                               static_cast<std::size_t>(n + 2) * sizeof(LightSource));
        // realloc keeps the old block on failure, and the count is not yet raised, so the table
        // stays as it was.
        if (p == nullptr) return -1;
        t.lights = static_cast<LightSource*>(p);
        t.capacity = n + 1;
        // Slot 0 is cleared only when the array is first created.
        if (n == 1) t.lights[0] = LightSource{};
    }
    t.count = n;
    t.lights[n] = LightSource{};
    t.lights[n].type = type;
    t.lights[n].intensity = 100.0;
    // Keeps the slot after the last light zeroed; it lies inside the n + 2 entries allocated.
    t.lights[n + 1] = LightSource{};
    return n;
}

void doc_light_add_default(Document* doc) {
    const int n = doc_light_add(doc, 1);
    // n is -1 when the table could not grow; then no default light is written.
    if (n < 1) return;
    doc_light_set_position(doc, n, -100.0, -250.0, 350.0);
    doc_light_set_colour(doc, n, 1.0, 1.0, 1.0);
}

void doc_lights_free(Document* doc) {
    std::free(doc->lights.lights);
    // Resets pointer, count and capacity together, so a later add allocates from scratch.
    doc->lights = LightTable{};
}

void doc_lights_append_from(Document* doc, const Document& source) {
    // Only the lights present before the call are compared, so two equal lights within the source
    // are both appended.
    const int before = doc->lights.count;
    for (int s = 1; s <= source.lights.count; ++s) {
        const LightSource* src = light_at(source, s);
        // Stops when the source has no array.
        if (src == nullptr) break;
        bool found = false;
        for (int i = 1; i <= before && !found; ++i)
            found = lights_equal(doc->lights.lights[i], *src);
        if (found) continue;
        // doc_light_add may realloc, and when the source is this document that would leave src
        // pointing into freed memory.
        const LightSource copy = *src;  // the source may be the document itself
        const int n = doc_light_add(doc, copy.type);
        // On failure the rest of the source is dropped; lights appended so far stay.
        if (n < 1) return;
        // Fetched after the add because the array may have moved. Selected stays 0 from
        // doc_light_add.
        LightSource& l = doc->lights.lights[n];
        for (int k = 0; k < 3; ++k) {
            l.position[k] = copy.position[k];
            l.colour[k] = copy.colour[k];
            l.direction[k] = copy.direction[k];
        }
        l.cone_angle = copy.cone_angle;
        l.intensity = copy.intensity;
    }
}

// ---- per light -------------------------------------------------------------------

int doc_light_is_selected(const Document& doc, int light) {
    const LightSource* l = light_at(doc, light);
    return l ? l->selected : 0;
}

void doc_light_set_selected(Document* doc, int light, int value) {
    if (LightSource* l = light_at(doc, light)) l->selected = value;
}

int doc_light_type(const Document& doc, int light) {
    const LightSource* l = light_at(doc, light);
    return l ? l->type : 0;
}

namespace {
// When there is no light the outputs are zeros; v is read only when l is set.
void read3(const double* v, const LightSource* l, double* x, double* y, double* z) {
    *x = l ? v[0] : 0.0;
    *y = l ? v[1] : 0.0;
    *z = l ? v[2] : 0.0;
}
void write3(double* v, double x, double y, double z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}
const double kZero3[3] = {0.0, 0.0, 0.0};
}  // namespace

void doc_light_position(const Document& doc, int light, double* x, double* y, double* z) {
    const LightSource* l = light_at(doc, light);
    read3(l ? l->position : kZero3, l, x, y, z);
}
void doc_light_set_position(Document* doc, int light, double x, double y, double z) {
    if (LightSource* l = light_at(doc, light)) write3(l->position, x, y, z);
}
void doc_light_colour(const Document& doc, int light, double* r, double* g, double* b) {
    const LightSource* l = light_at(doc, light);
    read3(l ? l->colour : kZero3, l, r, g, b);
}
void doc_light_set_colour(Document* doc, int light, double r, double g, double b) {
    if (LightSource* l = light_at(doc, light)) write3(l->colour, r, g, b);
}
void doc_light_direction(const Document& doc, int light, double* x, double* y, double* z) {
    const LightSource* l = light_at(doc, light);
    read3(l ? l->direction : kZero3, l, x, y, z);
}
void doc_light_set_direction(Document* doc, int light, double x, double y, double z) {
    if (LightSource* l = light_at(doc, light)) write3(l->direction, x, y, z);
}
double doc_light_cone_angle(const Document& doc, int light) {
    const LightSource* l = light_at(doc, light);
    return l ? l->cone_angle : 0.0;
}
void doc_light_set_cone_angle(Document* doc, int light, double value) {
    if (LightSource* l = light_at(doc, light)) l->cone_angle = value;
}
double doc_light_intensity(const Document& doc, int light) {
    const LightSource* l = light_at(doc, light);
    return l ? l->intensity : 0.0;
}
void doc_light_set_intensity(Document* doc, int light, double value) {
    if (LightSource* l = light_at(doc, light)) l->intensity = value;
}

// ---- derived values ----------------------------------------------------------------

int doc_light_is_directed(const Document& doc, int light) {
    const int t = doc_light_type(doc, light);
    // Only types 2 and 4 have an aim point; window selection and snapping test them separately.
    return t == 2 || t == 4 ? 1 : 0;
}

int doc_light_count_of_type(const Document& doc, int type) {
    int n = 0;
    for (int i = 1; i <= doc.lights.count && doc.lights.lights; ++i)
        if (doc.lights.lights[i].type == type) ++n;
    return n;
}

double doc_light_aim_length(const Document& doc, int light) {
    // For example, a model size of 600 gives an aim length of 100 for a type 2 light.
    if (doc_light_type(doc, light) == 2) return model_size(doc) / 6.0;
    return doc_light_intensity(doc, light);
}

void doc_light_aim_point(const Document& doc, int light, double* x, double* y, double* z) {
    const LightSource* l = light_at(doc, light);
    read3(l ? l->position : kZero3, l, x, y, z);
    // Out-of-range numbers leave (0, 0, 0). Types other than 2 and 4 return the bare position at
    // the else branch below.
    if (l == nullptr) return;
    double f = 0.0;
    if (l->type == 2)
        f = model_size(doc) / 6.0;
    else if (l->type == 4)
        f = l->intensity;
    else
        return;
    *x += l->direction[0] * f;
    *y += l->direction[1] * f;
    *z += l->direction[2] * f;
}

// ---- selection and snapping --------------------------------------------------------

void doc_lights_set_selected_list(Document* doc, int value, const IntList* lights) {
    // The list is 1-based. The views are redrawn even when the list is null or empty.
    for (int i = 1; lights && lights->items && i <= lights->count; ++i)
        doc_light_set_selected(doc, lights->items[i], value);
    view_redraw_all(doc);
}

// Unlike the list setter, this does not redraw; the caller must.
void doc_lights_deselect_all(Document* doc) {
    for (int i = 1; i <= doc->lights.count && doc->lights.lights; ++i)
        doc->lights.lights[i].selected = 0;
}

int doc_lights_select_in_window(Document* doc, const PickContext* context, const PickState* state,
                                IntList* out, double x_min, double y_min, double x_max,
                                double y_max, int crossing) {
    // With the light filter bit set, only directed lights take part.
    const bool directed_only = state && (state->snap_mode & kSnapLightFilter);
    for (int i = 1; i <= doc->lights.count; ++i) {
        const bool directed = doc_light_is_directed(*doc, i) != 0;
        if (directed_only && !directed) continue;
        double px = 0, py = 0, ax = 0, ay = 0;
        project(context, doc->lights.lights[i].position, &px, &py);
        const bool pos_in = inside(px, py, x_min, y_min, x_max, y_max);
        bool aim_in = false;
        if (directed) {
            double aim[3];
            doc_light_aim_point(*doc, i, &aim[0], &aim[1], &aim[2]);
            project(context, aim, &ax, &ay);
            aim_in = inside(ax, ay, x_min, y_min, x_max, y_max);
        }
        // Crossing takes a light when any of its points is inside; a plain window needs all of
        // them. For example, a spot whose position is inside and whose aim is outside is taken
        // only when crossing.
        const bool taken =
            crossing ? (pos_in || (directed && aim_in)) : (directed ? pos_in && aim_in : pos_in);
        if (!taken) continue;
        // If the append fails the scan stops, and the lights already appended stay selected.
        if (array_int_append(i, out) < 0) break;
        doc->lights.lights[i].selected = 1;
    }
    return doc_list_unique(out);
}

void doc_lights_snap(Document* doc, PickContext* context, SnapResult* result,
                     const PickState* state) {
    const bool directed_only = state && (state->snap_mode & kSnapLightFilter);
    const double cx = context->cursor_x, cy = context->cursor_y;
    // Starting at the pick radius means a candidate must lie strictly closer than the radius to be
    // taken.
    double best = context->pick_radius;
    int found = 0, kind = 0;
    double point[3] = {0, 0, 0};
    // First pass: the nearest position of any light, unfiltered. Kind 18 marks a position snap.
    for (int i = 1; i <= doc->lights.count; ++i) {
        double x = 0, y = 0;
        project(context, doc->lights.lights[i].position, &x, &y);
        const double d = std::hypot(x - cx, y - cy);
        if (d < best) {
            best = d;
            found = i;
            kind = 18;
            for (int k = 0; k < 3; ++k) point[k] = doc->lights.lights[i].position[k];
        }
    }
    for (int i = 1; i <= doc->lights.count; ++i) {
        const LightSource& l = doc->lights.lights[i];
        if (directed_only && !doc_light_is_directed(*doc, i)) continue;
        double aim[3];
        // Type 4 aims 1.05 x intensity along the direction, slightly beyond doc_light_aim_point;
        // type 2 uses the model-size aim point.
        if (l.type == 2) {
            doc_light_aim_point(*doc, i, &aim[0], &aim[1], &aim[2]);
        } else if (l.type == 4) {
            for (int k = 0; k < 3; ++k)
                aim[k] = l.position[k] + l.direction[k] * 1.05 * l.intensity;
        } else {
            continue;
        }
        double px = 0, py = 0, ax = 0, ay = 0;
        project(context, l.position, &px, &py);
        project(context, aim, &ax, &ay);
        const double m = std::hypot(ax - cx, ay - cy);
        // An aim point replaces a position snap only when it is strictly nearer to the cursor.
        if (m >= context->pick_radius || m >= best) continue;
        const double to_cursor = math_atan2_deg(cx - px, cy - py);
        const double to_aim = math_atan2_deg(ax - px, ay - py);
        // The cursor must also lie in the aim's direction as seen from the projected position. For
        // example, bearings of 358 and 1 degrees differ by 3 and pass; a difference of 4 or more
        // is rejected.
        if (angle_between(to_cursor, to_aim) >= 4.0) continue;
        best = m;
        found = i;
        kind = 19;
        for (int k = 0; k < 3; ++k) point[k] = aim[k];
    }
    if (found == 0) return;
    result->flags |= kSnapLights;
    result->kind = kind;
    // The caption follows the kind chosen.
    result->caption = kind == 18 ? 24152 : 24153;
    result->light = found;
    context->snapped = Point3{point[0], point[1], point[2]};
    // The snapped world point is also stored in UCS and pane coordinates for the caller.
    input_world_to_ucs_safe(*doc, &context->snapped_ucs, &context->snapped, 1);
    project(context, point, &context->snapped_x, &context->snapped_y);
}
