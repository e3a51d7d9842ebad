// The captions of the parts-list data codes ("SL002", "SL011" ...), which
// the attribute commands use as titles: the text of the code's caption
// buffer, filled at start-up in the UI language.
#include "model/services_used.h"
#include "partslist/column_types.h"

const char* pl_data_code_caption(const char* code) {
    return pl_data_code_caption_text(code);
}
