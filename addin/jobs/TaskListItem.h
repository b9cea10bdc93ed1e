// One row of the task list.
#pragma once

#include <string>

class TaskListItem {
 public:
  std::string key;
  std::string Description;
  float TotalWorkUnits = 0;
  float WorkUnitsDone = 0;
  // False for a finished row kept while the task list is showing.
  bool Visible = false;
};
