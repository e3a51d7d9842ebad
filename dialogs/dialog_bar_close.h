// Closing a docked panel: the panel is hidden, never destroyed, so its
// contents and place are kept for the next time it is shown. Prefix dlg_.
#pragma once

class QDockWidget;
class QString;
class QVBoxLayout;
class QWidget;
class CTransparentStatic;

// Hides the panel at once. Nothing for a null panel.
void dlg_bar_hide_on_close(QDockWidget* bar);

// The body both side panels share: a grey ground with a column laid out
// on it, headed by a bold caption in the current pen's colour. The body
// and caption are named `<name>Body` and `<name>Caption`; the caption
// carries `caption_control` as its control id. The caller adds its own
// widgets to the column and sets the body as the panel's widget.
struct DlgBarBody {
    QWidget* body = nullptr;
    QVBoxLayout* column = nullptr;
    CTransparentStatic* caption = nullptr;
};
DlgBarBody dlg_bar_make_body(QDockWidget* bar, const char* name, const QString& caption_text,
                             int caption_control);
