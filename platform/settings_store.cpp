#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  for (unsigned char ch : text) out += (ch >= 0x20 && ch < 0x7f) ? static_cast<char>(ch) : '?';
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
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

// What kind of thing stands at a path that should be a regular file, for the log line.
std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Reads a settings file whole. Only a regular file is opened: a FIFO would block the
// start and a device (a link to /dev/zero) would never end. Returns false with `damage`
// saying what is wrong, as the log line puts it after the path.
bool readSettingsFile(const std::string& path, std::string& text, std::string& damage) {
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
    const int fd =
        ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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

}  // namespace

FileSettings::FileSettings(std::string path) : path_(std::move(path)) { load(); }

int32_t FileSettings::getInt(const std::string& key, int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void FileSettings::setInt(const std::string& key, int32_t value) {
  values_[key] = value;
  save();
}

std::map<std::string, int32_t> FileSettings::all() const { return values_; }

void FileSettings::load() {
  removeLeftoverTemporaries();
  struct stat there {};
  if (::lstat(path_.c_str(), &there) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    // A fresh install: leave an empty store on disk so the file is there from the start.
    save();
    return;
  }

  std::string text, damage;
  if (readSettingsFile(path_, text, damage)) {
    SettingsReader reader;
    if (text.empty()) {
      damage = "is damaged (expected a JSON object of integers: the file is empty)";
    } else if (json::sax_parse(text, &reader) && reader.problem.empty()) {
      values_ = std::move(reader.values);
      return;
    } else {
      damage =
          "is damaged (expected a JSON object of integers: " + printable(reader.problem) + ")";
    }
  }
  warn("settings: " + path_ + " " + damage + "; " + keepAside() + "; starting from defaults");
  std::error_code gone;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path_, gone))) save();
}

void FileSettings::removeLeftoverTemporaries() const {
  const std::filesystem::path file(path_);
  const std::string base = file.filename().string();
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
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
  for (int n = 1; n < 100000; ++n) {
    std::string kept = path_ + ".damaged-" + std::to_string(n);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(kept, ec))) continue;
    if (std::rename(path_.c_str(), kept.c_str()) != 0)
      return std::string("could not move it aside (") + std::strerror(errno) +
             "), the next save replaces it";
    return "kept as " + kept;
  }
  return "could not move it aside (too many kept copies), the next save replaces it";
}

bool FileSettings::save() const {
  const std::string text =
      json(values_).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  std::string tmp;
  auto fail = [&](const std::string& step, int err, bool made) {
    warn("settings: could not save " + path_ + " (" + step + ": " + std::strerror(err) +
        "); keeping the value in memory");
    if (made) ::unlink(tmp.c_str());
    return false;
  };

  const int fd = createTemporary(path_, tmp);
  if (fd < 0) return fail("create " + tmp, errno, false);
  // The new file keeps the old one's permissions; a first file is the player's alone.
  struct stat old {};
  if (::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 0777);
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  int writeErrno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    writeErrno = errno;
  }
  if (!ok) return fail("write " + tmp, writeErrno, true);
  if (std::rename(tmp.c_str(), path_.c_str()) != 0) return fail("rename " + tmp, errno, true);

  // Make the rename itself durable. Some file systems cannot open or sync a folder;
  // the new file is in place either way, so that is not worth a log line.
  std::string folder = std::filesystem::path(path_).parent_path().string();
  if (folder.empty()) folder = ".";
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace qf
