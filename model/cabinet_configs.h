// Cabinet configurations of the Document. Prefix doc_cabinet_.
#pragma once

#include <cstdio>

#include "model/document.h"

// Frees every configuration and the array; count 0.
void doc_cabinet_configs_free(Document* doc);
// Writes the cabinet configuration sections of a project file; 0 or
// negative. The configurations are not stored yet: nothing is written.
int doc_write_cabinet_configs(Document* doc, FILE* stream);
