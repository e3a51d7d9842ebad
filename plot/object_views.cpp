// Viewports that show one object of the model. Removing the views of
// deleted parts comes with the object views; until then they stay.
#include "model/services_used.h"

void plot_remove_deleted_object_views(Document* /*doc*/, int /*first*/, int /*last*/) {}
