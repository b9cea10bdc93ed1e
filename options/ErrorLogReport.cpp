/*
 * Mails the error database to support. SendErrorLogReport checks that the file exists and asks for
 * consent. Report::Send then copies the database into a fresh temporary folder, builds a draft
 * tagged so the add-in never processes it, sends it through the safe item and deletes the copy.
 * Report records each thing it makes, so that on failure the handler shows the error and CleanUp
 * undoes only what exists. The add-in's IgnoreSentEMail flag is set around the send and cleared
 * afterwards in both outcomes.
 */
#include "options/ErrorLogReport.h"

#include <memory>

#include "host/forms/Form.h"
#include "host/mapi/TVLCurrentUser.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/TVLSafeAttachments.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/TVLSafeRecipient.h"
#include "host/mapi/TVLSafeRecipients.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Application.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Item.h"
#include "host/outlook/UserProperties.h"
#include "host/win/Files.h"
#include "host/win/MessageBox.h"
#include "host/win/MessageLoop.h"
#include "support/CachedError.h"
#include "support/PLHGlobal.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"
#include "support/modUtils.h"

namespace options {

namespace {
using mapi::olTo;
using ol::olByValue;
using ol::olDiscard;
using ol::olMailItem;
using ol::olText;
constexpr const char* kCRLF = "\r\n";

using modResourceAccess::GetResString;

// What one report made, so that the clean-up removes exactly that.
struct Report {
  // Cleared once the copy is removed, which tells CleanUp there is nothing left on disk.
  std::string copyFolder;  // private to this run
  std::string copyPath;
  std::shared_ptr<mapi::TVLMAPIUtils> mapiUtils;
  std::shared_ptr<ol::Item> draft;
  std::shared_ptr<mapi::TVLSafeItem> safeItem;
  // Once true, CleanUp no longer deletes the draft, since the message has gone out.
  bool sent = false;

  void Send(const com::ObjectPtr& AddinApp, const std::string& DatabasePath);
  void CleanUp(const com::ObjectPtr& AddinApp);
};

void Report::Send(const com::ObjectPtr& AddinApp, const std::string& DatabasePath) {
  // The copy goes to a folder of this run's own, so that nothing of the
  // same name, planted or left over, is attached or deleted.
  copyFolder = win::MakeUniqueFolder(modUtils::TempPath(), "plh-report-");
  // The copy keeps the name FileNameOf gives, with .PLHRenamed appended, inside the run's own
  // folder.
  copyPath = copyFolder + modUtils::FileNameOf(DatabasePath) + ".PLHRenamed";
  win::CopyFile(DatabasePath, copyPath);

  const std::string user =
      PLHGlobal::CreateRedemptionObjectAs<mapi::TVLCurrentUser>(PLHGlobal::TVLCurrentUser)->Name();
  mapiUtils = com::Required(com::As<mapi::TVLMAPIUtils>(com::CallByName(AddinApp, "MAPIUtils").AsObject()));
  const std::string profile = mapiUtils->ProfileName();
  const std::string body =
      ErrorReportBody(user, profile, modUtils::UserName(), modUtils::ComputerName(), DatabasePath);

  const auto olApp = com::As<ol::Application>(com::CallByName(AddinApp, "OLApp").AsObject());
  draft = com::Required(olApp)->CreateItem(olMailItem);
  // Setting "PLH Tag" to "Never Process" marks the draft so the add-in leaves it alone; it is
  // saved before the safe item wraps it.
  com::CallByName(com::CallByName(AddinApp, "Utils").AsObject(), "SetUserProperty",
                  {draft->UserProperties(), "PLH Tag", olText, "Never Process", true});
  draft->Save();

  safeItem = PLHGlobal::CreateRedemptionObjectAs<mapi::TVLSafeItem>(PLHGlobal::TVLMailItem);
  safeItem->SetItem(draft);
  safeItem->Recipients()->Add(kErrorReportAddress)->SetType(olTo);
  // The body is written as the PR_BODY property through the safe item, not through the draft
  // itself.
  safeItem->SetFields(mapi::PR_BODY, body);
  safeItem->SetSubject(kErrorReportSubject);
  safeItem->Attachments()->Add(copyPath, olByValue);

  // The add-in ignores sent mail during the send; the flag is cleared at the end, or in CleanUp
  // when a step raises.
  com::CallByName(AddinApp, "IgnoreSentEMail", {true});
  safeItem->Send();
  // Set straight after Send, so a failure in the later steps does not delete a mail that has
  // already been sent.
  sent = true;
  mapiUtils->ProcessQueues(5, 0);

  win::DeleteFile(copyPath);
  win::RemoveFolder(copyFolder);
  // Clearing marks the copy as gone, so CleanUp does not try to remove it again.
  copyFolder.clear();
  win::DoEvents();
  com::CallByName(AddinApp, "IgnoreSentEMail", {false});
}

// Every step runs whatever the one before did.
void Report::CleanUp(const com::ObjectPtr& AddinApp) {
  // Each step is wrapped on its own, so one that raises does not stop the rest.
  if (safeItem) IgnoreErrors([&] { safeItem->Close(olDiscard); });
  IgnoreErrors([&] { com::CallByName(AddinApp, "IgnoreSentEMail", {false}); });
  // A report that was not sent leaves no draft holding the database; it is
  // deleted for good, not kept among the deleted items.
  if (draft && mapiUtils && !sent) IgnoreErrors([&] { mapiUtils->DeleteMessage(draft); });
  // Non-empty only while the copy may still exist.
  if (!copyFolder.empty()) {
    IgnoreErrors([&] { win::DeleteFile(copyPath); });
    IgnoreErrors([&] { win::RemoveFolder(copyFolder); });
  }
}
}  // namespace

std::string ErrorReportBody(const std::string& MAPIUser, const std::string& Profile,
                            const std::string& WindowsUser, const std::string& Computer,
                            const std::string& DatabasePath) {
  // The marker line and a blank line come first, then five labelled lines each ending in CRLF,
  // then a final blank line.
  return std::string("///--#PLH3_ERROR_LOG#--///") + kCRLF + kCRLF +
         "This is an error log from user: " + MAPIUser + kCRLF + "On profile: " + Profile + kCRLF +
         "Logged in as: " + WindowsUser + kCRLF + "On machine: " + Computer + kCRLF +
         "Filename: " + DatabasePath + kCRLF + kCRLF;
}

void SendErrorLogReport(forms::Form& Dialog, const com::ObjectPtr& AddinApp,
                        const std::string& DatabasePath) {
  // Declared outside the recovered block so that the failure handler can clean up whatever Send
  // made.
  Report report;
  // A report that cannot be sent is shown, and whatever it made goes.
  auto failed = [&](const CachedError& e) {
    IgnoreErrors([&] {
      win::MsgBox(GetResString(2526) + kCRLF + kCRLF + e.toString(false), win::vbCritical | win::vbOKOnly,
                  GetResString(3));
    });
    report.CleanUp(AddinApp);
    Dialog.SetMousePointer(forms::vbDefault);
    Dialog.SetEnabled(true);
  };
  // Runs the block and hands anything it raises to failed, which is why this function itself does
  // not raise.
  Recovers("frmAdvanced", "cmdEmail_Click", failed, [&] {
    // A missing database ends here with a notice, before consent is asked and before the dialog is
    // touched.
    if (!modUtils::FileExists(DatabasePath)) {
      win::MsgBox(GetResString(2528) + DatabasePath, win::vbInformation | win::vbOKOnly, GetResString(3));
      return;
    }
    // Cancelling returns with the dialog unchanged.
    if (win::MsgBox(GetResString(2543), win::vbOKCancel, GetResString(2542)) == win::vbCancel) return;
    Dialog.SetMousePointer(forms::vbHourglass);
    // The dialog stays disabled until success or the failure handler enables it again.
    Dialog.SetEnabled(false);
    report.Send(AddinApp, DatabasePath);
    // The pointer is reset before the success box, and the dialog is enabled only after the user
    // closes that box.
    Dialog.SetMousePointer(forms::vbDefault);
    win::MsgBox(GetResString(2530) + kSupportContactAddress +
                    " or by phone to further detail the problem you are having.",
                win::vbInformation | win::vbOKOnly, GetResString(3));
    Dialog.SetEnabled(true);
  });
}

}  // namespace options
