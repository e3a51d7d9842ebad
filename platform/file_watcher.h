// Watching one file for changes on disk: a callback runs on the UI thread
// whenever the file's folder changes its names or the file itself is
// written. The callback looks at the file itself and decides what changed;
// it may run for changes of other files in the same folder.
// Prefix platform_.
#pragma once

using PlatformFileWatchFn = void (*)(void* context);

// Starts watching `path` (its folder and, while it exists, the file).
// Answers a watch id above 0, or 0 when the folder cannot be watched.
int platform_file_watch_start(const char* path, PlatformFileWatchFn fn, void* context);
// Ends a watch; its callback never runs again. Unknown ids are ignored.
void platform_file_watch_stop(int id);
// How many watches are running (tests).
int platform_file_watch_count();
