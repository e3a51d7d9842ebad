// The parts-list window of the main frame, the parts-list view command and
// the services the header bar and the window's commands use. Prefix pl_.
#pragma once

#include <cstdint>

class QWidget;
struct CommandArgs;
struct Document;

// Creates the hidden parts-list window as a child of `parent` with window id
// `id`; null when it cannot be created.
QWidget* pl_create_list_window(QWidget* parent, int id);
// The id of the list the window shows (0 none, or not a parts-list window).
int pl_list_window_shown_id(QWidget* window);

// The parts-list view command: a Document without lists gets the default
// lists, then the main window shows the remembered list. The menu-restore
// setting, set to 0.
int pl_show_parts_list_view(Document* doc);
// Shows the list of that id in the parts-list window.
int pl_show_list(QWidget* window, int list_id);

// The index of the list the parts-list window shows: -1 without a main
// frame or window, -2 when its id is not in the Document. *id (may be null)
// receives the id, 0 on failure.
int pl_current_list_index(Document* doc, int* id = nullptr);

// The data of a parts-list command's block, in this order.
struct PLCommandData {
    QWidget* window;
    int32_t list;
    int32_t row;
    int32_t column;
};
// A block with count 1 holding window, list, row and column; null when
// memory is exhausted. The command consumes it.
CommandArgs* pl_new_list_command_data(QWidget* window, int list, int column, int row);
