// Plot view commands. They need the plot view's sheet rendering and its view
// record; until the plot view shows sheets they change nothing.
#include "plot/plot_view_commands.h"

#include "app/message_boxes.h"

void plot_command_sheets(Document*) {}
void plot_zoom_rectangle_command(Document*) {}
void plot_fit_viewports_command(Document*) {}
void plot_refresh_active_sheet(Document*) {}
void plot_refresh_current_sheet(Document*) {}
void plot_no_more_sheets_message() {
    ui2_message_box_id(25969);
}
