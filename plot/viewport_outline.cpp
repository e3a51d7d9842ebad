// The outline of a viewport on its sheet. Computing it by kind comes with
// the fitting of viewports; until then the stored outline stands as it is.
#include "plot/plot_sheets.h"

void plot_viewport_build_outline(Document* /*doc*/, int /*row*/, int /*col*/) {}
