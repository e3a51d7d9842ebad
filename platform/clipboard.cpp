// The system clipboard over QClipboard (see clipboard.h).
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
int g_writes = 0;

xcb_connection_t* x11_connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t intern_atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Whether the X clipboard's owner window is one of this connection's own
// resources (every client's ids share its resource base).
bool owns_x11_clipboard(xcb_connection_t* c, xcb_atom_t clipboard) {
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    if (reply == nullptr) return false;
    const xcb_window_t owner = reply->owner;
    std::free(reply);
    const xcb_setup_t* setup = xcb_get_setup(c);
    return owner != XCB_NONE && (owner & ~setup->resource_id_mask) ==
                                    (setup->resource_id_base & ~setup->resource_id_mask);
}

// The X server refuses a new selection owner whose timestamp is older than
// the selection's last change. Qt claims the clipboard with the time of the
// last X event it handled, which is old when the text is committed without
// a fresh input event (a script, a value typed long after the last click)
// and another client has taken the clipboard since. A zero-length append to
// a property of the root window (the usual way to learn the server's time)
// sends a PropertyNotify that brings Qt's time up to date.
bool claim_x11_clipboard(xcb_connection_t* c, const QString& text) {
    const xcb_atom_t clipboard = intern_atom(c, "CLIPBOARD");
    if (clipboard == XCB_ATOM_NONE || owns_x11_clipboard(c, clipboard)) return true;
    const xcb_atom_t stamp = intern_atom(c, "_KV_TIMESTAMP");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (stamp == XCB_ATOM_NONE || screen == nullptr) return false;
    xcb_change_property(c, XCB_PROP_MODE_APPEND, screen->root, stamp, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(c);
    // Qt reads the notification on its own reader thread and handles it in
    // this thread's event loop; only non-input events are handled here.
    for (int attempt = 0; attempt < 200; ++attempt) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
        if (owns_x11_clipboard(c, clipboard)) return true;
        QThread::msleep(5);
    }
    return false;
}
}  // namespace

int platform_clipboard_set_text(const char* text) {
    if (text == nullptr) return kClipboardNoText;
    // QGuiApplication::clipboard needs a GUI application; a bare
    // QCoreApplication (or none) has no clipboard.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return kClipboardNoApplication;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return kClipboardUnavailable;
    const QString value = QString::fromUtf8(text);
    clipboard->setText(value, QClipboard::Clipboard);
    ++g_writes;
    if (xcb_connection_t* c = x11_connection(); c != nullptr && !claim_x11_clipboard(c, value))
        return kClipboardUnavailable;
    return kClipboardOk;
}

int platform_clipboard_write_count() {
    return g_writes;
}
