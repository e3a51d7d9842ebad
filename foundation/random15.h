// The program's own seeded 15-bit pseudo-random generator (0..32767), used
// wherever a result may rely on random numbers of that range, so that nothing
// depends on the C library's generator or disturbs its other users. The
// sequence is the classic linear congruential one; each thread has its own
// state. Prefix math_.
#pragma once

// Restarts the calling thread's sequence.
void math_random15_seed(unsigned seed);
// The next number of the calling thread's sequence, 0..32767.
int math_random15();
