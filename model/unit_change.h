// Changing the document's drawing unit, with or without keeping the size of
// the model ("Keep size"). Prefix doc_.
#pragma once

#include "model/document.h"

// Equal names change nothing (0). A non-empty document asks "Keep size?"
// (Yes/No/Cancel): Yes scales the whole model by the old unit over the new
// one (undo checkpoint taken while the old unit is set); No gives every
// cabinet configuration the new unit; Cancel changes nothing. Answers the
// views' refresh result when dimensions are shown or the model was scaled,
// else the number of dimension slots in use.
int doc_change_unit(Document* doc, const char* old_name, const char* new_name);
