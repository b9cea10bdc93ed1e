// The keep-alive companion. The add-in starts it when the user closes the
// mail client while a job is still inside its step: created by ProgID
// "PLHKeepAlive.KeepAlive", its Initialize takes hold of the running mail
// client, so that the client's process lives on until the add-in, once its
// last job has ended, lets the companion go. Each run is recorded, and
// "PLHKeepAlive.Runs" reads the record ("Runs": one line a run), so that a
// person can see that it ran.
#pragma once

#include <cstddef>
#include <string>

#include "host/com/Object.h"

class KeepAlive : public com::Object {
 public:
  static constexpr char kProgID[] = "PLHKeepAlive.KeepAlive";
  static constexpr char kRunsProgID[] = "PLHKeepAlive.Runs";

  ~KeepAlive() override;
  std::string TypeName() const override { return "KeepAlive"; }

  // "Initialize", without arguments: error 5 when called twice; what
  // creating the running client's application raises (429 with none).
  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Enters both classes in the class table; the library does it as it loads.
  static void Register();

 private:
  com::ObjectPtr m_Client;
  std::size_t m_Run = 0;  // 1-based in the record, once initialised
};
