/*
 * Writes each recording it is given to a file of its own in one folder, then deletes the oldest
 * beyond kKept. There is no index: the file names are the only list, and their sort order decides
 * which is oldest.
 */
#include "apps/host/kept_recordings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/diagnostics.h"

namespace host {
namespace fs = std::filesystem;

namespace {
constexpr const char* kPrefix = "attempt-";
constexpr const char* kSuffix = ".recording";

bool ours(const fs::path& p) {
  const std::string name = p.filename().string();
  // A temporary file of writeRecordingFile ends in .tmp-N, so its extension keeps it out.
  return name.rfind(kPrefix, 0) == 0 && p.extension() == kSuffix;
}
}  // namespace

std::vector<std::string> KeptRecordings::files() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec))
    if (ours(entry.path()) && entry.is_regular_file(ec)) out.push_back(entry.path().string());
  // The names start with the time they were made.
  std::sort(out.begin(), out.end());
  return out;
}

std::string KeptRecordings::keep(const Recording& recording, const std::string& stamp) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  char serial[16];
  std::snprintf(serial, sizeof serial, "%03u", serial_++ % 1000);
  const std::string level = recording.level ? std::to_string(*recording.level) : "menu";
  std::string path = (fs::path(folder_) /
                      (std::string(kPrefix) + stamp + "-" + serial + "-level" + level + kSuffix))
                         .string();
  std::string error;
  if (!writeRecordingFile(path, recording, error)) {
    qf::warn("recordings: " + error);
    return "";
  }
  std::vector<std::string> all = files();
  // Adding on the left avoids an unsigned wrap below ten files; with 12, indices 0 and 1 go.
  for (size_t i = 0; i + kKept < all.size(); ++i) fs::remove(all[i], ec);
  return path;
}

}  // namespace host
