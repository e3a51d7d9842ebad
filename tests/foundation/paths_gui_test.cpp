/*
 * Checks path_show_compact on real Qt widgets. A path wider than its label is cut in the middle,
 * keeping its leading slash and its extension, until it fits the width. A path that fits the
 * control is shown unchanged, and a null handle is ignored.
 */
#include "foundation/paths.h"
#include "platform/window_handle.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

TEST(PathShowCompact, LongPathIsShortenedInTheMiddleToTheWidgetsWidth) {
    const std::string path = "/home/user/projects/kitchen/north wall/cabinets/upper/left/door.kvo";
    QLabel label;
    label.resize(120, 20);
    path_show_compact(platform_window_handle(&label), path);
    const QString shown = label.text();
    EXPECT_TRUE(shown.startsWith("/"));
    EXPECT_TRUE(shown.endsWith(".kvo"));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(shown), 118);

    QLineEdit edit;
    edit.resize(2000, 20);
    path_show_compact(platform_window_handle(&edit), path);
    EXPECT_EQ(edit.text().toStdString(), path);  // fits: unchanged
    path_show_compact(nullptr, path);            // no control: nothing happens
}
