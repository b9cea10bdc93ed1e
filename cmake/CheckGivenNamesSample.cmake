# Shows that scripts/check-given-names catches what it is there for: in a
# small tree that keeps its given names and names each IgnoreErrors place
# after the procedure it stands in, it must pass; then a given name renamed
# (left only in a comment and a test), a procedure renamed under its place
# (its old name left in the place, where the names alone would miss it),
# and a listed place that went must each be reported.
#
#   cmake -DWORK=<scratch folder> -DSOURCE=<source folder> -P CheckGivenNamesSample.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${WORK}")
file(COPY "${SOURCE}/scripts/check-given-names" "${SOURCE}/scripts/source-files" DESTINATION "${WORK}/scripts")
function(plant path text)
  file(WRITE "${WORK}/${path}" "${text}\n")
endfunction()

function(check expected_result expected_report)
  execute_process(COMMAND bash "${WORK}/scripts/check-given-names" RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE report)
  string(REGEX MATCHALL "  [^\n]+" reported "${report}")
  if(NOT result EQUAL expected_result OR NOT "${reported}" STREQUAL "${expected_report}" OR NOT out STREQUAL "")
    message(FATAL_ERROR "${ARGN}: the check ended with ${result} and reported\n${report}\nwanted\n${expected_report}")
  endif()
endfunction()

plant(scripts/given-names.txt "# given\nJobQueue\nTaskListAdd\nAddressCache\nGetMonitorFor")
plant(addin/jobs/JobQueue.cpp [[
std::string JobQueue::TaskListAdd(const std::string& Description,
                                  std::int32_t IconResId) {
  IgnoreErrors("JobQueue.TaskListAdd", [&] { image = m_AddressCache.Index(key); });
}
void JobQueue::Remove() {
  IgnoreErrors(
      "JobQueue.Remove", [&] { Drop(); });
  IgnoreErrors([&] { Set("NotAPlace"); });
}]])
plant(addin/jobs/Monitoring.cpp "auto Monitoring::GetMonitorFor(int Folder) { return Folder; }")
plant(sandbox/tests/JustifiedSwallows.h [[
inline const std::vector<std::string_view> kJustifiedSwallows = {
    "JobQueue.TaskListAdd",
};]])
check(0 "" "A tree that keeps its names")

plant(addin/jobs/Monitoring.cpp "// GetMonitorFor\nauto Monitoring::MonitorOf(int Folder) { return Folder; }")
plant(addin/jobs/tests/MonitoringTest.cpp "TEST(M, GetMonitorFor) {}")
plant(addin/jobs/JobQueue.cpp [[
std::string JobQueue::AddToTaskList(const std::string& Description) {
  IgnoreErrors("JobQueue.TaskListAdd", [&] { image = m_AddressCache.Index(key); });
}
void JobQueue::Remove() { IgnoreErrors("JobQueue.Gone", [&] { Drop(); }); }]])
set(report "  GetMonitorFor"
           "  addin/jobs/JobQueue.cpp:2: \"JobQueue.TaskListAdd\" stands in: std::string JobQueue::AddToTaskList(const std::string& Description) {"
           "  addin/jobs/JobQueue.cpp:4: \"JobQueue.Gone\" stands in: void JobQueue::Remove() { IgnoreErrors(\"JobQueue.Gone\", [&] { Drop(); }); }")
check(1 "${report}" "Renamed names and procedures")

plant(addin/jobs/JobQueue.cpp [[
std::string JobQueue::TaskListAdd(const std::string& Description) { m_AddressCache.Clear(); }]])
plant(addin/jobs/Monitoring.cpp "auto Monitoring::GetMonitorFor(int Folder) { return Folder; }")
check(1 "  JobQueue.TaskListAdd" "A listed place that went")
file(REMOVE_RECURSE "${WORK}")
