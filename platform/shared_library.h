// Outside libraries loaded at run time. Only a library that lies at an
// absolute path and that nobody but its owner (the user or root) can change
// is loaded: a library planted beside a project or in the current folder is
// never taken by a search. Prefix platform_library_.
#pragma once

#include <string_view>

// True when `path` is absolute and names a regular file (not a link) owned
// by the user or root and writable by neither group nor others.
bool platform_library_trusted(std::string_view path);

// Loads the library at `path` when it is trusted; the handle, or null when
// it is missing, untrusted or does not load. Each successful call takes a
// reference that platform_library_close gives back.
void* platform_library_open(std::string_view path);

// The address of an exported symbol, or null (also for a null handle).
void* platform_library_symbol(void* library, const char* name);

// Gives back one reference; a null handle is ignored.
void platform_library_close(void* library);
