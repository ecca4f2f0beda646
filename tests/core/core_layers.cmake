# Core's folders stand on each other one way: a file may include headers of
# its own folder, of the folders its row names, and core/result.h; nothing
# else of ours (the layers above core are never included from it). Run as
#   cmake -DCORE=<the src/core folder> -P core_layers.cmake
# A new folder of core needs a row here.

cmake_minimum_required(VERSION 3.25)

set(identity_may "")
set(text_may identity)
set(system_may identity text)
set(windows_rules_may identity text system)
set(ports_may "")
set(settings_may identity text system ports)
set(island_may identity text system ports settings)
set(desktop_may identity text system windows_rules ports settings island)

if(NOT IS_DIRECTORY "${CORE}")
  message(FATAL_ERROR "no core folder at \"${CORE}\"")
endif()

set(faults)
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${CORE}" "${CORE}/*")
# "" stands for the files directly in core/: below every folder, they
# include none of them.
list(APPEND entries "")
foreach(folder IN LISTS entries)
  if(folder STREQUAL "")
    file(GLOB files "${CORE}/*.h" "${CORE}/*.cpp")
  elseif(IS_DIRECTORY "${CORE}/${folder}")
    if(NOT DEFINED ${folder}_may)
      list(APPEND faults "core/${folder}/ has no row in core_layers.cmake")
      continue()
    endif()
    file(GLOB_RECURSE files "${CORE}/${folder}/*.h" "${CORE}/${folder}/*.cpp")
  else()
    continue()
  endif()
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name "${CORE}/.." "${file}")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      if(header STREQUAL "core/result.h")
        continue()
      endif()
      if(header MATCHES "^core/([A-Za-z0-9_]+)/")
        set(used "${CMAKE_MATCH_1}")
        if(NOT folder STREQUAL "" AND (used STREQUAL folder OR used IN_LIST ${folder}_may))
          continue()
        endif()
      endif()
      list(APPEND faults "${name} includes \"${header}\"")
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "core includes what stands above it:\n  ${text}")
endif()
