// The client's interfaces for a page that an add-in adds to its Options
// dialog: the page implements PropertyPage, and its container in the dialog
// is a PropertyPageSite. The dialog also places the page: it hands it the
// site, and shows and hides the page's window as the dialog opens and
// closes.
#pragma once

#include <cstdint>
#include <string>

#include "host/com/Object.h"

namespace ol {

class PropertyPageSite {
 public:
  virtual ~PropertyPageSite();
  // The page's state changed: the dialog asks every page Dirty again and
  // enables its Apply button when one says yes.
  virtual void OnStatusChange() = 0;
};

class PropertyPage : public com::Object {
 public:
  ~PropertyPage() override;

  virtual void GetPageInfo(std::string& HelpFile, std::int32_t& HelpContext) = 0;
  virtual bool Dirty() = 0;
  virtual void Apply() = 0;

  // Placing the page: its container (none once the dialog is gone), and
  // its window shown as the dialog opens and hidden as it closes.
  virtual void SetPageSite(PropertyPageSite* Site) = 0;
  virtual void ShowPage() = 0;
  virtual void HidePage() = 0;
};

}  // namespace ol
