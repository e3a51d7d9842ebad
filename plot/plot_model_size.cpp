// Size of the plot drawing's model: the diagonal of the extents of every
// point of the model (an axis without extent is widened on both sides).
#include <cmath>

#include "foundation/degree_math.h"
#include "model/services_used.h"

double plot_model_size(Document* doc) {
    const int n = doc->points.count;
    if (n < 1 || doc->points.coords == nullptr) return geom_tolerance;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = doc->points.coords[3 + k + 1];
    for (int i = 2; i <= n; ++i)
        for (int k = 0; k < 3; ++k) {
            const double v = doc->points.coords[3 * i + k + 1];
            if (v < lo[k]) lo[k] = v;
            if (v > hi[k]) hi[k] = v;
        }
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        double d = hi[k] - lo[k];
        if (d < geom_tolerance) d = 2.0 * geom_tolerance;
        sum += d * d;
    }
    const double size = std::sqrt(sum);
    return size > 1e12 ? geom_tolerance : size;
}
