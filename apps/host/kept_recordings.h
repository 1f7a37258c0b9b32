#pragma once
// The last attempts' recordings, kept as files in a folder (the desktop game's data
// folder): each new one is written whole, and only the newest are kept.
#include <string>
#include <vector>

#include "apps/host/recording.h"

namespace host {

class KeptRecordings {
 public:
  static constexpr size_t kKept = 10;
  explicit KeptRecordings(std::string folder) : folder_(std::move(folder)) {}

  // Writes `recording` as the newest and removes the oldest beyond kKept. The file's path,
  // or empty with a warning when it cannot be written.
  std::string keep(const Recording& recording, const std::string& stamp);
  // The kept files, oldest first.
  std::vector<std::string> files() const;
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  unsigned serial_ = 0;
};

}  // namespace host
