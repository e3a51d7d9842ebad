// What the application shell uses from the subsystems above it; each is
// defined by the subsystem that owns it.
#pragma once

class QWidget;
class Ui2SemiModalDialog;
struct Document;

// ---- plot layout ----
int plot_is_plot_command(int number);
int plot_sheet_of_active_view(Document* doc);
int plot_current_sheet(Document* doc, int index);
int plot_show_sheet(Document* doc, int n);
int plot_sheet_id(Document* doc, int index);

// ---- interactive input ----
// The working plane's depth of snap settings (a SnapState); 0 for null.
double snap_depth(const void* snap);

// ---- 3D views ----
void view_plot_page_extents(Document* doc, void* plot_view);

// ---- parts list ----
int pl_list_id(Document* doc, int n);
int pl_show_list(QWidget* window, int list_id);

// ---- dialogs ----
// The three-button question: buttons with the texts of the three ids and
// Cancel, the default (1..3) preselected; 1..3, or 0 for cancel.
int dlg_three_button_question(const char* title, int default_button, const int text_ids[3]);
// A new About dialog with its owner (the caller runs and deletes it).
Ui2SemiModalDialog* dlg_create_about_dialog(QWidget* owner);
