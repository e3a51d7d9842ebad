// One place that brings GLEW and Qt's GL context classes together.
//
// GLEW must come before any header that includes <GL/gl.h>; Qt's context header
// then warns that GLEW's defines get undefined. We never include
// QOpenGLFunctions, so that warning does not apply: silence it here once
// instead of in every GL source file.
#pragma once

#include <GL/glew.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcpp"
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#pragma GCC diagnostic pop
