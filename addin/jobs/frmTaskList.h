// The task-list window: one row per task the add-in is finishing, an
// overall progress bar, and the Abort All and Minimize buttons.
#pragma once

#include "host/com/Event.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/ImageList.h"
#include "host/forms/ListView.h"
#include "host/forms/ProgressBar.h"

class frmTaskList : public forms::Form {
 public:
  frmTaskList();

  // Row icons, keyed "@" and the icon's resource id.
  forms::ImageList im;
  forms::ListView lv{*this, "lv"};
  forms::ProgressBar Progress{*this, "Progress"};
  forms::CommandButton cmdAbort{*this, "cmdAbort"};
  forms::CommandButton cmdMinimize{*this, "cmdMinimize"};

  com::Event<> Abort;
  com::Event<> Minimize;

 protected:
  void Form_Load() override;

 private:
  void cmdAbort_Click();
  void cmdMinimize_Click();

  com::Subscription m_AbortSink;
  com::Subscription m_MinimizeSink;
};
