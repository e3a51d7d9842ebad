// The recent views of a view window, for "Previous view" and "Next view".
// The 3D view records its layout and the cameras of its panes, the plot view
// its plot view state. A push that follows the cursor entry within 500 ms
// replaces it (when an older entry exists), so that animations and quick
// successions leave one entry. Going back or forward records nothing.
// Stamps come from the shell's millisecond clock (ui2_tick_count), which
// tests can set. UI thread only. Prefix view_history_.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ogl2/camera_setup.h"
#include "platform/window_message.h"

// One recorded view. Entries are made and freed by the history.
struct ViewHistoryEntry {
    ViewHistoryEntry* previous;  // older
    ViewHistoryEntry* next;      // newer
    int sequence;                // 0 for the first entry, the previous one's plus 1 after it
    unsigned stamp;              // milliseconds
    // 3D view: layout 1 with cameras[0], or layout 2 with the cameras of panes 1..4.
    int layout;
    ViewCamera cameras[4];
    // Plot view: a copy of its state record.
    std::vector<unsigned char> plot_state;
};

struct ViewHistory {
    ViewHistoryEntry* cursor;  // the view shown
    ViewHistoryEntry* oldest;
    int maximum;  // at least 1
};

// The 3D and plot views keep this many entries.
inline constexpr int kViewHistoryEntries = 128;
// Pushes closer than this to the cursor entry replace it.
inline constexpr unsigned kViewHistoryMergeMs = 500;

// An empty history; a maximum below 1 becomes 1.
void view_history_init(ViewHistory* history, int maximum);
// Frees every entry and empties the history.
void view_history_free(ViewHistory* history);
// Frees an entry and every newer one.
void view_history_free_chain(ViewHistoryEntry* entry);
// Drops the entries newer than the cursor, links the entry after it as the
// new cursor and trims; into an empty history the entry becomes the first.
// 0.
int view_history_append(ViewHistory* history, ViewHistoryEntry* entry);
// Drops the oldest entries while more than the maximum lie between the
// oldest and the cursor.
void view_history_trim(ViewHistory* history);
// 0 moved, -1 already at that end, -2 empty.
int view_history_back(ViewHistory* history);
int view_history_forward(ViewHistory* history);
// The number of entries (tests and the command states).
int view_history_count(const ViewHistory* history);

// Records a 3D view: one camera for layout 1, the four of panes 1..4
// otherwise. 0, -1 when no memory.
int view_history_push_3d(ViewHistory* history, int layout, const ViewCamera* cameras);
// Records a plot view state of `size` bytes. 0, -1 when no memory.
int view_history_push_plot(ViewHistory* history, const void* state, std::size_t size);

// Steps back (previous) or forward (next) and hands the entry's view to the
// window (the layout message for the 3D view, the plot-state message for
// the plot view), then redraws all its panes. 0; -1 when the command gate
// refuses or there is no entry in that direction; -2 when the window
// refused (the cursor goes back where it was).
int view_history_previous_3d(ViewHistory* history, WindowHandle window);
int view_history_next_3d(ViewHistory* history, WindowHandle window);
int view_history_previous_plot(ViewHistory* history, WindowHandle window);
int view_history_next_plot(ViewHistory* history, WindowHandle window);
