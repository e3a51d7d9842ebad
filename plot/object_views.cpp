// Viewports that show one object of the model. The plot sheets hold no such
// viewports yet, so deleting the views of deleted parts has nothing to do.
#include "model/services_used.h"

void plot_remove_deleted_object_views(Document* /*doc*/, int /*first*/, int /*last*/) {}
