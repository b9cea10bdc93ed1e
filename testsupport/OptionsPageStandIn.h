// The options page of the options library, as far as the add-in relies on
// it: while a guard lives, "Parleyview.OutlookPropertiesPage" creates a page
// whose Initialize keeps the application object it is handed, so a test
// holds the add-in's application object as the page does. And a sink that
// notes the events another deliverable hears through com::Advise.
#pragma once

#include <string>
#include <vector>

#include "host/com/Object.h"
#include "host/com/Text.h"
#include "testsupport/ScopedClass.h"

namespace testsupport {

class OptionsPageStandIn {
 public:
  OptionsPageStandIn()
      : m_Class("Parleyview.OutlookPropertiesPage", [this] { return std::make_shared<Page>(this); }) {}

  // The application object each page created so far was handed, in order.
  std::vector<com::ObjectPtr> handed;

 private:
  class Page : public com::Object {
   public:
    explicit Page(OptionsPageStandIn* owner) : m_Owner(owner) {}
    com::Variant Invoke(std::string_view name, com::Args& args) override {
      if (!com::IEquals(name, "Initialize") || args.size() != 1) return com::Object::Invoke(name, args);
      m_Owner->handed.push_back(args[0].AsObject());
      return {};
    }

   private:
    OptionsPageStandIn* m_Owner;
  };
  ScopedClass m_Class;
};

class NotingSink : public com::Object {
 public:
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    heard.emplace_back(name);
    if (!args.empty()) argument = args[0];
    return {};
  }
  std::vector<std::string> heard;
  com::Variant argument;  // the first argument of the latest event
};

}  // namespace testsupport
