#include "platform/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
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

bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  bool failed = std::ferror(file);
  int readErrno = errno;
  std::fclose(file);
  if (failed) {
    error = std::strerror(readErrno);
    return false;
  }
  return true;
}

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
  std::error_code ec;
  auto status = std::filesystem::symlink_status(path_, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    // A fresh install: leave an empty store on disk so the file is there from the start.
    save();
    return;
  }

  std::string text, error;
  std::string damage;
  if (!readWholeFile(path_, text, error)) {
    damage = "is unreadable (" + error + ")";
  } else if (text.empty()) {
    damage = "is damaged (expected a JSON object of integers: the file is empty)";
  } else {
    SettingsReader reader;
    if (json::sax_parse(text, &reader) && reader.problem.empty()) {
      values_ = std::move(reader.values);
      return;
    }
    damage = "is damaged (expected a JSON object of integers: " + printable(reader.problem) + ")";
  }
  warn("settings: " + path_ + " " + damage + "; " + keepAside() + "; starting from defaults");
  std::error_code gone;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path_, gone))) save();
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
  const std::string tmp = path_ + ".tmp";
  auto fail = [&](const std::string& step, int err) {
    warn("settings: could not save " + path_ + " (" + step + ": " + std::strerror(err) +
        "); keeping the value in memory");
    std::remove(tmp.c_str());
    return false;
  };

  std::FILE* file = std::fopen(tmp.c_str(), "wb");
  if (!file) return fail("create " + tmp, errno);
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = ok && std::fflush(file) == 0;
  ok = ok && ::fsync(fileno(file)) == 0;
  int writeErrno = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    writeErrno = errno;
  }
  if (!ok) return fail("write " + tmp, writeErrno);
  if (std::rename(tmp.c_str(), path_.c_str()) != 0) return fail("rename " + tmp, errno);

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
