#pragma once
// The key-value preference store: integers, floats and strings by key, each write durable at once.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PreferenceStore {
 public:
  enum class Type { Int, Float, String };
  struct Entry {
    std::string key;
    Type type;
    std::string value;  ///< the value in text form, for listing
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
  /// Every stored key, sorted by key.
  virtual std::vector<Entry> List() = 0;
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
  void SetInt(std::string_view key, int v) override { Put(key, Type::Int, std::to_string(v)); }
  void SetFloat(std::string_view key, float v) override { Put(key, Type::Float, std::to_string(v)); }
  void SetString(std::string_view key, std::string_view v) override { Put(key, Type::String, std::string(v)); }
  std::vector<Entry> List() override {
    std::vector<Entry> out;
    for (auto& [k, e] : values_) out.push_back(e);
    return out;
  }
  int writes = 0;  ///< number of writes, for tests that check nothing was written

 private:
  void Put(std::string_view key, Type t, std::string v) {
    ++writes;
    values_[std::string(key)] = Entry{std::string(key), t, std::move(v)};
  }
  std::map<std::string, Entry, std::less<>> values_;
};

}  // namespace engine
