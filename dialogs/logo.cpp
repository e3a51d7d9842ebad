// The logo icons (see logo.h): drawn by tools/make_icons, compiled in with
// the command icons.
#include "dialogs/logo.h"

#include <QPaintDevice>
#include <QResizeEvent>
#include <QString>

namespace {
// Resolution set by dlg_logo_fix_dpi; 0 means each device's own resolution is used.
int g_fixed_dpi = 0;
}  // namespace

int dlg_logo_icon_id(int dpi_x) {
    return dpi_x > 119 ? 42081 : 42080;
}

void dlg_logo_fix_dpi(int dpi_x) {
    // Negative values also become 0, which returns to the devices' resolution.
    g_fixed_dpi = dpi_x > 0 ? dpi_x : 0;
}

QPixmap dlg_load_logo_icon(const QPaintDevice* device, QSize* size) {
    Q_INIT_RESOURCE(icons);
    // A fixed resolution wins over the device's; with neither, the default of 96 picks icon 42080.
    const int dpi = g_fixed_dpi ? g_fixed_dpi : device ? device->logicalDpiX() : 96;
    QPixmap logo(QString(":/icons/logo_%1.png").arg(dlg_logo_icon_id(dpi)));
    if (size) *size = logo.isNull() ? QSize(0, 0) : logo.size();
    return logo;
}

Ui2Logo::Ui2Logo(QWidget* parent) : QLabel(parent) {
    setObjectName("Ui2Logo");
    setAlignment(Qt::AlignCenter);
    icon_ = dlg_load_logo_icon(this, &size_);
    setPixmap(icon_);
}

void Ui2Logo::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Set again after the base resize, so the label centres the same pixmap at the new size.
    setPixmap(icon_);
}
