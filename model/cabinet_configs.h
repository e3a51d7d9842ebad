// Cabinet configurations of the Document. Prefix doc_cabinet_.
#pragma once

#include "model/document.h"

// Frees every configuration and the array; count 0.
void doc_cabinet_configs_free(Document* doc);
