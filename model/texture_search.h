// Texture file search: a texture or material library named by a path that
// does not exist here is looked for by its file name under the texture
// folder of the registry (current user, then machine) and under the folders
// listed in the history file "textur.hst". Paths searched in vain are
// remembered and answered at once until the next document. Prefix texture_.
#pragma once

#include <string>

// 0 with `path` replaced by folder, '/', name of the file found; -1 with
// `path` unchanged.
int texture_find(std::string& path);
// 1 with `found_folder` holding the folder of the tree below `folder` that
// holds a file named exactly `name`; 0 otherwise. Folders whose names begin
// with '.' and links to folders are not entered.
int texture_search_folder(const std::string& name, const std::string& folder,
                          std::string& found_folder);
// 0 with `path` set when a folder listed in "textur.hst" holds `name`; -1
// when the history file cannot be opened or no listed folder holds it.
int texture_history_search(std::string& path, const std::string& name);
// Forgets the paths searched in vain (a new document, the module clean-up).
void texture_not_found_reset();
