// The logo icons (see logo_icon.h): drawn by tools/make_icons, compiled in
// with the command icons.
#include "dialogs/logo_icon.h"

#include <QPaintDevice>
#include <QString>

int dlg_logo_icon_id(int dpi_x) {
    return dpi_x > 119 ? 42081 : 42080;
}

QPixmap dlg_load_logo_icon(const QPaintDevice* device, QSize* size) {
    Q_INIT_RESOURCE(icons);
    const int dpi = device ? device->logicalDpiX() : 96;
    QPixmap logo(QString(":/icons/logo_%1.png").arg(dlg_logo_icon_id(dpi)));
    if (size) *size = logo.isNull() ? QSize(0, 0) : logo.size();
    return logo;
}

Ui2Logo::Ui2Logo(QWidget* parent) : QLabel(parent) {
    setObjectName("Ui2Logo");
    setAlignment(Qt::AlignCenter);
    setPixmap(dlg_load_logo_icon(this, &size_));
}
