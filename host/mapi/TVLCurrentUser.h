// The library's current user: the profile's user, by name and address. An
// Exchange user's address is its X.500 address; otherwise its SMTP address.
#pragma once

#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {

class Session;

class TVLCurrentUser : public com::Object {
 public:
  // Bound to the session given, or to the current session when none.
  explicit TVLCurrentUser(std::shared_ptr<Session> session = nullptr) : m_Session(std::move(session)) {}
  std::string TypeName() const override { return "TVLCurrentUser"; }

  std::string Name() const;
  std::string Address() const;
  std::string SmtpAddress() const;

 private:
  const Session& LoggedOnSession() const;
  std::shared_ptr<Session> m_Session;
};

}  // namespace mapi
