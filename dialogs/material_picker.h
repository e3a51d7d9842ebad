// The thumbnail picker: a dialog that pages through the items of an image
// source as a grid of pictures with their names underneath and closes with
// the item the user clicks. CMiniUI and CKugelMat (the material picker, 4
// rows of 5) are declared where the model runs them (model/services_used.h);
// their window is CMiniUIWindow. CDIBitmap draws a source's 24-bit pictures;
// an item without a picture is drawn by its source, whose device is the
// grid's QPainter.
// Prefix C.
#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "app/semi_modal_dialog.h"

class CMiniImage;
class QPainter;
class QPushButton;
class QSpinBox;

// A cell of the grid and the room of its name.
inline constexpr int kPickerCellWidth = 172;
inline constexpr int kPickerCellHeight = 128;
inline constexpr int kPickerLabelWidth = 162;
inline constexpr int kPickerLabelHeight = 17;

// Rows, columns, pitches and inset of a picker's grid.
struct PickerGeometry {
    int rows = 4;
    int columns = 5;
    int column_pitch = 182;
    int row_pitch = 173;
    int inset = 10;
};

// A 24-bit picture of a caller's pixels (rows top-down, 3 bytes a pixel in
// blue, green, red order, tightly packed). A width that is no multiple of 4
// pixels is padded to the next one with the fill colour (a copy is made);
// otherwise the caller's pixels are drawn as they are.
class CDIBitmap {
public:
    CDIBitmap(const uint8_t* pixels, int width, int height, QRgb fill);
    // The padded width and the height.
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    bool owns_copy() const { return !copy_.empty(); }
    const QImage& image() const { return image_; }
    void draw(QPainter* painter, int x, int y) const;

private:
    std::vector<uint8_t> copy_;
    QImage image_;
};

// The grid area: paints the page's cells, follows the pointer with a red
// frame and picks the clicked item.
class CMiniUIWindow;
class CPickerGrid : public QWidget {
public:
    CPickerGrid(CMiniUIWindow* owner, const PickerGeometry& geometry);
    // The cell's rectangle; the slot under a point (-1 none).
    QRect cell_rect(int slot) const;
    int slot_at(const QPoint& point) const;
    QLabel* label(int slot) const { return labels_[slot]; }
    int highlighted() const { return highlighted_; }
    void clear_highlight();
    // Shows the names under the current page's items.
    void show_labels();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CMiniUIWindow* owner_;
    PickerGeometry g_;
    std::vector<QLabel*> labels_;
    int highlighted_ = -1;
};

class CMiniUIWindow : public Ui2SemiModalDialog {
public:
    CMiniUIWindow(CMiniImage* source, const PickerGeometry& geometry, const char* caption,
                  QWidget* owner);

    int page() const { return page_; }
    int page_count() const { return page_count_; }
    int selected_index() const { return selected_; }
    int items_per_page() const { return g_.rows * g_.columns; }
    int item_count() const;
    CMiniImage* source() const { return source_; }
    bool painting() const { return painting_ != 0; }
    void set_painting(int on) { painting_ = on; }
    CPickerGrid* grid() const { return grid_; }
    QPushButton* previous_button() const { return previous_; }
    QPushButton* next_button() const { return next_; }
    QPushButton* goto_button() const { return goto_; }
    QSpinBox* page_spin() const { return spin_; }

    // The paging buttons: the next page (the last wraps to the first), the
    // previous one (the first wraps to the last), and the spin's page.
    void next_page();
    void previous_page();
    void goto_page();
    // The item of a slot on the current page was clicked: it is chosen.
    void choose(int index);
    void set_selected(int index) { selected_ = index; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    void setup_pages();
    void show_page(int page);

    CMiniImage* source_;
    PickerGeometry g_;
    const char* caption_;
    int page_ = 0;
    int page_count_ = 0;
    int selected_ = -1;
    int painting_ = 0;
    CPickerGrid* grid_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* goto_ = nullptr;
    QSpinBox* spin_ = nullptr;
};
