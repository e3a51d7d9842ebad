// A small GL window for GUI tests: the shared context first, then a shown
// QWindow of OpenGL surface type with a context that shares it, as a 3D
// view makes one. Framebuffer objects are per context, so tests of render
// targets draw in this window's context. Header only; GUI test programs.
#pragma once

#include "platform/gl_headers.h"

#include <QGuiApplication>
#include <QWindow>

#include <memory>

#include "ogl2/shared_context.h"

namespace kvtest {

class GlTestWindow {
public:
    // Creates the window (width x height) and makes its context current;
    // ok() tells whether that worked.
    GlTestWindow(int width, int height, int samples = 0) {
        if (CreateDummyContext() < 0) return;
        QSurfaceFormat fmt = ogl2_context_format();
        if (samples > 0) fmt.setSamples(samples);
        window_ = std::make_unique<QWindow>();
        window_->setSurfaceType(QSurface::OpenGLSurface);
        window_->setFormat(fmt);
        window_->resize(width, height);
        window_->show();
        for (int i = 0; i < 200 && !window_->isExposed(); ++i)
            QGuiApplication::processEvents(QEventLoop::AllEvents, 10);
        context_ = std::make_unique<QOpenGLContext>();
        context_->setFormat(fmt);
        context_->setShareContext(ogl2_shared_context()->context());
        if (!context_->create()) return;
        ok_ = make_current();
    }
    ~GlTestWindow() {
        if (context_ && QOpenGLContext::currentContext() == context_.get()) context_->doneCurrent();
        context_.reset();
        window_.reset();
    }
    GlTestWindow(const GlTestWindow&) = delete;
    GlTestWindow& operator=(const GlTestWindow&) = delete;

    bool ok() const { return ok_; }
    bool make_current() { return context_->makeCurrent(window_.get()); }
    QOpenGLContext* context() const { return context_.get(); }
    QWindow* window() const { return window_.get(); }

private:
    std::unique_ptr<QWindow> window_;
    std::unique_ptr<QOpenGLContext> context_;
    bool ok_ = false;
};

}  // namespace kvtest
