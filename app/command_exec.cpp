// The executor: history ring, current and running command, the shared
// argument blocks, and the resets around general commands.
#include "app/command_exec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/cursors.h"
#include "app/services_used.h"
#include "model/services_used.h"

namespace {

// Ring of executed ids. The index moves on before each write, so the first recorded id lands in
// slot 1 and slot 0 is written only after a wrap. The count counts every recorded id and is never
// capped at the ring size.
int g_history[kCommandHistorySize] = {};
int g_history_index = 0;
int g_history_count = 0;
int g_current_id = 0;
int g_running_id = 0;
// Starts at 1 and is set back to 1 before each dispatch. A command that stores 0 keeps the menu it
// left from being reselected.
int g_restore_menu = 1;
// Goes up once for each block allocated and down once for each block freed, so it reads 0 when
// every reference has been released.
int g_blobs_alive = 0;

// The data bytes start one header (a multiple of 16 bytes) after the block.
constexpr size_t kHeader = sizeof(CommandArgs);
static_assert(kHeader % 16 == 0);

CommandArgs* retain(CommandArgs* b) {
    if (b) ++b->refs;
    return b;
}

// A count of 1 or less frees the block and answers 0; otherwise the count drops by one and the new
// count is returned. For example, refs 2 answers 1.
int release(CommandArgs* b) {
    if (!b) return 0;
    if (b->refs <= 1) {
        b->~CommandArgs();
        ::operator delete (b, std::align_val_t{16});
        --g_blobs_alive;
        return 0;
    }
    return --b->refs;
}

constexpr CommandArgsOps kOps = {retain, release};

}  // namespace

CommandArgs* ui2_new_shared_blob(size_t length, const void* data) {
    // The header is a multiple of 16 bytes, so the data also starts on a 16-byte boundary. With
    // nothrow, running out of memory gives null, not an exception.
    void* mem = ::operator new (kHeader + length, std::align_val_t{16}, std::nothrow);
    if (!mem) return nullptr;
    auto* b = new (mem) CommandArgs{&kOps, 1, length};
    unsigned char* bytes = static_cast<unsigned char*>(mem) + kHeader;
    // A null data pointer with a non-zero length gives zero-filled bytes. A zero length touches no
    // bytes.
    if (data && length)
        std::memcpy(bytes, data, length);
    else if (length)
        std::memset(bytes, 0, length);
    ++g_blobs_alive;
    return b;
}

CommandArgs* ui2_retain_shared_blob(CommandArgs* block) {
    // Both calls go through the block's own ops table, which is kOps for every block this file
    // creates.
    return block ? block->ops->retain(block) : nullptr;
}

int ui2_release_shared_blob(CommandArgs* block) {
    return block ? block->ops->release(block) : 0;
}

void* ui2_shared_blob_data(CommandArgs* block) {
    return block ? reinterpret_cast<unsigned char*>(block) + kHeader : nullptr;
}

int ui2_shared_blob_live_count() {
    return g_blobs_alive;
}

// A negative id only reads the current id. Either way the id that was current before the call is
// returned.
int ui2_current_command_id(int id) {
    const int previous = g_current_id;
    if (id >= 0) g_current_id = id;
    return previous;
}

int ui2_running_command(int id) {
    const int previous = g_running_id;
    if (id != -1) g_running_id = id;
    return previous;
}

int ui2_restore_menu_after_command(int v) {
    if (v != -1) g_restore_menu = v;
    return g_restore_menu;
}

int ui2_command_history_count() {
    return g_history_count;
}
int ui2_command_history_index() {
    return g_history_index;
}
// Any slot outside 0..kCommandHistorySize-1 answers 0.
int ui2_command_history_at(int slot) {
    return slot >= 0 && slot < kCommandHistorySize ? g_history[slot] : 0;
}
void ui2_command_history_reset() {
    std::memset(g_history, 0, sizeof g_history);
    g_history_index = 0;
    g_history_count = 0;
}

namespace {

// Whether the menu table holds the command as an item the executor does not
// run; the first menu and item that hold it decide.
bool is_inert_menu_item(int id) {
    int menu = 0;
    int item = 0;
    return ui2_find_menu_item(id, &menu, &item) == 1 &&
           ui2_menu_item_kind(menu, item) == kMenuItemNotRun;
}

}  // namespace

int ui2_execute_command(Document* doc, int id, CommandArgs* args) {
    // Read before the dispatch so the same menu can be reselected after the command.
    const int menu = ui2_current_menu(-1);
    ui2_push_arrow_cursor(doc);
    ui2_restore_menu_after_command(1);
    const int previous = ui2_current_command_id(-1);
    g_current_id = id;
    // An inert item is not recorded and not dispatched, and the current id goes back to what it
    // was before.
    if (is_inert_menu_item(id)) {
        g_current_id = previous;
        // The reference given to the executor is still consumed.
        if (args) return ui2_release_shared_blob(args);
        return previous;
    }
    // Id 0 is not recorded but still reaches the dispatcher. At index 32766 the next index is
    // 32767 % 32767 = 0, so writing wraps to slot 0.
    if (id != 0) {
        ++g_history_count;
        g_history_index = (g_history_index + 1) % kCommandHistorySize;
        g_history[g_history_index] = id;
    }
    if (id != -1) g_running_id = id;
    ui2_abort_flag(0);
    ui2_dispatch_command(doc, id, args);
    // A command such as an open that stored 0 keeps its menu. A menu value of -1 means there is
    // none to restore.
    if (ui2_restore_menu_after_command(-1) == 1 && menu != -1) {
        ui2_select_menu(menu, 0);
        ui2_current_menu(menu);
    }
    // Restores the caller's id, so a command run from inside another, such as a deferred one,
    // unwinds correctly.
    g_current_id = previous;
    g_running_id = 0;
    if (args) return ui2_release_shared_blob(args);
    return previous;
}

const char* ui2_toggle_status_text(const char* name, int on) {
    static char buffer[512];
    // Every call writes into the same static buffer and overwrites the previous text. A null name
    // prints as an empty name.
    std::snprintf(buffer, sizeof buffer, on ? "%s +" : "%s -", name ? name : "");
    return buffer;
}

const char* ui2_toggle_status_text_short(const char* name, int on) {
    static char buffer[512];
    std::snprintf(buffer, sizeof buffer, on ? "%s+" : "%s-", name ? name : "");
    return buffer;
}
