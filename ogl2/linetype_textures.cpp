// Line-type textures of the renderer: the record of one line type is reset
// when its table entry is made and freed with it. Nothing builds textures
// yet, so freeing has no GL names to delete.
#include "model/services_used.h"

void ogl2_linetype_textures_reset(LineTypeTexture* record) { *record = LineTypeTexture{}; }

void ogl2_linetype_textures_free(LineTypeTexture* record) { *record = LineTypeTexture{}; }
