// Settings of the application profile read into the Document at start-up.
// Every profile read answers its coded default, so these are the defaults.
// Prefix ui2_read_.
#pragma once

struct Document;

// Reads the settings sections into the document and the program's modules.
void ui2_read_settings(void* app, Document* doc);
