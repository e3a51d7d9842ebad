// The About dialog and the three-button question. Prefix dlg_.
#pragma once

class QWidget;
class Ui2SemiModalDialog;

// A new About dialog with its owner (the caller runs and deletes it).
Ui2SemiModalDialog* dlg_create_about_dialog(QWidget* owner);
// The three-button question: buttons with the texts of the three ids and
// Cancel, the default (1..3) preselected; 1..3, or 0 for cancel.
int dlg_three_button_question(const char* title, int default_button, const int text_ids[3]);
