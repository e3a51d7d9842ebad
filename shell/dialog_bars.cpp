// The frame's dialog bars (see dialog_bars.h).
#include "shell/dialog_bars.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/command_exec.h"
#include "app/platform_helpers.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "dialogs/logo.h"
#include "foundation/command_ids.h"
#include "foundation/degree_math.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "model/layers.h"
#include "model/line_types.h"
#include "model/pens.h"
#include "model/scales_images.h"
#include "model/unit_change.h"
#include "partslist/list_defs.h"
#include "partslist/list_window.h"
#include "platform/data_text.h"
#include "platform/popup_menu.h"
#include "plot/plot_sheets.h"
#include "plot/services_used.h"
#include "projectfile/services_used.h"
#include "shell/cmd_ui_updater.h"
#include "shell/command_images.h"

namespace {

// Converts the string-table entry for id, as string_load_resource returns it, from UTF-8.
QString text_of(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// A control's caption is its string-table entry when text_id is nonzero, else its literal text,
// else a null QString.
QString control_text(const Ui2BarControl& c) {
    if (c.text_id) return text_of(c.text_id);
    return c.text ? QString::fromUtf8(c.text) : QString();
}

// Reads the id that CreateFromTemplate stores in the "kv_control" property; a null widget, or one
// without the property, gives 0.
int control_id(const QWidget* w) {
    return w ? w->property("kv_control").toInt() : 0;
}

// The 14 view buttons of the 3D header bars, in their order.
const Ui2BarControl kViewButtons[] = {
    {kCmdTopView, 16958, nullptr},
    {kCmdFrontView, 16959, nullptr},
    {kCmdSideView, 16960, nullptr},
    {kCmdOppositeFrontView, 25000, nullptr},
    {kCmdOppositeSideView, 25001, nullptr},
    {kCmdFourPanes, 16961, nullptr},
    {kCmdAxonometry, 16968, nullptr},
    {kCmdPerspective, 16969, nullptr},
    {kCmdZoomRectangle, 16989, nullptr},
    {kCmdSolid, 16975, nullptr},
    {kCmdEdges, 16971, nullptr},
    {kCmdShaded, 16972, nullptr},
    {kCmdShadowPlane, 24060, nullptr},
    {kCmdMaterials, 24262, nullptr},
};

// Page, all, zoom and the three zoom steps of the plot header bars, then the
// sheet menu and the seven sheet buttons (emptied).
std::vector<Ui2BarControl> plot_controls(bool modelling) {
    // With modelling the previous and next plot view buttons come first, which makes 16 controls;
    // without them there are 14.
    std::vector<Ui2BarControl> c;
    if (modelling) {
        c.push_back({kCmdPreviousPlotView, 24078, nullptr});
        c.push_back({kCmdNextPlotView, 24079, nullptr});
    }
    c.push_back({kCmdRefreshActiveSheet, 24266, nullptr});
    c.push_back({kCmdFitViewports, 24267, nullptr});
    c.push_back({kCmdPlotZoomRectangle, 16989, nullptr});
    // The zoom steps carry literal texts, not string ids; ui2_plot_zoom_percent maps 42124, 42125
    // and 42126 to these same percentages.
    c.push_back({42124, 0, "100 %"});
    c.push_back({42125, 0, " 50 %"});
    c.push_back({42126, 0, " 25 %"});
    c.push_back({42134, 13703, nullptr});
    // Seven sheet buttons, 42135 to 42141, start with empty text; refresh_items later writes the
    // sheet names into them.
    for (int id = 42135; id <= 42141; ++id) c.push_back({id, 0, ""});
    return c;
}

// The pen colour of a screen pen as 0x00BBGGRR, each component times 255
// and truncated.
uint32_t pen_colour(const Document& doc, int pen) {
    // Pen numbers outside 0..39 fall back to pen 0, so the read from the screen pen table stays in
    // range.
    if (pen < 0 || pen >= 40) pen = 0;
    const double* rgb = doc.pens.screen[pen];
    // Each component is clamped to 0..1, scaled and truncated: 0.5 becomes 127.5 and then 127.
    const auto c = [](double v) {
        return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0) & 0xFFu;
    };
    // Red goes in the low byte. For example rgb (1, 0, 0.5) gives 0xFF | 0 | (0x7F << 16) =
    // 0x7F00FF.
    return c(rgb[0]) | (c(rgb[1]) << 8) | (c(rgb[2]) << 16);
}

// Undoes the 0x00BBGGRR packing, so red is taken from the low byte.
QColor colour_of(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The frame runs the command on the open Document.
void execute(int id, CommandArgs* args = nullptr) {
    // Every bar command goes through here to the global theDocument. args defaults to null.
    ui2_execute_command(&theDocument, id, args);
}

}  // namespace

// =============================================================================
// Rules
// =============================================================================

std::vector<Ui2Span> ui2_bar_child_spans(int n, int cx) {
    // Each edge is k*cx/n rounded half up, so neighbouring spans share their edges and the last
    // span ends at cx. For n=3 and cx=100 this gives [0,33], [33,67] and [67,100]. n <= 0 gives no
    // spans.
    std::vector<Ui2Span> spans;
    if (n <= 0) return spans;
    const double w = static_cast<double>(cx) / n;
    double p = 0;
    for (int k = 0; k < n; ++k) {
        spans.push_back(
            {static_cast<int>(std::floor(p + 0.5)), static_cast<int>(std::floor(p + w + 0.5))});
        p += w;
    }
    return spans;
}

// n sheets, current sheet c, seven buttons. All sheets fit when n <= 7. When c is among the first
// four the bar starts at 1. Near the end the last seven show. For n=20: c=10 gives 7 (buttons
// 7..13), and c=18 gives 14 (buttons 14..20).
int ui2_plot_bar_first_sheet(int n, int c) {
    if (n <= 7 || c - 1 <= 3) return 1;
    if (n - c < 4) return n - 6;
    return c - 3;  // the current sheet on the fourth of seven buttons
}

// The same rule for fifteen buttons with the current list on the eighth. For n=30, c=12 gives 5,
// showing lists 5..19; c=27 gives 16.
int ui2_list_bar_first_list(int n, int c) {
    if (n <= 15 || c - 1 <= 7) return 1;
    if (n - c < 8) return n - 14;
    return c - 7;
}

// A result of 0 means the id is no zoom button. Ids 42127..42133 also give 100 %. OnButton treats
// any positive result as a fit command.
double ui2_plot_zoom_percent(int button) {
    switch (button) {
        case 42124:
            return 100.0;
        case 42125:
            return 50.0;
        case 42126:
            return 25.0;
        default:
            return button >= 42127 && button <= 42133 ? 100.0 : 0.0;
    }
}

namespace {

// The state a label shows at its end ("Shaded+", "Material-").
QString state_suffix(const QString& label) {
    // A one-character label such as "+" counts as body, not as a suffix.
    if (label.size() > 1 && (label.endsWith(u'+') || label.endsWith(u'-'))) return label.right(1);
    return {};
}

// Only the end is trimmed, by QChar::isSpace, so the start of the head stays as it is.
QString trimmed_end(QString s) {
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

// Only the start is trimmed, so the end of the tail stays as it is.
QString trimmed_start(QString s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace()) ++i;
    return s.mid(i);
}

// The label without its state suffix and outer blanks.
QString label_body(const QString& label) {
    // Trims, drops the suffix, then trims again: "Shaded +" becomes "Shaded" and the suffix is
    // "+".
    const QString whole = label.trimmed();
    return whole.chopped(state_suffix(whole).size()).trimmed();
}

}  // namespace

// A label that fits is returned unchanged, then its trimmed form is tried. After that the cut
// "head…tail" plus the suffix is searched, keeping as many characters as fit and staying apart
// from the other labels. If no cut is apart, the longest fitting cut that clashes is used. Then
// the ellipsis with the suffix, then the suffix alone. A null string means not even that fits.
QString ui2_bar_label_cut(const QString& label, const std::vector<QString>& others, int width,
                          const std::function<int(const QString&)>& advance) {
    if (advance(label) <= width) return label;
    // Blanks that only centre a label go first.
    if (const QString trimmed = label.trimmed(); advance(trimmed) <= width) return trimmed;
    const QString suffix = state_suffix(label.trimmed());
    const QString body = label_body(label);
    std::vector<QString> bodies;
    for (const QString& o : others)
        if (QString b = label_body(o); b != body) bodies.push_back(std::move(b));
    const QString ellipsis(QChar(0x2026));
    // Per-character widths give a quick lower bound before a cut is measured.
    const qsizetype n = body.size();
    // Prefix sums: head_width[h] adds the advances of the first h characters and tail_width[t]
    // those of the last t characters.
    std::vector<int> head_width(static_cast<std::size_t>(n) + 1, 0);
    std::vector<int> tail_width(static_cast<std::size_t>(n) + 1, 0);
    for (qsizetype i = 0; i < n; ++i) {
        head_width[i + 1] = head_width[i] + advance(QString(body[i]));
        tail_width[i + 1] = tail_width[i] + advance(QString(body[n - 1 - i]));
    }
    // The ellipsis and suffix are part of every cut, so their width is measured once.
    const int fixed = advance(ellipsis + suffix);
    QString widest;
    // A cut that keeps the label's first letter reads best: one that starts
    // with the ellipsis only when no such cut stays apart.
    for (const qsizetype least_head : {1, 0}) {
        // The first pass demands at least one head character; the second also allows cuts that
        // start with the ellipsis. k falls from n-1, so the first cut found keeps the most
        // characters.
        for (qsizetype k = n - 1; k >= least_head; --k) {
            // Splits of k characters: the even one first (the larger part at
            // the start), then ever further from it.
            const qsizetype even = (k + 1) / 2;
            // Head sizes come in the order even, even+1, even-1, even+2 and so on. For k=5
            // (even=3) that is h = 3, 4, 2, 5, 1, and 0 only in the second pass. Values above k
            // are skipped.
            for (qsizetype step = 0; step <= 2 * k; ++step) {
                const qsizetype h = step % 2 == 1 ? even + (step + 1) / 2 : even - step / 2;
                if (h < least_head || h > k) continue;
                const qsizetype t = k - h;
                // Kerning may make the whole narrower than its letters by a little.
                if (head_width[h] + tail_width[t] + fixed > width + 2) continue;
                const QString head = body.left(h), tail = body.right(t);
                // Blanks next to the ellipsis are removed, so it joins the surrounding words
                // directly.
                const QString cut = trimmed_end(head) + ellipsis + trimmed_start(tail) + suffix;
                if (advance(cut) > width) continue;
                // A cut is apart when no other body of at least k characters starts with its head
                // and ends with its tail, so it cannot be read as that label.
                const bool apart =
                    std::none_of(bodies.begin(), bodies.end(), [&](const QString& o) {
                        return o.size() >= k && o.startsWith(head) && o.endsWith(tail);
                    });
                if (apart) return cut;
                // Because k falls, the first clashing cut that fits is also the longest, and it is
                // kept as the fallback.
                if (widest.isNull()) widest = cut;
            }
        }
    }
    if (!widest.isNull()) return widest;
    for (const QString& least : {ellipsis + suffix, suffix})
        if (advance(least) <= width) return least;
    return QString();
}

// The left half holds 41864 in the first quarter and 41863 in the second quarter on the top row,
// with 41865 across the whole half below. The rest splits into five rounded columns: a combo on
// top and the label kCmdPartCount + k under it. For cx=100 and row=20: half=50, quarter=25, and
// the columns are 50..60 up to 90..100.
std::vector<Ui2FooterCell> ui2_footer_layout(int cx, int row) {
    std::vector<Ui2FooterCell> cells;
    const int half = (cx + 1) / 2;
    const int quarter = cx / 4;
    cells.push_back({41864, 0, 0, quarter, row});
    cells.push_back({41863, quarter, 0, half, row});
    cells.push_back({41865, 0, row, half, 2 * row});
    static const int kCombos[5] = {1022, 1092, 1031, 2323, 4003};
    const double w = (cx - half) / 5.0;
    for (int k = 0; k < 5; ++k) {
        const int left = half + static_cast<int>(std::lround(k * w));
        const int right = half + static_cast<int>(std::lround((k + 1) * w));
        cells.push_back({kCombos[k], left, 0, right, row});
        cells.push_back({kCmdPartCount + k, left, row, right, 2 * row});
    }
    return cells;
}

// Seven corners of a right-pointing arrow in an s×s square. The square is centred vertically and
// indented from left by the same margin m. The shaft is the middle third (t = s/3) up to x0+s/2,
// and the tip is at x0+s. For height 20 and s=16: m=2, t=5, and the shaft runs from y0+5 to y0+11.
std::array<QPoint, 7> ui2_footer_arrow(int left, int top, int height, int s) {
    const int m = (height - s) / 2;
    const int x0 = left + m;
    const int y0 = top + m;
    const int y1 = y0 + s;
    const int t = s / 3;
    return {QPoint(x0, y1 - t),         QPoint(x0 + s / 2, y1 - t), QPoint(x0 + s / 2, y1),
            QPoint(x0 + s, y0 + s / 2), QPoint(x0 + s / 2, y0),     QPoint(x0 + s / 2, y0 + t),
            QPoint(x0, y0 + t)};
}

// Equal bytes, so the value reads the same in either byte order.
uint32_t ui2_grey_text_colour() {
    return 0x666666;
}

uint32_t ui2_current_pen_colour() {
    // The same colour Ui2FussBar takes for its arrow brush in OnInitDialog.
    return pen_colour(theDocument, theDocument.display_pen[10]);
}

// =============================================================================
// Ui2BarButton
// =============================================================================

QString Ui2BarButton::label() const {
    // Removes mnemonic ampersands: "&File" becomes "File" and "&&" becomes "&". A lone "&" at the
    // end is kept.
    const QString t = text();
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'&' && i + 1 < t.size()) ++i;
        out += t[i];
    }
    return out;
}

QString Ui2BarButton::shown_text() const {
    // The room for text is the contents rectangle less the button margin, and less the icon width
    // plus 4 when an icon is set. The room is never below 0.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
    const int icon = option.icon.isNull() ? 0 : option.iconSize.width() + 4;
    const int width = std::max(0, room.width() - margin - icon);
    const QString whole = label();
    const QFontMetrics& metrics = option.fontMetrics;
    if (metrics.horizontalAdvance(whole) <= width) return whole;
    // The bar's other labels: what the cut must keep this one apart from.
    std::vector<QString> others;
    // Only sibling Ui2BarButtons on the same parent count; other widgets on the bar are ignored.
    if (const QWidget* bar = parentWidget()) {
        for (const QObject* o : bar->children()) {
            const auto* b = dynamic_cast<const Ui2BarButton*>(o);
            if (b && b != this) others.push_back(b->label());
        }
    }
    return ui2_bar_label_cut(whole, others, width,
                             [&metrics](const QString& s) { return metrics.horizontalAdvance(s); });
}

// Empty when nothing was cut, so event() leaves tooltips to QPushButton.
QString Ui2BarButton::cut_tip() const {
    const QString shown = shown_text();
    const QString whole = label();
    return shown == whole ? QString() : whole;
}

void Ui2BarButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The shown text is drawn as it stands: an "&" in it is no mnemonic.
    option.text = shown_text().replace(u'&', QStringLiteral("&&"));
    painter.drawControl(QStyle::CE_PushButton, option);
}

bool Ui2BarButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        if (const QString tip = cut_tip(); !tip.isEmpty()) {
            // Returning true consumes the event, so the default tooltip does not replace the full
            // label.
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
            return true;
        }
    }
    return QPushButton::event(event);
}

// =============================================================================
// Ui2DialogBar
// =============================================================================

Ui2DialogBar::Ui2DialogBar(int template_id, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), template_id_(template_id), alignment_(alignment) {
    // A bar has no window until it is created.
    hide();
}

Ui2DialogBar::~Ui2DialogBar() {
    // Takes the bar off the update list, so no later update reaches a destroyed bar.
    ui2_unregister_update_bar(this);
}

// The default control is a Ui2BarButton whose click calls OnButton with the control id; subclasses
// override OnButton to dispatch.
QWidget* Ui2DialogBar::make_control(const Ui2BarControl& c) {
    auto* b = new Ui2BarButton(control_text(c), this);
    const int id = c.id;
    QObject::connect(b, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    return b;
}

// Works only once: a second call returns false and changes nothing. created_ is set before
// OnInitDialog, so refreshes that check created() already run during initialisation. Visibility is
// applied last.
bool Ui2DialogBar::CreateFromTemplate(QWidget* parent, int bar_id, bool visible) {
    if (created_) return false;
    if (parent) setParent(parent);
    bar_id_ = bar_id;
    setProperty("kv_window_id", bar_id);
    for (const Ui2BarControl& c : template_controls()) {
        QWidget* w = make_control(c);
        // A subclass may return null from make_control to leave an entry out.
        if (!w) continue;
        w->setProperty("kv_control", c.id);
        // Ids in the command range carry their command for the updates.
        if (c.id >= 100 && c.id <= 60000) w->setProperty("kv_command", c.id);
        // Starts at its size hint; header and footer layouts later replace the geometry.
        w->resize(w->sizeHint());
    }
    created_ = true;
    OnInitDialog();
    setVisible(visible);
    return true;
}

// Linear search over controls(); the first match wins, and null means no control has that id.
QWidget* Ui2DialogBar::control(int id) const {
    for (QWidget* w : controls())
        if (control_id(w) == id) return w;
    return nullptr;
}

QAbstractButton* Ui2DialogBar::button(int id) const {
    return qobject_cast<QAbstractButton*>(control(id));
}

// Only non-window children tagged with "kv_control" count, in child order. Untagged children are
// left out.
std::vector<QWidget*> Ui2DialogBar::controls() const {
    std::vector<QWidget*> out;
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w->property("kv_control").isValid()) out.push_back(w);
    }
    return out;
}

void Ui2DialogBar::OnUpdateCmdUI(Document* doc) {
    ui2_update_widget_command_ui(doc, this);
}

void Ui2DialogBar::OnButton(int id) {
    // Without an override, every button command goes to the main frame.
    ui2_frame_command(id);
}

// Setting header_ makes resizeEvent lay the children out again. When the reference control is
// missing, the height stays as it is.
void Ui2DialogBar::make_header(int reference_id) {
    header_ = true;
    // One row as high as the reference button.
    if (QWidget* ref = control(reference_id)) setFixedHeight(ref->sizeHint().height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The first update against the frame.
    OnUpdateCmdUI(&theDocument);
    layout_header();
}

void Ui2DialogBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (header_) layout_header();
}

void Ui2DialogBar::layout_header() {
    // Every direct child, in window order; a bar without children keeps them.
    std::vector<QWidget*> children;
    for (QObject* o : this->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) children.push_back(w);
    const std::vector<Ui2Span> spans =
        ui2_bar_child_spans(static_cast<int>(children.size()), width());
    for (size_t k = 0; k < spans.size(); ++k)
        children[k]->setGeometry(spans[k].x, 0, spans[k].right - spans[k].x, children[k]->height());
}

// =============================================================================
// The 3D header bars
// =============================================================================

Ui2ViewerKopfBar::Ui2ViewerKopfBar(QWidget* parent)
    : Ui2ControlBarPreTranslateFix<Ui2DialogBar>(41913, Qt::AlignTop, parent) {
    setObjectName("Ui2ViewerKopfBar");
}

std::vector<Ui2BarControl> Ui2ViewerKopfBar::template_controls() const {
    // The viewer header holds just the 14 view buttons; Ui2KopfBar appends four more to the same
    // list.
    return {std::begin(kViewButtons), std::end(kViewButtons)};
}

void Ui2ViewerKopfBar::OnInitDialog() {
    // The view button's height sets the height of the single header row.
    make_header(kCmdTopView);
}

Ui2KopfBar::Ui2KopfBar(QWidget* parent)
    : Ui2ControlBarPreTranslateFix<Ui2DialogBar>(41886, Qt::AlignTop, parent) {
    setObjectName("Ui2KopfBar");
}

std::vector<Ui2BarControl> Ui2KopfBar::template_controls() const {
    std::vector<Ui2BarControl> c(std::begin(kViewButtons), std::end(kViewButtons));
    c.push_back({kCmdGrid, 16967, nullptr});
    c.push_back({kCmdPoints, 16974, nullptr});
    c.push_back({kCmdReferencePoints, 16976, nullptr});
    c.push_back({kCmdPreviousView, 24078, nullptr});
    return c;
}

void Ui2KopfBar::OnInitDialog() {
    // This bar measures its row height on the grid button instead of the top view button.
    make_header(kCmdGrid);
}

// =============================================================================
// Paged bars: plot sheets and parts lists
// =============================================================================

void Ui2PagedBar::OnInitDialog() {
    // A bold copy of the bar font marks the button that shows the current item.
    bold_ = font();
    bold_.setWeight(QFont::Bold);
}

// n items, current item c, and name(s) for item s, numbered from 1. The item that held the focus
// is remembered, first_ is recomputed with first_item, and the shown_buttons() buttons are
// relabelled. Buttons past n get empty text.
void Ui2PagedBar::refresh_items(int n, int c, const std::function<QString(int)>& name) {
    QWidget* focused = window() ? window()->focusWidget() : nullptr;
    int remembered = 0;
    // first_ of 0 means the buttons were never filled, so there is no item to remember.
    if (first_ != 0 && focused && focused->parentWidget() == this) {
        const int id = control_id(focused);
        // Maps a button to its item: with first_=5, the second button means item 6.
        if (id >= first_button() && id <= focus_last()) remembered = id - first_button() + first_;
    }
    first_ = first_item(n, c);
    for (int i = 0; i < shown_buttons(); ++i) {
        QAbstractButton* b = button(first_button() + i);
        if (!b) continue;
        const int s = first_ + i;
        const bool shows = s <= n;
        b->setText(shows ? platform_data_text(name(s)) : QString());
        b->setFont(shows && s == c ? bold_ : font());
    }
    // The focus follows the item it was on, when another button shows it now.
    if (remembered >= first_ && remembered < first_ + shown_buttons() && remembered <= n) {
        QWidget* target = control(first_button() + remembered - first_);
        if (target && target != focused) target->setFocus();
    }
}

// Delegates with template 41914; Ui2KopfBarPlot reaches the same constructor with 42121.
Ui2ViewerKopfBarPlot::Ui2ViewerKopfBarPlot(QWidget* parent) : Ui2ViewerKopfBarPlot(41914, parent) {
    setObjectName("Ui2ViewerKopfBarPlot");
}

Ui2ViewerKopfBarPlot::Ui2ViewerKopfBarPlot(int template_id, QWidget* parent)
    : Ui2PagedBar(template_id, Qt::AlignTop, parent) {}

std::vector<Ui2BarControl> Ui2ViewerKopfBarPlot::template_controls() const {
    return plot_controls(false);
}

void Ui2ViewerKopfBarPlot::OnInitDialog() {
    Ui2PagedBar::OnInitDialog();
    // Runs the paged-bar setup first, so bold_ exists before make_header triggers the first
    // update.
    make_header(reference_button());
}

// After the base updates, the sheet names and the bold current sheet follow the document.
void Ui2ViewerKopfBarPlot::OnUpdateCmdUI(Document* doc) {
    Ui2PagedBar::OnUpdateCmdUI(doc);
    ui2_plot_bar_refresh(this);
}

void Ui2ViewerKopfBarPlot::OnButton(int id) {
    // Dispatch order: zoom steps, then the sheet buttons 42135..42144, then the sheet menu 42134,
    // and anything else goes to the frame.
    if (const double percent = ui2_plot_zoom_percent(id); percent > 0) {
        // The percentage travels with the fit command.
        execute(kCmdPlotFit, ui2_new_shared_blob(sizeof percent, &percent));
        return;
    }
    if (id >= 42135 && id <= 42144) {
        sheet_button(id);
        return;
    }
    if (id == 42134) {
        change_menu();
        return;
    }
    Ui2PagedBar::OnButton(id);
}

// The active sheet's states and viewport states are reset before switching. The button maps to
// sheet id - 42135 + first_, so first_=5 and id 42137 give sheet 7. An unfilled bar, or a sheet
// past the count, runs kCmdNoMoreSheets.
void Ui2ViewerKopfBarPlot::sheet_button(int id) {
    Document* doc = &theDocument;
    const int n = plot_sheet_count(doc, -1);
    const int c = plot_sheet_of_active_view(doc);
    plot_sheet_reset_states(doc, c, 0);
    plot_sheet_reset_viewport_states(doc, c, 0);
    const int s = id - 42135 + first_;
    if (first_ != 0 && s <= n) {
        plot_current_sheet(doc, s);
        execute(kCmdRefreshCurrentSheet);
    } else {
        execute(kCmdNoMoreSheets);
    }
}

// The menu lists sheets 1..n with the current one checked, then a separator and entry n+1 from
// string 24504, which runs kCmdNoMoreSheets. It pops up below the menu button, or below the bar
// when that button is missing.
void Ui2ViewerKopfBarPlot::change_menu() {
    Document* doc = &theDocument;
    const int n = plot_sheet_count(doc, -1);
    const int c = plot_sheet_of_active_view(doc);
    PopupMenu menu;
    for (int s = 1; s <= n; ++s)
        platform_popup_menu_append(&menu, s, platform_data_text_utf8(plot_sheet_name_ptr(*doc, s)),
                                   true, s == c);
    platform_popup_menu_append_separator(&menu);
    platform_popup_menu_append(&menu, n + 1, string_load_resource(24504, nullptr, 0), false, false);
    QWidget* b = control(42134);
    const int chosen = platform_popup_menu_track(static_cast<QObject*>(b ? b : this), menu, 0,
                                                 b ? b->height() : height());
    // A choice of 0 or less is taken as a cancel, and nothing is reset.
    if (chosen <= 0) return;
    plot_sheet_reset_states(doc, c, 0);
    plot_sheet_reset_viewport_states(doc, c, 0);
    if (chosen == n + 1) {
        execute(kCmdNoMoreSheets);
        return;
    }
    plot_current_sheet(doc, chosen);
    execute(kCmdRefreshCurrentSheet);
}

void ui2_plot_bar_refresh(Ui2ViewerKopfBarPlot* bar) {
    // Does nothing for a null bar or one not yet created.
    if (!bar || !bar->created()) return;
    Document* doc = &theDocument;
    bar->refresh_items(plot_sheet_count(doc, -1), plot_sheet_of_active_view(doc),
                       [doc](int s) { return QString::fromUtf8(plot_sheet_name_ptr(*doc, s)); });
}

Ui2KopfBarPlot::Ui2KopfBarPlot(QWidget* parent) : Ui2ViewerKopfBarPlot(42121, parent) {
    setObjectName("Ui2KopfBarPlot");
}

std::vector<Ui2BarControl> Ui2KopfBarPlot::template_controls() const {
    return plot_controls(true);
}

// Template 44021: the list menu 44022, then fifteen list buttons 44023..44037.
Ui2KopfBarSl::Ui2KopfBarSl(QWidget* parent) : Ui2PagedBar(44021, Qt::AlignTop, parent) {
    setObjectName("Ui2KopfBarSl");
}

std::vector<Ui2BarControl> Ui2KopfBarSl::template_controls() const {
    std::vector<Ui2BarControl> c = {{44022, 13703, nullptr}};
    for (int id = 44023; id <= 44037; ++id) c.push_back({id, 0, ""});
    return c;
}

void Ui2KopfBarSl::OnInitDialog() {
    Ui2PagedBar::OnInitDialog();
    // The first list button sets the row height.
    make_header(44023);
}

void Ui2KopfBarSl::OnUpdateCmdUI(Document* doc) {
    Ui2PagedBar::OnUpdateCmdUI(doc);
    ui2_list_bar_refresh(this);
}

void Ui2KopfBarSl::OnButton(int id) {
    Document* doc = &theDocument;
    if (id == 44022) {
        change_menu();
        return;
    }
    // The list number is id - 44023 + first_. An unfilled bar, or a number past the list count,
    // makes a new list instead of showing one.
    if (id >= 44023 && id <= 44042) {
        const int s = id - 44023 + first_;
        if (first_ != 0 && s <= pl_list_count(*doc))
            execute(kCmdShowList,
                    pl_new_list_command_data(ui2_parts_list_window(ui2_main_frame()), s, 0, 0));
        else
            execute(kCmdNewList);
        return;
    }
    Ui2PagedBar::OnButton(id);
}

// Lists 1..n with the current one checked, then a separator and entry n+1, which runs kCmdNewList.
// No states are reset here, unlike the sheet menu.
void Ui2KopfBarSl::change_menu() {
    Document* doc = &theDocument;
    const int n = pl_list_count(*doc);
    const int c = pl_current_list_index(doc);
    PopupMenu menu;
    for (int s = 1; s <= n; ++s)
        platform_popup_menu_append(&menu, s, platform_data_text_utf8(pl_list_name(*doc, s)), true,
                                   s == c);
    platform_popup_menu_append_separator(&menu);
    platform_popup_menu_append(&menu, n + 1, string_load_resource(25499, nullptr, 0), false, false);
    QWidget* b = control(44022);
    const int chosen = platform_popup_menu_track(static_cast<QObject*>(b ? b : this), menu, 0,
                                                 b ? b->height() : height());
    if (chosen <= 0) return;
    if (chosen == n + 1)
        execute(kCmdNewList);
    else
        execute(kCmdShowList,
                pl_new_list_command_data(ui2_parts_list_window(ui2_main_frame()), chosen, 0, 0));
}

void ui2_list_bar_refresh(Ui2KopfBarSl* bar) {
    if (!bar || !bar->created()) return;
    Document* doc = &theDocument;
    bar->refresh_items(pl_list_count(*doc), pl_current_list_index(doc),
                       [doc](int s) { return QString::fromUtf8(pl_list_name(*doc, s)); });
}

// =============================================================================
// The footer bar
// =============================================================================

namespace {

// Shared by all footer bars. Set through scale_list_changed; OnUpdateCmdUI refills the scale combo
// while it is nonzero and then clears it.
int g_scale_list_changed = 0;

// An owner-drawn text of the footer: the button face, for 41864 the arrow
// before a text, for the labels 41870..41874 their icon, then the text
// indented by the height.
class FooterText : public QLabel {
public:
    // bar_ supplies the font and the arrow brush for painting.
    FooterText(Ui2FussBar* bar, int id) : QLabel(bar), bar_(bar), id_(id) {}

protected:
    // Fills with the button colour. For 41864 with text it draws the arrow in the bar's brush
    // colour with a 1-pixel outline. The text is indented by the label's height.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        // The arrow square is 16 pixels, whatever the height.
        const int s = 16;
        if (id_ == 41864 && !text().isEmpty()) {
            const std::array<QPoint, 7> corners = ui2_footer_arrow(0, 0, height(), s);
            p.setPen(QPen(palette().buttonText().color(), 1));
            p.setBrush(bar_->brush_colour());
            p.drawPolygon(corners.data(), static_cast<int>(corners.size()));
        }
        p.setPen(palette().buttonText().color());
        p.setFont(bar_->font());
        p.drawText(rect().adjusted(height(), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    Ui2FussBar* bar_;
    int id_;
};

// The item data keeps these names without the display blanks, so findData can match
// doc->unit_name.
const char* const kUnits[4] = {"mm", "cm", "m", "inch"};

}  // namespace

// -1 only reads the flag; any other value stores it first.
int Ui2FussBar::scale_list_changed(int value) {
    if (value != -1) g_scale_list_changed = value;
    return g_scale_list_changed;
}

Ui2FussBar::Ui2FussBar(QWidget* parent)
    : Ui2ControlBarPreTranslateFix<Ui2DialogBar>(41862, Qt::AlignBottom, parent) {
    setObjectName("Ui2FussBar");
}

Ui2FussBar::~Ui2FussBar() {
    // Cleared so that late updates and resizes do nothing while the bar is taken down.
    initialised_ = false;
}

// Thirteen controls: three footer texts, five combos (unit, scale, layer, line type, pen) and five
// count labels.
std::vector<Ui2BarControl> Ui2FussBar::template_controls() const {
    return {{41864, 0, ""},         {41863, 0, nullptr},    {41865, 0, ""},
            {1022, 0, nullptr},     {1092, 0, nullptr},     {1031, 0, nullptr},
            {2323, 0, nullptr},     {4003, 0, nullptr},     {kCmdPartCount, 0, ""},
            {kCmdFaceCount, 0, ""}, {kCmdEdgeCount, 0, ""}, {kCmdPointCount, 0, ""},
            {kCmdGroupCount, 0, ""}};
}

QWidget* Ui2FussBar::make_control(const Ui2BarControl& c) {
    // 41863 is a line edit, the five combo ids get combos, and every other id becomes a
    // FooterText.
    switch (c.id) {
        case 41863:
            return new QLineEdit(this);
        case 1022:
        case 1092:
        case 1031:
        case 2323:
        case 4003: {
            QComboBox* box = nullptr;
            if (c.id == 1031) {
                box = new CLayerComboBox(0, this);
            } else if (c.id == 2323) {
                box = new CLinetypeCombo(0, this);
            } else if (c.id == 4003) {
                auto* pens = new CPenComboBox_kvd(this);
                pens->set_document(&theDocument);
                pens->set_label_mode(2);
                box = pens;
            } else {
                box = new QComboBox(this);
            }
            const int id = c.id;
            // activated fires only on a user choice, which select then applies to the document.
            QObject::connect(box, &QComboBox::activated, this,
                             [this, id](int index) { select(id, index); });
            // A right click emits customContextMenuRequested instead of showing the standard menu.
            box->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(box, &QWidget::customContextMenuRequested, this,
                             [this, id](const QPoint&) { context_menu(id); });
            return box;
        }
        default:
            return new FooterText(this, c.id);
    }
}

QComboBox* Ui2FussBar::combo(int id) const {
    return qobject_cast<QComboBox*>(control(id));
}

// Order matters. Line types and pens are filled before initialised_ is set. The first update then
// runs while units, scales and layers are still empty, and the second update selects the
// document's values in the filled combos.
void Ui2FussBar::OnInitDialog() {
    // One row is as high as the unit combo; the bar holds two.
    QComboBox* unit = combo(1022);
    // Without a unit combo the row falls back to half the current height.
    row_ = unit ? unit->sizeHint().height() : height() / 2;
    setFixedHeight(2 * row_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int id : {1022, 1092, 1031, 2323, 4003}) {
        if (QComboBox* box = combo(id)) {
            box->setFixedHeight(row_);
            // No wheel, no typed characters.
            ui2_subclass_dialog_control(box, 3);
        }
    }
    // The arrow brush takes the colour of display pen 10, the same as ui2_current_pen_colour.
    brush_ = colour_of(pen_colour(theDocument, theDocument.display_pen[10]));
    fill_line_types();
    fill_pens();
    initialised_ = true;
    OnUpdateCmdUI(&theDocument);
    fill_scales();
    fill_units();
    fill_layers();
    OnUpdateCmdUI(&theDocument);
}

void Ui2FussBar::fill_units() {
    QComboBox* box = combo(1022);
    if (!box) return;
    box->clear();
    // The shown text has two leading blanks; the data holds the bare unit name.
    for (const char* unit : kUnits) box->addItem(QString("  ") + unit, QString(unit));
}

// The document's scales 1..count carry their value as data. Two command entries follow with data
// -1 and -2, which select tells apart from real scales.
void Ui2FussBar::fill_scales() {
    QComboBox* box = combo(1092);
    if (!box) return;
    box->clear();
    char text[64];
    for (int i = 1; i <= doc_scale_list_count(theDocument); ++i) {
        const double scale = doc_scale_list_value(theDocument, i);
        format_drawing_scale(text, sizeof text, scale);
        box->addItem(QString("  ") + text, scale);
    }
    box->addItem("  " + text_of(16983), -1.0);
    box->addItem("  " + text_of(16991), -2.0);
    select_current_scale();
}

// Picks the first positive entry within geom_tolerance of the drawing scale. Without a match,
// index 0 is chosen, which is the -1 entry when the scale list is empty.
void Ui2FussBar::select_current_scale() {
    QComboBox* box = combo(1092);
    if (!box) return;
    const double current = doc_drawing_scale(theDocument);
    int found = 0;
    for (int i = 0; i < box->count(); ++i) {
        const double v = box->itemData(i).toDouble();
        if (v > 0 && std::fabs(v - current) <= geom_tolerance) {
            found = i;
            break;
        }
    }
    box->setCurrentIndex(found);
}

// One item per layer 1..doc_layer_count_max(), with the layer number as data. The current item is
// the current layer minus 1, never below 0.
void Ui2FussBar::fill_layers() {
    QComboBox* box = combo(1031);
    if (!box) return;
    box->clear();
    const QString pattern = text_of(24096);
    for (int layer = 1; layer <= doc_layer_count_max(); ++layer) {
        QString name = QString::fromUtf8(doc_layer_name(theDocument, layer));
        // A layer still named by its number reads "Layer 007".
        if (doc_layer_has_default_name(theDocument, layer)) {
            char text[128];
            // The string-table pattern is the format and the layer name its argument; the result
            // is cut to the 127 bytes of text.
            std::snprintf(text, sizeof text, pattern.toUtf8().constData(),
                          name.toUtf8().constData());
            name = QString::fromUtf8(text);
        }
        box->addItem("  " + name, layer);
    }
    box->setCurrentIndex(std::max(0, doc_current_layer(theDocument) - 1));
}

// The line types of 2323 and the pens of 4003 draw themselves: their items
// carry the line type's and the pen's number.
void Ui2FussBar::fill_line_types() {
    if (auto* box = dynamic_cast<CLinetypeCombo*>(combo(2323))) box->fill();
}

void Ui2FussBar::fill_pens() {
    if (auto* box = dynamic_cast<CPenComboBox_kvd*>(combo(4003))) box->fill();
}

// An index outside the combo is ignored. Each choice must pass ui2_command_gate first; a refusal
// breaks out to the update below, which puts the document's value back.
void Ui2FussBar::select(int combo_id, int index) {
    Document* doc = &theDocument;
    QComboBox* box = combo(combo_id);
    if (!box || index < 0 || index >= box->count()) return;
    const QVariant data = box->itemData(index);
    switch (combo_id) {
        case 1022:
            if (!ui2_command_gate(1, 0, nullptr)) break;
            doc_change_unit(doc, doc->unit_name, data.toString().toUtf8().constData());
            return;
        case 1092: {
            if (!ui2_command_gate(1, 0, nullptr)) break;
            const double v = data.toDouble();
            // After a new or cleaned scale list the combo is refilled, since either command can
            // change the list.
            if (v == -1.0 || v == -2.0) {
                execute(v == -1.0 ? kCmdNewScale : kCmdCleanScales);
                fill_scales();
                return;
            }
            doc_change_drawing_scale(doc, v);
            // Reselects, so the combo shows the scale the document actually took.
            select_current_scale();
            return;
        }
        case 1031:
            // The plain combo has no leading square: a choice makes the layer current.
            if (!ui2_command_gate(1, 0, nullptr)) break;
            doc_set_current_layer(doc, data.toInt());
            return;
        case 2323:
            if (!ui2_command_gate(64, 0, nullptr)) break;
            doc_set_current_linetype(doc, data.toInt());
            return;
        case 4003:
            if (!ui2_command_gate(64, 0, nullptr)) break;
            doc_set_current_pen(doc, data.toInt());
            return;
        default:
            return;
    }
    // Refused: the combos show the state again.
    OnUpdateCmdUI(doc);
}

// In mode 1, layer, line type and pen get their property commands; for line type and pen the
// pending value is first set to the current one. In mode 2 only the line type combo reacts. The
// combos are updated afterwards in every mode.
void Ui2FussBar::context_menu(int combo_id) {
    Document* doc = &theDocument;
    if (mode_ == 1) {
        switch (combo_id) {
            case 1031:
                execute(kCmdLayerProperties);
                break;
            case 2323:
                doc_set_pending_linetype(doc, doc_current_linetype(*doc));
                execute(kCmdPendingLinetype);
                break;
            case 4003:
                doc_set_pending_pen(doc, doc_current_pen(*doc));
                execute(kCmdPendingPen);
                break;
            default:
                break;
        }
    } else if (mode_ == 2 && combo_id == 2323) {
        execute(kCmdPlotLinetype);
    }
    OnUpdateCmdUI(doc);
}

void Ui2FussBar::OnUpdateCmdUI(Document* doc) {
    // The base update always runs; the combos follow only after OnInitDialog has set initialised_.
    Ui2DialogBar::OnUpdateCmdUI(doc);
    if (!initialised_ || !doc) return;
    // A list that is dropped down keeps what the user sees.
    const auto open = [](QComboBox* box) { return !box || box->view()->isVisible(); };
    if (QComboBox* unit = combo(1022); !open(unit)) {
        const int i = unit->findData(QString::fromUtf8(doc->unit_name));
        // An unknown unit name shows the first entry.
        unit->setCurrentIndex(std::max(i, 0));
    }
    if (QComboBox* layer = combo(1031); !open(layer)) {
        // -1 reads the layer list's dirty flag and 0 clears it once the list is refilled.
        if (doc_layer_list_dirty(-1)) {
            fill_layers();
            doc_layer_list_dirty(0);
        }
        layer->setCurrentIndex(std::max(0, doc_current_layer(*doc) - 1));
    }
    if (QComboBox* type = combo(2323); !open(type)) {
        type->setCurrentIndex(std::max(0, type->findData(doc_current_linetype(*doc))));
        // Repaints the owner-drawn combo even when its index did not change.
        type->update();
    }
    if (QComboBox* pen = combo(4003); !open(pen))
        pen->setCurrentIndex(std::max(0, pen->findData(doc_current_pen(*doc))));
    // Refilling also reselects the current scale; without the flag the scale combo is left alone.
    if (QComboBox* scale = combo(1092); !open(scale) && g_scale_list_changed) {
        fill_scales();
        g_scale_list_changed = 0;
    }
}

void Ui2FussBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Before OnInitDialog, row_ is not set, so nothing is laid out.
    if (!initialised_) return;
    // Cells whose id has no control are skipped.
    for (const Ui2FooterCell& c : ui2_footer_layout(width(), row_))
        if (QWidget* w = control(c.id))
            w->setGeometry(c.left, c.top, c.right - c.left, c.bottom - c.top);
}

// =============================================================================
// The vertical menu
// =============================================================================

Ui2VertikalMenue::Ui2VertikalMenue(QWidget* parent)
    : Ui2ControlBarPreTranslateFix<Ui2DialogBar>(41883, Qt::AlignRight, parent) {
    setObjectName("Ui2VertikalMenue");
}

Ui2VertikalMenue::~Ui2VertikalMenue() {
    // Deletes the bar's controls except the logo; the logo goes with the bar as its Qt child.
    OnDestroy();
}

std::vector<Ui2BarControl> Ui2VertikalMenue::template_controls() const {
    // The only control is the logo, 42095.
    return {{42095, 0, nullptr}};
}

QWidget* Ui2VertikalMenue::make_control(const Ui2BarControl& c) {
    // logo_ is kept so that OnDestroy can spare the logo.
    if (c.id == 42095) return logo_ = new Ui2Logo(this);
    return new QLabel(control_text(c), this);
}

void Ui2VertikalMenue::OnInitDialog() {
    // Five fonts of the bar's font, two of them bold.
    for (size_t i = 0; i < fonts_.size(); ++i) {
        fonts_[i] = font();
        if (i < 2) fonts_[i].setWeight(QFont::Bold);
    }
    // Texts in the colour of the tenth overlay pen, on the grey ground.
    QPalette p = palette();
    // The text takes the current pen colour and the ground the grey.
    p.setColor(QPalette::WindowText, colour_of(ui2_current_pen_colour()));
    p.setColor(QPalette::Window, colour_of(ui2_grey_text_colour()));
    setPalette(p);
    initialised_ = true;
}

void Ui2VertikalMenue::OnDestroy() {
    // Runs at most once per initialisation, because initialised_ is cleared at the end.
    if (!initialised_) return;
    for (QWidget* w : controls())
        if (w != logo_) delete w;
    initialised_ = false;
}
