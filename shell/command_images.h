// Command icons, accelerator names, the selection state with its listeners,
// fitting rectangles into a monitor's work area, check-box images and
// control fonts: the small machinery around commands. Prefix ui2_.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

#include "app/input_context.h"

class QMenu;
class QMenuBar;
class QScreen;
class QToolBar;
class QWidget;

// ---- command icons ----------------------------------------------------------------------
// The three image lists: two of the command icon size (the second serves the
// toolbars), one of the small size.
void ui2_create_command_images(int large, int small);
// The icon index of a command; -1 when it has none or no images exist.
int ui2_command_icon_index(int command);
const std::vector<QPixmap>& ui2_command_image_list();  // the small list
const std::vector<QPixmap>& ui2_toolbar_image_list();  // the second large list
void ui2_free_command_images();
// Tests: where the icon of a name comes from at a size (empty: the compiled-in icons).
using Ui2IconSource = std::function<QPixmap(const char* name, int size)>;
void ui2_set_command_icon_source(Ui2IconSource source);

// The viewer toolbar: icon size, then its buttons (first toolbar only).
void ui2_setup_toolbar_images(QToolBar* toolbar);
void ui2_add_viewer_toolbar_buttons(QToolBar* toolbar, int index);
// A command from a menu, a bar or an accelerator goes to the main frame.
void ui2_frame_command(int id);

// ---- accelerator names ------------------------------------------------------------------------
// The viewer's accelerator list, sorted by command (empty: the viewer installs none).
void ui2_set_accelerator_list(const std::vector<InputAccelerator>& list);
const InputAccelerator* ui2_find_accelerator(int command);
// Appends "Ctrl+", "Alt+", "Shift+" as set and the key name to text (size
// bytes in all); -2 for an entry without flags, -3 when no name is known, else 0.
int ui2_accelerator_key_name(const InputAccelerator* entry, int size, char* text);
// The tooltip text of a button with " (", its command's accelerator name
// and ")" appended when it has one; at most 79 characters.
QString ui2_tooltip_with_accelerator(int command, const QString& text);
// The string-table id of a command's prompt: "status text\ntooltip".
int ui2_command_prompt_id(int command);
// A command's tooltip and its status text (with the accelerator's name);
// empty when the command has no prompt.
QString ui2_command_tooltip(int command);
QString ui2_command_message_string(int command);
// Cuts each plain item's text at its tab and appends the accelerator's name.
void ui2_add_accelerator_names_to_menu(QMenu* menu);
void ui2_add_accelerator_names_to_menu_bar(QMenuBar* bar);

#include "app/selection_state.h"

// ---- monitor fitting ----------------------------------------------------------------------------
// A rectangle with exclusive right and bottom edges.
struct Ui2Rect {
    int left, top, right, bottom;
};
// Moves the rectangle into the area: right and bottom first, then left and
// top (which win for a larger rectangle); with clip also cuts right and bottom.
void ui2_fit_rect_to_area(Ui2Rect* rect, const Ui2Rect& area, int clip);
// The same in a screen's work area; -1 for a null screen, else 0.
int ui2_fit_rect_to_monitor(Ui2Rect* rect, QScreen* monitor, int clip);
// Fits the rectangle on the screen nearest the window's parent (or the
// rectangle) and moves the window there; -1 without a screen.
int ui2_move_window_onto_monitor(QWidget* window, const QRect& rect, int clip);

// ---- controls
// -------------------------------------------------------------------------------------- Five
// check-box images for tree state images: a spare first image, then unchecked, checked, mixed and
// disabled; empty when one cannot be drawn.
std::vector<QPixmap> ui2_create_checkbox_image_list(QWidget* window);
// Nothing for 0; else the control gets a copy of its font |height| pixels high.
void ui2_set_control_font_height(QWidget* control, int height);
