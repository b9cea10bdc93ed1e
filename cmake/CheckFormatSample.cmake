# Shows that scripts/check-format looks at the files it should: in a small
# repository, a file not yet added that is not formatted fails the check and
# is named, an ignored one and one deleted but still listed do not count.
#
#   cmake -DWORK=<scratch folder> -DSOURCE=<source folder> -P CheckFormatSample.cmake
cmake_minimum_required(VERSION 3.20)

find_program(GIT git)
find_program(CLANG_FORMAT clang-format)
if(NOT GIT OR NOT CLANG_FORMAT)
  message(STATUS "No git or clang-format here: nothing to show")
  return()
endif()
file(REMOVE_RECURSE "${WORK}")
file(COPY "${SOURCE}/scripts/check-format" DESTINATION "${WORK}/scripts")
file(COPY "${SOURCE}/.clang-format" DESTINATION "${WORK}")
function(plant path text)
  file(WRITE "${WORK}/${path}" "${text}\n")
endfunction()
function(run_git)
  execute_process(COMMAND "${GIT}" ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "git ${ARGN} failed in ${WORK}")
  endif()
endfunction()

plant(.gitignore "/build*/")
plant(host/Kept.h "int kept = 1;")
plant(host/Gone.h "int gone = 1;")
run_git(init -q)
run_git(add .gitignore host)
file(REMOVE "${WORK}/host/Gone.h")
plant(host/New.h "int  badly_laid   =1 ;")
plant(build-san/Generated.h "int  badly_laid   =1 ;")

execute_process(COMMAND bash "${WORK}/scripts/check-format" RESULT_VARIABLE result OUTPUT_VARIABLE out
                ERROR_VARIABLE report)
string(REGEX MATCHALL "  [^\n]+" named "${report}")
if(NOT result EQUAL 1 OR NOT "${named}" STREQUAL "  host/New.h")
  message(FATAL_ERROR "The check ended with ${result} and named\n${report}\nnot host/New.h alone")
endif()
file(REMOVE_RECURSE "${WORK}")
