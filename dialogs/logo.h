// The program's logo as the bars show it: icon 42080 (170 x 46 pixels) for
// screens of at most 119 dots per inch, 42081 (213 x 46) above; and the
// logo control that shows it centred. Prefix dlg_ / Ui2.
#pragma once

#include <QLabel>
#include <QPixmap>

class QPaintDevice;

// The logo for the device's horizontal resolution; `size` (may be null)
// receives its pixel size, 0 x 0 when it cannot be loaded.
QPixmap dlg_load_logo_icon(const QPaintDevice* device, QSize* size);
// The icon id chosen for a resolution.
int dlg_logo_icon_id(int dpi_x);
// Take `dpi_x` in place of every device's own resolution (tests; 0 returns
// to the devices').
void dlg_logo_fix_dpi(int dpi_x);

// The logo control: loads the logo for its own screen when made and sets it
// again at every size change, so it stays centred in the control; the
// image goes with the control.
class Ui2Logo : public QLabel {
public:
    explicit Ui2Logo(QWidget* parent = nullptr);
    QSize icon_size() const { return size_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap icon_;
    QSize size_;
};
