// The word processor. "Word.Application" starts a new one each time, not
// shown; one the user is shown stays running, also when nobody holds it, until
// it quits.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/com/Object.h"

namespace word {

class Documents;

class Application : public com::Object {
 public:
  static std::shared_ptr<Application> Create();
  std::string TypeName() const override { return "Application"; }

  bool Visible() const { return m_Visible; }
  void SetVisible(bool value);
  std::shared_ptr<word::Documents> Documents() const { return m_Documents; }
  // Closes every document without saving; the word processor has ended.
  void Quit();

  // Test controls: the word processors that have not ended and that the user
  // or some code still has, oldest first; every one of them quits.
  static std::vector<std::shared_ptr<Application>> Running();
  static void QuitAll();

 private:
  Application() = default;

  std::shared_ptr<word::Documents> m_Documents;
  bool m_Visible = false;
  bool m_Ended = false;
};

}  // namespace word
