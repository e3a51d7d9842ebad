// The separator search that reads the Document: in its own file, so that the
// string utilities alone do not pull in the model.
#include "foundation/services_used.h"
#include "foundation/string_utils.h"

int string_find_separator(const Document& doc, const char* text) {
    return string_find_separator_in(doc_workshop_separator(doc), text);
}
