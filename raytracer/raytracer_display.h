// The ray-trace window: a modeless dialog under the main window in which a
// ray-traced picture grows. It owns the job and its image reference, shows
// the image in an Ogl2Rt2Display, and after each paint of that view asks
// the job for the next refinement on a 200 ms timer, so at most one
// refresh is in flight.
#pragma once

#include <QDialog>
#include <QTimer>

#include "raytracer/rt_job.h"

class Ogl2Rt2Display;
class QWidget;

class RaytracerDisplay : public QDialog {
public:
    // `title` is the document's file title.
    RaytracerDisplay(const QString& title, QWidget* parent = nullptr);
    ~RaytracerDisplay() override;
    RaytracerDisplay(const RaytracerDisplay&) = delete;
    RaytracerDisplay& operator=(const RaytracerDisplay&) = delete;

    // Starts the job for `settings` and creates the image view with its
    // size: the job's result (0 or more), or negative when the job or the
    // view cannot be made (nothing is left running then).
    int Start(Document* doc, const RtSettings& settings);

    Ogl2Rt2Display* result_view() const { return view_; }
    RtImage* image() const { return image_; }
    bool refresh_timer_armed() const { return timer_.isActive(); }
    int progress_count() const { return progress_count_; }

protected:
    bool event(QEvent* event) override;

private:
    void stop();
    intptr_t on_progress(uintptr_t image);

    Ogl2Rt2Display* view_ = nullptr;  // owned through its container
    QWidget* container_ = nullptr;
    QTimer timer_;
    RtJobHandle job_{};
    RtImage* image_ = nullptr;  // the window's reference
    bool refresh_pending_ = false;
    int progress_count_ = 0;
};
