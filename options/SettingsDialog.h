// The close-and-cancel life the small settings dialogs share (the advanced
// settings and, under them, the cache and background timing dialogs). Each
// works on the working settings its opener hands it, and holds them and the
// opener from Initialize until it closes. OK writes its values into those
// settings, marks the opener changed and closes; Cancel (and Escape) closes
// with nothing written, and so does the close box. Closing lets go of what
// the dialog holds and unloads it: the opener reads nothing back but the
// mark.
#pragma once

#include <cstdint>

#include "host/forms/Form.h"
#include "options/Settings.h"

namespace options {

// Opener: what opened the dialog, whose SetDirty OK calls.
template <class Opener>
class SettingsDialog : public forms::Form {
 protected:
  // Kept until the dialog closes.
  void Hold(const Settings& TempRegSettings, Opener& Parent) {
    m_TempRegSettings = TempRegSettings;
    m_Parent = &Parent;
  }
  // OK's end, once its values are written: the opener is marked changed,
  // and the dialog closes. An opener that cannot be marked leaves it open.
  void CloseWritten() {
    m_Parent->SetDirty();
    CloseCancelled();
  }
  // Cancel: the dialog closes, writing nothing.
  void CloseCancelled() {
    Release();
    Unload();
  }
  // The close box closes the dialog as Cancel does.
  void Form_QueryUnload(std::int16_t* /*Cancel*/, std::int16_t /*UnloadMode*/) override { Release(); }
  // Lets go of the settings and the opener; a dialog that holds more lets
  // go of that too, and calls this.
  virtual void Release() {
    m_TempRegSettings = Settings();
    m_Parent = nullptr;
  }

  Settings m_TempRegSettings;
  Opener* m_Parent = nullptr;
};

}  // namespace options
