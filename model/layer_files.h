// Layer files: two INI text files that carry layer settings outside a
// project. The default layer file "kavro_layer_default.txt" in the per-user
// folder gives every new document its layer names, pens and line types; a
// layer-state file holds the named layer sets (the visible, selectable and
// changeable switches of every layer). Keys come in a German and an English
// form, chosen by the UI language when writing and by the file's "Sprache"
// when reading; names are stored in the UI language's code page. Called by
// the start-state reset and the layer dialog. Prefix doc_layer_. UI thread.
#pragma once

#include "model/document.h"

// Reads the default layer file (null: the one in the per-user folder) into
// the table, allocating its columns when one is missing. 0; -1 when the
// folder cannot be had, the file is missing or not of version 1, or the
// table cannot be allocated (the table then stays as it was).
int doc_layer_default_read(LayerTable* table, const char* file_name);
// Writes names, pens and line types of all 256 layers to the default file
// (null: the one in the per-user folder). 0; -1 when a column is missing,
// the folder cannot be had or the file cannot be written (an old file then
// stays as it was).
int doc_layer_default_write(const LayerTable* table, const char* file_name);

// Replaces the list by the sets of a layer-state file (null: the default
// one). 0; -1 when the file is missing or not of version 2 (the list then
// stays as it was) or the list cannot be resized.
int doc_layer_states_read(LayerSetList* list, const char* file_name);
// Writes every set whose status is not -1, numbered 1, 2, ... in order
// (null: the default file). An empty list writes nothing: 0. 0; -1 when the
// file cannot be written (an old file then stays as it was).
int doc_layer_states_write(const LayerSetList* list, const char* file_name);
// The path of "kavro_layer_states.txt" in the per-user folder (copied there
// first from the documents version folder when missing there). 0, or -1
// when the folder cannot be had or the buffer is too small.
int doc_layer_states_default_path(char* buffer, int size);
