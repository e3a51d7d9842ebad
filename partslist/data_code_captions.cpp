// The captions of the parts-list data codes ("SL002", "SL011" ...), which
// the attribute commands use as titles. The caption buffers are not filled
// yet: every code answers the empty text.
#include "model/services_used.h"

const char* pl_data_code_caption(const char* /*code*/) {
    return "";
}
