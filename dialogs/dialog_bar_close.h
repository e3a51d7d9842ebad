// Closing a docked panel: the panel is hidden, never destroyed, so its
// contents and place are kept for the next time it is shown. Prefix dlg_.
#pragma once

class QDockWidget;

// Hides the panel at once. Nothing for a null panel.
void dlg_bar_hide_on_close(QDockWidget* bar);
