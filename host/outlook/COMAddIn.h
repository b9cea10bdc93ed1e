// One add-in in the client's add-in list. Connecting it loads its library,
// creates its connection object by ProgID and calls OnConnection; the user
// unloads it by switching Connect off (disconnection by the user) and loads
// it again by switching it on (connection after start-up). Whatever fails on
// the way, and every error the add-in raises into the client, is noted here
// and goes no further: the client carries on without the add-in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Object.h"
#include "host/com/Variant.h"

namespace ol {

class Application;
class IDTExtensibility2;

class COMAddIn : public com::Object {
 public:
  // `library` is the path of the add-in's library, empty for an add-in the
  // client does not know (it can never be connected).
  COMAddIn(std::weak_ptr<Application> app, std::string progId, std::string description, std::string library);
  std::string TypeName() const override { return "COMAddIn"; }

  const std::string& ProgID() const { return m_ProgID; }
  const std::string& Description() const { return m_Description; }
  bool Connect() const { return m_Object != nullptr; }
  // The user's switch in the client's add-in list.
  void SetConnect(bool connect);

  // Why the add-in is not connected: empty once it connected, else what
  // failed last (its library, its creation, its OnConnection).
  const std::string& Failure() const { return m_Failure; }
  // Each error the add-in raised into the client: "OnDisconnection: error 91: ...".
  const std::vector<std::string>& Errors() const { return m_Errors; }

  // "ProgID", "Description", "Connect" (read, or set with one argument).
  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Used by the client (COMAddIns). ConnectWith gives false when the add-in
  // could not be connected; the others do nothing for an add-in that is not.
  bool ConnectWith(std::int32_t connectMode);
  void AddInsUpdate();
  void StartupComplete();
  void BeginShutdown();
  void Disconnect(std::int32_t removeMode);

 private:
  // Runs one call into the add-in, with an empty custom array; false (and
  // the error noted) when it raised.
  bool Call(const char* member, const std::function<void(IDTExtensibility2&, com::Args&)>& call);

  std::weak_ptr<Application> m_App;
  std::string m_ProgID;
  std::string m_Description;
  std::string m_Library;
  com::ObjectPtr m_Object;
  IDTExtensibility2* m_Contract = nullptr;  // m_Object's contract
  std::string m_Failure;
  std::vector<std::string> m_Errors;
};

}  // namespace ol
