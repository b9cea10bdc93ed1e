// What IgnoreErrors swallowed, as a test sees it. While a SwallowWatch
// lives, it is the watch that every copy of the support library finds in
// the class table (the test program's, and each deliverable's that a test
// loads): each error an IgnoreErrors swallows lands in `errors`, with the
// place of the IgnoreErrors. So does each error of an event's sink that the
// host drops, with the place of the drop. The innermost watch gets them all.
//
// A test of a session's normal road expects nothing swallowed but at the
// named places whose failure is an answer, each by its name:
//   EXPECT_EQ(watch.Unjustified({"JobQueue.TaskListAdd"}), "");
//
// Header only, as RecordingLogger.h: it names the support library's ProgID.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "support/modErrorHandling.h"
#include "testsupport/ScopedClass.h"

namespace testsupport {

struct SwallowedError {
  std::int32_t Number = 0;
  std::string Description;
  std::string Source;
  std::string Where;  // the file and line of the IgnoreErrors, or of the drop
  std::string Place;  // its name, "Module.Procedure", when it has one
};

class SwallowWatch {
 public:
  SwallowWatch()
      : m_Class(modErrorHandling::kSwallowWatchProgID, [this] { return std::make_shared<Watch>(this); }),
        m_PreviousHook(com::SetDroppedErrorHook(&modErrorHandling::NoteSwallowed)) {}
  ~SwallowWatch() { com::SetDroppedErrorHook(m_PreviousHook); }
  SwallowWatch(const SwallowWatch&) = delete;
  SwallowWatch& operator=(const SwallowWatch&) = delete;

  // One line per error swallowed, for a failure message.
  std::string Report() const { return Unjustified({}); }
  // The same for the errors swallowed anywhere but at the places named.
  std::string Unjustified(const std::vector<std::string_view>& Justified) const {
    std::string out;
    for (const auto& e : errors) {
      if (!e.Place.empty() && std::find(Justified.begin(), Justified.end(), e.Place) != Justified.end())
        continue;
      out += e.Where + (e.Place.empty() ? "" : " (" + e.Place + ")") + ": error " + std::to_string(e.Number) +
             " " + e.Description + " (" + e.Source + ")\n";
    }
    return out;
  }

  std::vector<SwallowedError> errors;

 private:
  class Watch : public com::Object {
   public:
    explicit Watch(SwallowWatch* to) : m_To(to) {}
    com::Variant Invoke(std::string_view name, com::Args& args) override {
      if (!com::IEquals(name, "Swallowed")) com::Raise(com::errNoSuchMember);
      std::lock_guard lock(m_To->m_Lock);
      m_To->errors.push_back({args.at(0).AsLong(), args.at(1).AsString(), args.at(2).AsString(),
                              args.at(3).AsString(), args.at(4).AsString()});
      return {};
    }

   private:
    SwallowWatch* m_To;
  };

  std::mutex m_Lock;  // a server's thread may swallow too
  ScopedClass m_Class;
  // The host's drops reach the watch through the test program's own copy
  // of the support library, which lives as long as the program.
  com::DroppedErrorHook m_PreviousHook;
};

}  // namespace testsupport
