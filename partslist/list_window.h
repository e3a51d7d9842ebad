// The parts-list window of the main frame (subsystem 11 fills it).
// Prefix pl_.
#pragma once

class QWidget;

// Creates the hidden parts-list window as a child of `parent` with window id
// `id`; null when it cannot be created.
QWidget* pl_create_list_window(QWidget* parent, int id);

struct Document;
// Shows the parts list in the main window.
void pl_show_parts_list_view(Document* doc);

struct CommandArgs;
// The number of parts lists; the name of list n ("" when it has none); the
// list shown in the parts-list window (-1 without a window, -2 for a list
// that is not found).
int pl_list_count(Document* doc);
const char* pl_list_name(Document* doc, int n);
int pl_current_list_index(Document* doc);
// The argument block of a parts-list command for list n (null when memory
// is short); the command consumes it.
CommandArgs* pl_new_list_command_data(QWidget* window, int list, int a, int b);
