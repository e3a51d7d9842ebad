// What the shell asks of the file dialogs: the queue of a multiple file
// selection that the open dialog remembers between its uses. Prefix dlg_.
#pragma once

class QWidget;

// Mode 0 with index -1 forgets the remembered multiple selection (the
// program's exit). Answers 0.
int dlg_file_open_queue(int mode, QWidget* window, const char* filter, const char* text, int index);
