// A link from an item to a contact.
#pragma once

#include <memory>
#include <string>

#include "host/com/Object.h"
#include "host/mapi/LinkRef.h"

namespace ol {

class Application;
class Item;

class Link : public com::Object {
 public:
  Link(std::weak_ptr<Application> app, mapi::LinkRef ref) : m_App(std::move(app)), m_Ref(std::move(ref)) {}
  std::string TypeName() const override { return "Link"; }

  const std::string& Name() const { return m_Ref.Name; }
  // The linked contact; fails (mapi::errNotFound) when the link no longer
  // resolves (the contact was deleted or moved).
  std::shared_ptr<ol::Item> Item() const;
  const mapi::LinkRef& Ref() const { return m_Ref; }

 private:
  std::weak_ptr<Application> m_App;
  mapi::LinkRef m_Ref;
};

}  // namespace ol
