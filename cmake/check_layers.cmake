# cmake -DSOURCE_DIR=... -DALLOWED=<build>/layer_includes.cmake -DGENERATED_DIR=<build>/generated
#       -P check_layers.cmake
# Fails when a source of src/<layer> includes a header of a folder its library does not link,
# when one of its headers includes a folder it links only privately, or when a folder other
# than src/platform includes a header of the operating system. Within the window (src/app) it
# also keeps the floors: the core and the look include no other folder of the window, a feature
# includes the core, the look and only the features src/app/floors.cmake lets it call, and only
# the window's shell (app/window) includes every feature.
# The rules read a header's folder from its name, so a header of the project (one under src/ or
# the build's generated folder) is named in quotes from there, never relative to the including
# file nor in angle brackets: "../window/session.hpp" or <app/window/session.hpp> would reach
# the shell from a feature and still build.
cmake_policy(VERSION 3.25)
include(${ALLOWED})
if(NOT IS_DIRECTORY "${GENERATED_DIR}")
  message(FATAL_ERROR "GENERATED_DIR names no folder: \"${GENERATED_DIR}\"")
endif()

# The system's own interfaces; reaching them is the platform layer's job.
set(os_headers
    "unistd\\.h" "fcntl\\.h" "sys/[a-z_/]+\\.h" "dlfcn\\.h" "locale\\.h" "signal\\.h" "csignal" "spawn\\.h"
    "dirent\\.h" "poll\\.h" "pthread\\.h" "termios\\.h" "netdb\\.h" "netinet/[a-z_]+\\.h" "arpa/[a-z_]+\\.h"
    "pwd\\.h" "malloc\\.h" "ctime" "time\\.h" "cups/[a-z_]+\\.h" "libsecret/[a-z_]+\\.h" "gtk/[a-z_]+\\.h"
    "webkit2/[a-z_]+\\.h" "GLFW/[a-z_0-9]+\\.h" "GL/[a-z_0-9]+\\.h" "backends/imgui_impl_[a-z_0-9]+\\.h")
list(JOIN os_headers "|" os_pattern)

set(project_roots ${SOURCE_DIR}/src ${GENERATED_DIR})

# `spelling` is the header's name as src/ or the generated folder would have it when `path` is a
# header of the project there; empty otherwise.
function(project_header path out)
  cmake_path(NORMAL_PATH path)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    return()
  endif()
  foreach(root IN LISTS project_roots)
    cmake_path(IS_PREFIX root "${path}" NORMALIZE under)
    if(under)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${root}" OUTPUT_VARIABLE spelling)
      set(${out} "${spelling}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.hpp ${SOURCE_DIR}/src/*.cpp)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[a-z_]+" layer "${source}")
  if(NOT layer IN_LIST BROVIK_LAYERS)
    continue()  # the entry point beside the folders
  endif()
  cmake_path(GET source PARENT_PATH folder)
  set(quoted_${source} "")
  file(STRINGS ${SOURCE_DIR}/src/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()
    endif()
    set(bracket "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    # How the header should be named when it is one of the project's and named otherwise. The
    # compiler looks beside the including file first for a name in quotes.
    set(proper "")
    if(bracket STREQUAL "\"")
      project_header("${SOURCE_DIR}/src/${folder}/${name}" proper)
    endif()
    foreach(root IN LISTS project_roots)
      if(NOT proper)
        project_header("${root}/${name}" proper)
      endif()
    endforeach()
    if(proper AND NOT (bracket STREQUAL "\"" AND proper STREQUAL name))
      list(APPEND faults "src/${source}: ${line} (a header of the project is named in quotes from src/ or the build's generated folder: \"${proper}\")")
      continue()
    endif()
    if(bracket STREQUAL "\"" AND name MATCHES "^([a-z_]+)/")
      set(included ${CMAKE_MATCH_1})
      list(APPEND quoted_${source} "${name}")
      if(NOT included IN_LIST BROVIK_MAY_INCLUDE_${layer})
        list(APPEND faults "src/${source}: ${line} (brovik_${layer} does not link brovik_${included})")
      elseif(source MATCHES "\\.hpp$" AND NOT included IN_LIST BROVIK_HEADERS_MAY_INCLUDE_${layer})
        list(APPEND faults "src/${source}: ${line} (brovik_${layer} links brovik_${included} privately)")
      endif()
    elseif(bracket STREQUAL "<" AND name MATCHES "^(${os_pattern})$" AND NOT layer STREQUAL "platform")
      list(APPEND faults "src/${source}: ${line} (only src/platform calls the operating system)")
    endif()
  endforeach()
endforeach()

include(${SOURCE_DIR}/src/app/floors.cmake)
file(GLOB_RECURSE app_sources RELATIVE ${SOURCE_DIR}/src/app ${SOURCE_DIR}/src/app/*.hpp ${SOURCE_DIR}/src/app/*.cpp)
foreach(source IN LISTS app_sources)
  if(NOT source MATCHES "^([a-z_]+)/")
    continue()
  endif()
  set(folder ${CMAKE_MATCH_1})
  if(folder STREQUAL "window")
    continue()
  endif()
  foreach(name IN LISTS quoted_app/${source})
    if(NOT name MATCHES "^app/([a-z_]+)/")
      continue()
    endif()
    set(included ${CMAKE_MATCH_1})
    set(line "#include \"${name}\"")
    if(included STREQUAL folder)
      continue()
    elseif(folder STREQUAL "core" OR folder STREQUAL "look")
      list(APPEND faults "src/app/${source}: ${line} (app/${folder} includes no other folder of the window)")
    elseif(included STREQUAL "window")
      list(APPEND faults "src/app/${source}: ${line} (a feature never includes the window's shell above it)")
    elseif(NOT included STREQUAL "core" AND NOT included STREQUAL "look"
           AND NOT "${folder}>${included}" IN_LIST BROVIK_APP_FEATURE_CALLS)
      list(APPEND faults "src/app/${source}: ${line} (${folder}>${included} is not in src/app/floors.cmake)")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes across the layers' rule:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources keep the layers' rule")
