// The add-in's application object as the options library reaches it by
// name, for the dialogs' tests: its namespace and client, utilities, MAPI
// utilities and monitoring (whose running scan a test switches on), with
// what a test needs to see or break.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "addin/core/PLHUtils.h"
#include "host/com/Error.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/outlook/Application.h"
#include "host/outlook/NameSpace.h"

namespace options::testing {

class MonitoringStandIn : public com::Object {
 public:
  bool scanning = false;
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (com::IEquals(name, "Scanning")) return scanning;
    return com::Object::Invoke(name, args);
  }
};

class AddinStandIn : public com::Object {
 public:
  std::shared_ptr<ol::NameSpace> ns;
  std::shared_ptr<ol::Application> olApp;
  std::shared_ptr<PLHUtils> utils;
  std::shared_ptr<mapi::TVLMAPIUtils> mapiUtils;
  std::shared_ptr<MonitoringStandIn> monitoring = std::make_shared<MonitoringStandIn>();
  bool utilsMissing = false;          // reading Utils fails
  std::vector<bool> ignoreSentEMail;  // every value handed to IgnoreSentEMail

  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (com::IEquals(name, "Utils")) {
      if (utilsMissing) com::Raise(com::errObjectNotSet, "ParleyholdApp", "The add-in has stopped.");
      return com::ObjectPtr(utils);
    }
    if (com::IEquals(name, "Namespace")) return com::ObjectPtr(ns);
    if (com::IEquals(name, "OLApp")) return com::ObjectPtr(olApp);
    if (com::IEquals(name, "MAPIUtils")) return com::ObjectPtr(mapiUtils);
    if (com::IEquals(name, "Monitoring")) return com::ObjectPtr(monitoring);
    if (com::IEquals(name, "IgnoreSentEMail")) {
      com::ExpectArgs(args, 1);
      ignoreSentEMail.push_back(args[0].AsBool());
      return {};
    }
    return com::Object::Invoke(name, args);
  }
};

}  // namespace options::testing
