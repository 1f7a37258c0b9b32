// Fuzzes the input-script parser: whole scripts, and every line again without a time as
// the web page's hook takes them. A refused script must say why; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "apps/host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::istringstream script(text);
  std::vector<host::ScriptEvent> events;
  std::string error;
  if (!host::parseScript(script, events, error) && error.empty()) __builtin_trap();

  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    host::ScriptEvent event;
    host::parseEvent(line, false, event);
  }
  return 0;
}
