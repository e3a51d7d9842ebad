// The eight symmetries of a periodic square grid.
#include "model/grid_symmetries.h"

#include <cstddef>

namespace {

// -r mod n for 0 <= r < n.
int wrap_neg(int r, int n) {
    // Maps 0 to 0 rather than n, so the result stays a valid row in 0..n-1; for n = 4, r = 1 gives
    // 3.
    return r == 0 ? 0 : n - r;
}

// Row-major offset of (r, c) in a grid m values wide, computed in size_t so r * m cannot overflow
// int on large grids.
std::size_t at(int r, int c, int m) {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(m) + static_cast<std::size_t>(c);
}

// The value at a flat position of the grid, read periodically.
double flat(const double* in, int n, int m, long long position) {
    // The double remainder brings any position, negative or past the end, into 0..n*m-1: with n =
    // 3 and m = 2 (size 6), position 7 reads index 1 and position -1 reads index 5.
    const long long size = static_cast<long long>(n) * m;
    return in[static_cast<std::size_t>(((position % size) + size) % size)];
}

// Rows 0..n-1: output (r, c) = sign * input (row_of(r), c).
template <int Sign, bool Reflect>
void row_map(int n, int m, double* out, const double* in) {
    // An empty grid writes nothing; with Reflect, row 0 reads itself and row r reads row n - r.
    if (n < 1 || m < 1) return;
    for (int r = 0; r < n; ++r) {
        const int from = Reflect ? wrap_neg(r, n) : r;
        for (int c = 0; c < m; ++c) {
            const double v = in[at(from, c, m)];
            out[at(r, c, m)] = Sign < 0 ? -v : v;
        }
    }
}

// Numbers 1, 3, 5, 7: the m x m block exchanges rows and columns (rotation
// reads row -c mod n, transposition row c); further rows take the periodic
// mirror, each with its own sign.
template <bool Rotate, int BlockSign, int FurtherSign>
void swap_map(int n, int m, double* out, const double* in) {
    // The m x m block writes rows 0..m-1, so an m above n leaves the output untouched.
    if (n < 1 || m < 1 || m > n) return;
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c) {
            // Block value (r, c) reads input row -c mod n when rotating or row c when transposing,
            // and column r in both cases.
            const double v = in[at(Rotate ? wrap_neg(c, n) : c, r, m)];
            out[at(r, c, m)] = BlockSign < 0 ? -v : v;
        }
    for (int r = m; r < n; ++r)
        for (int c = 0; c < m; ++c) {
            // Rows beyond the block take the opposite row choice to the block: rotation uses row c
            // and transposition row -c mod n. The offset n - r can exceed the row width, so flat
            // wraps the position; for n = 4, m = 2, rotation, r = 2, c = 1 the position is 1 * 2 +
            // 2 = 4, which is input (2, 0).
            const int row = Rotate ? c : wrap_neg(c, n);
            const double v = flat(in, n, m, static_cast<long long>(row) * m + (n - r));
            out[at(r, c, m)] = FurtherSign < 0 ? -v : v;
        }
}

}  // namespace

void array_grid_copy(int n, int m, double* out, const double* in) {
    row_map<1, false>(n, m, out, in);
}
void array_grid_rotate(int n, int m, double* out, const double* in) {
    swap_map<true, 1, -1>(n, m, out, in);
}
void array_grid_negate(int n, int m, double* out, const double* in) {
    row_map<-1, false>(n, m, out, in);
}
void array_grid_rotate_negate(int n, int m, double* out, const double* in) {
    swap_map<true, -1, 1>(n, m, out, in);
}
void array_grid_reflect_rows_negate(int n, int m, double* out, const double* in) {
    row_map<-1, true>(n, m, out, in);
}
void array_grid_transpose_negate(int n, int m, double* out, const double* in) {
    swap_map<false, -1, 1>(n, m, out, in);
}
void array_grid_reflect_rows(int n, int m, double* out, const double* in) {
    row_map<1, true>(n, m, out, in);
}
void array_grid_transpose(int n, int m, double* out, const double* in) {
    swap_map<false, 1, -1>(n, m, out, in);
}

// Indexed by symmetry number 0..7, matching the numbers given in the header.
const GridSymmetry array_grid_symmetries[8] = {array_grid_copy,
                                               array_grid_rotate,
                                               array_grid_negate,
                                               array_grid_rotate_negate,
                                               array_grid_reflect_rows_negate,
                                               array_grid_transpose_negate,
                                               array_grid_reflect_rows,
                                               array_grid_transpose};
// The same eight entries in the same order as array_grid_symmetries.
const GridSymmetry array_grid_symmetries_2[8] = {array_grid_copy,
                                                 array_grid_rotate,
                                                 array_grid_negate,
                                                 array_grid_rotate_negate,
                                                 array_grid_reflect_rows_negate,
                                                 array_grid_transpose_negate,
                                                 array_grid_reflect_rows,
                                                 array_grid_transpose};
