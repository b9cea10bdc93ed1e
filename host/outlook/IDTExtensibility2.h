// The add-in contract: what the client calls on an add-in's connection
// object. The client creates that object by the add-in's ProgID once the
// add-in's library is loaded (its library enters the class in the class
// table), and calls, over one connection:
//   OnConnection       when it connects the add-in, with itself, the connect
//                      mode and the add-in's entry in its add-in list;
//   OnAddInsUpdate     whenever the set of connected add-ins has changed;
//   OnStartupComplete  once its own start-up is done, for an add-in it
//                      connected during start-up only;
//   OnBeginShutdown    when it begins to close;
//   OnDisconnection    when it lets the add-in go, with the reason.
// The custom arrays carry nothing here; they are passed by reference as the
// contract has them. An error an add-in raises stays with the add-in: the
// client notes it and goes on (COMAddIn).
#pragma once

#include <cstdint>

#include "host/com/Object.h"
#include "host/com/Variant.h"

namespace ol {

// How an add-in came to be connected.
enum ConnectMode : std::int32_t {
  cmAfterStartup = 0,  // by the user, once the client had started
  cmStartup = 1,       // during the client's start-up
  cmExternal = 2,      // by another program
  cmCommandLine = 3,   // by the client's command line
};

// Why an add-in is let go.
enum DisconnectMode : std::int32_t {
  dmHostShutdown = 0,  // the client is closing
  dmUserClosed = 1,    // the user unloaded the add-in
};

class IDTExtensibility2 {
 public:
  virtual ~IDTExtensibility2();

  virtual void OnConnection(const com::ObjectPtr& Application, std::int32_t ConnectMode,
                            const com::ObjectPtr& AddInInst, com::Args& custom) = 0;
  virtual void OnDisconnection(std::int32_t RemoveMode, com::Args& custom) = 0;
  virtual void OnAddInsUpdate(com::Args& custom) = 0;
  virtual void OnStartupComplete(com::Args& custom) = 0;
  virtual void OnBeginShutdown(com::Args& custom) = 0;
};

}  // namespace ol
