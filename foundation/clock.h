// The program's clock: the calendar time that dates, logs and written files
// take. Tests fix it so that what they write is reproducible.
// Prefix clock_.
#pragma once

#include <ctime>

// The current calendar time (seconds since the epoch): the fixed time while
// one is set, else the system's time.
std::time_t clock_now();

// Fix the clock at `t` (tests); clock_use_system() returns to the real time.
void clock_set_fixed(std::time_t t);
void clock_use_system();
