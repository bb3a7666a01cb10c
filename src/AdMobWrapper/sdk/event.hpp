#pragma once
// A subscriber list that may be raised on one thread while handlers are added or removed on
// another. Raising works on a snapshot: a handler removed while a raise is under way may still
// get that one call, as with any multicast event.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace AdMobWrapper::sdk {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  /// Identifies one attached handler, for `Remove`.
  using Token = std::uint64_t;

  /// Attaches a handler; returns the token that detaches it.
  Token Add(Handler handler) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*list_);
    next->emplace_back(++lastToken_, std::move(handler));
    list_ = std::move(next);
    return lastToken_;
  }

  /// Detaches a handler; unknown tokens are ignored.
  void Remove(Token token) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*list_);
    next->erase(std::remove_if(next->begin(), next->end(), [&](const auto& e) { return e.first == token; }), next->end());
    list_ = std::move(next);
  }

  bool HasHandlers() const {
    std::lock_guard lock(mutex_);
    return !list_->empty();
  }

  /// Calls every handler attached at the moment of the call, in the order they were attached.
  void Raise(const Args&... args) const {
    std::shared_ptr<const List> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = list_;
    }
    for (const auto& [token, handler] : *snapshot) handler(args...);
  }

 private:
  using List = std::vector<std::pair<Token, Handler>>;
  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_ = std::make_shared<List>();
  Token lastToken_ = 0;
};

}  // namespace AdMobWrapper::sdk
