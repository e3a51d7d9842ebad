// The clipboard with a GUI application: the text arrives as plain text.
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

TEST(ClipboardGui, SetsPlainText) {
    ASSERT_EQ(platform_clipboard_set_text("5' 3 1/2 \xC3\xA4"), kClipboardOk);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("5' 3 1/2 \xC3\xA4"));
    EXPECT_EQ(platform_clipboard_set_text(nullptr), kClipboardNoText);
}

}  // namespace
