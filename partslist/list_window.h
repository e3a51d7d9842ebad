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
