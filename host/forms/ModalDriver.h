// Plays the user of modal forms. Showing a form modally blocks until the
// form is hidden or unloaded; here the next queued script runs on the form
// instead, in the order forms are shown, so that a script that opens a
// nested dialog answers it with the script queued after its own. When the
// script is done (or none was queued) and the form is still shown, it is
// closed by its close box, and hidden if it refuses, as an answer of last
// resort, like a message box's default button.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/com/Error.h"

namespace forms {

class Form;

class ModalDriver {
 public:
  using Script = std::function<void(Form&)>;

  static ModalDriver& Instance();

  void Queue(Script S) { m_Scripts.push_back(std::move(S)); }
  // A script for the very next form shown, before those queued.
  void QueueNext(Script S) { m_Scripts.push_front(std::move(S)); }
  // A script for a form of one class; when a form of another class is shown
  // instead, the modal display raises error 5 naming both.
  template <class F>
  void QueueFor(std::function<void(F&)> S) {
    Queue([S = std::move(S)](Form& shown) {
      auto* f = dynamic_cast<F*>(&shown);
      if (!f)
        com::Raise(com::errInvalidCall, "ModalDriver",
                   std::string("A script for ") + typeid(F).name() + " met another form");
      S(*f);
    });
  }
  std::size_t Pending() const { return m_Scripts.size(); }
  // Whether a user plays the next modal form: a script waits, or a player.
  bool Playing() const { return !m_Scripts.empty() || static_cast<bool>(m_Player); }
  // Plays every modal form that no queued script is waiting for, until it
  // is reset or replaced: a session that feeds the user's steps as they come
  // rather than queuing them ahead. None by default.
  void SetPlayer(Script S) { m_Player = std::move(S); }

  struct Shown {
    std::string caption;
    bool scripted;        // a script answered it
    bool closedByDriver;  // still shown after the script: closed as a last resort
  };
  // Every modal display, in order.
  const std::vector<Shown>& ShownForms() const { return m_Shown; }
  void Reset() {
    m_Scripts.clear();
    m_Shown.clear();
    m_Player = nullptr;
  }

  // Used by Form::Show.
  void Run(Form& F);

 private:
  std::deque<Script> m_Scripts;
  Script m_Player;
  std::vector<Shown> m_Shown;
};

}  // namespace forms
