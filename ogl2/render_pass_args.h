// The arguments a 3D view (or an image export, a thumbnail, the plot
// device) hands to the frame and its render passes for one pane. The view
// owns the record; an image export copies it whole. The record and its
// flag bits are plain data that the project files fill for the preview
// images: foundation/renderer_records.h.
#pragma once

#include "foundation/renderer_records.h"
