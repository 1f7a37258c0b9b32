#pragma once
// The two settings stores: one in memory (tests, the simulator's default) and one kept in
// a JSON file on disk (the desktop game, the simulator's --settings FILE).
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/services.h"
#include "platform/settings_merge.h"

struct stat;

namespace qf {

class MemorySettings : public SettingsStore {
 public:
  int32_t getInt(const std::string& key, int32_t defaultValue) const override;
  void setInt(const std::string& key, int32_t value) override;
  std::map<std::string, int32_t> all() const override;

 private:
  std::map<std::string, int32_t> values_;
};

// Keeps the settings as one JSON object of key -> 32-bit integer, written compactly. Every
// setInt saves the file whole (a temporary file of a unique name made with O_EXCL, fsync,
// rename, fsync of the folder), so a crash leaves the old or the new file, never a torn
// one. A save holds an advisory lock on the file's folder (flock), reads what is there and
// writes it merged with this run's values by the game's rule (settings_merge.h), so two
// copies of the game saving to one file never undo each other's progress; a read picks up
// what another copy saved since. Temporary files left by a run that died mid-save are
// removed at the next start.
//
// Only a regular file of at most 1 MB is read, and the game never writes a bigger one.
// A damaged regular file is moved aside (the newest three are kept) and the store starts
// from defaults. Anything else at the path (a folder, a FIFO, a device, a socket, a link
// to one or to nothing) is left exactly as it is: one warning, and the settings last in
// memory until the game ends. A link to a regular file is followed: the file it names is
// read and replaced, the link stays. A failed write is logged and the value kept in memory.
// Writes cost a disk flush: keep them off the frame.
class FileSettings : public SettingsStore {
 public:
  explicit FileSettings(std::string path, SettingMergeRule merge = {});

  int32_t getInt(const std::string& key, int32_t defaultValue) const override;
  void setInt(const std::string& key, int32_t value) override;
  std::map<std::string, int32_t> all() const override;

  const std::string& path() const { return path_; }
  // False once the path turned out not to be a settings file: nothing is written there.
  bool persistent() const { return persistent_; }

  // The largest settings file read or written.
  static constexpr std::size_t kMaxBytes = 1 << 20;
  // Damaged files kept aside, the newest.
  static constexpr int kKeptDamaged = 3;

 private:
  // What the file on disk was when this run last read or wrote it.
  struct Seen {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modifiedSeconds = 0, modifiedNanos = 0;
    bool operator==(const Seen&) const = default;
  };

  static Seen seenOf(const struct stat& st);
  void noteSeen(const struct stat& st) const;
  void load();
  // Takes what another copy saved since this run last looked, when it did.
  void refresh() const;
  void removeLeftoverTemporaries() const;
  // Moves a damaged file aside; returns the name it was kept under, or an explanation.
  std::string keepAside() const;
  void pruneKeptCopies() const;
  bool save();
  bool saveLocked();  // with the folder's lock held
  void refuse(const std::string& why);

  std::string path_;
  std::string target_;  // the file read and replaced: the path, or the file a link names
  SettingMergeRule merge_;
  bool persistent_ = true;
  mutable std::map<std::string, int32_t> values_;
  std::set<std::string> written_;  // keys set since the file was last read or written
  mutable Seen seen_;
};

}  // namespace qf
