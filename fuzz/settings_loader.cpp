// Fuzzes the settings file store's load: the input is the settings file. A file the store
// accepts must come back unchanged after a save; one it refuses is reported in one line
// and the store starts empty. Nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/diagnostics.h"
#include "platform/settings_store.h"

namespace fs = std::filesystem;

namespace {

// A folder of our own, on a memory file system when there is one: each save flushes.
struct Folder {
  fs::path path;
  Folder() {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "quillfen-fuzz-settings-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  void empty() const {
    for (const auto& entry : fs::directory_iterator(path)) fs::remove_all(entry.path());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Folder folder;
  static int reports = 0;
  static const bool quiet = [] {
    qf::setDiagnosticSink([](qf::Severity, const std::string&) { ++reports; });
    return true;
  }();
  (void)quiet;

  folder.empty();
  const fs::path file = folder.path / "settings.json";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  reports = 0;
  qf::FileSettings settings(file.string());
  const std::map<std::string, int32_t> loaded = settings.all();
  if (reports > 1) __builtin_trap();                      // one line per refused file
  if (reports == 1 && !loaded.empty()) __builtin_trap();  // refused: defaults

  // What was read is what a save writes and the next start reads back.
  settings.setInt("sound", settings.getInt("sound", 0));
  std::map<std::string, int32_t> expected = loaded;
  expected.emplace("sound", 0);
  reports = 0;
  const qf::FileSettings reopened(file.string());
  if (reports != 0 || reopened.all() != expected) __builtin_trap();
  return 0;
}
