#pragma once
// The two settings stores: one in memory (tests, the simulator's default) and one kept in
// a JSON file on disk (the desktop game, the simulator's --settings FILE).
#include <cstdint>
#include <map>
#include <string>

#include "platform/services.h"

namespace qf {

class MemorySettings : public SettingsStore {
 public:
  int32_t getInt(const std::string& key, int32_t defaultValue) const override;
  void setInt(const std::string& key, int32_t value) override;
  std::map<std::string, int32_t> all() const override;

 private:
  std::map<std::string, int32_t> values_;
};

// Keeps the settings as one JSON object of key -> 32-bit integer. The file is read once,
// at construction; every setInt replaces it whole (a temporary file of a unique name made
// with O_EXCL, fsync, rename, fsync of the folder), so a crash leaves the old or the new
// file, never a torn one, and two games saving to one file never spoil each other's save.
// Temporary files left by a run that died mid-save are removed at the next start. Only a
// regular file of at most 1 MB is read: anything else at the path (a folder, a FIFO, a
// device, a link to one) and a damaged file are moved aside (never deleted) and the store
// starts from defaults; a failed write is logged and the value kept in memory. Writes
// cost a disk flush: keep them off the frame.
class FileSettings : public SettingsStore {
 public:
  explicit FileSettings(std::string path);

  int32_t getInt(const std::string& key, int32_t defaultValue) const override;
  void setInt(const std::string& key, int32_t value) override;
  std::map<std::string, int32_t> all() const override;

  const std::string& path() const { return path_; }

 private:
  void load();
  void removeLeftoverTemporaries() const;
  // Moves a damaged file aside; returns the name it was kept under, or an explanation.
  std::string keepAside() const;
  bool save() const;

  std::string path_;
  std::map<std::string, int32_t> values_;
};

}  // namespace qf
