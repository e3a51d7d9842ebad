// Screen metrics from the primary QScreen (see screen_metrics.h).
#include "platform/screen_metrics.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr double kCursorLogicalHeight = 32.0;
constexpr double kDefaultDpi = 96.0;

// 0 means no override. The override function stores only positive values, so each of these is 0 or
// above.
double g_cursor_height = 0.0;
double g_dpi_y = 0.0;

const QScreen* primary_screen() {
    // Without a QGuiApplication (a plain QCoreApplication, or none) the screen is not asked for,
    // and both metrics fall back to their defaults.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::primaryScreen();
}

}  // namespace

double platform_screen_cursor_height() {
    if (g_cursor_height > 0.0) return g_cursor_height;
    const QScreen* screen = primary_screen();
    // For example, a device pixel ratio of 2 gives 32 × 2 = 64 pixels.
    return kCursorLogicalHeight * (screen ? screen->devicePixelRatio() : 1.0);
}

double platform_screen_dpi_y() {
    if (g_dpi_y > 0.0) return g_dpi_y;
    const QScreen* screen = primary_screen();
    return screen ? screen->logicalDotsPerInchY() : kDefaultDpi;
}

void platform_screen_metrics_override(double cursor_height, double dpi_y) {
    g_cursor_height = cursor_height > 0.0 ? cursor_height : 0.0;
    g_dpi_y = dpi_y > 0.0 ? dpi_y : 0.0;
}
