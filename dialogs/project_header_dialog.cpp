// Project header dialog. It runs on the semi-modal dialog base, which comes
// with the command-UI work; until then the command shows nothing.
#include "dialogs/project_header_dialog.h"

void dlg_show_project_header(Document*) {}
