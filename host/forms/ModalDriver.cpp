/*
 * Holds the process-wide modal driver and runs one modal display. It records the display, plays it
 * with the next queued script or else the player, and closes the form itself if it is still shown.
 */
#include "host/forms/ModalDriver.h"

#include "host/forms/Form.h"

namespace forms {

ModalDriver& ModalDriver::Instance() {
  static ModalDriver driver;
  return driver;
}

void ModalDriver::Run(Form& F) {
  const std::size_t entry = m_Shown.size();
  // The entry is pushed before the script runs, so displays of nested dialogs are recorded after
  // it and entry keeps this form's index.
  m_Shown.push_back(Shown{F.Caption(), !m_Scripts.empty() || m_Player, false});
  if (!m_Scripts.empty()) {
    Script s = std::move(m_Scripts.front());
    m_Scripts.pop_front();
    s(F);
  } else if (m_Player) {
    Script player = m_Player;  // a nested form may replace it meanwhile
    player(F);
  }
  if (F.Visible()) {
    m_Shown[entry].closedByDriver = true;
    // The close box is tried first. The form is hidden only if it is still visible, after refusing
    // or after a handler showed it again.
    if (!F.SimulateCloseBox() && F.Visible()) F.Hide();
  }
}

}  // namespace forms
