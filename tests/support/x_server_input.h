// The system pointer and keyboard driven through the X server (the XTest
// extension), as a user drives them: the pointer really moves, so that
// QCursor::pos() and every pointer poll of the program see it, and the
// events come back through the window system like a user's. The X
// libraries are loaded when first used, so the test programs link no X
// library of their own. Used under Xvfb only.
#pragma once

#include <dlfcn.h>

#include <QPoint>

#include <cstdlib>

namespace kvtest {

class XServerInput {
public:
    static XServerInput& get() {
        static XServerInput input;
        return input;
    }
    // Whether the X server and its XTest extension can be reached.
    bool ok() const { return display_ != nullptr; }

    void move(QPoint global) {
        if (!ok()) return;
        motion_(display_, -1, global.x(), global.y(), 0);
        sync();
    }
    // Buttons as X numbers them: 1 left, 2 middle, 3 right.
    void button(int number, bool down) {
        if (!ok()) return;
        button_(display_, static_cast<unsigned>(number), down ? 1 : 0, 0);
        sync();
    }
    // A key by its X keysym name ("Escape", "Return", "a", "comma"...).
    void key(const char* name, bool down) {
        if (!ok()) return;
        const unsigned long sym = string_to_keysym_(name);
        const unsigned char code = keysym_to_keycode_(display_, sym);
        if (code == 0) return;
        key_(display_, code, down ? 1 : 0, 0);
        sync();
    }

private:
    using Display = void;
    XServerInput() {
        x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11_ || !xtst_) return;
        auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        sync_ = reinterpret_cast<int (*)(Display*, int)>(dlsym(x11_, "XSync"));
        string_to_keysym_ =
            reinterpret_cast<unsigned long (*)(const char*)>(dlsym(x11_, "XStringToKeysym"));
        keysym_to_keycode_ = reinterpret_cast<unsigned char (*)(Display*, unsigned long)>(
            dlsym(x11_, "XKeysymToKeycode"));
        close_ = reinterpret_cast<int (*)(Display*)>(dlsym(x11_, "XCloseDisplay"));
        motion_ = reinterpret_cast<int (*)(Display*, int, int, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeMotionEvent"));
        button_ = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeButtonEvent"));
        key_ = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeKeyEvent"));
        if (!open || !sync_ || !string_to_keysym_ || !keysym_to_keycode_ || !close_ || !motion_ ||
            !button_ || !key_)
            return;
        display_ = open(std::getenv("DISPLAY"));
    }
    ~XServerInput() {
        if (display_) close_(display_);
        // The libraries stay loaded: X keeps callbacks into them until exit.
    }
    XServerInput(const XServerInput&) = delete;
    XServerInput& operator=(const XServerInput&) = delete;
    // The server has taken the request before this returns.
    void sync() { sync_(display_, 0); }

    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    Display* display_ = nullptr;
    int (*sync_)(Display*, int) = nullptr;
    unsigned long (*string_to_keysym_)(const char*) = nullptr;
    unsigned char (*keysym_to_keycode_)(Display*, unsigned long) = nullptr;
    int (*close_)(Display*) = nullptr;
    int (*motion_)(Display*, int, int, int, unsigned long) = nullptr;
    int (*button_)(Display*, unsigned, int, unsigned long) = nullptr;
    int (*key_)(Display*, unsigned, int, unsigned long) = nullptr;
};

}  // namespace kvtest
