// What a deliverable's code logs, as a test sees it. While a RecordingLogger
// lives, the logging client finds a fake logger and fake settings in the
// class table, under the ids it creates them by: records travel the client's
// own way, the log level that the settings give decides what is sent, and
// what is sent lands here instead of in the error-log server. What
// IgnoreErrors swallows meanwhile, and what the host drops of event sinks'
// errors, lands in `swallowed`.
//
// Header only: the test programs that use it link the support library
// already, and the host's tests, which share this folder's library, must not.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/com/Object.h"
#include "host/com/Text.h"
#include "support/LogLevels.h"
#include "support/LoggingClient.h"
#include "support/modErrorHandling.h"
#include "testsupport/ScopedClass.h"
#include "testsupport/SwallowWatch.h"

namespace testsupport {

// The logging values of the add-in's settings class, as InitLogging reads them.
struct LogSettingsValues {
  std::int32_t level = LogAll;
  std::string path;
  std::int16_t maxSizeKB = 0;
  int readFailures = 0;          // the next Reads that fail
  std::vector<com::Args> reads;  // the arguments of every Read
};

class FakeLogSettings : public com::Object {
 public:
  explicit FakeLogSettings(LogSettingsValues* values) : m_V(values) {}
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (com::IEquals(name, "Read")) {
      m_V->reads.push_back(args);
      if (m_V->readFailures > 0 && m_V->readFailures--) com::Raise(70, "RegSettings", "denied");
      return {};
    }
    if (com::IEquals(name, "LogLevel")) return m_V->level;
    if (com::IEquals(name, "LogPath")) return m_V->path;
    if (com::IEquals(name, "LogMaxSizeKB")) return m_V->maxSizeKB;
    com::Raise(com::errNoSuchMember);
  }

 private:
  LogSettingsValues* m_V;
};

// One error record, by the names of the logger's parameters.
struct LoggedError {
  std::int32_t Number = 0;
  std::string Message;  // the error's description
  std::string Source;
  std::string Module;
  std::string Procedure;
  std::string Line;
  std::string PropogationTrail;
};

class RecordingLogger {
 public:
  explicit RecordingLogger(std::int32_t level = LogAll)
      : m_Before(Current()),
        m_SettingsClass(LoggingClient::kSettingsProgID,
                        [this] { return std::make_shared<FakeLogSettings>(&m_Settings); }),
        m_LoggerClass(
            "testsupport.RecordingLogger", [] { return std::make_shared<Logger>(); },
            LoggingClient::kLoggerClassID) {
    Current() = this;
    SetLevel(level);
  }
  ~RecordingLogger() { Current() = m_Before; }
  RecordingLogger(const RecordingLogger&) = delete;
  RecordingLogger& operator=(const RecordingLogger&) = delete;

  // Takes effect at once, as applied settings do.
  void SetLevel(std::int32_t level) {
    m_Settings.level = level;
    m_Initialized = false;
    modErrorHandling::InitLogging();
    // The client keeps its first logger for the life of the process; one
    // that is not a recorder would take the records away from this test.
    if (modErrorHandling::Client().HasLogger() && !m_Initialized)
      ADD_FAILURE() << "the logging client holds a logger that is not a RecordingLogger";
  }

  // Whether some record, error or message, names this text.
  bool Names(const std::string& text) const {
    for (const auto& e : errors)
      if (e.Message.find(text) != std::string::npos) return true;
    for (const auto& [message, warning] : messages)
      if (message.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const auto& [text, warning] : messages)
      if (warning) out.push_back(text);
    return out;
  }

  std::vector<LoggedError> errors;
  std::vector<std::pair<std::string, bool>> messages;  // text and IsWarning
  SwallowWatch swallowed;

 private:
  // The logger object the client holds. It outlives the recorder that it was
  // made under, so it hands each record to whichever recorder lives now.
  class Logger : public com::Object {
   public:
    std::string TypeName() const override { return "TVLDBLogger"; }
    com::Variant Invoke(std::string_view name, com::Args& args) override {
      RecordingLogger* to = Current();
      if (to == nullptr) return {};
      if (com::IEquals(name, "Initialize")) {
        to->m_Initialized = true;
      } else if (com::IEquals(name, "LogError")) {
        to->errors.push_back({args.at(3).AsLong(), args.at(1).AsString(), args.at(4).AsString(),
                              args.at(5).AsString(), args.at(6).AsString(), args.at(7).AsString(),
                              args.at(8).AsString()});
      } else if (com::IEquals(name, "LogMessage")) {
        to->messages.emplace_back(args.at(1).AsString(), args.at(2).AsBool());
      } else {
        com::Raise(com::errNoSuchMember);
      }
      return {};
    }
  };

  static RecordingLogger*& Current() {
    static RecordingLogger* current = nullptr;
    return current;
  }

  RecordingLogger* m_Before;
  LogSettingsValues m_Settings;
  bool m_Initialized = false;
  ScopedClass m_SettingsClass;
  ScopedClass m_LoggerClass;
};

}  // namespace testsupport
