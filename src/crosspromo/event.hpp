#pragma once
// A list of subscribed callbacks: raising it calls each subscriber in the order of subscription.
// A subscriber is known by the token it subscribed with, so it can unsubscribe in its handler.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace Crosspromo {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  /// `who` names the subscriber for Unsubscribe (usually the listening component).
  void Subscribe(const void* who, Handler h) { subs_.push_back({who, std::move(h)}); }
  void Unsubscribe(const void* who) {
    // Only the first subscription of `who` goes, as one removal of one delegate would.
    auto it = std::find_if(subs_.begin(), subs_.end(), [who](const Sub& s) { return s.who == who; });
    if (it != subs_.end()) subs_.erase(it);
  }
  void Raise(Args... args) {
    auto now = subs_;  // a handler may unsubscribe itself
    for (auto& s : now) s.fn(args...);
  }
  std::size_t Count() const { return subs_.size(); }

 private:
  struct Sub {
    const void* who;
    Handler fn;
  };
  std::vector<Sub> subs_;
};

}  // namespace Crosspromo
