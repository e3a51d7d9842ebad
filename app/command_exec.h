// The command path: every command id runs through ui2_execute_command, which
// records it, makes it current and hands it to the dispatcher; the gate
// decides whether it may run while interactive commands wait. Commands that
// need data carry a reference-counted CommandArgs. Prefix ui2_. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct Document;

// A reference-counted block of command data; the data bytes start at a
// 16-byte boundary from the block's start.
struct CommandArgs;
struct CommandArgsOps {
    CommandArgs* (*retain)(CommandArgs*);
    int (*release)(CommandArgs*);
};
struct alignas(16) CommandArgs {
    const CommandArgsOps* ops;
    int32_t refs;
    size_t length;
};

// A block with `length` data bytes (copied from data when it is not null),
// count 1; null when memory is short.
CommandArgs* ui2_new_shared_blob(size_t length, const void* data);
CommandArgs* ui2_retain_shared_blob(CommandArgs* block);
// Subtracts one; frees the block when the count was 1. The new count.
int ui2_release_shared_blob(CommandArgs* block);
void* ui2_shared_blob_data(CommandArgs* block);
// Number of blocks alive now (tests look for leaks and double releases).
int ui2_shared_blob_live_count();

// Runs command id; consumes the reference of args.
int ui2_execute_command(Document* doc, int id, CommandArgs* args);

int ui2_current_command_id(int id);         // negative: query
int ui2_running_command(int id);            // -1: query
int ui2_restore_menu_after_command(int v);  // -1: query

// The history ring of executed command ids.
inline constexpr int kCommandHistorySize = 0x7FFF;
int ui2_command_history_count();
int ui2_command_history_index();
int ui2_command_history_at(int slot);
void ui2_command_history_reset();

// The kind of a menu-table item that the executor does not run: a command
// whose first item in the menu table has this kind is skipped.
inline constexpr int kMenuItemNotRun = 4;

const char* ui2_toggle_status_text(const char* name, int on);
const char* ui2_toggle_status_text_short(const char* name, int on);

// ---- the gate and the deferred command ----
int ui2_command_gate(int command_class, int id, CommandArgs* args);
int ui2_set_deferred_command(int id, CommandArgs* args, int flag);
int ui2_deferred_command_pending();
int ui2_run_deferred_command();
void ui2_clear_deferred_command();
int ui2_deferred_command_id();
// The data of the deferred command, still owned by the store; null when none.
CommandArgs* ui2_deferred_command_args();
