// The dialog of the image export: the picture's resolution and pixel size
// (one side follows the other while the ratio is constrained), its
// background, and the pen colours and widths it is drawn with. What OK
// accepts is remembered for the next export of the run. Prefix
// RenderImgDialog.
#pragma once

#include "app/semi_modal_dialog.h"

struct Document;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class RenderImgDialog : public Ui2SemiModalDialog {
public:
    // Paper width and height in inches: the view's size on paper. `png`:
    // the file is a PNG file, which alone can have a transparent background.
    RenderImgDialog(Document* doc, double paper_width, double paper_height, int png);
    ~RenderImgDialog() override;
    RenderImgDialog(const RenderImgDialog&) = delete;
    RenderImgDialog& operator=(const RenderImgDialog&) = delete;

    // The background flag (the colour below replaces the view's own), and
    // the colour (red, green, blue, alpha, 0..1) copied out.
    int background(double rgba[4]) const;
    // 0 when pen widths are true to scale, else the pen width in pixels:
    // negative "all equal", positive "proportional to pen 1".
    int pen_width() const;
    int pen_colour_kind() const { return pen_colour_kind_; }
    int image_width() const { return width_; }
    int image_height() const { return height_; }
    int constrain() const { return constrain_; }
    double aspect() const { return aspect_; }
    int png() const { return png_; }
    // The resolution shown: pixels per inch of the side that limits.
    int resolution() const;

    // A requested size, clamped to 1..4096; with the ratio constrained the
    // other side follows.
    void set_width(double value);
    void set_height(double value);
    // Pixels per inch of paper, the ratio constrained for the call.
    void set_resolution(double dpi);
    void set_constrain(int on) { constrain_ = on ? 1 : 0; }

    // Controls (after DoModal has made them; for tests).
    QComboBox* resolution_box() const { return resolution_; }
    QLineEdit* width_edit() const { return width_edit_; }
    QLineEdit* height_edit() const { return height_edit_; }
    QCheckBox* constrain_box() const { return constrain_box_; }
    QComboBox* background_box() const { return background_box_; }
    QComboBox* pen_colour_box() const { return pen_colour_box_; }
    QComboBox* pen_width_box() const { return pen_width_box_; }
    QLineEdit* pen_width_edit() const { return pen_width_edit_; }

    // Forgets the settings remembered by OK (tests).
    static void forget_settings();

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void OnOK() override;
    // The resolution field is rewritten from the size when it loses focus
    // holding a resolution that was taken.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void write_size_fields(bool width, bool height);
    void write_resolution_field();
    void write_pen_width_field();
    void show_pen_width_field();
    void resolution_text(const QString& text);
    // Whether a typed resolution can be taken (a number from 1 to 10000 dots
    // per inch); its value.
    bool typed_resolution(const QString& text, double* dpi) const;
    // Every shown number field holds a number within its range; else its
    // message was shown.
    bool fields_valid();

    Document* doc_;
    int png_;
    double paper_width_, paper_height_;
    int width_ = 1600, height_ = 1200;
    int constrain_ = 1;
    double aspect_ = 4.0 / 3.0;
    int pen_colour_kind_ = 1;
    int true_to_scale_ = 0;
    int pen_width_ = 0;
    int background_flag_ = 0;
    double colour_[4] = {1, 1, 1, 1};

    QComboBox* resolution_ = nullptr;
    QLineEdit* width_edit_ = nullptr;
    QLineEdit* height_edit_ = nullptr;
    QCheckBox* constrain_box_ = nullptr;
    QComboBox* background_box_ = nullptr;
    QComboBox* pen_colour_box_ = nullptr;
    QComboBox* pen_width_box_ = nullptr;
    QLineEdit* pen_width_edit_ = nullptr;
    QLabel* pen_width_label_ = nullptr;
    QString resolution_written_;  // what the dialog last wrote there
};
