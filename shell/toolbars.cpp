// The toolbars (see toolbars.h).
#include "shell/toolbars.h"

#include <QActionEvent>
#include <QHelpEvent>
#include <QMainWindow>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

#include "dialogs/logo.h"
#include "shell/cmd_ui_updater.h"
#include "shell/command_images.h"
#include "shell/main_frame.h"

// =============================================================================
// Ui2ToolBar
// =============================================================================

Ui2ToolBar::Ui2ToolBar(QWidget* parent) : Ui2ControlBarPreTranslateFix<QToolBar>(parent) {
    setObjectName("Ui2ToolBar");
    // Neither movable nor floatable; the bar stays where Create docks it.
    setMovable(false);
    setFloatable(false);
    // The buttons are flat; the bar paints its own ground.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool Ui2ToolBar::Create(QMainWindow* frame, unsigned style, int bar_id) {
    if (!frame) return false;
    bar_id_ = bar_id;
    // The bar id is also kept as the "kv_window_id" property.
    setProperty("kv_window_id", bar_id);
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    // The tests run top first, so several alignment bits resolve to the earliest match, and no
    // alignment bit also gives the top.
    if (style & 0x2000)
        area = Qt::TopToolBarArea;
    else if (style & 0x8000)
        area = Qt::BottomToolBarArea;
    else if (style & 0x1000)
        area = Qt::LeftToolBarArea;
    else if (style & 0x4000)
        area = Qt::RightToolBarArea;
    frame->addToolBar(area, this);
    // Visibility follows only the WS_VISIBLE bit of `style`.
    setVisible((style & 0x10000000u) != 0);
    return true;
}

int Ui2ToolBar::OnToolHitTest(const QPoint& point, ToolInfo* info) const {
    // Only tool buttons with a default action count. Empty space, other widgets and separators
    // give -1.
    auto* button = qobject_cast<QToolButton*>(childAt(point));
    QAction* action = button ? button->defaultAction() : nullptr;
    if (!action || action->isSeparator()) return -1;
    const int id = ui2_action_command(action);
    if (info) {
        info->id = id;
        // The button's geometry, in bar coordinates like `point`.
        info->rect = button->geometry();
        info->text = action->toolTip();
    }
    return id;
}

QSize Ui2ToolBar::CalcFixedLayout(bool, bool horizontal) const {
    // The buttons one after another along the orientation, side by side across it.
    int along = 0;
    int across = 0;
    // Actions that are hidden or have no widget are skipped. For example, horizontal buttons of
    // 24x22 and 30x22 give along 54 and across 22, before margins.
    for (QAction* a : actions()) {
        const QWidget* w = widgetForAction(a);
        if (!w || !a->isVisible()) continue;
        const QSize s = w->sizeHint();
        along += horizontal ? s.width() : s.height();
        across = std::max(across, horizontal ? s.height() : s.width());
    }
    const QMargins m = contentsMargins();
    return horizontal ? QSize(along + m.left() + m.right(), across + m.top() + m.bottom())
                      : QSize(across + m.left() + m.right(), along + m.top() + m.bottom());
}

void Ui2ToolBar::actionEvent(QActionEvent* event) {
    // The base class runs first so the action's button exists when it is looked up.
    QToolBar::actionEvent(event);
    // The buttons' tooltips come from the bar (with the accelerator's name).
    if (event->type() == QEvent::ActionAdded)
        if (QWidget* w = widgetForAction(event->action())) w->installEventFilter(this);
}

QString Ui2ToolBar::tooltip_at(const QPoint& point) const {
    ToolInfo info;
    const int id = OnToolHitTest(point, &info);
    if (id < 0) return {};
    return ui2_tooltip_with_accelerator(id, info.text);
}

bool Ui2ToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* help = static_cast<QHelpEvent*>(event);
        // The event position is relative to the button; it is mapped into bar coordinates because
        // OnToolHitTest looks up the child on the bar.
        const QString text = w ? tooltip_at(w->mapTo(this, help->pos())) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, w);
        // Every tooltip event is consumed, so Qt's own tooltip never shows; an empty text hides
        // any shown one.
        return true;
    }
    return QToolBar::eventFilter(watched, event);
}

void Ui2ToolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const QColor face = palette().color(QPalette::Button);
    if (isFloating()) {
        // Floating: only the face, from the second row to two rows above the bottom.
        p.fillRect(r.adjusted(0, 1, 0, -2), face);
        return;
    }
    p.fillRect(r, face);
    p.setPen(palette().color(QPalette::Dark));
    // The outline is drawn one pixel in from the right and bottom, because a pen-drawn rectangle
    // covers one pixel more than its size.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// =============================================================================
// Ui2ViewerToolBar
// =============================================================================

Ui2ViewerToolBar::Ui2ViewerToolBar(QWidget* parent) : Ui2ToolBar(parent) {
    setObjectName("Ui2ViewerToolBar");
    // The logo for this screen, at its own size.
    logo_ = dlg_load_logo_icon(this, &logo_size_);
    // Expands horizontally so the bar can span the frame.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize Ui2ViewerToolBar::CalcFixedLayout(bool stretch, bool horizontal) const {
    // 0x7fff is 32767; only the height comes from the buttons.
    return QSize(0x7fff, Ui2ToolBar::CalcFixedLayout(stretch, horizontal).height());
}

QRect Ui2ViewerToolBar::logo_rect() const {
    const QRect r = rect();
    // rect() starts at 0, so right() + 1 is the width and the logo's right edge meets the bar's.
    // For example, a 40-pixel bar and a 32-pixel logo give y = 4.
    return QRect(r.right() + 1 - logo_size_.width(), (r.bottom() + 1 - logo_size_.height()) / 2,
                 logo_size_.width(), logo_size_.height());
}

void Ui2ViewerToolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    // The face from the second row down, the top row in the shadow colour.
    p.fillRect(r.adjusted(0, 1, 0, 0), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    // Nothing is drawn when no logo was loaded.
    if (!logo_.isNull()) p.drawPixmap(logo_rect().topLeft(), logo_);
}
