// Outside libraries through dlopen (see shared_library.h).
#include "platform/shared_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

bool platform_library_trusted(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    const std::string name(path);
    struct stat st {};
    // lstat rather than stat, so a symbolic link is seen as a link and the S_ISREG test refuses it
    // instead of following it.
    if (lstat(name.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return false;
    // The owner must be the process's real user (getuid) or root (uid 0).
    if (st.st_uid != getuid() && st.st_uid != 0) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void* platform_library_open(std::string_view path) {
    if (!platform_library_trusted(path)) return nullptr;
    const std::string name(path);
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than at its
    // first call. RTLD_LOCAL keeps the library's symbols from binding for libraries loaded later.
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* platform_library_symbol(void* library, const char* name) {
    if (!library || !name) return nullptr;
    return dlsym(library, name);
}

void platform_library_close(void* library) {
    if (library) dlclose(library);
}
