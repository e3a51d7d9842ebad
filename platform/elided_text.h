// Shortened texts in widgets. Prefix platform_.
#pragma once

#include <string_view>

#include "platform/window_message.h"

// Shows `text` in a QLabel or QLineEdit (passed as its window handle), shortened
// in the middle to the widget's width less 2 pixels in the widget's font.
// Any other widget gets the text through its "text" property when it has one.
void platform_show_elided_text(WindowHandle widget, std::string_view text);
