# Precompiled headers: most of a translation unit's compile time here is
# parsing the standard library, Qt and GoogleTest headers. Each library and
# test program precompiles the heavy headers it uses once.
#
# kv_precompile(<target> [QT] [GL] [TEST])
#   QT: the target uses Qt Widgets; GL: it uses GLEW (which must come before
#   any header that reads <GL/gl.h>); TEST: a GoogleTest program.
option(KV_PCH "Precompile the heavy common headers (./kv test does)" OFF)

option(KV_UNITY "Compile the test programs' files in merged batches" OFF)

if(KV_PCH)
  # The precompiled Qt headers reach files that never include Qt, where
  # names such as `slots` and `emit` are plain identifiers. Signals are sent
  # with Q_EMIT in every build.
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
  if(ARG_TEST AND KV_UNITY)
    # A merged batch parses its headers once already: the test programs'
    # precompiled headers (over 200 MB each, read again by every compile)
    # cost about what they save there.
    return()
  endif()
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

# kv_unity(<target>)
#   With KV_UNITY, the test program's files are compiled in batches of eight,
#   one translation unit a batch: the headers are parsed and their templates
#   instantiated once a batch instead of once a file. Each test file keeps
#   its own names in `namespace KV_FILE_ID { ... }`: an anonymous namespace
#   when the files are compiled one by one, a namespace of the file's own
#   when they are merged, so that two files' helpers of one name never meet.
function(kv_unity target)
  if(KV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8
                                               UNITY_BUILD_UNIQUE_ID KV_FILE_ID)
    # A merged batch carries one file's Qt includes into the next.
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  else()
    target_compile_definitions(${target} PRIVATE KV_FILE_ID=)
  endif()
endfunction()
