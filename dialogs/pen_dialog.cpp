// The plot pen dialog. Until its window exists it is answered as cancelled,
// so the pens stay as they are.
#include "model/services_used.h"

int dlg_pen_dialog_run(Document* /*doc*/, int /*ignored*/, int start, int* chosen) {
    *chosen = start;
    return 2;
}
