// What the plot output uses from the subsystems above it. Each function is
// defined by the subsystem that owns it; the plot code only calls it, so
// the compiler checks every call against the owner's signature and no
// include points up.
#pragma once
#include <QComboBox>
#include <QImage>
#include <QPoint>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/window_message.h"

struct Document;
struct IntPairTable;
struct PlotDevice;
class QAbstractItemView;
class QPainter;
struct ViewCamera;

//
// Drop-down lists that draw their own items: layer names, line types as
// dashed bars and pens as colour swatches with a label. The footer bar, the
// layer dialog and the plot dialogs use them. Each list can show a small
// push-button square at the start of every item (the command square): the
// owner asks cursor_in_item_square whether a click landed on it. Defined in
// dialogs/owner_drawn_combos.cpp. Prefix dlg_ for the free functions.
// Item states of the drawing functions (combine with '|').
enum : unsigned {
    kOdsSelected = 0x1,
    kOdsDisabled = 0x4,
    kOdsFocus = 0x10,
    kOdsNoFocusRect = 0x200,
    kOdsComboBoxEdit = 0x1000,  // drawn in the combo box's own field, not in the list
};

// The drop-down list of an owner-drawn combo: follows the mouse over the
// items so the command square under the cursor is drawn hot (and pushed while
// the left button is down).
class CCommandListBox : public QObject {
public:
    CCommandListBox() = default;
    // Watches the combo's list (the subclassing of the drop-down list).
    void attach(QComboBox* combo);
    QAbstractItemView* view() const { return view_; }
    // Whether the last mouse position over the list lies inside item
    // `index`'s rectangle vertically and within its leading square (as wide
    // as the item is high).
    int cursor_in_item_square(int index) const;
    // Draws the square at the start of `rect` (painter coordinates, item at
    // `item_in_list` in the list's own coordinates) and moves rect's left edge
    // past it; answers whether it is hot.
    bool draw_item_square(QPainter* painter, QRect* rect, int index, const QRect& item_in_list);
    // The last mouse position in list coordinates and the left button's
    // state, as the list's mouse events left them.
    QPoint cursor() const { return cursor_; }
    bool left_down() const { return left_down_; }
    void set_mouse(QPoint cursor, bool left_down) {
        cursor_ = cursor;
        left_down_ = left_down;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* combo_ = nullptr;
    QAbstractItemView* view_ = nullptr;
    QPoint cursor_{-1, -1};
    bool left_down_ = false;
};

// What the three combos share: the list box, the painting of the field and
// of the list items through DrawItem.
class CCommandCombo : public QComboBox {
public:
    explicit CCommandCombo(QWidget* parent = nullptr);
    ~CCommandCombo() override;
    CCommandListBox& list_box() { return list_; }
    // The command-square flag: the list items start with a push-button square.
    int command_square() const { return command_square_; }
    void set_command_square(int on) { command_square_ = on; }
    // 0 without the command-square flag; else CCommandListBox's answer.
    int cursor_in_item_square(int index) const;
    // Draws item `index` of size `size` into an image (the memory bitmap
    // that DrawItem copies to the screen); a null image for item -1.
    // `item_in_list` is the item's rectangle in the list (for the square).
    QImage render_item(int index, QSize size, unsigned state, const QRect& item_in_list = {});
    // Draws item `index` into `rect` of the painter.
    void DrawItem(QPainter* painter, const QRect& rect, int index, unsigned state,
                  const QRect& item_in_list);

protected:
    // The item's picture on a background already chosen by the state.
    virtual void draw_content(QPainter* painter, const QRect& rect, int index, unsigned state,
                              const QColor& text) = 0;
    // The pen combo box fills its own background.
    virtual bool fills_window_colour() const { return false; }
    void paintEvent(QPaintEvent* event) override;

    CCommandListBox list_;
    int unused_ = 0;
    int command_square_ = 0;
};

class CLayerComboBox : public CCommandCombo {
public:
    explicit CLayerComboBox(int command_square, QWidget* parent = nullptr);

protected:
    void draw_content(QPainter* painter, const QRect& rect, int index, unsigned state,
                      const QColor& text) override;

private:
    int text_indent_ = 0;
};

class CLinetypeCombo : public CCommandCombo {
public:
    explicit CLinetypeCombo(int command_square, QWidget* parent = nullptr);
    // Empties its list when it goes.
    ~CLinetypeCombo() override;
    // One entry per line type of the table (item data: the type's number).
    void fill();
    // Selection index + 1; 1 when nothing is selected.
    int selected_linetype() const;
    // Entry n - 1 for n in 1..count, else entry 0.
    void select_linetype(int n);
    int text_indent() const { return text_indent_; }

protected:
    void draw_content(QPainter* painter, const QRect& rect, int index, unsigned state,
                      const QColor& text) override;

private:
    int text_indent_ = 0;
};

class CPenComboBox_kvd : public CCommandCombo {
public:
    explicit CPenComboBox_kvd(QWidget* parent = nullptr);
    void set_document(Document* doc) { doc_ = doc; }
    // 1: no label; 2: the number; 3: "Pen n" when it fits; 4: with the width.
    void set_label_mode(int mode);
    int label_mode() const { return label_mode_; }
    const QString& label_text() const { return label_text_; }
    // 1 screen, 2 plotter, 3 both; + 8: the other layout of both.
    void set_colour_mode(int mode) { colour_mode_ = mode; }
    int colour_mode() const { return colour_mode_; }
    // The 20 entries "1".."20" (item data: the pen's number).
    void fill();
    // Entry n - 1 for n in 1..20, else entry 0.
    void select_pen(int n);
    static int index_to_pen(int index) { return index < 0 ? 1 : index + 1; }
    // The label of pen `pen` for a text `width` pixels wide.
    QString item_label(int pen, int width, bool in_field) const;

protected:
    void draw_content(QPainter* painter, const QRect& rect, int index, unsigned state,
                      const QColor& text) override;
    bool fills_window_colour() const override { return true; }

private:
    int label_mode_ = 3;
    QString label_text_;
    int colour_mode_ = 1;
    Document* doc_ = nullptr;
};

// ---- parts lists (partslist/) -----------------------------------------------------------

// The table on a plot sheet:
// Draws the parts-list table of viewport col of sheet row through the
// device. 0, or negative when nothing was drawn.
int pl_plot_list_table(PlotDevice* dev, int row, int col);
// The width of the table of viewport col of sheet row: the sum of its list's
// column widths, plot units; 0 without a list.
double plot_partslist_table_width(Document* doc, int row, int col);
// Its height as laid out with its rows up to the viewport's maximum height,
// plot units; -1 without a list.
double plot_partslist_table_height_measured(Document* doc, int row, int col);

// ---- dialogs (dialogs/) -----------------------------------------------------------------

// The file dialog:
// The save dialog for a file type (28: the image files) starting in
// remembered folder `slot`, proposing `initial_name`: the number of files
// chosen (0 when cancelled), with the path (260 bytes) and, when `title` is
// given, the file's name (256 bytes).
int dlg_file_save(int slot, const char* initial_name, int type, char* path, char* title);
// The file of the last choice was not written: its slot gets back the
// folder it held before, so that the next dialog starts where writing
// last worked.
void dlg_file_choice_failed();

// The viewport properties dialog:
// Runs CPlotSectionProp over the (sheet row, viewport col) pairs: the scale
// shown (a factor for a perspective view), the first viewport's display
// flags and kind. 1 OK, 2 Cancel. Changes reach the viewports while it runs.
int dlg_plot_section_prop(Document* doc, const IntPairTable* viewports, int scale_is_factor,
                          double scale, int flags, int kind);

// ---- the program's shell (shell/) -------------------------------------------------------
int ui2_is_plot_mode();
// The main frame's plot view window (the target of its private messages), or null.
WindowHandle ui2_plot_view_window();
WindowHandle ui2_active_view_window();
uint32_t* ui2_view_display_flags();
int ui2_view_is_four_pane();
ViewCamera* ui2_view_camera();
ViewCamera* ui2_view_pane_camera(int pane);
void ui2_view_camera_type(int* type, int* four);
// op -1 copies the text into text (size bytes, cut at a whole character);
// op 0 clears it; op 1 switches the feedback on and stores text; any other
// positive op only redraws. 0, or -1 for a null text where one is needed.
int ui2_cursor_feedback_text(int op, char* text, size_t size);
