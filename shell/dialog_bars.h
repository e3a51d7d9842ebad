// The frame's dialog bars: rows of controls made from a template. The
// header bars over the 3D view and the plot view (the viewer's two, which
// the frame creates, and the modelling edition's, which it only holds), the
// parts-list header bar, the footer bar with the unit, scale, layer,
// line-type and pen selectors, and the vertical menu with the logo. A bar
// object exists with the frame; its controls exist once CreateFromTemplate
// made them. The placement rules are pure functions. Prefix ui2_ / Ui2.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/command_ids.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
struct Document;

// ---- placement and paging rules ---------------------------------------------------------

// One control's horizontal span: left edge and right edge (exclusive).
struct Ui2Span {
    int x;
    int right;
};
// A header bar of width cx divides it among its n children: w = cx / n, child k
// from floor(p + 0.5) to floor(p + w + 0.5) with p = k * w. Empty for n 0.
std::vector<Ui2Span> ui2_bar_child_spans(int n, int cx);
// The first sheet the seven sheet buttons show, of n sheets with sheet c current.
int ui2_plot_bar_first_sheet(int n, int c);
// The first list the fifteen list buttons show, of n lists with list c current.
int ui2_list_bar_first_list(int n, int c);
// The zoom percentage of zoom buttons 42124..42133; 0 for any other id.
double ui2_plot_zoom_percent(int button);

// A button label as it fits `width`, measured by `advance`: the whole label
// when it fits; otherwise its start and its end around an ellipsis ("Sh…w+"),
// always with its state suffix (a last "+" or "-"). Of the cuts that fit,
// the one keeping the most characters that could not also be a cut of any
// of the `others` (the bar's other labels), split evenly with the larger
// part at the start, and keeping the first letter where such a cut can;
// without such a cut the widest that fits, and at the least the ellipsis and
// the suffix.
QString ui2_bar_label_cut(const QString& label, const std::vector<QString>& others, int width,
                          const std::function<int(const QString&)>& advance);

// A control's rectangle in the footer bar (right and bottom exclusive).
struct Ui2FooterCell {
    int id;
    int left, top, right, bottom;
};
// The footer bar's controls for a width cx and row height row: the left half
// ((cx + 1) / 2) holds 41864 (a quarter of the width) and the edit 41863 in
// the first row and 41865 in the second; the right half five equal columns
// (rounded to whole pixels) with the combos 1022, 1092, 1031, 2323, 4003 in
// the first row and the labels 41870..41874 under them.
std::vector<Ui2FooterCell> ui2_footer_layout(int cx, int row);
// The right-pointing arrow drawn before the text of 41864: its seven corners
// in a square of side s, vertically centred in a rectangle of the given top
// and height and indented from its left by the same margin.
std::array<QPoint, 7> ui2_footer_arrow(int left, int top, int height, int s);

// ---- the bars ---------------------------------------------------------------------------

// A control of a bar template: its id and text (a string-table id, or a fixed
// text when text_id is 0; null: no text).
struct Ui2BarControl {
    int id;
    int text_id;
    const char* text;
};

// A button of a bar. Its label, when wider than the button, is shown cut in
// the middle so that it keeps its state and stays apart from the bar's other
// labels (ui2_bar_label_cut); text() keeps the whole label, which is then the
// button's tooltip.
class Ui2BarButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The label as it reads ("&&" as "&", a single "&" only marks a letter).
    QString label() const;
    // The label as the button shows it at its present width.
    QString shown_text() const;
    // The tooltip of a cut label: the whole label; empty while it shows whole.
    QString cut_tip() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// The dialog bar: its controls are made from a template table by
// CreateFromTemplate. Buttons whose ids are commands go to the frame's
// command routing unless the bar handles them itself (OnButton).
class Ui2DialogBar : public QWidget {
public:
    // alignment: Qt::AlignTop, AlignBottom or AlignRight (the bar's docking side).
    Ui2DialogBar(int template_id, Qt::Alignment alignment, QWidget* parent = nullptr);
    ~Ui2DialogBar() override;

    // Makes the controls as children of the bar, the bar a child of `parent`
    // with id `bar_id`, then runs OnInitDialog. Shown when `visible`.
    virtual bool CreateFromTemplate(QWidget* parent, int bar_id, bool visible = true);
    bool created() const { return created_; }
    int template_id() const { return template_id_; }
    int bar_id() const { return bar_id_; }
    Qt::Alignment alignment() const { return alignment_; }
    // The control of an id; null when the bar has none.
    QWidget* control(int id) const;
    QAbstractButton* button(int id) const;
    // The bar's direct child controls, in the order they were made.
    std::vector<QWidget*> controls() const;
    // The command-UI update: the state of each control whose id has an
    // update handler. The frame's idle pass calls it while the bar is shown.
    virtual void OnUpdateCmdUI(Document* doc);

protected:
    // The template's controls, in their window order.
    virtual std::vector<Ui2BarControl> template_controls() const = 0;
    // A control of the template that is not a push button (footer, menu).
    virtual QWidget* make_control(const Ui2BarControl& c);
    virtual void OnInitDialog() {}
    // A click on button `id`; the default sends the id to the frame.
    virtual void OnButton(int id);

    // Header bars: one row as high as the reference button, children of equal width.
    void make_header(int reference_id);
    void resizeEvent(QResizeEvent* event) override;
    void layout_header();

private:
    int template_id_;
    Qt::Alignment alignment_;
    int bar_id_ = 0;
    bool created_ = false;
    bool header_ = false;
};

// A docked bar shows its tooltips and fly-by texts even while the frame is
// not the active window; a floating one behaves as its base.
template <class Base>
class Ui2ControlBarPreTranslateFix : public Base {
public:
    template <class... Args>
    explicit Ui2ControlBarPreTranslateFix(Args&&... args) : Base(std::forward<Args>(args)...) {
        this->setAttribute(Qt::WA_AlwaysShowToolTips);
    }
};

// The header bar over the 3D view (template 41913): the 14 view buttons, the
// last five of which show their state ("Shaded+", "Material-").
class Ui2ViewerKopfBar : public Ui2ControlBarPreTranslateFix<Ui2DialogBar> {
public:
    explicit Ui2ViewerKopfBar(QWidget* parent = nullptr);

protected:
    std::vector<Ui2BarControl> template_controls() const override;
    void OnInitDialog() override;
};

// The modelling edition's header bar (template 41886): the view buttons and
// grid, points, reference points and previous view.
class Ui2KopfBar : public Ui2ControlBarPreTranslateFix<Ui2DialogBar> {
public:
    explicit Ui2KopfBar(QWidget* parent = nullptr);

protected:
    std::vector<Ui2BarControl> template_controls() const override;
    void OnInitDialog() override;
};

// A bar whose buttons page through numbered items around the current one
// (plot sheets, parts lists); the current item shows in a bold font.
class Ui2PagedBar : public Ui2DialogBar {
public:
    using Ui2DialogBar::Ui2DialogBar;
    // The first item shown (0 before the first refresh).
    int first_shown() const { return first_; }
    // Shows items first..first+k of n with c current; `name` gives item s's
    // text. The focus follows the item a focused item button showed.
    void refresh_items(int n, int c, const std::function<QString(int)>& name);
    const QFont& bold_font() const { return bold_; }

protected:
    // The item buttons: ids first_button .. first_button + shown - 1; a focus
    // on ids up to focus_last counts as a focus on an item button.
    virtual int first_button() const = 0;
    virtual int shown_buttons() const = 0;
    virtual int focus_last() const = 0;
    virtual int first_item(int n, int c) const = 0;
    void OnInitDialog() override;
    int first_ = 0;
    QFont bold_;
};

// The header bar over the plot view (template 41914): page, all, zoom, the
// three zoom steps, the sheet menu and seven sheet buttons.
class Ui2ViewerKopfBarPlot : public Ui2PagedBar {
public:
    explicit Ui2ViewerKopfBarPlot(QWidget* parent = nullptr);
    void OnUpdateCmdUI(Document* doc) override;

protected:
    Ui2ViewerKopfBarPlot(int template_id, QWidget* parent);
    std::vector<Ui2BarControl> template_controls() const override;
    void OnInitDialog() override;
    void OnButton(int id) override;
    int first_button() const override { return 42135; }
    int shown_buttons() const override { return 7; }
    int focus_last() const override { return 42144; }
    int first_item(int n, int c) const override { return ui2_plot_bar_first_sheet(n, c); }
    virtual int reference_button() const { return kCmdRefreshActiveSheet; }

private:
    void sheet_button(int id);
    void change_menu();
};

// The modelling edition's plot header bar (template 42121): as the viewer's,
// with previous and next view.
class Ui2KopfBarPlot : public Ui2ViewerKopfBarPlot {
public:
    explicit Ui2KopfBarPlot(QWidget* parent = nullptr);

protected:
    std::vector<Ui2BarControl> template_controls() const override;
    int reference_button() const override { return kCmdPreviousPlotView; }
};

// The parts-list header bar (template 44021): the list menu and fifteen
// list buttons.
class Ui2KopfBarSl : public Ui2PagedBar {
public:
    explicit Ui2KopfBarSl(QWidget* parent = nullptr);
    void OnUpdateCmdUI(Document* doc) override;

protected:
    std::vector<Ui2BarControl> template_controls() const override;
    void OnInitDialog() override;
    void OnButton(int id) override;
    int first_button() const override { return 44023; }
    int shown_buttons() const override { return 15; }
    int focus_last() const override { return 44042; }
    int first_item(int n, int c) const override { return ui2_list_bar_first_list(n, c); }

private:
    void change_menu();
};

// Refreshes the sheet and list buttons from the Document.
void ui2_plot_bar_refresh(Ui2ViewerKopfBarPlot* bar);
void ui2_list_bar_refresh(Ui2KopfBarSl* bar);

// The footer bar (template 41862): unit, scale, layer, line-type and pen
// selectors over labels, an edit and two texts, in two rows.
class Ui2FussBar : public Ui2ControlBarPreTranslateFix<Ui2DialogBar> {
public:
    explicit Ui2FussBar(QWidget* parent = nullptr);
    ~Ui2FussBar() override;
    void OnUpdateCmdUI(Document* doc) override;
    QComboBox* combo(int id) const;
    int row_height() const { return row_; }
    // 1: the modelling menus' context actions; 2: the line type's other one.
    int mode() const { return mode_; }
    void set_mode(int mode) { mode_ = mode; }
    // The fill of the arrow before 41864: the screen colour of the pen the
    // Document's tenth overlay setting names.
    QColor brush_colour() const { return brush_; }
    // A combo's item chosen by the user (what the combo's activation runs).
    void select(int combo_id, int index);
    // The context menu of a combo.
    void context_menu(int combo_id);
    // The global scale-list-changed flag: -1 only reads.
    static int scale_list_changed(int value);

protected:
    std::vector<Ui2BarControl> template_controls() const override;
    QWidget* make_control(const Ui2BarControl& c) override;
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fill_units();
    void fill_scales();
    void fill_layers();
    void fill_line_types();
    void fill_pens();
    void select_current_scale();
    bool initialised_ = false;
    int row_ = 0;
    int mode_ = 1;
    QColor brush_;
};

// The vertical menu (template 41883): the logo and the menu's texts.
class Ui2VertikalMenue : public Ui2ControlBarPreTranslateFix<Ui2DialogBar> {
public:
    explicit Ui2VertikalMenue(QWidget* parent = nullptr);
    ~Ui2VertikalMenue() override;
    bool initialised() const { return initialised_; }
    QWidget* logo() const { return logo_; }
    // Destroys every control but the logo (the bar's destruction).
    void OnDestroy();

protected:
    std::vector<Ui2BarControl> template_controls() const override;
    QWidget* make_control(const Ui2BarControl& c) override;
    void OnInitDialog() override;

private:
    bool initialised_ = false;
    QWidget* logo_ = nullptr;
    std::array<QFont, 5> fonts_;
};

// The colours of the project tree's texts: grey 0x666666, and the screen
// colour of the pen the Document's tenth overlay setting names (each
// component times 255, truncated), both as 0x00BBGGRR.
uint32_t ui2_grey_text_colour();
uint32_t ui2_current_pen_colour();
