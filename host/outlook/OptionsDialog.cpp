/*
 * Runs one open-and-close cycle of the Options dialog over its pages. The constructor gives every
 * property page this dialog as its site and then shows it. OnStatusChange recomputes whether Apply
 * is enabled from the pages' Dirty answers, and OK and Apply call every page's Apply. Close runs
 * its steps only once: it hides the pages, then clears their sites, and later calls, the
 * destructor's included, return at once.
 */
#include "host/outlook/OptionsDialog.h"

#include "host/outlook/Pages.h"

namespace ol {

PropertyPageSite::~PropertyPageSite() = default;
PropertyPage::~PropertyPage() = default;

OptionsDialog::OptionsDialog(std::shared_ptr<ol::Pages> pages) : m_Pages(std::move(pages)) {
  // Every page gets its site before any page is shown.
  EachPage([this](PropertyPage& p) { p.SetPageSite(this); });
  EachPage([](PropertyPage& p) { p.ShowPage(); });
}

OptionsDialog::~OptionsDialog() {
  Close();
}

template <class Visit>
void OptionsDialog::EachPage(Visit visit) const {
  // The page list is one-based, so i runs from 1 to Count(); items that are not PropertyPage
  // objects are skipped.
  for (std::int32_t i = 1; i <= m_Pages->Count(); ++i)
    if (auto page = std::dynamic_pointer_cast<PropertyPage>(m_Pages->Item(i))) visit(*page);
}

void OptionsDialog::OnStatusChange() {
  if (!m_Open) return;
  bool dirty = false;
  // The || puts p.Dirty() first, so every page is asked even after one has said yes.
  EachPage([&](PropertyPage& p) { dirty = p.Dirty() || dirty; });
  m_ApplyEnabled = dirty;
}

void OptionsDialog::ApplyAll() {
  EachPage([](PropertyPage& p) { p.Apply(); });
  m_ApplyEnabled = false;
}

void OptionsDialog::SimulateOK() {
  if (!m_Open) return;
  ApplyAll();
  Close();
}

void OptionsDialog::SimulateApply() {
  if (m_Open && m_ApplyEnabled) ApplyAll();
}

void OptionsDialog::SimulateCancel() {
  Close();
}

void OptionsDialog::Close() {
  // m_Open is cleared before the pages are hidden, so a page that reports a status change while
  // hiding reaches OnStatusChange, which returns without touching Apply.
  if (!m_Open) return;
  m_Open = false;
  m_ApplyEnabled = false;
  EachPage([](PropertyPage& p) { p.HidePage(); });
  // Sites are cleared only after every page is hidden.
  EachPage([](PropertyPage& p) { p.SetPageSite(nullptr); });
}

}  // namespace ol
