// A word processor started for the test, a scratch folder for templates and
// files, and no word processor left running afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/com/Object.h"
#include "host/word/Application.h"
#include "host/word/Document.h"
#include "host/word/Documents.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

class WordFixture : public testsupport::ScratchFolderTest {
 protected:
  testsupport::ScopedReset m_Running{&word::Application::QuitAll};
  std::shared_ptr<word::Application> m_App =
      std::dynamic_pointer_cast<word::Application>(com::CreateObject("Word.Application"));
};
