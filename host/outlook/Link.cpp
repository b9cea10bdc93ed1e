#include "host/outlook/Link.h"

#include "host/com/Error.h"
#include "host/outlook/Application.h"
#include "host/outlook/Item.h"
#include "host/outlook/NameSpace.h"

namespace ol {

// Looks the linked item up again by its stored entry and store identifiers through the
// application's session. It raises errObjectNotSet once the application is gone.
std::shared_ptr<ol::Item> Link::Item() const {
  auto app = m_App.lock();
  if (!app) com::Raise(com::errObjectNotSet);
  return app->Session()->GetItemFromID(m_Ref.EntryID, m_Ref.StoreID);
}

}  // namespace ol
