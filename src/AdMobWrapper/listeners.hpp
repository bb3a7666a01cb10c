#pragma once
// The wrapper's own events. The SDK's thread may raise one while the game adds or removes a
// listener on the main thread, so the list is never changed in place: every change builds a new
// list and swaps it in with compare-and-swap, retried until no other change got in between, and
// a raise walks the list it loaded. A listener removed during a raise may still get that call.
//
// The swaps use the shared_ptr atomic free functions rather than std::atomic<std::shared_ptr>:
// GCC 12's std::atomic<std::shared_ptr> drops its internal lock with relaxed ordering after a
// load, so a load and a later store race (ThreadSanitizer reports it). The free functions take a
// lock from a small pool around each access, which is sound.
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

  void Clear() { Store(std::make_shared<const List>()); }

  bool HasListeners() const { return !Load()->empty(); }
  std::size_t Count() const { return Load()->size(); }

  /// Calls every listener of the moment, in the order they were added.
  void Raise(const Args&... args) const {
    const std::shared_ptr<const List> snapshot = Load();
    for (const auto& [token, listener] : *snapshot) listener(args...);
  }

 private:
  using List = std::vector<std::pair<Token, Listener>>;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  std::shared_ptr<const List> Load() const { return std::atomic_load(&list_); }
  void Store(std::shared_ptr<const List> list) { std::atomic_store(&list_, std::move(list)); }

  template <class Change>
  void Update(Change change) {
    std::shared_ptr<const List> current = Load();
    for (;;) {
      auto next = std::make_shared<List>(*current);
      change(*next);
      // On failure `current` is reloaded with what the other change left, and we build again.
      if (std::atomic_compare_exchange_weak(&list_, &current, std::shared_ptr<const List>(std::move(next)))) return;
    }
  }
#pragma GCC diagnostic pop

  std::shared_ptr<const List> list_ = std::make_shared<const List>();
  std::atomic<Token> lastToken_{0};
};

}  // namespace AdMobWrapper
