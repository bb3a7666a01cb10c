#pragma once
// The fuzzing corpora in the normal build: every file of fuzz/corpus/<name>/ that is named
// "valid-*" (the parser must accept it) or "bad-*" (it must refuse it).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

struct CorpusFile {
  std::string name;
  std::string bytes;
  bool valid;  ///< "valid-*"; otherwise "bad-*"

  std::span<const std::uint8_t> span() const {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  }
};

/// The named corpus, sorted by file name; empty when the folder is missing.
inline std::vector<CorpusFile> ReadCorpus(const std::string& corpus) {
  const std::filesystem::path dir = std::filesystem::path(TM_SOURCE_DIR) / "fuzz" / "corpus" / corpus;
  std::vector<CorpusFile> files;
  if (!std::filesystem::is_directory(dir)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    const bool valid = name.starts_with("valid-");
    if (!valid && !name.starts_with("bad-")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({std::move(name), {std::istreambuf_iterator<char>(in), {}}, valid});
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return files;
}

/// A corpus worth its name holds inputs of both kinds.
inline bool HasBothKinds(const std::vector<CorpusFile>& files) {
  const auto valid = std::count_if(files.begin(), files.end(), [](const auto& f) { return f.valid; });
  return valid > 0 && valid < static_cast<std::ptrdiff_t>(files.size());
}
