// Fitting a window to the aspect of the area it is shown in, with an
// optional margin. Prefix math_.
#pragma once

// Fits the window x0..x1, y0..y1 to the aspect (width / height) into the
// four outs. With a divisor d other than 0 every side first moves out by
// the larger extent / d; with d 0 nothing grows and `ratio` stands for the
// aspect. A coordinate beyond 1e8 in magnitude is no window: x0 and y0
// become 0, x1 and y1 1000. A window of no height stops there; otherwise
// the height (when relatively narrower) or the width is widened about its
// centre to the aspect.
void math_fit_window_aspect(double aspect, double x0, double x1, double y0, double y1,
                            double* out_x0, double* out_x1, double* out_y0, double* out_y1,
                            double divisor, double ratio);
