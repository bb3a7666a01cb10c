#pragma once
// The key-value preference store: integers, floats and strings by key, each write durable at once.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PreferenceStore {
 public:
  /// Bytes: a value the game never writes itself (an edited or foreign file), kept as found.
  enum class Type { Int, Float, String, Bytes };
  struct Entry {
    std::string key;
    Type type;
    std::string value;  ///< the value in text form (Bytes: the bytes themselves)
  };

  virtual ~PreferenceStore() = default;

  virtual bool HasKey(std::string_view key) = 0;
  /// A key stored with another type answers the default.
  virtual int GetInt(std::string_view key, int def = 0) = 0;
  virtual float GetFloat(std::string_view key, float def = 0.0f) = 0;
  virtual std::string GetString(std::string_view key, std::string_view def = {}) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  /// Forgets a key (nothing happens when it is absent).
  virtual void Remove(std::string_view key) = 0;
  /// Every stored key, sorted by key.
  virtual std::vector<Entry> List() = 0;

  /// The value under `key` with the type it was stored with, or nothing when absent.
  virtual std::optional<Entry> Find(std::string_view key) {
    for (Entry& e : List())
      if (e.key == key) return std::move(e);
    return std::nullopt;
  }
  /// Stores `value` under `key` with its own type, so that a value can be moved between keys
  /// whatever it holds. A store without bytes keeps them as a string.
  virtual void Put(std::string_view key, const Entry& value) {
    switch (value.type) {
      case Type::Int: SetInt(key, std::stoi(value.value)); break;
      case Type::Float: SetFloat(key, std::stof(value.value)); break;
      case Type::String:
      case Type::Bytes: SetString(key, value.value); break;
    }
  }
};

/// For unit tests only: forgets everything with the process.
class MemoryPreferenceStore final : public PreferenceStore {
 public:
  bool HasKey(std::string_view key) override { return values_.count(std::string(key)) != 0; }
  int GetInt(std::string_view key, int def = 0) override {
    auto it = values_.find(std::string(key));
    return it != values_.end() && it->second.type == Type::Int ? std::stoi(it->second.value) : def;
  }
  float GetFloat(std::string_view key, float def = 0.0f) override {
    auto it = values_.find(std::string(key));
    return it != values_.end() && it->second.type == Type::Float ? std::stof(it->second.value) : def;
  }
  std::string GetString(std::string_view key, std::string_view def = {}) override {
    auto it = values_.find(std::string(key));
    return it != values_.end() && it->second.type == Type::String ? it->second.value : std::string(def);
  }
  void SetInt(std::string_view key, int v) override { Keep(key, Type::Int, std::to_string(v)); }
  void SetFloat(std::string_view key, float v) override { Keep(key, Type::Float, std::to_string(v)); }
  void SetString(std::string_view key, std::string_view v) override { Keep(key, Type::String, std::string(v)); }
  void Remove(std::string_view key) override {
    ++writes;
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  }
  std::vector<Entry> List() override {
    std::vector<Entry> out;
    for (auto& [k, e] : values_) out.push_back(e);
    return out;
  }
  void Put(std::string_view key, const Entry& value) override { Keep(key, value.type, value.value); }
  int writes = 0;  ///< number of writes, for tests that check nothing was written

 private:
  void Keep(std::string_view key, Type t, std::string v) {
    ++writes;
    values_[std::string(key)] = Entry{std::string(key), t, std::move(v)};
  }
  std::map<std::string, Entry, std::less<>> values_;
};

}  // namespace engine
