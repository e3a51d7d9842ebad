// Attribute columns: the table shape of the descriptive attributes of
// parts, groups, non-geometric objects and the project. Prefix doc_attr_.
#pragma once

#include "model/document.h"

// Frees every column and sets it to null.
void doc_attr_free(AttributeColumns* columns);
