// The run time's information about the deliverable the code runs in: its
// version, the folder of its file and its title (the file's name without
// "lib" and extension). The options page's help button finds its help
// through it.
#pragma once

#include <cstdint>
#include <string>

#include "host/com/Object.h"

class AppObject : public com::Object {
 public:
  std::string TypeName() const override { return "App"; }

  std::int32_t Major() const;
  std::int32_t Minor() const;
  std::int32_t Revision() const;
  // Without a trailing separator; empty when the file cannot be told.
  std::string Path() const;
  std::string Title() const;

  com::Variant Invoke(std::string_view name, com::Args& args) override;
};
