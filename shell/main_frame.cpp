// The main frame (see main_frame.h).
#include "shell/main_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <string>

#include "app/app_settings.h"
#include "app/input_context.h"
#include "app/semi_modal_dialog.h"
#include "foundation/command_ids.h"
#include "shell/cmd_ui_updater.h"
#include "shell/command_images.h"
#include "shell/dialog_bars.h"
#include "shell/drop_target.h"
#include "shell/frame_access.h"
#include "shell/toolbars.h"
#include "shell/viewer_menu.h"
#include "shell/dovud_app.h"
#include "app/script_program.h"
#include "dialogs/project_tree.h"
#include "dialogs/number_pad.h"
#include "dialogs/library_panel.h"
#include "shell/shell_services.h"
#include "input/prompts.h"
#include "foundation/services_used.h"
#include "foundation/ui_texts.h"
#include "platform/window_handle.h"
#include "model/services_used.h"
#include "model/document.h"
#include "ogl2/services_used.h"
#include "ogl2/shell_services.h"
#include "projectfile/services_used.h"
#include "partslist/list_window.h"
#include "platform/window_message.h"
#include "platform/window_message_qt.h"
#include "views/view_services.h"
#include "views/proj_display.h"
#include "views/plot_display.h"

namespace {

Ui2MainFrame* g_frame = nullptr;
int g_abort = 0;

// The command a widget stands for: a toolbar button's action or a bar's
// button; 0 for any other widget.
int command_of(const QWidget* w) {
    if (auto* tool = qobject_cast<const QToolButton*>(w))
        if (tool->defaultAction()) return ui2_action_command(tool->defaultAction());
    if (qobject_cast<const QAbstractButton*>(w)) return w->property("kv_command").toInt();
    return 0;
}

}  // namespace

// =============================================================================
// Ui2PaneFirst
// =============================================================================

Ui2PaneFirst::Ui2PaneFirst(QWidget* parent) : QWidget(parent) {
    setObjectName("KAVRO_Ui2PaneFirst");
    setProperty("kv_window_id", kIdFirstPane);
    // The views paint all of it: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Ui2PaneFirst::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QObject* child : children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow() == false) {
            w->setGeometry(0, 0, width(), height());
            w->update();
        }
    }
}

// =============================================================================
// Ui2MainFrame
// =============================================================================

Ui2MainFrame::Ui2MainFrame() {
    setObjectName("KAVRO_Ui2MainFrame");
    // Messages may be posted to the frame from other threads.
    platform_window_track(static_cast<QObject*>(this));
    // The frame, its bars and buttons show no context menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

Ui2MainFrame::~Ui2MainFrame() {
    // The drop registration ends and the drop target goes.
    setAcceptDrops(false);
    if (drop_target_) drop_target_->Release();
    drop_target_ = nullptr;
    if (g_frame == this) g_frame = nullptr;
}

int Ui2MainFrame::command_icon_size_for(int dpi, bool small_dialogs) {
    if (!small_dialogs) {
        if (dpi < 120) return 32;
        if (dpi < 144) return 48;
        return dpi / 3;
    }
    if (dpi < 120) return 16;
    if (dpi < 144) return 32;
    return dpi / 4;
}

int Ui2MainFrame::create(const QString& title) {
    setWindowTitle(title);
    const AppSettings& s = theDocument.settings;

    // A restored placement is used only when it is a usable size.
    const QRect placed(QPoint(s.ui2_left, s.ui2_top), QPoint(s.ui2_right - 1, s.ui2_bottom - 1));
    if (placed.width() > 799 && placed.height() > 599)
        ui2_move_window_onto_monitor(this, placed, 1);
    else
        resize(1024, 768);

    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int dpi = screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
    icon_size_ = command_icon_size_for(dpi, s.kleine_dialoge != 0);
    ui2_create_command_images(icon_size_, style()->pixelMetric(QStyle::PM_SmallIconSize));

    // The client area: the header bars over the pane of the three views.
    auto* client = new QWidget(this);
    client->setObjectName("KAVRO_Ui2Client");
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(client);
    pane_ = new Ui2PaneFirst(client);

    // The bars of the modelling edition, the footer and the vertical menu
    // exist with the frame but get no window.
    vertical_menu_ = new Ui2VertikalMenue(this);
    footer_bar_ = new Ui2FussBar(this);
    kopf_bar_ = new Ui2KopfBar(this);
    kopf_bar_plot_ = new Ui2KopfBarPlot(this);
    header_bar_ = new Ui2ViewerKopfBar(client);
    header_bar_plot_ = new Ui2ViewerKopfBarPlot(client);
    kopf_bar_sl_ = new Ui2KopfBarSl(this);

    // The 3D view is a GL window; the container places it in the pane.
    proj_display_ = new Ogl2ProjDisplay(&theDocument);
    proj_view_ = QWidget::createWindowContainer(proj_display_, pane_);
    proj_view_->setObjectName("KAVRO_Ogl2ProjDisplay");
    proj_view_->setProperty("kv_window_id", kIdProjView);
    proj_view_->setFocusPolicy(Qt::NoFocus);
    plot_display_ = new Ogl2PlotDisplay(&theDocument);
    plot_view_ = QWidget::createWindowContainer(plot_display_, pane_);
    plot_view_->setObjectName("KAVRO_Ogl2PlotDisplay");
    plot_view_->setProperty("kv_window_id", kIdPlotView);
    plot_view_->setFocusPolicy(Qt::NoFocus);
    plot_view_->hide();
    // A window container takes drops for its window, and a GL view has no
    // use for them: a project file let go over a view would go nowhere.
    // Refused by the containers, a drag over a view is the frame's, as it
    // is over the bars.
    proj_view_->setAcceptDrops(false);
    plot_view_->setAcceptDrops(false);
    parts_list_ = pl_create_list_window(pane_, kIdPartsList);
    if (parts_list_) parts_list_->hide();

    // Small dialogs, or a low monitor: the dialogs take the smaller font.
    Ui2DialogFontOccManager::set_enabled(s.kleine_dialoge != 0 ||
                                         (MonitorHeight() > 0 && MonitorHeight() < 1024));

    for (Ui2ToolBar*& bar : toolbars_) {
        bar = new Ui2ToolBar(this);
        bar->hide();
    }
    viewer_toolbar_ = new Ui2ViewerToolBar(this);
    viewer_toolbar_->Create(this, 0x54002010u, kIdViewerToolbar);
    viewer_toolbar_->setIconSize(QSize(icon_size_, icon_size_));
    ui2_setup_toolbar_images(viewer_toolbar_);
    // The bar's own update pass does nothing: its buttons follow the
    // system state through the command-UI updater on idle.
    ui2_register_update_bar(viewer_toolbar_);

    // The two viewer header bars: the 3D view's shown, the plot view's hidden.
    header_bar_->CreateFromTemplate(client, kIdHeaderBar, true);
    header_bar_plot_->CreateFromTemplate(client, kIdHeaderBarPlot, false);
    column->addWidget(header_bar_);
    column->addWidget(header_bar_plot_);
    column->addWidget(pane_, 1);
    ui2_register_update_bar(header_bar_);
    ui2_register_update_bar(header_bar_plot_);

    // The prompt line: commands tell the user what they wait for. Plain
    // text, so a file name or part name is never taken for markup.
    prompt_line_ = new QLabel(this);
    prompt_line_->setObjectName("KAVRO_PromptLine");
    prompt_line_->setTextFormat(Qt::PlainText);
    prompt_line_->setTextInteractionFlags(Qt::NoTextInteraction);
    platform_window_track(static_cast<QObject*>(prompt_line_));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(prompt_line_, 1);
    // The command-input edit: commands write their texts into it, and what
    // the user types while an input waits is sent from it with Enter (the
    // application's key filter brings typing from the views here).
    command_input_ = new QLineEdit(this);
    command_input_->setObjectName("KAVRO_CommandInput");
    command_input_->setMaxLength(255);
    command_input_->setMinimumWidth(fontMetrics().averageCharWidth() * 32);
    platform_window_track(static_cast<QObject*>(command_input_));
    statusBar()->addWidget(command_input_);

    if (g_frame == nullptr) g_frame = this;

    // The project tree waits hidden on the left until the user shows it.
    tree_bar_ = new CGroupTreeDialog(&theDocument, this);
    addDockWidget(Qt::LeftDockWidgetArea, tree_bar_);
    tree_bar_->hide();
    // The number pad floats over the frame once the user shows it.
    numpad_ = new CNumpadDialog(this);
    // The libraries panel waits hidden on the right.
    library_bar_ = new CDragDropLibraryDialog(&theDocument, this);
    addDockWidget(Qt::RightDockWidgetArea, library_bar_);
    library_bar_->hide();

    ui2_build_viewer_menu(menuBar(), &theDocument, tree_bar_);
    ui2_add_panel_menu_item(menuBar(), library_bar_, kLibraryPanelItem);
    ui2_install_command_ui_idle_hook();

    // A project file dragged onto the frame opens.
    drop_target_ = new KvDropTarget(this);
    setAcceptDrops(true);

    // The companion script program starts beside the frame when installed.
    proc_script_helper(1);
    return proj_view_ && plot_view_ && parts_list_ ? 0 : -1;
}

void Ui2MainFrame::ShowMainView(int mode) {
    if (mode == mode_) return;
    switch (mode) {
        case 2:
            // What goes is hidden first: the column never holds both bars,
            // which would move the views for a moment.
            if (parts_list_) parts_list_->hide();
            proj_view_->hide();
            header_bar_->hide();
            plot_view_->show();
            header_bar_plot_->show();
            plot_view_->update();
            // The sheet buttons as the plot view shows them.
            ui2_plot_bar_refresh(header_bar_plot_);
            header_bar_plot_->update();
            break;
        case 3:
            if (parts_list_) parts_list_->show();
            plot_view_->hide();
            proj_view_->hide();
            header_bar_->hide();
            header_bar_plot_->hide();
            if (parts_list_) parts_list_->update();
            break;
        default:
            if (parts_list_) parts_list_->hide();
            plot_view_->hide();
            header_bar_plot_->hide();
            proj_view_->show();
            header_bar_->show();
            proj_view_->update();
            header_bar_->update();
            break;
    }
    mode_ = mode;
}

int Ui2MainFrame::MonitorHeight() const {
    QScreen* s = screen();
    return s ? s->geometry().height() : 0;
}

void Ui2MainFrame::OnCommand(int id) {
    if (id == kCmdExit) {  // exit: the frame's close decides
        close();
        return;
    }
    if (id == 1) {  // OK
        ui2_post_accept_event(4, 0);
        return;
    }
    if (id == 2) {  // Cancel
        ui2_post_cancel_event(1024, 0);
        return;
    }
    if (id >= 1032 && id <= 1072) {
        ui2_post_option_command_event(id);
        return;
    }
    if (id >= 100 && id <= 60000) ui2_execute_command(&theDocument, id, nullptr);
}

int Ui2MainFrame::OnHelp(int menu_item) {
    int id = menu_item;
    if (id == 0) id = ui2_current_command_id(-1);
    if (id == 0) id = command_of(QApplication::widgetAt(QCursor::pos()));
    ui2_show_help(id, 1);
    return id;
}

QString Ui2MainFrame::GetMessageString(int id) const {
    return ui2_command_message_string(id);
}

bool Ui2MainFrame::focus_input_window() {
    WindowHandle window = ui2_input_context_window();
    if (!platform_window_object(window)) return false;
    ui2_input_focus_window(window);
    return true;
}

void Ui2MainFrame::focusInEvent(QFocusEvent* e) {
    if (!focus_input_window()) QMainWindow::focusInEvent(e);
}

void Ui2MainFrame::dragEnterEvent(QDragEnterEvent* e) {
    const Qt::DropAction effect =
        drop_target_ ? drop_target_->DragEnter(e->mimeData()) : Qt::IgnoreAction;
    if (effect == Qt::IgnoreAction) {
        e->ignore();
        return;
    }
    e->setDropAction(effect);
    e->accept();
}

void Ui2MainFrame::dragMoveEvent(QDragMoveEvent* e) {
    const Qt::DropAction effect = drop_target_ ? drop_target_->DragOver() : Qt::IgnoreAction;
    if (effect == Qt::IgnoreAction) {
        e->ignore();
        return;
    }
    e->setDropAction(effect);
    e->accept();
}

void Ui2MainFrame::dragLeaveEvent(QDragLeaveEvent* e) {
    if (drop_target_) drop_target_->DragLeave();
    e->accept();
}

void Ui2MainFrame::dropEvent(QDropEvent* e) {
    const Qt::DropAction effect =
        drop_target_ ? drop_target_->Drop(e->mimeData()) : Qt::IgnoreAction;
    if (effect == Qt::IgnoreAction) {
        e->ignore();
        return;
    }
    e->setDropAction(effect);
    e->accept();
}

void Ui2MainFrame::file_watch_notice(unsigned message, int code, const char* path) {
    // The path belongs to the message and goes with it.
    if (code != 3 || path == nullptr || path[0] == '\0') return;
    switch (message) {
        case kMsgWatchMaterialLibrary:
            ogl2_material_library_changed(&theDocument, path);
            break;
        case kMsgWatchTexture:
            ogl2_texture_cache_reload(path);
            break;
        case kMsgWatchBackgroundImage:
            ogl2_background_image_load(path, nullptr);
            break;
        default:
            return;
    }
    ++reloads_;
    view_redraw_all(&theDocument);
}

bool Ui2MainFrame::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        // Fly-by texts of menu items and buttons show as prompt text 4.
        input_prompt4_set(static_cast<QStatusTipEvent*>(e)->tip().toUtf8().constData());
        return true;
    }
    if (e->type() == PlatformMessageEvent::event_type()) {
        auto* m = static_cast<PlatformMessageEvent*>(e);
        if (m->message >= kMsgWatchMaterialLibrary && m->message <= kMsgWatchBackgroundImage) {
            file_watch_notice(m->message, static_cast<int>(m->wparam),
                              reinterpret_cast<const char*>(m->lparam));
            return true;
        }
    }
    return QMainWindow::event(e);
}

void Ui2MainFrame::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) {
        // Deactivated: no view keeps tracking or holding the mouse.
        ui2_mouse_tracking(0);
        if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    }
    QMainWindow::changeEvent(e);
    // Activated while an interactive command waits: its window takes the focus.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) focus_input_window();
}

void Ui2MainFrame::closeEvent(QCloseEvent* e) {
    if (ui2_command_gate(1, 0, nullptr)) {
        close_pending_ = false;
        e->accept();
        ui2_post_quit(0);
        return;
    }
    // An interactive command waits: cancel it once and close when the last
    // input context is gone; a further request cancels again.
    e->ignore();
    close_pending_ = true;
    ui2_post_cancel_event(4096, 0);
}

void Ui2MainFrame::input_contexts_done() {
    if (!close_pending_) return;
    close_pending_ = false;
    close();
}

// =============================================================================
// Access for the C-style code
// =============================================================================

Ui2MainFrame* ui2_main_frame() {
    return g_frame;
}
QWidget* ui2_main_window() {
    return g_frame;
}
WindowHandle Ui2MainFrame::proj_view_hwnd() const {
    return proj_display_ ? static_cast<QObject*>(proj_display_) : nullptr;
}
WindowHandle Ui2MainFrame::plot_view_hwnd() const {
    return plot_display_ ? static_cast<QObject*>(plot_display_) : nullptr;
}
void* ui2_main_frame_window() {
    return static_cast<QObject*>(g_frame);
}
WindowHandle ui2_proj_view_hwnd(Ui2MainFrame* f) {
    return f ? f->proj_view_hwnd() : nullptr;
}
QWidget* ui2_plot_view_hwnd(Ui2MainFrame* f) {
    return f ? f->plot_view() : nullptr;
}
QWidget* ui2_parts_list_window(Ui2MainFrame* f) {
    return f ? f->parts_list() : nullptr;
}
int ui2_main_view_mode(Ui2MainFrame* f) {
    return f ? f->mode() : 0;
}
WindowHandle ui2_prompt_window() {
    if (!g_frame || !g_frame->prompt_line()) return nullptr;
    return static_cast<QObject*>(g_frame->prompt_line());
}
void* ui2_prompt_edit_window() {
    if (!g_frame || !g_frame->command_input()) return nullptr;
    return static_cast<QObject*>(g_frame->command_input());
}

void ui2_frame_input_contexts_done() {
    if (g_frame) g_frame->input_contexts_done();
}

namespace {

constexpr int kTextOpening = 61108;  // "Opening %s..."

// `lead`, " - " when there is a lead, and the product name, cut at a whole
// UTF-8 character to the 511 bytes a title holds.
void set_frame_title(std::string title) {
    if (!title.empty()) title += " - ";
    title += "KAVRO Viewer";
    if (title.size() > 511) {
        size_t n = 511;
        while (n > 0 && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80) --n;
        title.resize(n);
    }
    if (g_frame) g_frame->setWindowTitle(QString::fromUtf8(title.c_str()));
}

}  // namespace

void ui2_update_main_title(Document* doc) {
    set_frame_title(doc ? doc->file_name : std::string());
}

void ui2_show_opening_title(const char* name) {
    std::string text = string_load_resource(kTextOpening, nullptr, 0);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, name ? name : "");
    set_frame_title(std::move(text));
}

int ui2_abort_flag(int value) {
    if (value != -1) g_abort = value;
    return g_abort;
}
