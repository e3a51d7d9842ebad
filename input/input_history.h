// The typed-input history: every text typed as a value (and every parsed
// length) is remembered, newest first, and put on the clipboard. Nothing in
// the viewer reads it back yet; the readers below serve a later recall and
// the tests. Prefix input_history.
#pragma once

// Entries hold at most this many bytes of text (plus the terminator).
inline constexpr int kInputHistoryTextBytes = 255;
// The number of entries (the setting Laenge_Recallbuffer, default 200).
inline constexpr int kInputHistoryCapacity = 200;

// Adds the text as the newest entry unless it equals the newest entry; a
// longer text is kept as its first 255 bytes, cut at a whole character. When
// the history is full the oldest entry drops out. A null text is ignored.
void input_history_push(const char* text);
// input_history_push, then the whole text onto the clipboard as plain text.
// Returns the clipboard result (ui2_copy_text_to_clipboard): 0, or -2 no
// main window, -3 no clipboard, -4 an empty text; callers may ignore it.
int input_history_commit(const char* text);
struct Document;
// Commits n values as one text: each a length in the document's unit with
// 10 decimals (format_length), separated by commas without blanks. The
// clipboard result.
int input_history_add_values(Document* doc, int n, const double* values);

// The number of entries.
int input_history_count();
// Entry k, 0 the newest; "" for k out of range.
const char* input_history_entry(int k);
