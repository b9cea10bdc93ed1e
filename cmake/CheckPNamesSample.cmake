# Shows that scripts/check-p-names catches what it is there for: it copies
# the check into a small tree that uses only the given private names (and
# names that merely look alike), where it must pass, then plants names of
# our own with the prefix, which it must report exactly, once as files it
# finds itself and once as files git lists.
#
#   cmake -DWORK=<scratch folder> -DSOURCE=<source folder> -P CheckPNamesSample.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${WORK}")
file(COPY "${SOURCE}/scripts/check-p-names" "${SOURCE}/scripts/source-files" "${SOURCE}/scripts/given-p-names.txt"
     DESTINATION "${WORK}/scripts")
function(plant path text)
  file(WRITE "${WORK}/${path}" "${text}\n")
endfunction()

function(check expected_result expected_report expected_list)
  execute_process(COMMAND bash "${WORK}/scripts/check-p-names" RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE report)
  execute_process(COMMAND bash "${WORK}/scripts/check-p-names" --list OUTPUT_VARIABLE list)
  if(NOT result EQUAL expected_result)
    message(FATAL_ERROR "${ARGN}: the check ended with ${result}, not ${expected_result}:\n${report}")
  endif()
  string(REGEX MATCHALL "  [^\n]+" reported "${report}")
  string(REPLACE "\n" ";" listed "${list}")
  list(REMOVE_ITEM listed "")
  if(NOT "${reported}" STREQUAL "${expected_report}" OR NOT "${listed}" STREQUAL "${expected_list}"
     OR NOT out STREQUAL "")
    message(FATAL_ERROR "${ARGN}: reported\n${report}\nlisted\n${list}\nwanted\n${expected_report}\n${expected_list}")
  endif()
endfunction()

# The given names, as procedures, fields, trail entries and in comments, and
# names that only look like ours: Hungarian ones, a lower-case second
# letter, the prefix inside a longer name.
plant(addin/jobs/JobQueue.cpp [[
void JobQueue::pDoJob() {
  Propagates("JobQueue", "pDoJob", [&] { m_pQueue.clear(); });
}
// pKill stops the pTimer]])
plant(host/win/Button.h [[
constexpr int pbPush = 1;
char* lpszName; void* m_lpData; int m_hWnd;
int upDate(int pvalue, int dpX);]])
# Not the project's C++ files: a build folder, a hidden folder, a text.
plant(build/CMakeCache.txt "")
plant(build/gen/Moc.cpp "void pBuilt();")
plant(.cache/Old.h "void pCached();")
plant(addin/Notes.md "pNotCode")
check(0 "" "" "A tree with only the given names")

plant(commandbars/Bar.cpp [[void Bar::pOnLoad() {}
void Bar::Load() { pOnLoad(); pOnLoad(); }]])
plant(options/Page.h [[class Page {
  void pDoJobSoon();
  bool m_pShown = pKill();
};]])
plant(addin/logging/Step.cpp [[void Step() { Logs("Step", "pRunStep", [] {}); }]])
set(report "  addin/logging/Step.cpp:1: pRunStep" "  commandbars/Bar.cpp:1: pOnLoad" "  commandbars/Bar.cpp:2: pOnLoad"
           "  options/Page.h:2: pDoJobSoon" "  options/Page.h:3: pShown")
set(names pDoJobSoon pOnLoad pRunStep pShown)
check(1 "${report}" "${names}" "Planted names")

# Git's own list: new files count, ignored ones and deleted ones do not.
find_program(GIT git)
if(GIT)
  plant(.gitignore "/build*/\n/.cache/")
  plant(Gone.cpp "void pGone();")
  execute_process(COMMAND "${GIT}" init -q WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE failed)
  execute_process(COMMAND "${GIT}" add Gone.cpp commandbars WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE failed2)
  if(failed OR failed2)
    message(FATAL_ERROR "Could not make a repository in ${WORK}")
  endif()
  file(REMOVE "${WORK}/Gone.cpp")
  plant(build-san/gen/Moc.cpp "void pBuilt();")
  check(1 "${report}" "${names}" "Planted names in a repository")
endif()
file(REMOVE_RECURSE "${WORK}")
