// The line batch's pane height (see line_batch.h).
#include "ogl2/line_batch.h"

namespace {
int g_pane_height = 1;
}  // namespace

int ogl2_batch_switch(int value) {
    if (value != -1) g_pane_height = value;
    return g_pane_height;
}
