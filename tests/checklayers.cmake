cmake_minimum_required(VERSION 3.25)
# tst_layers: the tree is the layer diagram, and the architecture page draws
# the graph the build has.
#   SOURCE     the source tree
#   DIAGRAM    the diagram the build wrote (cmake/layers.cmake)
#   PROBLEMS   what breaks "one folder, one library", as the build found it
#   FORBIDDEN  the include folders of the Qt modules the core must not use,
#              joined by "|"
set(failures "")

# One folder, one library, each building only its own files.
file(READ ${PROBLEMS} problems)
if(NOT problems STREQUAL "")
    string(APPEND failures "folders and libraries:\n${problems}")
endif()

# The diagram on the page is the build's.
file(READ ${SOURCE}/docs/architecture.md page)
string(FIND "${page}" "```mermaid\n" start)
if(start EQUAL -1)
    string(APPEND failures "docs/architecture.md has no mermaid diagram\n")
else()
    math(EXPR start "${start} + 11")
    string(SUBSTRING "${page}" ${start} -1 rest)
    string(FIND "${rest}" "```" end)
    string(SUBSTRING "${rest}" 0 ${end} drawn)
    file(READ ${DIAGRAM} built)
    if(NOT drawn STREQUAL built)
        string(APPEND failures
            "docs/architecture.md draws another graph than the build has; the build's:\n"
            "```mermaid\n${built}```\n")
    endif()
endif()

# Nothing under core/ includes a header of Qt Gui, Qt Widgets or Qt Print
# Support, or a form of the window.
set(forbidden_headers)
string(REPLACE "|" ";" forbidden_folders "${FORBIDDEN}")
foreach(folder IN LISTS forbidden_folders)
    get_filename_component(module ${folder} NAME)
    file(GLOB headers RELATIVE ${folder} ${folder}/*)
    foreach(header IN LISTS headers)
        list(APPEND forbidden_headers ${header} ${module}/${header})
    endforeach()
endforeach()
file(GLOB_RECURSE core_files ${SOURCE}/core/*.h ${SOURCE}/core/*.cpp)
foreach(source IN LISTS core_files)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
        if(header IN_LIST forbidden_headers OR header MATCHES "^ui_")
            file(RELATIVE_PATH shown ${SOURCE} ${source})
            string(APPEND failures "${shown} includes ${header}\n")
        endif()
    endforeach()
endforeach()

if(NOT failures STREQUAL "")
    message(FATAL_ERROR "${failures}")
endif()
list(LENGTH core_files checked)
message(STATUS "layers: the diagram is the build's, and ${checked} files of the core use Qt Core only")
