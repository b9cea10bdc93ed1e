/*
 * Drives one add-in through its connection contract. ConnectWith loads the library, creates the
 * object and calls OnConnection. The notifications and Disconnect all go through Call, which
 * catches whatever the add-in raises and appends it to m_Errors. m_Object and m_Contract are set
 * together and cleared together, and Connect reads m_Object, so an add-in whose OnConnection
 * raised counts as not connected.
 */
#include "host/outlook/COMAddIn.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/outlook/Application.h"
#include "host/outlook/COMAddIns.h"
#include "host/outlook/IDTExtensibility2.h"

namespace ol {

namespace {

std::string Describe(const com::Error& e) {
  return "error " + std::to_string(e.Number()) + ": " + e.Description();
}

}  // namespace

COMAddIn::COMAddIn(std::weak_ptr<Application> app, std::string progId, std::string description,
                   std::string library)
    : m_App(std::move(app)),
      m_ProgID(std::move(progId)),
      m_Description(std::move(description)),
      m_Library(std::move(library)) {}

bool COMAddIn::ConnectWith(std::int32_t connectMode) {
  // Keeps this object alive until the method returns, whatever the add-in does with references
  // during OnConnection.
  auto self = shared_from_this();
  // Already connected: nothing is called and m_Failure is left as it is.
  if (m_Object) return true;
  if (m_Library.empty()) {
    m_Failure = "not an add-in this client knows";
    return false;
  }
  if (std::string why; !LoadAddinLibrary(m_Library, why)) {
    m_Failure = "its library cannot be loaded: " + why;
    return false;
  }
  com::ObjectPtr object;
  try {
    object = com::CreateObject(m_ProgID);
  } catch (...) {
    m_Failure = "it cannot be created: " + Describe(com::CurrentError());
    return false;
  }
  auto* contract = dynamic_cast<IDTExtensibility2*>(object.get());
  if (!contract) {
    m_Failure = "its object is not an add-in's connection object";
    return false;
  }
  // Both are set before OnConnection so that Call can reach the contract; if OnConnection raises,
  // both are cleared again below.
  m_Object = object;
  m_Contract = contract;
  com::ObjectPtr app = m_App.lock();
  if (!Call("OnConnection", [&](IDTExtensibility2& c, com::Args& custom) {
        c.OnConnection(app, connectMode, self, custom);
      })) {
    // Call has just appended the OnConnection error, so the last entry is it, giving for example
    // "its OnConnection: error 91: ...".
    m_Failure = "its " + m_Errors.back();
    m_Object.reset();
    m_Contract = nullptr;
    return false;
  }
  m_Failure.clear();
  return true;
}

void COMAddIn::AddInsUpdate() {
  Call("OnAddInsUpdate", [](IDTExtensibility2& c, com::Args& custom) { c.OnAddInsUpdate(custom); });
}

void COMAddIn::StartupComplete() {
  Call("OnStartupComplete", [](IDTExtensibility2& c, com::Args& custom) { c.OnStartupComplete(custom); });
}

void COMAddIn::BeginShutdown() {
  Call("OnBeginShutdown", [](IDTExtensibility2& c, com::Args& custom) { c.OnBeginShutdown(custom); });
}

void COMAddIn::Disconnect(std::int32_t removeMode) {
  auto self = shared_from_this();
  Call("OnDisconnection",
       [&](IDTExtensibility2& c, com::Args& custom) { c.OnDisconnection(removeMode, custom); });
  // Let go whatever the add-in answered: it is no longer connected.
  m_Contract = nullptr;
  m_Object.reset();
}

void COMAddIn::SetConnect(bool connect) {
  auto self = shared_from_this();
  // Setting the switch to its current state changes nothing and sends no AddInsUpdate.
  if (connect == Connect()) return;
  if (connect)
    ConnectWith(cmAfterStartup);
  else
    Disconnect(dmUserClosed);
  // Each connected add-in hears AddInsUpdate after the switch is used, even when the connection
  // failed and the set did not change.
  if (auto app = m_App.lock()) app->COMAddIns()->AddInsUpdate();
}

bool COMAddIn::Call(const char* member, const std::function<void(IDTExtensibility2&, com::Args&)>& call) {
  // Not connected: nothing is called and no error is noted.
  if (!m_Contract) return false;
  // The object stays alive through the call, whatever the add-in does.
  auto keep = m_Object;
  com::Args custom;  // nothing for the add-in, as the contract allows
  try {
    call(*m_Contract, custom);
    return true;
  } catch (...) {
    m_Errors.push_back(std::string(member) + ": " + Describe(com::CurrentError()));
    return false;
  }
}

com::Variant COMAddIn::Invoke(std::string_view name, com::Args& args) {
  // Names match without regard to case; any other name goes to the base object.
  if (com::IEquals(name, "ProgID")) return m_ProgID;
  if (com::IEquals(name, "Description")) return m_Description;
  if (com::IEquals(name, "Connect")) {
    // With no argument the switch is read; with one it is set through SetConnect and nothing is
    // returned.
    if (args.empty()) return Connect();
    SetConnect(args[0].AsBool());
    return {};
  }
  return com::Object::Invoke(name, args);
}

}  // namespace ol
