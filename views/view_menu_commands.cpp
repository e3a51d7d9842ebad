// View commands of the central dispatcher. The camera commands wait for the
// views' camera changes and navigation; until then they change nothing.
#include "views/view_menu_commands.h"

#include "model/document.h"
#include "views/view_services.h"

void view_zoom_rectangle_command(Document*) {}
void view_grid_command(Document*) {}
void view_rotate_axonometry_auto(Document*) {}
void view_reset_axonometry(Document*) {}
void view_plot_fit_command(Document*, double) {}

int* view_shown_numbers_switch(Document* doc, int command) {
    if (!doc) return nullptr;
    ShownNumbers& s = doc->shown_numbers;
    switch (command) {
    case 40370: return &s.point;
    case 40371: return &s.edge;
    case 40372: return &s.face;
    case 40373: return &s.part;
    case 40374: return &s.group;
    case 40375: return &s.part_name;
    case 40385: return &s.curve_point;
    case 43866: return &s.position;
    case 43916: return &s.group_box;
    default: return nullptr;
    }
}

int view_show_numbers(Document* doc, int command) {
    int* on = view_shown_numbers_switch(doc, command);
    if (!on) return 0;
    *on = 1;
    view_redraw_all(doc);
    return 1;
}

// The Document's switches of these annotations come with the views that draw
// them; until then the commands change nothing.
int view_toggle_doc_switch(Document*, int command) {
    switch (command) {
    case 40842: case 40851: case 40462: case 40466: case 40468:
    case 40537: case 40538: case 41567: case 41790: return 1;
    default: return 0;
    }
}
