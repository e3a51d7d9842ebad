// The object snap's tests on 2D texts. Texts and their leaders are not
// snapped yet: the result stays as it is.
#include "input/services_used.h"

void text2d_snap(Document*, PickContext*, SnapResult*, PickState*) {}

void text2d_snap_points(Document*, PickContext*, SnapResult*, PickState*) {}
