#pragma once
// The wrapper's own events. The SDK's thread may raise one while the game adds or removes a
// listener on the main thread, so the list is never changed in place: every change builds a new
// list and swaps it in with compare-and-swap, retried until no other change got in between, and
// a raise walks the list it loaded. A listener removed during a raise may still get that call.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace AdMobWrapper {

template <class... Args>
class Listeners {
 public:
  using Listener = std::function<void(Args...)>;
  /// Identifies one added listener, for `Remove` (functions cannot be compared).
  using Token = std::uint64_t;

  Listeners() = default;
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  /// Adds a listener; returns the token that removes it.
  Token Add(Listener listener) {
    const Token token = lastToken_.fetch_add(1, std::memory_order_relaxed) + 1;
    Update([&](List& list) { list.emplace_back(token, listener); });
    return token;
  }

  /// Removes a listener; unknown tokens are ignored.
  void Remove(Token token) {
    Update([&](List& list) { std::erase_if(list, [&](const auto& entry) { return entry.first == token; }); });
  }

  void Clear() { list_.store(std::make_shared<const List>()); }

  bool HasListeners() const { return !list_.load()->empty(); }
  std::size_t Count() const { return list_.load()->size(); }

  /// Calls every listener of the moment, in the order they were added.
  void Raise(const Args&... args) const {
    const std::shared_ptr<const List> snapshot = list_.load();
    for (const auto& [token, listener] : *snapshot) listener(args...);
  }

 private:
  using List = std::vector<std::pair<Token, Listener>>;

  template <class Change>
  void Update(Change change) {
    std::shared_ptr<const List> current = list_.load();
    for (;;) {
      auto next = std::make_shared<List>(*current);
      change(*next);
      if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
    }
  }

  std::atomic<std::shared_ptr<const List>> list_{std::make_shared<const List>()};
  std::atomic<Token> lastToken_{0};
};

}  // namespace AdMobWrapper
