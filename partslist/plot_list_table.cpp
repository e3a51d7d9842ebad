// The parts-list table on a plot sheet. Lists are not evaluated for the
// sheets yet: the table draws nothing.
#include "plot/plot_device.h"
#include "plot/services_used.h"

int pl_plot_list_table(PlotDevice*, int, int) {
    return 0;
}
