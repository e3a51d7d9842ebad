// The bars hold no command buttons yet: nothing to refresh.
#include "input/command_ui.h"

void input_refresh_command_ui() {}
