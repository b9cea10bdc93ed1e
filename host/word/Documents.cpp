/*
 * Creates the documents of one word processor and keeps them in creation order. Add turns
 * backslashes in the template path into slashes, reads the template's OnFinish line when a path is
 * given, names the document after a running counter and appends it. Remove drops a closing
 * document by identity. Size and At serve the one-based list from the same vector.
 */
#include "host/word/Documents.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "host/com/Text.h"
#include "host/win/Files.h"
#include "host/word/Document.h"

namespace word {

namespace {

std::optional<FinishCode> ReadFinishCode(const std::string& templateText) {
  std::istringstream lines(templateText);
  std::string line;
  while (std::getline(lines, line)) {
    line = com::Trim(line);
    const std::string key = "OnFinish=";
    if (line.size() < key.size() || !com::IEquals(line.substr(0, key.size()), key)) continue;
    std::istringstream words(line.substr(key.size()));
    FinishCode code;
    if (words >> code.ProgID >> code.Method) return code;
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<Document> Documents::Add(const std::string& Template, bool Visible) {
  const std::string path = com::ReplaceAll(Template, "\\", "/");
  std::optional<FinishCode> code;
  // Only a non-empty path is read. A read that raises leaves before the counter moves or the list
  // grows, so a missing template adds nothing.
  if (!path.empty()) code = ReadFinishCode(win::ReadFile(path));
  // m_Made is incremented before use, so names start at Document1 and a number is not reused after
  // a removal.
  auto document = Document::Create(m_App, "Document" + std::to_string(++m_Made), path, code, Visible);
  m_Documents.push_back(document);
  return document;
}

void Documents::Remove(const Document& document) {
  // Matches by address, so only that very document leaves; a document not in the list removes
  // nothing.
  std::erase_if(m_Documents, [&](const std::shared_ptr<Document>& d) { return d.get() == &document; });
}

}  // namespace word
