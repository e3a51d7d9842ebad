// The eight symmetries of a periodic square grid of doubles: identity,
// negation, reflection of the row index, rotation by a quarter turn,
// transposition, and the last three combined with negation. Each copies an
// input grid into an output grid; the code that tiles periodic grids picks
// one by number from either of two identical tables. A grid is n rows of m
// values (value (r, c) at r * m + c, from 0); row indices wrap with the
// period n. The transforms that exchange rows and columns (1, 3, 5, 7) fill
// the leading m x m block and, when n > m, the further rows by the grid's
// periodic mirror. Prefix array_grid_. No Document is touched.
#pragma once

// (n rows, m values a row, output, input). Input and output must not overlap.
using GridSymmetry = void (*)(int n, int m, double* out, const double* in);

// 0: output (r, c) = input (r, c).
void array_grid_copy(int n, int m, double* out, const double* in);
// 1: output (r, c) = input (-c mod n, r); further row r: minus the value at
// position c * m + (n - r).
void array_grid_rotate(int n, int m, double* out, const double* in);
// 2: output (r, c) = -input (r, c); +0 becomes -0.
void array_grid_negate(int n, int m, double* out, const double* in);
// 3: output (r, c) = -input (-c mod n, r); further row r: the value at
// position c * m + (n - r).
void array_grid_rotate_negate(int n, int m, double* out, const double* in);
// 4: output (r, c) = -input (-r mod n, c).
void array_grid_reflect_rows_negate(int n, int m, double* out, const double* in);
// 5: output (r, c) = -input (c, r); further row r: the value at position
// ((-c) mod n) * m + (n - r).
void array_grid_transpose_negate(int n, int m, double* out, const double* in);
// 6: output (r, c) = input (-r mod n, c): row 0 stays, rows 1..n-1 reverse.
void array_grid_reflect_rows(int n, int m, double* out, const double* in);
// 7: output (r, c) = input (c, r); further row r: minus the value at
// position ((-c) mod n) * m + (n - r).
void array_grid_transpose(int n, int m, double* out, const double* in);
// Numbers 1, 3, 5 and 7 need n >= m and write nothing otherwise (the block
// would not fit the output). A further-row position past the grid's last
// value wraps to its start, as the grid is periodic in its rows. Nothing is
// written for n or m below 1.

// The eight transforms in the order of their numbers, twice.
extern const GridSymmetry array_grid_symmetries[8];
extern const GridSymmetry array_grid_symmetries_2[8];
