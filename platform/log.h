#pragma once
// The game's log: plain lines, no level, no prefix. The backend picks the sink.
#include <functional>
#include <string>

namespace qf {

using LogSink = std::function<void(const std::string&)>;

void log(const std::string& line);
// Returns the previous sink. The default sink writes to standard output.
LogSink setLogSink(LogSink sink);

}  // namespace qf
