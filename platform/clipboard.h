// The system clipboard, for plain text. Prefix platform_clipboard.
#pragma once

// Return codes of platform_clipboard_set_text.
inline constexpr int kClipboardOk = 0;
inline constexpr int kClipboardNoApplication = -2;  // no GUI application runs
inline constexpr int kClipboardUnavailable = -3;    // the clipboard cannot be reached
inline constexpr int kClipboardNoText = -4;         // a null text

// Puts the UTF-8 text on the clipboard as plain text. Works only while a GUI
// application runs (the headless tests and tools see kClipboardNoApplication).
int platform_clipboard_set_text(const char* text);
// How many texts have been put on the clipboard in this run (tests).
int platform_clipboard_write_count();
