// Free-form curves of the Document. Prefix doc_curve_.
#pragma once

#include "model/document.h"

// Frees every curve row and the rows; counts 0.
void doc_curves_free(Document* doc);
