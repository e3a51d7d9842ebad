// The clipboard with a GUI application: the text arrives as plain text, also
// when another X client took the clipboard after the last event this
// program handled.
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace KV_FILE_ID {

TEST(ClipboardGui, SetsPlainText) {
    ASSERT_EQ(platform_clipboard_set_text("5' 3 1/2 \xC3\xA4"), kClipboardOk);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("5' 3 1/2 \xC3\xA4"));
    EXPECT_EQ(platform_clipboard_set_text(nullptr), kClipboardNoText);
}

// A second client on the same display, as another program would be.
class OtherClient {
public:
    OtherClient() : c_(xcb_connect(nullptr, nullptr)) {
        if (!ok()) return;
        window_ = xcb_generate_id(c_);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        stamp_ = atom("_KV_TEST_STAMP");
    }
    ~OtherClient() { xcb_disconnect(c_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool ok() const { return xcb_connection_has_error(c_) == 0; }
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }
    // The server's present time, read from the notification of a change to
    // a property of this client's own window.
    xcb_timestamp_t server_time() {
        xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, stamp_, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(c_);
        for (;;) {
            xcb_generic_event_t* e = xcb_wait_for_event(c_);
            if (e == nullptr) return XCB_CURRENT_TIME;
            const bool notify = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t t =
                notify ? reinterpret_cast<xcb_property_notify_event_t*>(e)->time : 0;
            std::free(e);
            if (notify) return t;
        }
    }
    // Waits until the server's clock has passed `t`, then takes the
    // clipboard at the present time.
    void take_clipboard_after(xcb_atom_t clipboard, xcb_timestamp_t t) {
        while (server_time() <= t) {
        }
        xcb_set_selection_owner(c_, window_, clipboard, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    xcb_window_t window() const { return window_; }
    xcb_window_t owner(xcb_atom_t selection) {
        auto* r =
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr);
        const xcb_window_t o = r != nullptr ? r->owner : XCB_NONE;
        std::free(r);
        return o;
    }

private:
    xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
    xcb_connection_t* c_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t stamp_ = XCB_ATOM_NONE;
};

TEST(ClipboardGui, TakesTheClipboardBackFromAClientThatTookItLater) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    OtherClient other;
    ASSERT_TRUE(other.ok());
    const xcb_atom_t clipboard = other.atom("CLIPBOARD");

    // This program owns the clipboard and has handled its events; then the
    // other client takes the clipboard a moment later, so the time of the
    // last event this program saw is older than the selection's last change.
    ASSERT_EQ(platform_clipboard_set_text("before"), kClipboardOk);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    other.take_clipboard_after(clipboard, other.server_time());
    ASSERT_EQ(other.owner(clipboard), other.window());

    ASSERT_EQ(platform_clipboard_set_text("30,40,10.5"), kClipboardOk);
    EXPECT_NE(other.owner(clipboard), other.window());
    EXPECT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "30,40,10.5");
}

}  // namespace KV_FILE_ID
