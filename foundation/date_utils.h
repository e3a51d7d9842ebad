// Time and dates: the current time, and dates written and read in the
// user's short date format (project header, plot labels). Prefixes time_,
// format_date_, parse_date.
#pragma once

// The current calendar time in seconds (the program's clock, foundation/clock.h).
double time_now();

// Today's date (the program's clock) in the user's short date format, with
// its terminator, into `buffer` of `size` bytes. Returns the length of the
// text; 0 and an empty text when it does not fit.
int format_date_short(char* buffer, int size);

// Read a date typed as day.month.year (when the text holds a '.') or as
// month/day/year (when it holds a '/' and no '.'). Returns 1 and stores the
// three numbers when both separators are there, the day lies in 1..31 and the
// month in 1..12; otherwise 0, the numbers and the text left as they are.
int parse_date(const char* text, int* year, int* month, int* day);
