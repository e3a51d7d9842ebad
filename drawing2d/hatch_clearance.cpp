// Clearance of hatching around texts and dimensions: the boxes kept free of
// hatch lines, enlarged a little so the lines stop short of the text.
#include "dimensions/services_used.h"

void hatch_scale_box_about_centre(double box[4][2], double factor) {
    double cu = 0.0, cv = 0.0;
    for (int k = 0; k < 4; ++k) {
        cu += box[k][0];
        cv += box[k][1];
    }
    cu /= 4.0;
    cv /= 4.0;
    for (int k = 0; k < 4; ++k) {
        box[k][0] = cu + factor * (box[k][0] - cu);
        box[k][1] = cv + factor * (box[k][1] - cv);
    }
}
