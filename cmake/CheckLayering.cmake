# Fails when a file includes across the layers the wrong way. Includes go one
# way only: host <- resources <- support <- the deliverables <- sandbox, and
# no deliverable includes another's code.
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
set(layer_sandbox 4)
# The deliverables (layer 3), each built from its parts, lowest first: a part
# may include the parts of its own deliverable at its rank or below, and no
# part of another deliverable. The keep-alive companion is a library of its
# own beside them, layered as one of them.
#   part: deliverable rank
set(parts
  # The add-in: the application object sits on item logging and the command
  # bar, which sit on the job engine, contact tracking and letters, which sit
  # on the core. Files straight under addin/ assemble the deliverable.
  addin/core:Parleyhold:0
  addin/jobs:Parleyhold:1
  addin/tracking:Parleyhold:1
  addin/letters:Parleyhold:1
  addin/logging:Parleyhold:2
  addin/toolbars:Parleyhold:2
  addin/app:Parleyhold:3
  addin:Parleyhold:4
  errorlog:Faultbook:0
  commandbars:Quillstand:0
  # The control library: the options page sits on the label controls, and
  # parleyview/ assembles the two.
  controls:Parleyview:0
  options:Parleyview:1
  parleyview:Parleyview:2
  keepalive:PLHKeepAlive:0)
foreach(entry IN LISTS parts)
  string(REPLACE ":" ";" fields "${entry}")
  list(GET fields 0 part)
  list(GET fields 1 deliverable_of_${part})
  list(GET fields 2 rank_of_${part})
  string(REGEX REPLACE "/.*" "" top "${part}")
  set(layer_${top} 3)
endforeach()
# What a deliverable offers the others: the error-log server's client side,
# which each deliverable links and enters in the class table as it loads.
# Only the files that assemble a deliverable include it.
set(published errorlog/FaultbookProxy.h)
set(assembling addin parleyview)
# Tests that run another deliverable in their process, as the mail client
# does: the options page's tests create the add-in's settings by name and
# bind the page to the add-in's application object.
set(tests_of_options_also_see Parleyhold)
# Folders without code of the system.
set(no_code cmake examples scripts)

function(top_folder path out)
  string(REGEX REPLACE "/.*" "" top "${path}")
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

# The part of a deliverable that a path lies in: "addin/core" for the add-in's
# libraries, "addin" for a file straight under addin/ or its own tests/
# folder, else the top folder.
function(part_of path out)
  top_folder("${path}" part)
  if(path MATCHES "^addin/([^/]+)/" AND NOT CMAKE_MATCH_1 STREQUAL "tests")
    set(part "addin/${CMAKE_MATCH_1}")
  endif()
  set(${out} "${part}" PARENT_SCOPE)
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
  set(unplaced "")
  foreach(file IN LISTS files)
    part_of("${file}" part)
    if(layer_${top} EQUAL 3 AND NOT DEFINED deliverable_of_${part} AND NOT part IN_LIST unplaced)
      list(APPEND unplaced "${part}")
      string(APPEND problems "\n  ${part}/: a folder of code in no part of a deliverable (name it in cmake/CheckLayering.cmake)")
    endif()
  endforeach()
  foreach(file IN LISTS files)
    is_test("${file}" file_is_test)
    part_of("${file}" from)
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
      part_of("${target}" to)
      set(why "")
      if(target_top STREQUAL "testsupport" OR target_is_test)
        if(NOT file_is_test AND NOT top STREQUAL "testsupport")
          set(why "test code in code that is not a test")
        endif()
      elseif(layer_${target_top} GREATER layer_${top})
        set(why "${target_top} sits above ${top}")
      elseif(layer_${top} EQUAL 3 AND layer_${target_top} EQUAL 3
             AND DEFINED deliverable_of_${from} AND DEFINED deliverable_of_${to})
        if(NOT deliverable_of_${from} STREQUAL deliverable_of_${to})
          set(offered FALSE)
          if(target IN_LIST published AND from IN_LIST assembling)
            set(offered TRUE)
          elseif(file_is_test AND deliverable_of_${to} IN_LIST tests_of_${top}_also_see)
            set(offered TRUE)
          endif()
          if(NOT offered)
            set(why "${from} is part of ${deliverable_of_${from}}, ${to} of ${deliverable_of_${to}}")
          endif()
        elseif(rank_of_${to} GREATER rank_of_${from})
          set(why "${to} sits above ${from}")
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
