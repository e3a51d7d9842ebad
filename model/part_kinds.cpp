// Part kinds and workshop settings. The Document keeps no workshop separator
// of its own yet: every name is cut at the default separator.
#include "foundation/services_used.h"

const char* doc_workshop_separator(const Document& /*doc*/) { return ""; }
