// Fault injection for the command-bar model, for tests: an operation of a kind
// fails with a chosen error, the next time or whenever a predicate holds.
// One set of faults serves the process, as there is one host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace office {

enum class Op {
  GetCommandBars,  // a window hands out its command bars
  BarItem,         // CommandBars.Item by name or index
  BarAdd,          // CommandBars.Add
  BarDelete,       // CommandBar.Delete
  ControlAdd,      // Controls.Add
  ControlDelete,   // a control's Delete
  FindControl,     // a bar's FindControl
  FindControls,    // CommandBars.FindControls
  Protection,      // reading or writing a bar's Protection
};

// What an operation is about: the bar's name, or the control's tag.
struct Operation {
  Op kind;
  std::string name;
};

class Faults {
 public:
  using Predicate = std::function<bool(const Operation&)>;

  static Faults& Instance();

  // Operations of the kind for which `when` holds (no predicate: every one)
  // fail with error `number`, `times` times (-1: until Clear).
  void FailWhen(Op kind, Predicate when, std::int32_t number, int times = -1);
  void FailNext(Op kind, std::int32_t number) { FailWhen(kind, nullptr, number, 1); }
  void Clear() { m_Rules.clear(); }

  // Used by the model: raises the first armed fault that the operation hits.
  void Check(const Operation& op);

 private:
  struct Rule {
    Op kind;
    Predicate when;
    std::int32_t number;
    int times;
  };
  std::vector<Rule> m_Rules;
};

}  // namespace office
