// Fitting rectangles and windows into a monitor's work area, check-box
// images and control fonts (see command_images.h).
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include "shell/command_images.h"

// `shift` moves all four edges together, so the size is kept. Right and bottom are corrected
// first, then left and top, so a rectangle larger than the area ends on its left and top edges.
// For example, area 0..100 and rect 50..170: shifted by -70 to -20..100, then by +20 to 0..120,
// and with `clip` cut to 0..100.
void ui2_fit_rect_to_area(Ui2Rect* r, const Ui2Rect& area, int clip) {
    if (!r) return;
    auto shift = [r](int dx, int dy) {
        r->left += dx;
        r->right += dx;
        r->top += dy;
        r->bottom += dy;
    };
    if (r->right > area.right) shift(area.right - r->right, 0);
    if (r->bottom > area.bottom) shift(0, area.bottom - r->bottom);
    if (r->left < area.left) shift(area.left - r->left, 0);
    if (r->top < area.top) shift(0, area.top - r->top);
    // Clipping only trims the right and bottom edges, after the shifts.
    if (clip) {
        if (r->right > area.right) r->right = area.right;
        if (r->bottom > area.bottom) r->bottom = area.bottom;
    }
}

int ui2_fit_rect_to_monitor(Ui2Rect* rect, QScreen* monitor, int clip) {
    if (!monitor || !rect) return -1;
    // The available geometry leaves out screen areas reserved by the desktop. Right and bottom are
    // built as left + width, an exclusive edge, unlike QRect::right().
    const QRect a = monitor->availableGeometry();
    ui2_fit_rect_to_area(rect, {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()},
                         clip);
    return 0;
}

int ui2_move_window_onto_monitor(QWidget* window, const QRect& rect, int clip) {
    if (!window) return -1;
    QScreen* screen = nullptr;
    // Screen choice, in order: the parent's screen, then the screen under the rectangle's centre,
    // then the primary screen.
    if (QWidget* parent = window->parentWidget()) screen = parent->screen();
    if (!screen) screen = QGuiApplication::screenAt(rect.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Converted to exclusive right and bottom edges; setGeometry below turns them back into width
    // and height.
    Ui2Rect r{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    const int rc = ui2_fit_rect_to_monitor(&r, screen, clip);
    // Fails only when not even a primary screen exists.
    if (rc < 0) return rc;
    window->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    window->update();
    return 0;
}

std::vector<QPixmap> ui2_create_checkbox_image_list(QWidget* window) {
    QStyle* style = window ? window->style() : nullptr;
    if (!style) return {};
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, window);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, window);
    if (w <= 0 || h <= 0) return {};
    // Unchecked, unchecked, checked, mixed and unchecked disabled; the first
    // is the spare that state index 0 never shows.
    const QStyle::State states[5] = {
        QStyle::State_Enabled | QStyle::State_Off, QStyle::State_Enabled | QStyle::State_Off,
        QStyle::State_Enabled | QStyle::State_On, QStyle::State_Enabled | QStyle::State_NoChange,
        QStyle::State_Off};
    // The vector's index is the check state's image index, so the order of `states` must be kept.
    std::vector<QPixmap> images;
    for (QStyle::State state : states) {
        QPixmap pixmap(w, h);
        // Any pixmap that cannot be allocated makes the whole list empty.
        if (pixmap.isNull()) return {};
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        QStyleOptionButton option;
        // Takes palette, font and direction from the window; the rectangle and state are then
        // overwritten.
        option.initFrom(window);
        option.rect = QRect(0, 0, w, h);
        option.state = state;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, window);
        images.push_back(pixmap);
    }
    return images;
}

void ui2_set_control_font_height(QWidget* control, int height) {
    // A height of 0 leaves the font unchanged, and a negative height counts as its size. For
    // example, -12 gives 12 pixels.
    if (!control || height == 0) return;
    QFont font = control->font();
    font.setPixelSize(height < 0 ? -height : height);
    control->setFont(font);
    control->update();
}
