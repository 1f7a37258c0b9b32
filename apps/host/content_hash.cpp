/*
 * Lists the .json files directly inside two asset folders, sorts their names, then folds each name
 * and its text into one running hash, returned as hex.
 */
#include "apps/host/content_hash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/content_file.h"

namespace host {

std::string contentHash(const std::string& assetsDir) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  for (const char* folder : {"scenes", "levels"}) {
    // With an error code, a folder that can't be opened adds no names instead of throwing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(assetsDir) / folder, ec))
      if (entry.path().extension() == ".json")
        names.push_back(std::string(folder) + "/" + entry.path().filename().string());
  }
  // Directory iteration order is unspecified, and the hash depends on order.
  std::sort(names.begin(), names.end());
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](const std::string& bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    // Without this, "ab" then "c" would hash like "a" then "bc".
    h = (h ^ 0xffu) * 1099511628211ull;  // where one part ends
  };
  for (const std::string& name : names) {
    std::string text, problem;
    if (!qf::content::readFile(assetsDir + "/" + name, qf::content::kMaxFileBytes, text, problem))
      text = "unreadable";
    mix(name);
    mix(text);
  }
  // Sixteen digits and the terminating null.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

}  // namespace host
