// What the foundation uses from the subsystems above it. Each function is
// defined by the subsystem that owns it; the foundation only calls it, so
// the compiler checks every call against the owner's signature.
#pragma once

struct Document;

// ---- document model -------------------------------------------------------------------

// History text of a part ("" for a part out of range or without history).
const char* doc_part_history(const Document& doc, int part);
