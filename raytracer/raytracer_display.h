// The ray-trace window: a modeless window under the main window in which a
// ray-traced picture grows. It owns the job and its image reference, shows
// the image in an Ogl2Rt2Display and, after each paint of that view, asks
// the job for the next refinement on a 200 ms timer, so at most one
// refresh is in flight. Pause and Resume hold the job; the adjustments
// (brightness, gamma, contrast, saturation) reach the picture with the next
// refresh; Finish saves the picture to an image file and closes, Cancel
// asks whether to save first. The window deletes itself once closed.
#pragma once

#include <QDialog>
#include <QTimer>

#include <string>

#include "raytracer/rt_job.h"

class Ogl2Rt2Display;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

class RaytracerDisplay : public QDialog {
public:
    // The adjustments in the selector's order.
    enum Adjustment { kBrightness = 0, kGamma = 1, kContrast = 2, kSaturation = 3 };

    // `document_name` proposes the output file's name.
    explicit RaytracerDisplay(const QString& document_name, QWidget* parent = nullptr);
    ~RaytracerDisplay() override;
    RaytracerDisplay(const RaytracerDisplay&) = delete;
    RaytracerDisplay& operator=(const RaytracerDisplay&) = delete;

    // Starts the job for `settings` and makes the window's controls and
    // its image view: the job's result (0 or more), or negative when the
    // job or the view cannot be made (nothing is left running then).
    int Start(Document* doc, const RtSettings& settings);

    // Finish (also the middle button): asks for the image file while the
    // job is held; a chosen file is written with the next picture and the
    // window closes. Cancelling the question lets the trace go on.
    void OnOK();
    // Cancel (also Esc, the right button and closing the window): asks
    // whether to save first; Yes is Finish, No closes without writing.
    void OnCancel();
    // The Pause/Resume button.
    void OnPauseResume();

    Ogl2Rt2Display* result_view() const { return view_; }
    RtImage* image() const { return image_; }
    bool paused() const { return paused_; }
    bool refresh_pending() const { return refresh_pending_; }
    bool refresh_timer_armed() const { return timer_armed_; }
    int progress_count() const { return progress_count_; }
    int refresh_requests() const { return refresh_requests_; }
    // The requested value of an adjustment.
    float adjustment(int which) const { return requested_[which]; }
    const std::string& output_file() const { return output_file_; }

    QPushButton* finish_button() const { return finish_; }
    QPushButton* pause_button() const { return pause_; }
    QPushButton* cancel_button() const { return cancel_; }
    QLabel* status_label() const { return status_; }
    QComboBox* selector() const { return selector_; }
    QSlider* slider() const { return slider_; }
    QLineEdit* value_edit() const { return value_edit_; }

protected:
    bool event(QEvent* event) override;
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void build_controls(int width, int height);
    void on_timer();
    intptr_t on_progress(uintptr_t image);
    void request_refresh();
    // Writes the last picture to the output file: true when written.
    bool write_output();
    void destroy_window();
    void set_paused_look(bool paused);
    void on_slider(int position);
    void on_value_text(const QString& text);
    void on_selector(int index);
    void show_selected();
    int slider_position(float value) const;

    QString document_name_;
    Ogl2Rt2Display* view_ = nullptr;  // owned through its container
    QWidget* container_ = nullptr;
    QTimer timer_;
    bool updating_ = true;
    std::string output_file_;
    bool paused_ = false;
    bool refresh_pending_ = false;
    bool timer_armed_ = false;
    bool closing_ = false;
    bool in_close_event_ = false;
    float requested_[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    RtJobHandle job_{};
    RtImage* image_ = nullptr;  // the window's reference
    int progress_count_ = 0;
    int refresh_requests_ = 0;

    QComboBox* selector_ = nullptr;
    QSlider* slider_ = nullptr;
    QLineEdit* value_edit_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* finish_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
