// Attribute checks and the assignments of one typed text or number. A
// part-attribute command whose user types "?" runs the check of its command
// id: every changeable part that lacks the value is highlighted and asked
// for, in part order, until the user cancels; a completed walk ends with
// "All parts have ...". The assignments ask once and store the answer into
// every listed part, each part announced (mask 1024). A cancel leaves the
// Document's abort flag at 1, success at 0. Callers: the part-tool front
// end, the placeholder replacement. Prefixes doc_check_, doc_assign_. UI
// thread only.
#pragma once

#include "foundation/grow_array.h"
#include "model/document.h"

// ---- checks: 1 when the user stopped the walk, 0 when it ran to its end ----------

// The check of a command id (40290 to 40307, 40386 to 40390, 40760 to
// 40764); 0 without asking anything for any other id.
int doc_check_all_parts_have(Document* doc, int command_id);

int doc_check_parts_price_text(Document* doc);
int doc_check_parts_article_number(Document* doc);
int doc_check_parts_designation(Document* doc);
int doc_check_parts_dimension_text(Document* doc);
int doc_check_parts_custom_text1(Document* doc);
int doc_check_parts_construction_type(Document* doc);
int doc_check_parts_position_number(Document* doc);
int doc_check_parts_core_material(Document* doc);
int doc_check_parts_gamma(Document* doc);
int doc_check_parts_extra_length(Document* doc);
int doc_check_parts_face_coating(Document* doc);
int doc_check_parts_core_hatching(Document* doc);
// Custom texts 2..6.
int doc_check_parts_custom_text(Document* doc, int number);
// Names: command 40294 chooses from the names list, any other types them.
int doc_check_parts_name(Document* doc, int command_id);
// Materials: first each group of parts of one display name, then every
// part on its own.
int doc_check_parts_material(Document* doc);

// ---- assignments of one typed value to every listed part ------------------------------

void doc_assign_dimension_text(Document* doc, const IntList* parts);
void doc_assign_article_number(Document* doc, const IntList* parts);
void doc_assign_designation(Document* doc, const IntList* parts);
void doc_assign_construction_type(Document* doc, const IntList* parts);
// Price text and custom text 1 take an undo checkpoint before they store.
void doc_assign_price_text(Document* doc, const IntList* parts);
void doc_assign_custom_text1(Document* doc, const IntList* parts);
// Custom text 2..6; every listed part is announced, also after a cancel.
void doc_assign_custom_text(Document* doc, int number, const IntList* parts);
void doc_assign_core_material(Document* doc, const IntList* parts);
// Numbers: the preset is the first part's value, or the value entered last
// in this run when that is 0.
void doc_assign_gamma(Document* doc, const IntList* parts);
void doc_assign_extra_length(Document* doc, const IntList* parts);

// The generic text assignment (at most 63 characters): the preset from the
// getter for the first part, the setter for every part; no announcement.
using PartTextSetter = int (*)(Document* doc, int part, const char* text);
using PartTextGetter = const char* (*)(const Document& doc, int part);
void doc_assign_text_attribute(Document* doc, PartTextSetter setter, PartTextGetter getter,
                               const char* title, const IntList* parts);

// The placeholder replacement: every part from `first` to the last.
void doc_assign_article_number_from(Document* doc, int first);
void doc_assign_designation_from(Document* doc, int first);

// The gamma and the extra length entered last (0.0 at start).
double doc_last_gamma();
// Resets the remembered numbers.
void doc_attribute_checks_cleanup();
