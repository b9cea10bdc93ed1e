// What the utilities object uses of the application object that owns it.
// The application object implements this; the utilities know it by nothing
// else.
#pragma once

#include <memory>

namespace ol {
class Application;
class NameSpace;
}  // namespace ol
namespace mapi {
class TVLMAPIUtils;
}
class RegSettings;

class IUtilsHost {
 public:
  virtual ~IUtilsHost() = default;

  // The mail client's application object and its namespace.
  virtual std::shared_ptr<ol::Application> OLApp() = 0;
  virtual std::shared_ptr<ol::NameSpace> Namespace() = 0;
  // The MAPI library's utilities object the add-in shares.
  virtual std::shared_ptr<mapi::TVLMAPIUtils> MAPIUtils() = 0;
  // The live settings object.
  virtual std::shared_ptr<::RegSettings> RegSettings() = 0;
};
