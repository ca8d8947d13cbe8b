# cmake -DSOURCE_DIR=... -DALLOWED=<build>/layer_includes.cmake -P check_layers.cmake
# Fails when a source of src/<layer> includes a header of a folder its library does not link,
# when one of its headers includes a folder it links only privately, or when a folder other
# than src/platform includes a header of the operating system. Within the window (src/app) it
# also keeps the floors: the core and the look include no other folder of the window, a feature
# includes the core, the look and only the features src/app/floors.cmake lets it call, and only
# the window's shell (app/window) includes every feature.
cmake_policy(VERSION 3.25)
include(${ALLOWED})

# The system's own interfaces; reaching them is the platform layer's job.
set(os_headers
    "unistd\\.h" "fcntl\\.h" "sys/[a-z_/]+\\.h" "dlfcn\\.h" "locale\\.h" "signal\\.h" "csignal" "spawn\\.h"
    "dirent\\.h" "poll\\.h" "pthread\\.h" "termios\\.h" "netdb\\.h" "netinet/[a-z_]+\\.h" "arpa/[a-z_]+\\.h"
    "pwd\\.h" "malloc\\.h" "ctime" "time\\.h" "cups/[a-z_]+\\.h" "libsecret/[a-z_]+\\.h" "gtk/[a-z_]+\\.h"
    "webkit2/[a-z_]+\\.h" "GLFW/[a-z_0-9]+\\.h" "GL/[a-z_0-9]+\\.h" "backends/imgui_impl_[a-z_0-9]+\\.h")
list(JOIN os_headers "|" os_pattern)

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.hpp ${SOURCE_DIR}/src/*.cpp)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[a-z_]+" layer "${source}")
  if(NOT layer IN_LIST BROVIK_LAYERS)
    continue()  # the entry point beside the folders
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${source} includes REGEX "^#include ")
  foreach(line IN LISTS includes)
    if(line MATCHES "^#include \"([a-z_]+)/")
      set(included ${CMAKE_MATCH_1})
      if(NOT included IN_LIST BROVIK_MAY_INCLUDE_${layer})
        list(APPEND faults "src/${source}: ${line} (brovik_${layer} does not link brovik_${included})")
      elseif(source MATCHES "\\.hpp$" AND NOT included IN_LIST BROVIK_HEADERS_MAY_INCLUDE_${layer})
        list(APPEND faults "src/${source}: ${line} (brovik_${layer} links brovik_${included} privately)")
      endif()
    elseif(line MATCHES "^#include <(${os_pattern})>" AND NOT layer STREQUAL "platform")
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
  file(STRINGS ${SOURCE_DIR}/src/app/${source} includes REGEX "^#include \"app/")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "^#include \"app/([a-z_]+)/")
      continue()
    endif()
    set(included ${CMAKE_MATCH_1})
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
