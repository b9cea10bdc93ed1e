# Shows that CheckLayering.cmake catches what it is there for: it runs the
# check on a small tree with wrong-way includes planted beside right ones, and
# fails unless exactly the planted ones are reported.
#
#   cmake -DWORK=<scratch folder> -P CheckLayeringSample.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${WORK}")
function(plant path)
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE "${WORK}/${path}" "${text}\n")
endfunction()

# Right ways.
plant(host/com/Error.h "#pragma once")
plant(host/win/Files.h "#include \"host/com/Error.h\"")
plant(host/win/tests/FilesTest.cpp "#include \"host/win/Files.h\"" "#include \"testsupport/ScratchFolder.h\"")
plant(support/modUtils.h "#include \"host/win/Files.h\"")
plant(addin/core/RegSettings.cpp "#include \"support/modUtils.h\"")
plant(errorlog/Wire.h "#include \"host/com/Error.h\"")
plant(sandbox/main.cpp "#include \"addin/core/RegSettings.h\"" "#include \"Local.h\"")
plant(testsupport/ScratchFolder.h "#include \"host/win/Files.h\"")
plant(testsupport/RecordingLogger.h "#include \"support/modUtils.h\"")
plant(addin/app/App.cpp "#include \"addin/jobs/JobQueue.h\"" "#include \"addin/core/RegSettings.h\"")
plant(addin/Deliverable.cpp "#include \"addin/app/App.h\"")
plant(addin/jobs/tests/QueueTest.cpp "#include \"addin/core/tests/UtilsFixture.h\"")
plant(addin/Parleyhold.cpp "#include \"errorlog/FaultbookProxy.h\"")
plant(errorlog/FaultbookProxy.h "#include \"errorlog/Wire.h\"")
plant(controls/ExtLabel.h "#include \"support/modUtils.h\"")
plant(options/frmFolders.h "#include \"controls/ExtLabel.h\"")
plant(options/tests/PageFixture.h "#include \"addin/app/App.h\"" "#include \"controls/ExtLabel.h\"")
plant(parleyview/Parleyview.cpp "#include \"options/frmFolders.h\"" "#include \"controls/ExtLabel.h\""
      "#include \"errorlog/FaultbookProxy.h\"")
# Wrong ways.
plant(host/win/Clock.cpp "#include \"support/modUtils.h\"")
plant(support/modRegistry.cpp "  #  include \"addin/core/RegSettings.h\"")
plant(addin/jobs/JobQueue.cpp "#include \"sandbox/main.h\"")
plant(errorlog/Server.cpp "#include \"testsupport/ScratchFolder.h\"")
plant(addin/core/Export.h "#include \"addin/jobs/tests/FakeQueueHost.h\"")
plant(support/tests/KeyTest.cpp "#include \"addin/core/RegSettings.h\"")
plant(testsupport/HostState.cpp "#include \"support/modUtils.h\"")
plant(toolbox/Tool.cpp "#include \"host/com/Error.h\"")
plant(addin/tracking/Link.cpp "#include \"addin/app/App.h\"")
plant(addin/core/tests/SettingsTest.cpp "#include \"addin/jobs/JobQueue.h\"")
plant(addin/options/Page.cpp "#include \"addin/core/RegSettings.h\"")
plant(addin/core/Options.cpp "#include \"options/frmFolders.h\"")
plant(addin/core/Logger.cpp "#include \"errorlog/Wire.h\"")
plant(addin/app/Connect.cpp "#include \"errorlog/FaultbookProxy.h\"")
plant(controls/Parleyview.cpp "#include \"options/frmFolders.h\"")
plant(controls/tests/LabelTest.cpp "#include \"addin/core/RegSettings.h\"")
plant(commandbars/Bar.cpp "#include \"controls/ExtLabel.h\"")

execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${WORK} -P "${CMAKE_CURRENT_LIST_DIR}/CheckLayering.cmake"
                RESULT_VARIABLE result ERROR_VARIABLE report)
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed a tree with wrong-way includes.")
endif()
set(expected host/win/Clock.cpp support/modRegistry.cpp addin/jobs/JobQueue.cpp errorlog/Server.cpp
             addin/core/Export.h support/tests/KeyTest.cpp testsupport/HostState.cpp "toolbox/:"
             addin/tracking/Link.cpp addin/core/tests/SettingsTest.cpp "addin/options/:" addin/core/Options.cpp
             addin/core/Logger.cpp addin/app/Connect.cpp controls/Parleyview.cpp controls/tests/LabelTest.cpp
             commandbars/Bar.cpp)
foreach(name IN LISTS expected)
  string(FIND "${report}" "  ${name}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Not reported: ${name}\n${report}")
  endif()
endforeach()
string(REGEX MATCHALL "[^ \n]+: (includes|a folder)" reported "${report}")
list(LENGTH reported count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "Reported ${count} problems where ${wanted} were planted:\n${report}")
endif()
file(REMOVE_RECURSE "${WORK}")
