// The client's item filter, as Items.Find takes it: comparisons of fields in
// square brackets with quoted texts or numbers, joined by "and", "or", "not"
// and parentheses, for example
//   [Email1Address] = "ann@example.com" or [Email2Address] = "ann@example.com"
// Field names are the client's (unknown ones are refused); texts compare
// without regard to case. Inside a quoted text a doubled quote stands for one
// quote and a single quote ends the text, so whoever puts outside text (an
// e-mail address) into a filter doubles its quotes; the text then stays one
// value whatever it holds. A filter that does not parse raises
// errCannotParse: it never matches everything.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/mapi/ItemFields.h"

namespace mapi {
class Message;
}

namespace ol {

class Filter {
 public:
  static Filter Parse(const std::string& text);
  bool Matches(const mapi::Message& m) const;

  struct Node {
    enum Kind { Or, And, Not, Compare } kind;
    std::vector<Node> children;
    const mapi::ItemFields::Field* field = nullptr;
    std::string op;
    std::string value;
    bool numeric = false;
  };

 private:
  Node m_Root;
};

}  // namespace ol
