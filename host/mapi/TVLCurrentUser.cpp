/*
 * Each property resolves the session anew, using the bound one or else the process's current
 * session, and raises error 91 when neither exists.
 */
#include "host/mapi/TVLCurrentUser.h"

#include "host/com/Error.h"
#include "host/mapi/Session.h"

namespace mapi {

const Session& TVLCurrentUser::LoggedOnSession() const {
  auto s = m_Session ? m_Session : Session::Current();
  if (!s) com::Raise(com::errObjectNotSet, "TVLRedemption", "No MAPI session is logged on.");
  return *s;
}

std::string TVLCurrentUser::Name() const {
  return LoggedOnSession().CurrentUser().Name;
}

std::string TVLCurrentUser::Address() const {
  const auto& u = LoggedOnSession().CurrentUser();
  // An empty X.500 address falls back to the SMTP address.
  return u.X500Address.empty() ? u.SmtpAddress : u.X500Address;
}

std::string TVLCurrentUser::SmtpAddress() const {
  return LoggedOnSession().CurrentUser().SmtpAddress;
}

}  // namespace mapi
