#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>
#include <vector>

#include "platform/diagnostics.h"

namespace qf {

int32_t MemorySettings::getInt(const std::string& key, int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void MemorySettings::setInt(const std::string& key, int32_t value) { values_[key] = value; }

std::map<std::string, int32_t> MemorySettings::all() const { return values_; }

namespace {

using json = nlohmann::json;

// Log lines stay plain printable text whatever bytes the damaged file held.
std::string printable(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    out += byte >= 0x20 && byte < 0x7f ? ch : '?';
  }
  return out;
}

// Reads the settings object in one pass and stops at the first thing that does not
// belong, saying what it was. Works without exceptions (the web build has none).
class SettingsReader {
 public:
  std::map<std::string, int32_t> values;
  std::string problem;

  bool null() { return wrong("null"); }
  bool boolean(bool) { return wrong("a truth value"); }
  bool number_integer(json::number_integer_t v) { return integer(v, std::to_string(v)); }
  bool number_unsigned(json::number_unsigned_t v) {
    if (v > static_cast<json::number_unsigned_t>(std::numeric_limits<int32_t>::max()))
      return outOfRange(std::to_string(v));
    return integer(static_cast<int64_t>(v), std::to_string(v));
  }
  bool number_float(json::number_float_t, const std::string& text) {
    return wrong("the number " + text + ", not an integer");
  }
  bool string(json::string_t& s) { return wrong("the text \"" + s + "\""); }
  bool binary(json::binary_t&) { return wrong("binary data"); }
  bool start_object(std::size_t) {
    if (depth_ == 0 && !sawObject_) {
      depth_ = 1;
      sawObject_ = true;
      return true;
    }
    return wrong("an object");
  }
  bool key(json::string_t& k) {
    key_ = k;
    return true;
  }
  bool end_object() {
    depth_ = 0;
    return true;
  }
  bool start_array(std::size_t) { return wrong("an array"); }
  bool end_array() { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    std::string what = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    auto tagEnd = what.find("] ");
    if (what.rfind("[json.exception", 0) == 0 && tagEnd != std::string::npos)
      what = what.substr(tagEnd + 2);
    problem = "not valid JSON, " + what;
    return false;
  }

 private:
  bool integer(int64_t v, const std::string& text) {
    if (depth_ == 0) return wrong("the number " + text);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      return outOfRange(text);
    values[key_] = static_cast<int32_t>(v);
    return true;
  }
  bool outOfRange(const std::string& text) {
    if (depth_ == 0) return wrong("the number " + text);
    problem = "key \"" + key_ + "\" holds " + text + ", outside the 32-bit range";
    return false;
  }
  bool wrong(const std::string& what) {
    problem = depth_ == 0 ? "found " + what + " instead of an object"
                          : "key \"" + key_ + "\" holds " + what;
    return false;
  }

  int depth_ = 0;
  bool sawObject_ = false;
  std::string key_;
};

// A settings file is a few KB; anything past this is not one of ours.
constexpr std::size_t kMaxSettingsBytes = FileSettings::kMaxBytes;

// What kind of thing stands at a path that should be a regular file, for the log line.
std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a link";
  return "not a regular file";
}

// Reads a settings file whole. Only a regular file is opened: a FIFO would block the
// start and a device (a link to /dev/zero) would never end. Returns false with `damage`
// saying what is wrong, as the log line puts it after the path.
bool readSettingsFile(const std::string& path, std::string& text, std::string& damage,
                      struct stat* read = nullptr) {
  auto unreadable = [&](const std::string& why) {
    damage = "is unreadable (" + why + ")";
    return false;
  };
  auto tooLarge = [&](long long size) {
    damage = "is damaged (" + std::to_string(size) + " bytes, more than the " +
             std::to_string(kMaxSettingsBytes) + " a settings file may have)";
    return false;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return unreadable(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return unreadable(kindOf(st.st_mode) + ", not a file");
  if (static_cast<unsigned long long>(st.st_size) > kMaxSettingsBytes) return tooLarge(st.st_size);

  // Non-blocking, and checked again once open, in case something else took its place.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return unreadable(std::strerror(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) return unreadable(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return unreadable(kindOf(st.st_mode) + ", not a file");
  if (read) *read = st;

  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return unreadable(std::strerror(errno));
    if (got == 0) return true;
    text.append(buffer, static_cast<size_t>(got));
    if (text.size() > kMaxSettingsBytes) return tooLarge(static_cast<long long>(text.size()));
  }
}

// Temporary files are "<file>.tmp-<pid>-<six letters or digits>", made beside the file.
// The process id lets a later start tell a leftover of a run that died mid-save from the
// save another running game is making right now.
const char kTempMark[] = ".tmp-";
constexpr int kTempRandomChars = 6;

// Creates a fresh temporary file for `path` that nobody else has or can have opened:
// O_EXCL with O_NOFOLLOW never reuses a file and never follows a link planted at the name.
int createTemporary(const std::string& path, std::string& tmp) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device entropy;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  const std::string prefix = path + kTempMark + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = prefix;
    for (int i = 0; i < kTempRandomChars; ++i) tmp += kChars[pick(entropy)];
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// The process that made a temporary file, when `name` (a file name in the folder) is one
// of ours for `base`; 0 for the fixed "<base>.tmp" of earlier versions; -1 otherwise.
long temporaryOwner(const std::string& name, const std::string& base) {
  if (name == base + ".tmp") return 0;
  const std::string prefix = base + kTempMark;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string rest = name.substr(prefix.size());  // "<pid>-XXXXXX"
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9) return -1;
  if (rest.size() - dash - 1 != static_cast<size_t>(kTempRandomChars)) return -1;
  long pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return -1;
    pid = pid * 10 + (rest[i] - '0');
  }
  for (size_t i = dash + 1; i < rest.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(rest[i]))) return -1;
  return pid > 0 ? pid : -1;
}

bool processAlive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

std::string folderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// The number N of "<base>.damaged-N", or 0 when `name` is not one.
long keptNumber(const std::string& name, const std::string& base) {
  const std::string prefix = base + ".damaged-";
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
      name.compare(0, prefix.size(), prefix) != 0)
    return 0;
  long n = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Reads a settings file's text as an object of integers; `problem` says why it is not one.
bool parseSettings(const std::string& text, std::map<std::string, int32_t>& values,
                   std::string& problem) {
  if (text.empty()) {
    problem = "is damaged (expected a JSON object of integers: the file is empty)";
    return false;
  }
  SettingsReader reader;
  if (json::sax_parse(text, &reader) && reader.problem.empty()) {
    values = std::move(reader.values);
    return true;
  }
  problem = "is damaged (expected a JSON object of integers: " + printable(reader.problem) + ")";
  return false;
}

// An advisory lock on a folder for as long as it lives: two copies of the game saving to
// one file take turns. A copy that holds it longer than this (stopped mid-save, say) is
// not waited for: the save goes ahead, still whole, only perhaps not merged.
constexpr int kLockWaitMillis = 2000;

class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;  // nothing to lock; the save that follows will say what is wrong
    for (int waited = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; ++waited) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kLockWaitMillis) {
        timedOut_ = errno == EWOULDBLOCK;
        return;
      }
      ::usleep(1000);
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // and with it the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool timedOut() const { return timedOut_; }

 private:
  int fd_ = -1;
  bool timedOut_ = false;
};

}  // namespace

FileSettings::FileSettings(std::string path, SettingMergeRule merge)
    : path_(std::move(path)), target_(path_), merge_(std::move(merge)) {
  load();
}

int32_t FileSettings::getInt(const std::string& key, int32_t defaultValue) const {
  refresh();
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void FileSettings::setInt(const std::string& key, int32_t value) {
  values_[key] = value;
  written_.insert(key);
  save();
}

std::map<std::string, int32_t> FileSettings::all() const {
  refresh();
  return values_;
}

FileSettings::Seen FileSettings::seenOf(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          static_cast<unsigned long long>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

void FileSettings::noteSeen(const struct stat& st) const { seen_ = seenOf(st); }

void FileSettings::refuse(const std::string& why) {
  if (!persistent_) return;
  persistent_ = false;
  warn("settings: " + path_ + " is unreadable (" + why +
       "); it is left as it is, and settings last until the game is closed");
}

void FileSettings::load() {
  struct stat there {};
  if (::lstat(path_.c_str(), &there) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      refuse(std::strerror(errno));
      return;
    }
    // A fresh install: leave an empty store on disk so the file is there from the start.
    removeLeftoverTemporaries();
    save();
    return;
  }
  if (S_ISLNK(there.st_mode)) {
    // The player's own link: read and save the file it names, and keep the link.
    struct stat named {};
    if (::stat(path_.c_str(), &named) != 0) {
      std::error_code unread;
      const std::string to = std::filesystem::read_symlink(path_, unread).string();
      refuse("a link to " + (to.empty() ? std::string("nothing") : to) + ", which is not there");
      return;
    }
    if (!S_ISREG(named.st_mode)) {
      refuse("a link to " + kindOf(named.st_mode) + ", not a file");
      return;
    }
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::canonical(path_, ec);
    if (ec) {
      refuse("a link that cannot be followed: " + ec.message());
      return;
    }
    target_ = resolved.string();
  } else if (!S_ISREG(there.st_mode)) {
    refuse(kindOf(there.st_mode) + ", not a file");
    return;
  }

  removeLeftoverTemporaries();
  const FolderLock lock(folderOf(target_));
  std::string text, damage;
  struct stat read {};
  if (readSettingsFile(target_, text, damage, &read)) {
    if (parseSettings(text, values_, damage)) {
      noteSeen(read);
      return;
    }
  } else if (::lstat(target_.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
    refuse(kindOf(there.st_mode) + ", not a file");  // it took the file's place just now
    return;
  }
  warn("settings: " + path_ + " " + damage + "; " + keepAside() + "; starting from defaults");
  std::error_code gone;
  if (!std::filesystem::exists(std::filesystem::symlink_status(target_, gone))) saveLocked();
}

void FileSettings::refresh() const {
  if (!persistent_) return;
  struct stat now {};
  if (::stat(target_.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) return;
  if (seenOf(now) == seen_) return;
  std::string text, problem;
  std::map<std::string, int32_t> stored;
  struct stat read {};
  // A damaged file is the next save's to deal with; until then the values stay.
  if (!readSettingsFile(target_, text, problem, &read) || !parseSettings(text, stored, problem))
    return;
  values_ = mergeSettings(stored, values_, written_, merge_);
  noteSeen(read);
}

void FileSettings::removeLeftoverTemporaries() const {
  const std::filesystem::path file(target_);
  const std::string base = file.filename().string();
  const std::filesystem::path folder = folderOf(target_);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const long owner = temporaryOwner(name, base);
    if (owner < 0 || (owner > 0 && processAlive(owner))) continue;
    // Only a plain file we could have written; never a link or anything else put there.
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
  }
}

std::string FileSettings::keepAside() const {
  const std::string base = std::filesystem::path(target_).filename().string();
  long newest = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folderOf(target_), ec), end; !ec && it != end;
       it.increment(ec))
    newest = std::max(newest, keptNumber(it->path().filename().string(), base));
  if (newest >= 999999999)
    return "could not move it aside (too many kept copies), the next save replaces it";
  const std::string kept = target_ + ".damaged-" + std::to_string(newest + 1);
  // Never over something already there (rename would replace it).
  if (std::filesystem::exists(std::filesystem::symlink_status(kept, ec)))
    return "could not move it aside (" + kept + " is in the way), the next save replaces it";
  if (std::rename(target_.c_str(), kept.c_str()) != 0)
    return std::string("could not move it aside (") + std::strerror(errno) +
           "), the next save replaces it";
  pruneKeptCopies();
  return "kept as " + kept;
}

void FileSettings::pruneKeptCopies() const {
  const std::string base = std::filesystem::path(target_).filename().string();
  std::vector<std::pair<long, std::filesystem::path>> kept;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folderOf(target_), ec), end; !ec && it != end;
       it.increment(ec)) {
    const long n = keptNumber(it->path().filename().string(), base);
    struct stat st {};
    // Only the plain files a damaged save left; whatever else carries such a name stays.
    if (n > 0 && ::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      kept.emplace_back(n, it->path());
  }
  if (kept.size() <= static_cast<size_t>(kKeptDamaged)) return;
  std::sort(kept.begin(), kept.end());
  for (size_t i = 0; i + kKeptDamaged < kept.size(); ++i) ::unlink(kept[i].second.c_str());
}

bool FileSettings::save() {
  if (!persistent_) return false;
  const FolderLock lock(folderOf(target_));
  if (lock.timedOut())
    warn("settings: another copy of the game has been saving " + path_ + " for " +
         std::to_string(kLockWaitMillis / 1000) + " s; saving without waiting for it");
  return saveLocked();
}

bool FileSettings::saveLocked() {
  std::string tmp;
  auto fail = [&](const std::string& step, int err, bool made) {
    warn("settings: could not save " + path_ + " (" + step +
         (err ? ": " + std::string(std::strerror(err)) : "") + "); keeping the value in memory");
    if (made) ::unlink(tmp.c_str());
    return false;
  };

  // What is there now, saved by another copy perhaps: merged, never overwritten.
  std::map<std::string, int32_t> merged = values_;
  struct stat there {};
  if (::lstat(target_.c_str(), &there) == 0) {
    if (!S_ISREG(there.st_mode)) {
      refuse(S_ISLNK(there.st_mode) ? "a link put in place of the file"
                                    : kindOf(there.st_mode) + ", not a file");
      return false;
    }
    std::string text, damage;
    std::map<std::string, int32_t> stored;
    if (readSettingsFile(target_, text, damage) && parseSettings(text, stored, damage)) {
      merged = mergeSettings(stored, values_, written_, merge_);
    } else if (damage.rfind("is damaged", 0) == 0) {
      warn("settings: " + path_ + " " + damage + "; " + keepAside() + "; saving this run's values");
    } else {
      // What cannot be read now may hold another copy's progress: not replaced unread.
      return fail("it " + damage + " and may hold another copy's progress", 0, false);
    }
  }

  const std::string text = json(merged).dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  if (text.size() > kMaxSettingsBytes)
    return fail(std::to_string(text.size()) + " bytes, more than the " +
                    std::to_string(kMaxSettingsBytes) + " a settings file may have",
                0, false);

  const int fd = createTemporary(target_, tmp);
  if (fd < 0) return fail("create " + tmp, errno, false);
  // The new file keeps the old one's permissions; a first file is the player's alone.
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 0777);
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  int writeErrno = errno;
  struct stat written {};
  if (ok && ::fstat(fd, &written) != 0) written = {};
  if (::close(fd) != 0 && ok) {
    ok = false;
    writeErrno = errno;
  }
  if (!ok) return fail("write " + tmp, writeErrno, true);
  if (std::rename(tmp.c_str(), target_.c_str()) != 0) return fail("rename " + tmp, errno, true);

  // Make the rename itself durable. Some file systems cannot open or sync a folder;
  // the new file is in place either way, so that is not worth a log line.
  int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  values_ = std::move(merged);
  written_.clear();
  noteSeen(written);
  return true;
}

}  // namespace qf
