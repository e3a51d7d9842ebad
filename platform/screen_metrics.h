// Metrics of the screen the views draw on that Qt gives no widget for: the
// height of the system cursor and the screen's vertical resolution. Tests
// put in values of their own, so what is drawn from them does not depend on
// the display the tests run on. Prefix platform_screen_.
#pragma once

// The system cursor's height in pixels: 32 logical pixels times the primary
// screen's device pixel ratio (32 without a screen).
double platform_screen_cursor_height();
// The primary screen's logical dots per inch, vertically (96 without a
// screen).
double platform_screen_dpi_y();
// Replaces both answers; a value of 0 or below gives the screen's own again.
void platform_screen_metrics_override(double cursor_height, double dpi_y);
