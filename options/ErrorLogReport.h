// The error-log report: the error database, copied aside, mailed to the
// support mailbox through the MAPI library's safe mail item, with a body
// that names the user, profile, account and computer. The mail is marked so
// that the add-in never files it. Used by the advanced settings dialog's
// Email button.
#pragma once

#include <string>

#include "host/com/Object.h"

namespace forms {
class Form;
}

namespace options {

// Where reports go, and whom the user is asked to contact afterwards.
inline constexpr const char* kErrorReportAddress = "errorlogs@tarvello.example";
inline constexpr const char* kSupportContactAddress = "support@tarvello.example";
inline constexpr const char* kErrorReportSubject = "PLH3 Error Log";

// Asks the user's consent, then sends the database at DatabasePath, with
// Dialog showing the hourglass and disabled meanwhile. Never raises: the
// outcome is told in a message box. Nothing is left behind either way: no
// copy of the database and no unsent mail.
void SendErrorLogReport(forms::Form& Dialog, const com::ObjectPtr& AddinApp, const std::string& DatabasePath);

// The mail's body for these names.
std::string ErrorReportBody(const std::string& MAPIUser, const std::string& Profile,
                            const std::string& WindowsUser, const std::string& Computer,
                            const std::string& DatabasePath);

}  // namespace options
