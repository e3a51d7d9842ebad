// One place that brings GLEW and Qt's GL context classes together.
//
// GLEW must come before any header that includes <GL/gl.h>. Qt's context header
// then warns (by #warning, which GCC 12 cannot silence) that QOpenGLFunctions
// would undefine GLEW's names. We never include QOpenGLFunctions, and Qt's own
// <GL/gl.h> include is a no-op behind GLEW's guard, so GLEW's marker is hidden
// from Qt while its headers are read and restored afterwards.
#pragma once

#include <GL/glew.h>

#undef __GLEW_H__
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#define __GLEW_H__
