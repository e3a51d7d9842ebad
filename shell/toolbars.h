// The toolbars: Ui2ToolBar hosts a row of command buttons and follows its
// docking side (one row docked at the top or bottom, one button per row
// docked left or right); Ui2ViewerToolBar is the viewer's one toolbar (id
// 113), which spans the frame's width and shows the logo at its right end.
// Button commands take the frame's command path. Prefix Ui2.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QToolBar>

#include "shell/dialog_bars.h"

class QMainWindow;

class Ui2ToolBar : public Ui2ControlBarPreTranslateFix<QToolBar> {
public:
    explicit Ui2ToolBar(QWidget* parent = nullptr);

    // Docks the bar in the frame: at the top with CBRS_ALIGN_TOP (0x2000)
    // in `style`, else at the bottom (0x8000), left (0x1000) or right
    // (0x4000); shown with WS_VISIBLE (0x10000000).
    bool Create(QMainWindow* frame, unsigned style, int bar_id);
    int bar_id() const { return bar_id_; }

    // What a tooltip needs of the button under a point (bar coordinates).
    struct ToolInfo {
        int id = 0;
        QRect rect;
        QString text;
    };
    // The command of the button under `point`; -1 for a point beside or
    // between the buttons. `info` (may be null) gets the button's command,
    // rectangle and tooltip.
    int OnToolHitTest(const QPoint& point, ToolInfo* info) const;
    // The bar's size for an orientation: its buttons' in one row (horizontal)
    // or one column.
    virtual QSize CalcFixedLayout(bool stretch, bool horizontal) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The tooltip shown for a point (bar coordinates); empty for none.
    QString tooltip_at(const QPoint& point) const;

private:
    int bar_id_ = 0;
};

class Ui2ViewerToolBar : public Ui2ToolBar {
public:
    explicit Ui2ViewerToolBar(QWidget* parent = nullptr);
    // The whole row: width 32767 and the height the buttons need.
    QSize CalcFixedLayout(bool stretch, bool horizontal) const override;
    // Where the logo is painted: its right edge on the bar's, vertically centred.
    QRect logo_rect() const;
    QSize logo_size() const { return logo_size_; }
    // The tooltip of a point, as the frame shows it (tests).
    QString tooltip_text(const QPoint& point) const { return tooltip_at(point); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap logo_;
    QSize logo_size_;
};
