#pragma once
// A memory preference store that also counts the writes of each key: a start that rewrites what
// it only had to read shows up as a count.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/preferences.hpp"

namespace test_support {

class CountingStore final : public engine::PreferenceStore {
 public:
  std::map<std::string, int> writes;
  engine::MemoryPreferenceStore inner;
  bool HasKey(std::string_view k) override { return inner.HasKey(k); }
  int GetInt(std::string_view k, int d = 0) override { return inner.GetInt(k, d); }
  float GetFloat(std::string_view k, float d = 0) override { return inner.GetFloat(k, d); }
  std::string GetString(std::string_view k, std::string_view d = {}) override { return inner.GetString(k, d); }
  void SetInt(std::string_view k, int v) override { ++writes[std::string(k)]; inner.SetInt(k, v); }
  void SetFloat(std::string_view k, float v) override { ++writes[std::string(k)]; inner.SetFloat(k, v); }
  void SetString(std::string_view k, std::string_view v) override { ++writes[std::string(k)]; inner.SetString(k, v); }
  void Remove(std::string_view k) override { ++writes[std::string(k)]; inner.Remove(k); }
  std::vector<Entry> List() override { return inner.List(); }
  int Writes(const std::string& k) const {
    auto it = writes.find(k);
    return it == writes.end() ? 0 : it->second;
  }
};

}  // namespace test_support
