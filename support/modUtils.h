// Small functions on paths, files, file versions, the Windows version, the
// add-in's version text and escaped elements inside a text. Paths use "/";
// these helpers also accept "\" as a separator.
#pragma once

#include <cstdint>
#include <string>

namespace modUtils {

std::string FileNameOf(const std::string& Path);
// The file of the deliverable this copy of the support library is linked
// into (its shared library, or the program); empty when it cannot be told.
std::string DeliverablePath();
std::string FolderOf(const std::string& Path);
// FileExists, TempPath and FileVersion never raise.
bool FileExists(const std::string& Path);
// The temporary folder, ending in a separator; empty when there is none.
std::string TempPath();
std::string StripTrailingBackslash(const std::string& Path);
// "a.b.c.d", or empty when the file has no version or does not exist.
std::string FileVersion(const std::string& Path);

// The text as valid UTF-8: each sequence that is not UTF-8 becomes U+FFFD
// (one for each longest part of it that could begin a character), and each
// NUL is dropped; the rest stays as it is.
std::string ValidUtf8(const std::string& Text);

std::string XmlEscape(const std::string& Text);
std::string XmlUnescape(const std::string& Text);
std::string GetXmlTag(const std::string& TagName, const std::string& Xml, bool Escape);
// Error 5 when the opening tag is there but its closing tag is not.
std::string SetXmlTag(const std::string& TagName, const std::string& Xml, const std::string& Value,
                      bool Escape);
std::string RemoveXmlTag(const std::string& TagName, const std::string& Xml, bool Escape);
bool XmlTagExists(const std::string& TagName, const std::string& Xml, bool Escape);

// The development-environment flag: false in every delivered build, so error
// handlers are always armed.
bool InIDE();
bool InDebugMode();

// Error 1 when the platform does not report its version.
bool IsVistaOrLater();
// The add-in's version as Major.Minor(two digits)[.Revision].
std::string AppVersionText();
// The same text for any version numbers.
std::string FormatVersionText(std::int32_t Major, std::int32_t Minor, std::int32_t Revision);
// Gives the deliverable's own file, by its bare name, the version of this
// build (Major.Minor.0.Revision). Each deliverable calls it as it loads.
void RegisterOwnFileVersion(const std::string& FileName);

std::string UserName();
std::string ComputerName();

}  // namespace modUtils
