// The stack of input contexts: an interactive operation pushes a context,
// waits for its events in a nested event loop and pops it again. Events
// come from the posters (accept, cancel) and from the context's wait
// handles. The records and functions are declared in
// foundation/services_used.h, which the lower layers call; prefix ui2_.
#pragma once

#include "foundation/services_used.h"
