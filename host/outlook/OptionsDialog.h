// The client's Options dialog, as far as add-ins meet it: the pages they
// added on OptionsPagesAdd, each placed in the dialog (its site, its window
// shown), and the buttons OK, Cancel and Apply. Apply is enabled when a
// page's state changed and it says it is dirty. OK and Apply call every
// page's Apply (a page decides whether it has anything to apply); OK and
// Cancel close the dialog, hiding every page and letting them go. Pages
// that are not property pages are held and left alone.
#pragma once

#include <memory>

#include "host/outlook/PropertyPage.h"

namespace ol {

class Pages;

class OptionsDialog : public PropertyPageSite {
 public:
  // Places the pages and shows them.
  explicit OptionsDialog(std::shared_ptr<ol::Pages> pages);
  ~OptionsDialog() override;
  OptionsDialog(const OptionsDialog&) = delete;
  OptionsDialog& operator=(const OptionsDialog&) = delete;

  const std::shared_ptr<ol::Pages>& Pages() const { return m_Pages; }
  bool IsOpen() const { return m_Open; }
  bool ApplyEnabled() const { return m_ApplyEnabled; }

  void OnStatusChange() override;

  // The user's buttons; on a closed dialog they do nothing.
  void SimulateOK();
  void SimulateApply();
  void SimulateCancel();

 private:
  template <class Visit>
  void EachPage(Visit visit) const;
  void ApplyAll();
  void Close();

  std::shared_ptr<ol::Pages> m_Pages;
  bool m_Open = true;
  bool m_ApplyEnabled = false;
};

}  // namespace ol
