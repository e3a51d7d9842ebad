// The application object (see dovud_app.h).
#include "shell/dovud_app.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <sys/stat.h>

#include "app/cursors.h"
#include "dialogs/file_dialogs.h"
#include "dialogs/nest_dialog.h"
#include "drawing2d/text_services.h"
#include "input/newest_items.h"
#include "input/pick_menu.h"
#include "input/prompts.h"
#include "input/selection_set.h"
#include "input/snap_aux.h"
#include "model/change_notify.h"
#include "model/layers.h"
#include "ogl2/background.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/highlights.h"
#include "ogl2/pen_textures.h"
#include "ogl2/plane_frame.h"
#include "platform/process_heap.h"
#include "plot/legacy_sheets.h"
#include "plot/plot_sheets.h"
#include "projectfile/load_project.h"
#include "views/plot_display.h"
#include "views/proj_display.h"
#include "views/view_registry.h"
#include "shell/cmd_ui_updater.h"
#include "shell/frame_access.h"
#include "shell/main_frame.h"
#include "shell/menu_table.h"
#include "app/message_boxes.h"
#include "app/platform_helpers.h"
#include "app/script_program.h"
#include "shell/shell_services.h"
#include "drawing2d/hatch_styles.h"
#include "drawing2d/text_services.h"
#include "foundation/file_watch.h"
#include "foundation/image_file.h"
#include "foundation/paths.h"
#include "foundation/process_utils.h"
#include "foundation/program_log.h"
#include "projectfile/services_used.h"
#include "app/input_context.h"
#include "foundation/text_codec.h"
#include "foundation/ui_texts.h"
#include "model/services_used.h"
#include "model/attribute_checks.h"
#include "model/document.h"
#include "model/layer_files.h"
#include "model/line_types.h"
#include "model/material_picker_source.h"
#include "model/model_queries.h"
#include "model/part_assignments.h"
#include "model/part_copies.h"
#include "model/part_kinds.h"
#include "model/scales_images.h"
#include "ogl2/shared_context.h"
#include "ogl2/shell_services.h"
#include "partslist/attribute_registry.h"
#include "partslist/column_types.h"
#include "partslist/list_window.h"
#include "platform/profile.h"
#include "projectfile/open_project.h"
#include "views/view_services.h"

namespace {

CDovudApp* g_app = nullptr;
int g_lock_count = 0;

// Our quit event: the main loop ends when it takes it. Qt's own exit would
// end every nested loop at once.
class QuitEvent : public QEvent {
public:
    explicit QuitEvent(int code) : QEvent(type()), code(code) {}
    static QEvent::Type type() {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    int code;
};

int modifier_bits(Qt::KeyboardModifiers m) {
    int bits = 0;
    if (m & Qt::ControlModifier) bits |= 1;
    if (m & Qt::ShiftModifier) bits |= 2;
    if (m & Qt::AltModifier) bits |= 4;
    return bits;
}

bool is_edit_control(QObject* o) {
    return qobject_cast<QLineEdit*>(o) || qobject_cast<QTextEdit*>(o) ||
           qobject_cast<QPlainTextEdit*>(o);
}

// A window that takes typed keys for itself: a text field, a spin box, an
// editable combo box or a list with its own type-ahead.
bool takes_keys_itself(QObject* o) {
    if (is_edit_control(o) || qobject_cast<QAbstractSpinBox*>(o) ||
        qobject_cast<QAbstractItemView*>(o))
        return true;
    auto* combo = qobject_cast<QComboBox*>(o);
    return combo && combo->isEditable();
}

// The frame's OpenGL views are windows rather than widgets: the keys typed
// while one of them has the focus arrive there.
bool is_view_window(const Ui2MainFrame* frame, QObject* o) {
    return frame && o &&
           (o == static_cast<QObject*>(frame->proj_display()) ||
            o == static_cast<QObject*>(frame->plot_display()));
}

// A key that types a character: printable text, neither Ctrl nor Alt held.
bool types_character(const QKeyEvent* k) {
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = k->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// Whether a window takes mouse input itself (it then sees the buttons).
bool takes_mouse_itself(QObject* o) {
    return o && o->property("kv_takes_mouse").toBool();
}

// An argument that is an option; `name` receives it without its prefix.
// On this system a path begins with '/', so '/' introduces only the known
// options; every other argument that begins with '/' is a path.
bool is_option(const std::string& arg, std::string* name) {
    if (arg.empty()) return false;
    if (arg[0] == '-') {
        *name = arg.substr(1);
        return true;
    }
    if (arg[0] == '/') {
        const std::string rest = arg.substr(1);
        for (const char* known : {"p", "pt", "quit"}) {
            if (strcasecmp(rest.c_str(), known) == 0) {
                *name = rest;
                return true;
            }
        }
    }
    return false;
}

// The frame, its bars and its 3D view are drawn at once, before a project
// named on the command line is read. The window system shows a window some
// time after it is asked to; a repaint before that draws nothing, and the
// window would stand black for as long as the read takes. So wait (briefly,
// taking no user input) until the frame is on the screen and the view has
// drawn its first picture, then paint the frame.
void paint_shown_frame(Ui2MainFrame* frame) {
    QWindow* window = frame->windowHandle();
    const Ogl2ProjDisplay* view = frame->proj_display();
    const auto drawn = [&] {
        if (!window || !window->isExposed()) return false;
        return !view || !view->isVisible() || view->paint_count() > 0;
    };
    QTimer tick;  // wakes the wait below when nothing else comes
    tick.start(10);
    QElapsedTimer waited;
    waited.start();
    while (!drawn() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    frame->repaint();
}

// The project file the command line names: a plain first argument.
std::string command_line_project(const std::vector<std::string>& args) {
    std::string name;
    return args.empty() || is_option(args[0], &name) ? std::string() : args[0];
}

// A model takes several times its file's size in memory, with what the
// first picture builds of it.
void ready_heap_for(const std::string& path) {
    if (struct stat st{}; stat(path.c_str(), &st) == 0)
        block_heap_ready(static_cast<std::size_t>(st.st_size) * 5);
}

// Timing reports for the start-up benchmark: with KV_REPORT_TIMES set in
// the environment the program writes to its standard error when its first
// picture after the command line reached the screen ("first-frame") and
// when its main loop has ended ("windows-closed"), as CLOCK_MONOTONIC
// nanoseconds; "-quit" then waits for that first picture.
bool report_times() {
    static const bool on = [] {
        const char* v = std::getenv("KV_REPORT_TIMES");
        return v && v[0];
    }();
    return on;
}

void report_time(const char* what) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::fprintf(stderr, "kavro-viewer: %s %lld\n", what,
                 static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    std::fflush(stderr);
}

}  // namespace

// =============================================================================
// The object
// =============================================================================

CDovudApp::CDovudApp(std::vector<std::string> args) : args_(std::move(args)) {
    if (g_app == nullptr) g_app = this;
}

CDovudApp::~CDovudApp() {
    if (qApp) qApp->removeEventFilter(this);
    dlg_nest_dialog_destroy();
    delete frame_;
    if (ui2_current_profile() == static_cast<Ui2Profile*>(this)) ui2_set_current_profile(nullptr);
    if (g_app == this) g_app = nullptr;
}

CDovudApp* ui2_app() {
    return g_app;
}

void ui2_post_quit(int exit_code) {
    if (g_app) QCoreApplication::postEvent(g_app, new QuitEvent(exit_code));
}

void CDovudApp::add_recent_file(const std::string& path) {
    // One project, one entry, however its path was spelled; the entry opens
    // the same file from any current folder.
    const std::string full = path_full(path);
    std::erase(recent_, full);
    recent_.insert(recent_.begin(), full);
    if (recent_.size() > 7) recent_.resize(7);
}

int ui2_recent_file_path(int n, char* buffer) {
    if (buffer == nullptr) return -1;
    buffer[0] = '\0';
    if (g_app == nullptr) return -1;
    auto& list = g_app->recent_files_mutable();
    if (n < 0 || n >= static_cast<int>(list.size())) return -1;
    const std::string& path = list[static_cast<size_t>(n)];
    if (path.size() >= 260) return -1;  // the buffer holds 260 bytes
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    // The entry stays: only a successful open moves it to the front, so a
    // cancelled or failed open keeps the list as it was.
    return 0;
}

void ui2_add_recent_file(const char* path) {
    if (g_app && path && path[0]) g_app->add_recent_file(path);
}

void ui2_app_lock() {
    ++g_lock_count;
}

void ui2_app_unlock() {
    if (--g_lock_count == 0 && g_app) QCoreApplication::postEvent(g_app, new QEvent(QEvent::None));
}

int ui2_app_lock_count() {
    return g_lock_count;
}

// =============================================================================
// Start-up
// =============================================================================

Document* ui2_reset_document_start_state(Document* doc) {
    // No current image, scale 1.0; the images themselves stay.
    doc_images_reset_current(doc);
    view_camera_block_flag(&doc->camera, 1);
    // Layer names, pens and line types from the user's default layer file,
    // when there is one; without it the layers keep their defaults.
    if (doc->settings.Layer_Vorgabedatei_immer_laden) doc_layer_default_read(&doc->layers, nullptr);
    doc_layer_set_apply(doc, doc_layer_set_current(doc, -1));
    // The twelve header lines and the header block's last word.
    doc->project_header = ProjectHeader{};
    doc->settings.cam_system_current = doc->settings.cam_system_global;
    // Menu item, flags and short texts of the CAM system, in that order.
    doc_cam_system_select(doc, doc->settings.cam_system_current);
    doc_set_axo_angles(doc, doc->settings.AxoAlpha, doc->settings.AxoBeta);
    doc_set_current_layer_number(doc, 1);
    doc_set_pending_layer(doc, 1);
    return doc;
}

int einmalige_kavro_initialisierungen(Document* doc) {
    ui2_read_remembered_directories();
    ui2_read_project_header_settings(nullptr, doc);
    doc_reset_layer_table(&doc->layers);
    ui2_reset_document_start_state(doc);
    // No file is open: the title shows the default project name.
    doc_set_file_name(doc, "", doc->settings.Default_name);
    ui2_update_main_title(doc);
    // The undo ring starts at snapshot 1 and lives for the run.
    doc->undo_ring = UndoRing{};
    doc->undo_ring.first = 1;
    doc_layers_set_standard(doc);
    linetype_table_init();
    ogl2_refresh_default_materials(doc);
    pl_register_attribute_accessors();
    img_tiff_set_handlers();
    view_refresh_cameras(doc);
    return 0;
}

void kavro_initialisierungen_mit_window(Document* doc) {
    ui2_switch_menu(doc, 1);
    view_select_by_type(doc, ui2_start_view_type(0, 0));
    ui2_update_main_title(doc);
    ui2_clear_menu_title_text();
    input_refresh_command_ui();
}

bool CDovudApp::InitInstance() {
    ui2_install_invalid_parameter_handler();
    Setze_Sprache("DOVUD");
    platform_profile_bind("Velmora", "KAVRO22.0");
    Setze_Sprache("DOVUD");
    recent_.clear();  // nothing is stored: the recent-file list starts empty

    // Every reader asks the application's profile, also those that the
    // Document's defaults call without naming it.
    ui2_set_current_profile(this);
    void* profile = static_cast<Ui2Profile*>(this);
    doc_set_defaults(&theDocument);
    ui2_read_settings(profile, &theDocument);
    if (einmalige_kavro_initialisierungen(&theDocument) < 0) return false;
    // The model of the project that the command line names is read on a
    // thread of its own while the GL context and the windows are made; the
    // settings its scratch Document takes stand from here on.
    const std::string project = command_line_project(args_);
    if (!project.empty()) read_ahead_ = std::make_unique<ProjfileReadAhead>(project.c_str());

    startup_text_bounding_box_calculation();
    if (CreateDummyContext() < 0) {
        ui2_message_box_id(24974);
        return false;
    }
    if (ogl2_gpu_driver_check() < 0) return false;
    ogl2_create_hard_coded_textures();
    ogl2_init_normal_schraffur();

    // Our own loop ends the program; closing the last window does not.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        gui->setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
    // Ending the session is refused while an interactive command waits
    // (the gate cancels that command).
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, this,
                         [](QSessionManager& manager) {
                             if (!ui2_command_gate(1, 0, nullptr)) manager.cancel();
                         });
    }

    // The heap is readied for the project while the frame is made and shown,
    // not while the GL driver loads: its threads map memory in pieces that
    // each hold the address space lock, which the driver's many mappings
    // then wait for.
    if (!project.empty()) ready_heap_for(project);
    frame_ = new Ui2MainFrame();
    frame_->create("KAVRO V22");
    // The cutting options keep their values for the run in this one dialog.
    dlg_nest_dialog_create();
    kavro_initialisierungen_mit_window(&theDocument);

    // The stored monitor height is never kept, so the placements are reset
    // whenever the frame is on a screen.
    const int stored = get_int("DovudFrame", "screen_height", 0);
    const int height = frame_->MonitorHeight();
    if (stored - height > 1 || height - stored > 1) ui2_reset_dialog_placements(&theDocument);

    frame_->show();
    paint_shown_frame(frame_);
    ui2_parse_command_line(args_, read_ahead_.get());
    read_ahead_.reset();
    if (report_times()) watch_first_frame();
    return true;
}

void CDovudApp::watch_first_frame() {
    Ogl2ProjDisplay* view = frame_ ? frame_->proj_display() : nullptr;
    if (!view) return;
    const int before = view->paint_count();
    view->Invalidate();
    QElapsedTimer waited;
    waited.start();
    auto* poll = new QTimer(this);
    QObject::connect(poll, &QTimer::timeout, this, [this, view, before, poll, waited] {
        const bool drawn = view->paint_count() > before && view->pending_mask() == 0;
        if (!drawn && waited.elapsed() < 120000) return;
        poll->stop();
        poll->deleteLater();
        if (drawn) report_time("first-frame");
        if (quit_after_first_frame_) ui2_post_quit(0);
    });
    poll->start(2);
}

void ui2_parse_command_line(const std::vector<std::string>& args, ProjfileReadAhead* ahead) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name;
        if (is_option(args[i], &name)) {
            if (strcasecmp(name.c_str(), "quit") == 0) {
                if (report_times() && g_app)
                    g_app->quit_after_first_frame();
                else
                    ui2_post_quit(0);
                return;
            }
            continue;  // "p", "pt" and unknown options change nothing
        }
        // Only the first argument can name the project.
        if (i != 0) continue;
        // The start readied the heap for this project already.
        const std::string& path = args[i];
        if (projfile_open_project(&theDocument, path.c_str(), 0, ahead) == 0) {
            std::string copy = path;
            ui2_remembered_directory(copy.data(), 1, 0);
        }
    }
}

// =============================================================================
// Main loop
// =============================================================================

int CDovudApp::Run() {
    quit_ = false;
    while (!quit_) {
        if (ui2_deferred_command_pending())
            ui2_run_deferred_command();
        else
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (report_times()) report_time("windows-closed");
    return exit_code_;
}

bool CDovudApp::event(QEvent* e) {
    if (e->type() == QuitEvent::type()) {
        const int code = static_cast<QuitEvent*>(e)->code;
        // Inside a wait the quit first unwinds the waiting commands.
        if (ui2_input_wait_depth() > 0) {
            ui2_quit_during_wait(code);
            return true;
        }
        quit_ = true;
        exit_code_ = code;
        return true;
    }
    return QObject::event(e);
}

// Before an event reaches its window: Enter, Esc, the middle and right
// button releases and the back and forward buttons become accept and cancel
// events of the current input context. The posting functions refuse while
// no context exists, so then the keys reach the windows as usual.
bool CDovudApp::eventFilter(QObject* watched, QEvent* e) {
    // A button's fly-by text describes the button under the pointer: once
    // the pointer is in a view it goes. The button's own leave is not to be
    // relied on for that: a leave the window system reports as a grab or
    // ungrab (a command holding the pointer for its view) is passed over.
    if ((e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) &&
        input_prompt_text(4)[0] != '\0' && is_view_window(frame_, watched))
        input_prompt4_set(nullptr);
    switch (e->type()) {
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            ui2_mouse_tracking(0);
            break;
        case QEvent::MouseButtonRelease: {
            ui2_mouse_tracking(0);
            // Only the widget the button went to; its parents see the event again.
            if (!watched->isWidgetType()) break;
            auto* m = static_cast<QMouseEvent*>(e);
            const int mods = modifier_bits(m->modifiers());
            switch (m->button()) {
                case Qt::MiddleButton:
                    if (!takes_mouse_itself(watched) && ui2_post_accept_event(1, mods)) return true;
                    break;
                case Qt::RightButton:
                    if (!is_edit_control(watched) && !takes_mouse_itself(watched) &&
                        ui2_post_cancel_event(256, mods))
                        return true;
                    break;
                case Qt::BackButton:
                    if (ui2_post_cancel_event(512, 0)) return true;
                    break;
                case Qt::ForwardButton:
                    if (ui2_post_accept_event(2, 0)) return true;
                    break;
                default:
                    break;
            }
            break;
        }
        case QEvent::KeyPress: {
            if (!watched->isWidgetType() && !is_view_window(frame_, watched)) break;
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (!(k->modifiers() & Qt::ControlModifier) &&
                    ui2_post_accept_event(2, modifier_bits(k->modifiers())))
                    return true;
            } else if (k->key() == Qt::Key_Escape) {
                if (ui2_post_cancel_event(512, 0)) return true;
            } else if (const int command = ui2_match_input_accelerator(
                           k->key(), k->text().isEmpty() ? 0 : k->text().at(0).unicode(),
                           modifier_bits(k->modifiers()))) {
                if (ui2_post_accelerator_event(command)) return true;
            } else if (k->key() == Qt::Key_F1 && frame_) {
                // Help: for the highlighted menu item, else as the frame finds it.
                int item = 0;
                if (auto* menu = qobject_cast<QMenu*>(watched); menu && menu->activeAction())
                    item = ui2_action_command(menu->activeAction());
                frame_->OnHelp(item);
                return true;
            } else if (types_character(k) && type_into_command_input(watched, k->text())) {
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, e);
}

// While an input waits for typed text, typing anywhere in the main window
// goes to the command-input edit, so that a name or a number can be typed
// with the pointer still over the view and sent with Enter. A text the
// edit shows for a command gives way to the first key typed. Fields that
// take keys themselves and other windows keep their keys.
bool CDovudApp::type_into_command_input(QObject* watched, const QString& text) {
    QLineEdit* edit = frame_ ? frame_->command_input() : nullptr;
    if (!edit || !ui2_input_accepts_typed_text()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!is_view_window(frame_, watched) && (!widget || widget->window() != frame_)) return false;
    if (widget == edit) {
        if (!edit->isModified()) edit->clear();
        return false;  // the edit types it itself
    }
    if (widget && takes_keys_itself(widget)) return false;
    if (!edit->isModified()) edit->clear();
    edit->setFocus(Qt::OtherFocusReason);
    edit->insert(text);
    edit->setModified(true);
    return true;
}

// =============================================================================
// Shut-down
// =============================================================================

void ui2_module_cleanup(Document* doc) {
    // Each step only frees memory and zeroes counts.
    doc_free_contents(doc);
    plot_label_records_free();
    plot_legacy_sheets_cleanup();
    pl_release_column_types();
    pick_free_highlights();
    pick_free_work_lists();
    linetype_table_free();
    pick_free_selection_sets();
    doc_observers_free();
    doc_variables_free(0);
    pick_free_markers();
    view_temp_lines_free();
    view_pending_points_free();
    snap_aux_cleanup();
    view_markers_free();
    ogl2_highlight_clear();
    view_registry_free();
    // The materials and textures loaded from files, with their file watches.
    ogl2_materials_unwatch(doc);
    ogl2_texture_cache_free();
    ogl2_background_image_unload();
    ogl2_pen_textures_free();
    // No file watch outlives the windows it posts to.
    watch_shutdown_all();
    // The part-type and CAM texts, the menu labels and the scratch buffers
    // of the geometric queries.
    doc_free_statics_a();
    doc_free_statics_b();
    doc_free_normal_buffers();
    doc_free_view_polygon_buffer();
    ogl2_plane_scratch_free();
    pick_menu_free_lists();
    string_from_wide_static(nullptr, -1);
    string_to_wide_static(nullptr, -1);
    // Forget the remembered multiple file selection.
    dlg_file_open_queue(0, 0, 0, nullptr, -1);
    ui2_menus_cleanup();
    // The values the part assignments, checks, copies and the material
    // picker remember for the run, the library path among them.
    doc_part_assignments_cleanup();
    doc_attribute_checks_cleanup();
    doc_part_copies_cleanup();
    matlib_picker_cleanup();
    // The parts lists' attribute registry (their column types went with the
    // Document's contents).
    pl_attribute_registry_free();
    // Forget the script program's handle; the program itself runs on.
    proc_script_helper_release();
}

int CDovudApp::ExitInstance() {
    // A start that ended early may still be reading the project.
    read_ahead_.reset();
    // The contexts end below and take every GL buffer with them.
    ogl2_buffers_go_with_context(1);
    ui2_module_cleanup(&theDocument);
    // stdout and stderr stay open: the sanitizers report there after exit.
    if (qApp) qApp->removeEventFilter(this);
    dlg_nest_dialog_destroy();
    delete frame_;
    frame_ = nullptr;
    while (g_lock_count != 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ogl2_delete_hard_coded_textures();
    ogl2_free_shared_buffer();
    ogl2_destroy_dummy_context();
    ogl2_buffers_go_with_context(0);
    ui2_release_taskbar_list();
    text2d_gdiplus_surface_free();
    string_free_conversion_buffers();
    text2d_font_cache_free();
    ui2_clear_deferred_command();
    ui2_free_command_images();
    ui2_free_selection_listeners();
    ui2_free_cursor_cache();
    proc_cleanup();
    ui_texts_cleanup();
    program_log_cleanup();
    return exit_code_;
}
