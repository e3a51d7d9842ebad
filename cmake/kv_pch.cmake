# Precompiled headers: most of a translation unit's compile time here is
# parsing the standard library, Qt and GoogleTest headers. Each library and
# test program precompiles the heavy headers it uses once.
#
# kv_precompile(<target> [QT] [GL] [TEST])
#   QT: the target uses Qt Widgets; GL: it uses GLEW (which must come before
#   any header that reads <GL/gl.h>); TEST: a GoogleTest program.
option(KV_PCH "Precompile the heavy common headers (./kv test does)" OFF)

if(KV_PCH)
  # The precompiled Qt headers reach files that never include Qt, where
  # names such as `slots` and `emit` are plain identifiers.
  add_compile_definitions(QT_NO_KEYWORDS)
endif()

set(KV_PCH_STD <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
    <map> <memory> <string> <string_view> <utility> <vector>)
set(KV_PCH_QT <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QHBoxLayout>
    <QImage> <QLabel> <QLineEdit> <QMouseEvent> <QObject> <QPainter> <QPushButton> <QString>
    <QTimer> <QVBoxLayout> <QWidget>)
set(KV_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

function(kv_precompile target)
  if(NOT KV_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "QT;GL;TEST" "" "" ${ARGN})
  set(headers "")
  if(ARG_GL)
    list(APPEND headers "${PROJECT_SOURCE_DIR}/platform/gl_headers.h")
  endif()
  list(APPEND headers ${KV_PCH_STD})
  if(ARG_QT)
    list(APPEND headers ${KV_PCH_QT})
  endif()
  if(ARG_TEST)
    list(APPEND headers ${KV_PCH_TEST})
    if(ARG_QT)
      list(APPEND headers <QTest>)
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
