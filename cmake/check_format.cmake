# The format check of the build: every C and C++ source of the given folders
# must already be in the style of the repository's .clang-format. Run by
# ctest as
#   cmake -DCLANG_FORMAT=<program> -DROOT=<source root> -DFOLDERS=<a,b,...> -P check_format.cmake
# The files are listed when the test runs, so a new file is checked at once.
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format was not found; ./kv installs it (Debian package clang-format)")
endif()
string(REPLACE "," ";" folders "${FOLDERS}")
set(files "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found LIST_DIRECTORIES false
       ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.c ${ROOT}/${folder}/*.hpp)
  list(APPEND files ${found})
endforeach()
list(SORT files)
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources found under ${ROOT}")
endif()
execute_process(
  COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${files}
  WORKING_DIRECTORY ${ROOT}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Sources differ from .clang-format; run clang-format -i on the files named above")
endif()
message(STATUS "${count} files in the style of .clang-format")
