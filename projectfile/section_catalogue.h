// Section catalogue: the constant tables that give every section of the
// container its tag (the row number, from 1) and its name, one table for
// project files and one for material libraries, and the declaration of all
// project sections that the project writer puts into a new file's directory.
// Prefix: projfile_.
#pragma once

#include <cstdint>
#include <cstdio>

#include "projectfile/section_container.h"

inline constexpr int PROJFILE_PROJECT_NAMES = 371;
inline constexpr int PROJFILE_MATERIAL_NAMES = 14;

// Project catalogue: table[t] names tag t (table[0] is empty). Returns 371.
int projfile_section_name_table(const ProjfileName** table);
// Material library catalogue: table[t] names tag t (table[0] is empty). Returns 14.
int projfile_material_section_names(const ProjfileName** table);
