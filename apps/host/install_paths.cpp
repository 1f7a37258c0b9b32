#include "apps/host/install_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

// The installed content folder as seen from the installed programs' folder, set by the
// build from its install directories (a relative path, so the tree can move).
#ifndef QUILLFEN_DATA_FROM_BIN
#define QUILLFEN_DATA_FROM_BIN "../share/quillfen"
#endif

namespace host {
namespace {

constexpr const char* kFontName = "DejaVuSans-Bold.ttf";
// The size a window icon is asked for; the desktop's menu icons come in the same folders.
constexpr const char* kWindowIcon = "icons/hicolor/128x128/apps/quillfen.png";

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string fromEnvironment(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : "";
}

// "a/bin/../share" -> "a/share", so messages name the place plainly. Only for paths
// without symbolic links in them, as the program's own folder is.
std::string tidy(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (path.empty() || path[0] != '/')
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = !path.empty() && path[0] == '/' ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out.empty() ? "." : out;
}

std::string inside(const std::string& folder, const std::string& relative) {
  return tidy((folder.empty() ? "." : folder) + "/" + relative);
}

}  // namespace

std::string programFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return "";
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

ContentPaths findContent(const std::string& programFolder) {
  const std::string installed = inside(programFolder, QUILLFEN_DATA_FROM_BIN);
  ContentPaths found;

  const std::string buildAssets = inside(programFolder, "assets");
  found.assets = !isFolder(installed + "/scenes") && isFolder(buildAssets + "/scenes") ? buildAssets
                                                                                       : installed;

  found.audio = fromEnvironment("QUILLFEN_AUDIO_DIR");
  if (found.audio.empty()) {
    const std::string buildAudio = inside(programFolder, "audio");
    found.audio =
        !isFolder(installed + "/audio") && isFolder(buildAudio) ? buildAudio : installed + "/audio";
  }

  found.font = fromEnvironment("QUILLFEN_FONT");
  if (found.font.empty() && isFile(installed + "/fonts/" + kFontName))
    found.font = installed + "/fonts/" + kFontName;

  const std::string installedIcon = inside(installed, std::string("../") + kWindowIcon);
  const std::string buildIcon = inside(programFolder, kWindowIcon);
  found.windowIcon = !isFile(installedIcon) && isFile(buildIcon) ? buildIcon : installedIcon;
  return found;
}

std::string assetsDir() { return findContent(programFolder()).assets; }
std::string audioDir() { return findContent(programFolder()).audio; }
std::string fontFile() { return findContent(programFolder()).font; }
std::string windowIconFile() { return findContent(programFolder()).windowIcon; }

}  // namespace host
