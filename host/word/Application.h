// The word processor. "Word.Application" starts a new one each time, not
// shown. Shown or not, it runs until it quits, also when nobody holds it: a
// letter left open stays open.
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
  void SetVisible(bool value) { m_Visible = value; }
  std::shared_ptr<word::Documents> Documents() const { return m_Documents; }
  // Closes every document without saving; the word processor has ended.
  void Quit();

  // Test controls: the word processors that have not ended, oldest first;
  // every one of them quits.
  static std::vector<std::shared_ptr<Application>> Running();
  static void QuitAll();

 private:
  Application() = default;

  std::shared_ptr<word::Documents> m_Documents;
  bool m_Visible = false;
};

}  // namespace word
