/*
 * Runs one raytrace job in a modeless window and shows its picture as it is refined. Start
 * launches the job, builds the controls and the view, then fires the timer at once. Each timer
 * shot asks the job for a refresh, which carries the requested brightness, gamma, contrast and
 * saturation in the shared image. The job answers with a progress message; on_progress uploads the
 * picture, and the view's painted message arms the next shot. Finish pauses the job, asks for a
 * file, stops the job and writes the last picture. Cancel asks, then finishes or discards
 * everything.
 */
#include "raytracer/raytracer_display.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/services_used.h"
#include "app/message_boxes.h"
#include "app/platform_helpers.h"
#include "foundation/image_file.h"
#include "foundation/ui_texts.h"
#include "platform/window_message_qt.h"
#include "plot/view_image.h"
#include "views/proj_display.h"
#include "views/rt2_display.h"
#include "views/services_used.h"

namespace {

// Text resource ids; kTextFirstAdjustment is the first of four consecutive ids that name the
// entries of the adjustment selector.
constexpr int kTextQuestion = 25409, kTextPause = 25410, kTextResume = 25411, kTextTitle = 25412,
              kTextTitlePaused = 25413, kTextFinish = 25414, kTextCancel = 40602,
              kTextFirstAdjustment = 25803, kTextWriteFailed = 61140;
// The wait after a paint before the next refresh is asked for, which paces the cycle.
constexpr int kRefreshMs = 200;
// The slider runs from 0 to 200, and its middle, 100, stands for 0, or for gamma 1 through the
// logarithm.
constexpr int kSliderMax = 200;
// Gamma runs from 1/e to e; the others from -1 to 1.
constexpr float kGammaMin = 0.36787945f, kGammaMax = 2.7182817f;
// Texts longer than this are not read as a value.
constexpr int kMaxValueText = 254;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// The last four characters are compared without regard to case, so "A.PNG" counts. A path shorter
// than four characters never counts.
bool ends_in_png(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

// Whether any pixel is not opaque (a backdrop with transparent corners).
bool has_transparency(const RtImage& image) {
    // Pixels take four bytes each, with alpha as the fourth byte. The scan stops at the first
    // alpha that is not 255.
    const size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < n; ++i)
        if (image.pixels[4 * i + 3] != 255) return true;
    return false;
}

bool same_bits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

RaytracerDisplay::RaytracerDisplay(const QString& document_name, QWidget* parent)
    : QDialog(parent), document_name_(document_name) {
    // A job that outlives its stop still posts its last progress message:
    // once this window is gone, that post is dropped.
    platform_window_track(static_cast<QObject*>(this));
    setObjectName("RaytracerDisplay");
    setModal(false);
    setWindowTitle(text(kTextTitle));
    setContextMenuPolicy(Qt::NoContextMenu);
    // Single shot: every shot is armed afresh, by Start or by a painted message, and timer_armed_
    // records whether one is waiting.
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { on_timer(); });
}

RaytracerDisplay::~RaytracerDisplay() {
    timer_.stop();
    // Destroyed from outside (its owner went first): the job ends with it.
    rt_stop_job(&job_);
    rt_image_release(image_);
    image_ = nullptr;
}

// Answers the job start's code, or -1 when the view cannot be created; in that case the job is
// stopped and its image released first.
int RaytracerDisplay::Start(Document* doc, const RtSettings& settings) {
    const int rc = rt_start_job(doc, &job_, &image_, &settings);
    if (rc < 0) return rc;
    // Built after the job has started, so that the view takes the size of the job's image when
    // there is one.
    build_controls(settings.width, settings.height);
    // The view's window must exist before its context; the container makes
    // it when this window's native window is made.
    container_->winId();
    if (view_->Create() != 0) {
        rt_stop_job(&job_);
        rt_image_release(image_);
        image_ = nullptr;
        return -1;
    }
    // From here the view posts its painted message to this window, and event() turns it into the
    // next timer shot.
    view_->SetNotifyTarget(static_cast<QObject*>(this));
    // The first refinement comes without waiting for a paint.
    timer_armed_ = true;
    // timer_armed_ is set first so that a paint arriving before the shot does not start the timer
    // again.
    timer_.start(0);
    return rc;
}

void RaytracerDisplay::build_controls(int width, int height) {
    setWindowIcon(QIcon(":/icons/application_64.png"));
    auto* view = new Ogl2Rt2Display;
    if (image_)
        view->SetImageSize(image_->width, image_->height);
    else
        view->SetImageSize(width, height);
    // The container takes over the view window, and the container is a child of this dialog.
    container_ = QWidget::createWindowContainer(view, this);
    container_->setObjectName("result_view");
    container_->setMinimumSize(64, 48);
    view_ = view;

    selector_ = new QComboBox(this);
    selector_->setObjectName("adjustment");
    for (int i = 0; i < 4; ++i) selector_->addItem(text(kTextFirstAdjustment + i));
    selector_->setCurrentIndex(0);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("adjustment_slider");
    slider_->setRange(0, kSliderMax);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(kSliderMax / 2);
    // The slider starts at the middle, the position of 0.
    slider_->setValue(kSliderMax / 2);
    slider_->hide();
    value_edit_ = new QLineEdit(this);
    value_edit_->setObjectName("adjustment_value");
    value_edit_->hide();
    status_ = new QLabel(this);
    status_->setObjectName("status");
    finish_ = new QPushButton(text(kTextFinish), this);
    finish_->setObjectName("finish");
    // Enter triggers Finish.
    finish_->setDefault(true);
    pause_ = new QPushButton(text(kTextPause), this);
    pause_->setObjectName("pause");
    cancel_ = new QPushButton(text(kTextCancel), this);
    cancel_->setObjectName("cancel");

    // The status line gets a row of its own: beside the buttons it was cut
    // off in a narrow window, and with it the adjustment selector.
    auto* row = new QHBoxLayout;
    row->addWidget(selector_);
    row->addWidget(slider_, 1);
    row->addWidget(value_edit_);
    row->addStretch(1);
    row->addWidget(finish_);
    row->addWidget(pause_);
    row->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(container_, 1);
    layout->addWidget(status_);
    layout->addLayout(row);

    connect(finish_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(pause_, &QPushButton::clicked, this, [this] { OnPauseResume(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(selector_, &QComboBox::currentIndexChanged, this, [this](int i) { on_selector(i); });
    connect(slider_, &QSlider::valueChanged, this, [this](int p) { on_slider(p); });
    connect(value_edit_, &QLineEdit::textChanged, this,
            [this](const QString& t) { on_value_text(t); });

    show_selected();
    // The window never gets smaller than it starts.
    adjustSize();
    setMinimumSize(size());
    // updating_ is cleared only after setup, so the handlers take the user's edits from here on.
    updating_ = false;
}

// ---- the refresh cycle ---------------------------------------------------------------

void RaytracerDisplay::request_refresh() {
    // Nothing is asked for once the image has been released.
    if (!image_) return;
    // The requested values go into the image before the request, so the refresh renders with them;
    // on_progress later compares them bit for bit.
    image_->brightness = requested_[kBrightness];
    image_->gamma = requested_[kGamma];
    image_->contrast = requested_[kContrast];
    image_->saturation = requested_[kSaturation];
    // Only a request the job accepts, with a nonzero answer, counts as pending. Otherwise the next
    // paint arms the timer again.
    if (rt_request_refresh(&job_, static_cast<QObject*>(this), 0) != 0) {
        refresh_pending_ = true;
        ++refresh_requests_;
    }
}

void RaytracerDisplay::on_timer() {
    // Cleared first so that a paint may arm the timer again. A held job or an outstanding request
    // makes this shot do nothing.
    timer_armed_ = false;
    if (paused_ || refresh_pending_) return;
    request_refresh();
}

intptr_t RaytracerDisplay::on_progress(uintptr_t image) {
    // Another job's image is only compared, never read.
    if (!image_ || image != reinterpret_cast<uintptr_t>(image_)) return -1;
    refresh_pending_ = false;
    ++progress_count_;
    // output_file_ is set only between Finish choosing a file and the write.
    if (!output_file_.empty()) {
        // Finish is under way: this is the picture to keep.
        if (write_output()) destroy_window();
        return 0;
    }
    if (view_) view_->UploadImageTiles(image_->pixels, image_->width, image_->height);
    if (status_)
        status_->setText(QString::fromStdString(
            view_rt_progress_text(image_->samples_per_pixel, image_->elapsed_seconds)));
    // New adjustments go out at once; a held job waits for Resume.
    if (!paused_ && !refresh_pending_ &&
        (!same_bits(requested_[kBrightness], image_->brightness) ||
         !same_bits(requested_[kGamma], image_->gamma) ||
         !same_bits(requested_[kContrast], image_->contrast) ||
         !same_bits(requested_[kSaturation], image_->saturation)))
        request_refresh();
    return 0;
}

bool RaytracerDisplay::event(QEvent* e) {
    if (e->type() == PlatformMessageEvent::event_type()) {
        auto* m = static_cast<PlatformMessageEvent*>(e);
        if (m->message == kRtProgressMessage) {
            m->result = on_progress(m->wparam);
        } else if (m->message == kRt2PaintedMessage) {
            // A paint arms the 200 ms shot only if nothing is outstanding and job_.port is set, so
            // repeated paints do not pile up requests.
            if (!paused_ && !refresh_pending_ && !timer_armed_ && job_.port) {
                timer_armed_ = true;
                timer_.start(kRefreshMs);
            }
            m->result = 0;
        }
        // Every platform message event is taken here, answered or not; other events go on to
        // QDialog.
        return true;
    }
    return QDialog::event(e);
}

// ---- pause, finish, cancel -----------------------------------------------------------

void RaytracerDisplay::set_paused_look(bool paused) {
    // pause_ is null until the controls are built.
    if (pause_) pause_->setText(text(paused ? kTextResume : kTextPause));
    setWindowTitle(text(paused ? kTextTitlePaused : kTextTitle));
    // The desktop offers no taskbar progress here; without one it is left
    // alone.
    (void)ui2_taskbar_list();
}

void RaytracerDisplay::OnPauseResume() {
    if (paused_) {
        set_paused_look(false);
        rt_resume_job(&job_);
        paused_ = false;
        // Its paint restarts the cycle.
        if (view_) view_->Invalidate();
    } else {
        set_paused_look(true);
        rt_pause_job(&job_);
        paused_ = true;
    }
}

// Finish holds the job while the file dialog is open. When the dialog gives no file, the job
// resumes only if it was running before.
void RaytracerDisplay::OnOK() {
    if (closing_) return;
    const bool was_paused = paused_;
    rt_pause_job(&job_);
    paused_ = true;
    char path[260] = {};
    char title[256] = {};
    const std::string proposal = document_name_.toStdString();
    // Any nonzero answer counts as the dialog giving no file.
    if (plot_ask_image_file(proposal.c_str(), path, title) != 0) {
        if (!was_paused) {
            rt_resume_job(&job_);
            paused_ = false;
            if (view_) view_->Invalidate();
        }
        return;
    }
    output_file_ = path;
    rt_stop_job(&job_);
    hide();
    if (refresh_pending_) return;  // written when the picture arrives
    // With no refresh outstanding, the picture already in the image is final, so it is written at
    // once.
    if (write_output()) destroy_window();
}

bool RaytracerDisplay::write_output() {
    const std::string file = output_file_;
    int rc = -1;
    if (image_ && image_->pixels) {
        ImageInfo info;
        info.width = image_->width;
        info.height = image_->height;
        // Alpha is written only for a .png file whose image has a pixel that is not opaque.
        // "a.jpg" never gets alpha.
        const bool alpha = ends_in_png(file) && has_transparency(*image_);
        rc = img_write_file(file.c_str(), info, image_->pixels, alpha);
    }
    if (rc >= 0) return true;  // the JPEG writer answers a positive code
    // The picture stays: the window comes back, held, so that Finish can
    // choose another file.
    output_file_.clear();
    paused_ = true;
    set_paused_look(true);
    // Pause stays usable only while job_.port is set.
    if (pause_) pause_->setEnabled(job_.port != nullptr);
    show();
    ui2_message_box(string_format_id(kTextWriteFailed, file));
    return false;
}

void RaytracerDisplay::OnCancel() {
    if (closing_) return;
    const int answer = ui2_question_box(string_load_resource(kTextQuestion, nullptr, 0), 2);
    // Answer 1 saves through Finish and answer 0 discards. Any other answer leaves the job as it
    // was and the window open.
    if (answer == 1) {
        OnOK();
    } else if (answer == 0) {
        rt_stop_job(&job_);
        rt_image_release(image_);
        image_ = nullptr;
        destroy_window();
    }
}

void RaytracerDisplay::destroy_window() {
    // closing_ is set first, so the closeEvent raised by close() accepts without asking again, and
    // OnOK and OnCancel then do nothing.
    closing_ = true;
    timer_.stop();
    timer_armed_ = false;
    rt_stop_job(&job_);
    rt_image_release(image_);
    image_ = nullptr;
    // Inside closeEvent, close() is not called again; accepting the event closes the window.
    if (!in_close_event_) close();
}

void RaytracerDisplay::closeEvent(QCloseEvent* e) {
    if (!closing_) {
        // The window's close button is Cancel.
        in_close_event_ = true;
        OnCancel();
        in_close_event_ = false;
    }
    // When Cancel's question is answered with neither choice, closing_ stays false and the close
    // is refused.
    if (closing_)
        e->accept();
    else
        e->ignore();
}

void RaytracerDisplay::mousePressEvent(QMouseEvent* e) {
    QDialog::mousePressEvent(e);
    if (e->button() == Qt::MiddleButton)
        OnOK();
    else if (e->button() == Qt::RightButton)
        OnCancel();
}

void RaytracerDisplay::contextMenuEvent(QContextMenuEvent* e) {
    // The event is accepted here, so no context menu appears.
    e->accept();
}

// ---- adjustments ---------------------------------------------------------------------

int RaytracerDisplay::slider_position(float value) const {
    // Maps a value to a position around the middle. Gamma e gives log 1, so 100 + 100 = 200. A
    // brightness of -0.5 gives 100 + round(-50) = 50.
    const int lo = slider_->minimum(), hi = slider_->maximum(), m = (lo + hi) / 2;
    const double v = selector_->currentIndex() == kGamma ? std::log(value) : value;
    return v >= 0 ? m + static_cast<int>(std::lround(v * (hi - m)))
                  : m + static_cast<int>(std::lround(v * (m - lo)));
}

void RaytracerDisplay::show_selected() {
    // Clamped because the index is -1 when the selector has no current entry.
    const int which = std::clamp(selector_->currentIndex(), 0, 3);
    const bool was = updating_;
    updating_ = true;
    value_edit_->setText(QString::asprintf("%.2f", static_cast<double>(requested_[which])));
    slider_->setValue(slider_position(requested_[which]));
    // The earlier updating_ is restored, so this call also works during setup.
    updating_ = was;
}

void RaytracerDisplay::on_selector(int) {
    if (updating_) return;
    show_selected();
}

void RaytracerDisplay::on_slider(int p) {
    if (updating_) return;
    const int which = std::clamp(selector_->currentIndex(), 0, 3);
    const int lo = slider_->minimum(), hi = slider_->maximum(), m = (lo + hi) / 2;
    double value = 0;
    // This is the inverse of slider_position. Position 150 gives (150 - 100) / 100 = 0.5, and for
    // gamma e^0.5, about 1.65.
    if (p >= m)
        value = hi > m ? static_cast<double>(p - m) / (hi - m) : 0;
    else
        value = m > lo ? static_cast<double>(p - m) / (m - lo) : 0;
    requested_[which] = static_cast<float>(which == kGamma ? std::exp(value) : value);
    updating_ = true;
    value_edit_->setText(QString::asprintf("%.2f", static_cast<double>(requested_[which])));
    updating_ = false;
}

void RaytracerDisplay::on_value_text(const QString& t) {
    if (updating_) return;
    const std::string s = t.toStdString();
    if (s.size() > static_cast<size_t>(kMaxValueText)) return;
    // One number in the "C" locale, blanks around it allowed.
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    if (a == std::string::npos) return;
    float v = 0;
    const char* first = s.data() + a;
    const char* last = s.data() + b + 1;
    // from_chars takes no leading '+', so one is skipped: " +0.5 " reads as 0.5.
    if (*first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    // The trimmed text must be one finite number: "0.5x", "inf" and "nan" are ignored.
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return;
    const int which = std::clamp(selector_->currentIndex(), 0, 3);
    // The value is clamped: gamma 5 becomes e, and brightness -3 becomes -1. The edit keeps the
    // typed text.
    requested_[which] =
        which == kGamma ? std::clamp(v, kGammaMin, kGammaMax) : std::clamp(v, -1.0f, 1.0f);
    updating_ = true;
    slider_->setValue(slider_position(requested_[which]));
    updating_ = false;
}

// ---- the 3D view's entry ---------------------------------------------------------------

int rt_open_trace_window(Document* doc, const RtSettings* settings, const char* title) {
    // A null title opens the window with an empty document name.
    if (!settings) return -1;
    auto* window = new RaytracerDisplay(QString::fromUtf8(title ? title : ""), ui2_main_window());
    const int rc = window->Start(doc, *settings);
    if (rc < 0) {
        // Deleted directly here because WA_DeleteOnClose is not yet set.
        delete window;
        return rc;
    }
    // From now on the window deletes itself when it is closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return 0;
}
