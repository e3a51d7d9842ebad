// The preview images a project file carries (written by save-as): each a
// square PNG of a given side. Read for the libraries panel's thumbnails.
// Prefix library_.
#pragma once

#include <cstdint>
#include <vector>

struct ProjectPreview {
    int size = 0;
    std::vector<uint8_t> png;
};

// The previews of a project file, in the file's order; an empty list for a
// file without any, for one that is no project, and for one whose preview
// sections do not agree with each other (nothing is decoded then).
std::vector<ProjectPreview> library_read_project_thumbnails(const char* path);
