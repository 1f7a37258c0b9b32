/*
 * Loads content in two stages: a path becomes bounded text, and the text becomes a JSON value.
 * readJsonFile runs both, while readFile and parseJson also work alone. parseJson has tooDeep
 * measure the brackets before the JSON library sees the text. No state is kept between calls; a
 * stage that fails returns false and leaves its reason in `problem`.
 */
#include "platform/content_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qf::content {
namespace {

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string tooBig(unsigned long long size, std::size_t maxBytes) {
  return "has " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
         " allowed";
}

}  // namespace

bool readFile(const std::string& path, std::size_t maxBytes, std::string& text,
              std::string& problem) {
  // Emptied first, because the read loop appends and an early failure must not leave the caller's
  // old content. Use `text` only after true: a read error partway leaves the part already read.
  text.clear();
  struct stat st {};
  // stat follows links, so a link is judged by what it points to.
  if (::stat(path.c_str(), &st) != 0) {
    problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    problem = "is " + kindOf(st.st_mode) + ", not a file";
    return false;
  }
  // A file of exactly maxBytes is accepted.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    problem = tooBig(static_cast<unsigned long long>(st.st_size), maxBytes);
    return false;
  }
  // Non-blocking, and checked again once open, in case something else took its place.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  // Closes the descriptor on every return below, including the failures inside the loop.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Asks about the open descriptor rather than the path, so the answer is about the very file that
  // will be read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = "is " + kindOf(st.st_mode) + ", not a file";
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the call before any data came; this is no error, so the read is tried
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = std::string("cannot be read (") + std::strerror(errno) + ")";
      return false;
    }
    if (got == 0) return true;
    text.append(buffer, static_cast<size_t>(got));
    // Checked after each chunk, so `text` never grows more than one buffer (65536 bytes) past the
    // limit.
    if (text.size() > maxBytes) {  // it grew while being read
      problem = tooBig(text.size(), maxBytes);
      text.clear();
      return false;
    }
  }
}

// Counts open brackets in one pass without recursion. With maxNesting 1, "[[1]]" gives 1: the
// bracket at byte 1 raises the depth to 2. Pairing is not checked; that is left to the parser.
std::size_t tooDeep(const std::string& text, int maxNesting) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxNesting) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

bool parseJson(const std::string& text, nlohmann::json& out, std::string& problem, int maxNesting) {
  if (const std::size_t at = tooDeep(text, maxNesting); at != std::string::npos) {
    problem = "nests arrays and objects more than " + std::to_string(maxNesting) +
              " deep (at byte " + std::to_string(at) + ")";
    return false;
  }
  try {
    // If parse throws, the assignment never happens and `out` keeps its old value.
    out = nlohmann::json::parse(text);
    return true;
  } catch (const nlohmann::json::exception& e) {  // bad syntax, or a number too big for a double
    // The library's message can quote bytes of the file, so it is made printable and cut.
    problem = "not valid JSON: " + excerpt(e.what(), 200);
    return false;
  }
}

bool readJsonFile(const std::string& path, nlohmann::json& out, std::string& problem) {
  std::string text;
  return readFile(path, kMaxFileBytes, text, problem) && parseJson(text, out, problem);
}

std::string excerpt(const std::string& text, std::size_t maxChars) {
  std::string out;
  for (char c : text.substr(0, maxChars)) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte >= 0x20 && byte < 0x7f ? c : '?';
  }
  if (text.size() > maxChars) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace qf::content
