# Fails when a file includes across the layers the wrong way. Includes go one
# way only: host <- resources <- support <- the deliverables <- sandbox.
# Tests and hand-run benchmarks (files under a tests/ or bench/ folder) may
# also include test code and the shared test support, which itself sits on
# the support library; nothing else may include test code.
#
#   cmake -DROOT=<source folder> -P CheckLayering.cmake
cmake_minimum_required(VERSION 3.20)

set(layer_host 0)
set(layer_resources 1)
set(layer_support 2)
set(layer_testsupport 2)
# The keep-alive companion is a program of its own beside them.
foreach(deliverable addin errorlog commandbars controls options keepalive)
  set(layer_${deliverable} 3)
endforeach()
set(layer_sandbox 4)
# Inside the add-in, its libraries stack the same way: the application object
# sits on item logging and the command bar, which sit on the job engine,
# contact tracking and letters, which sit on the core. Files straight under addin/ assemble the deliverable
# and may include them all.
set(sublayer_addin_core 0)
set(sublayer_addin_jobs 1)
set(sublayer_addin_tracking 1)
set(sublayer_addin_letters 1)
set(sublayer_addin_logging 2)
set(sublayer_addin_toolbars 2)
set(sublayer_addin_app 3)
set(sublayer_addin_ 4)
# Folders without code of the system.
set(no_code cmake examples scripts)

function(top_folder path out)
  string(REGEX REPLACE "/.*" "" top "${path}")
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

# The add-in library a path lies in ("core", "jobs"...), or "" for a file
# straight under addin/ or its own tests/ folder.
function(addin_library path out)
  set(lib "")
  if(path MATCHES "^addin/([^/]+)/")
    set(lib "${CMAKE_MATCH_1}")
    if(lib STREQUAL "tests")
      set(lib "")
    endif()
  endif()
  set(${out} "${lib}" PARENT_SCOPE)
endfunction()

function(is_test path out)
  if(path MATCHES "(^|/)(tests|bench)/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

file(GLOB tops RELATIVE "${ROOT}" "${ROOT}/*")
set(problems "")
foreach(top IN LISTS tops)
  if(NOT IS_DIRECTORY "${ROOT}/${top}" OR top MATCHES "^\\." OR top IN_LIST no_code
     OR EXISTS "${ROOT}/${top}/CMakeCache.txt")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp")
  if(files AND NOT DEFINED layer_${top})
    string(APPEND problems "\n  ${top}/: a folder of code in no layer (name it in cmake/CheckLayering.cmake)")
    continue()
  endif()
  set(unlayered "")
  foreach(file IN LISTS files)
    addin_library("${file}" lib)
    if(top STREQUAL "addin" AND NOT DEFINED sublayer_addin_${lib} AND NOT lib IN_LIST unlayered)
      list(APPEND unlayered "${lib}")
      string(APPEND problems "\n  addin/${lib}/: a folder of code in no layer of the add-in (name it in cmake/CheckLayering.cmake)")
    endif()
  endforeach()
  foreach(file IN LISTS files)
    is_test("${file}" file_is_test)
    get_filename_component(dir "${file}" DIRECTORY)
    file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
      # A name beside the file, else one from the project's root; what is
      # neither is the folder's own.
      if(EXISTS "${ROOT}/${dir}/${included}")
        file(RELATIVE_PATH target "${ROOT}" "${ROOT}/${dir}/${included}")
      else()
        set(target "${included}")
      endif()
      top_folder("${target}" target_top)
      if(NOT DEFINED layer_${target_top})
        set(target "${top}/${target}")
        set(target_top "${top}")
      endif()
      is_test("${target}" target_is_test)
      set(why "")
      if(target_top STREQUAL "testsupport" OR target_is_test)
        if(NOT file_is_test AND NOT top STREQUAL "testsupport")
          set(why "test code in code that is not a test")
        endif()
      elseif(layer_${target_top} GREATER layer_${top})
        set(why "${target_top} sits above ${top}")
      elseif(top STREQUAL "addin" AND target_top STREQUAL "addin")
        addin_library("${file}" from)
        addin_library("${target}" to)
        if(DEFINED sublayer_addin_${from} AND DEFINED sublayer_addin_${to}
           AND sublayer_addin_${to} GREATER sublayer_addin_${from})
          set(why "addin/${to} sits above addin/${from}")
        endif()
      elseif(top STREQUAL "testsupport" AND target_top STREQUAL "support" AND NOT file MATCHES "\\.h$")
        set(why "the test support library links only the host; support belongs in its headers")
      endif()
      if(why)
        string(APPEND problems "\n  ${file}: includes \"${included}\": ${why}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes across the layers the wrong way:${problems}")
endif()
