// Shortened texts in widgets. Prefix platform_.
#pragma once

#include <string_view>

// Shows `text` in a QLabel or QLineEdit (passed as its QWidget*), shortened
// in the middle to the widget's width less 2 pixels in the widget's font.
// Any other widget gets the text through its "text" property when it has one.
void platform_show_elided_text(void* widget, std::string_view text);
