# Helpers shared by every folder's CMakeLists.txt.
#
# kv_add_library(<folder> [DEPS <targets>...])
#   Builds the static library kv_<folder> from every .cpp in the folder
#   (shell/main.cpp excepted) and records it in the project's library list.
#   Includes are written from the repository root: "foundation/grow_array.h".
#   DEPS are outside libraries (Qt, GLEW, libpng ...) this folder calls.
#   The library links the project libraries declared before it: the floors
#   below it, as the top-level KV_LAYERS adds them, lowest first. It never
#   names one above; its calls up the floors resolve at the final link.
#
# kv_link_project(<target>)
#   Links every project library, as one rescanned group, into an executable.

set_property(GLOBAL PROPERTY KV_LIBRARIES "")
include(${CMAKE_CURRENT_LIST_DIR}/kv_pch.cmake)

function(kv_add_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
       ${PROJECT_SOURCE_DIR}/${folder}/*.c)
  list(FILTER sources EXCLUDE REGEX "/shell/main\\.cpp$")
  set(target kv_${folder})
  if(NOT sources)
    # Headers only so far: nothing to link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    get_property(below GLOBAL PROPERTY KV_LIBRARIES)
    target_link_libraries(${target} INTERFACE ${below} ${ARG_DEPS})
    return()
  endif()
  get_property(below GLOBAL PROPERTY KV_LIBRARIES)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${below} ${ARG_DEPS})
  set(pch_kinds "")
  if(ARG_DEPS MATCHES "Qt6::")
    list(APPEND pch_kinds QT)
  endif()
  if(ARG_DEPS MATCHES "GLEW::GLEW")
    list(APPEND pch_kinds GL)
  endif()
  kv_precompile(${target} ${pch_kinds})
  set_property(GLOBAL APPEND PROPERTY KV_LIBRARIES ${target})
endfunction()

function(kv_link_project target)
  get_property(libs GLOBAL PROPERTY KV_LIBRARIES)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  if(libs)
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${libs}>")
    # The group carries no usage requirements of its own: pass on each
    # library's outside dependencies (the project's own are in the group).
    foreach(lib IN LISTS libs)
      get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
      list(FILTER deps EXCLUDE REGEX "^kv_")
      if(deps)
        target_link_libraries(${target} PRIVATE ${deps})
      endif()
    endforeach()
  endif()
endfunction()
