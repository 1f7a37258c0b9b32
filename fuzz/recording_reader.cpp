// Fuzzes the recording reader: a recording from anywhere (a file, a page's address, a
// file dropped on the page). A refused one must say why; one it takes must write out and
// read back as the same recording; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/host/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  host::Recording r;
  std::string error;
  if (!host::readRecording(text, r, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  const std::string written = host::writeRecording(r);
  host::Recording again;
  if (!host::readRecording(written, again, error)) __builtin_trap();
  if (host::writeRecording(again) != written) __builtin_trap();
  return 0;
}
