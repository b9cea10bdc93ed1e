// Events with RAII subscriptions. Raising walks a snapshot of the sinks, so a
// handler may unsubscribe itself or others, or end the event's owner; a sink
// removed during a raise is not called afterwards. By-reference arguments are
// passed as pointers. As on the platform, an error of a sink stays with that
// sink: it neither fails the operation that raised the event (the save whose
// ItemAdd a handler failed in still succeeds) nor keeps the later sinks from
// hearing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace com {

// Test control: a hook that hears of each error a sink raised as it is
// dropped, from inside the catch (CurrentError gives the error), with the
// file and line of the drop and, where the error is an answer rather than a
// failure, the name of that place ("Module.Procedure"; empty otherwise). A
// test sets one to see what would otherwise vanish; none is set in
// production. Returns the hook it replaces.
using DroppedErrorHook = void (*)(const char* Place, const char* File, std::int32_t Line) noexcept;
DroppedErrorHook SetDroppedErrorHook(DroppedErrorHook Hook) noexcept;
// Hands the error being dropped to the hook, when one is set.
void NoteDroppedError(const char* Place, const char* File, std::int32_t Line) noexcept;

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : m_Cancel(std::move(cancel)) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& o) noexcept : m_Cancel(std::exchange(o.m_Cancel, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      m_Cancel = std::exchange(o.m_Cancel, nullptr);
    }
    return *this;
  }
  ~Subscription() { Reset(); }

  void Reset() {
    if (auto c = std::exchange(m_Cancel, nullptr)) c();
  }
  explicit operator bool() const { return static_cast<bool>(m_Cancel); }

 private:
  std::function<void()> m_Cancel;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler h) {
    auto sink = std::make_shared<Sink>(Sink{std::move(h), true});
    m_State->sinks.push_back(sink);
    std::weak_ptr<State> weakState = m_State;
    std::weak_ptr<Sink> weakSink = sink;
    return Subscription([weakState, weakSink] {
      auto s = weakSink.lock();
      if (!s) return;
      s->alive = false;
      if (auto st = weakState.lock()) {
        auto& v = st->sinks;
        for (auto it = v.begin(); it != v.end(); ++it) {
          if (*it == s) {
            v.erase(it);
            break;
          }
        }
      }
    });
  }

  void Raise(Args... args) const {
    auto snapshot = m_State->sinks;
    for (auto& s : snapshot) {
      if (!s->alive) continue;
      try {
        s->handler(args...);
      } catch (...) {
        // Dropped here, as the platform drops an event handler's error.
        NoteDroppedError("", __FILE__, __LINE__);
      }
    }
  }

  std::size_t Count() const { return m_State->sinks.size(); }

 private:
  struct Sink {
    Handler handler;
    bool alive;
  };
  struct State {
    std::vector<std::shared_ptr<Sink>> sinks;
  };
  std::shared_ptr<State> m_State = std::make_shared<State>();
};

}  // namespace com
