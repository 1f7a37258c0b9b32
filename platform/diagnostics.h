#pragma once
// The engine's own messages about what went wrong around the game: damaged settings, bad
// content, a missing sound card, a refused address, a script line that could not be
// carried out. They are kept apart from the game's log lines: each backend sends them
// where a developer looks (standard error, the browser console), never into the game's
// output.
#include <functional>
#include <string>

namespace qf {

enum class Severity { Warning, Error };

using DiagnosticSink = std::function<void(Severity, const std::string&)>;

// Something did not work and the game goes on without it.
void warn(const std::string& message);
// Something the game needed could not be done (content that cannot be loaded).
void reportError(const std::string& message);

// Returns the previous sink. The default sink writes "warning: ..." or "error: ..." lines
// to standard error.
DiagnosticSink setDiagnosticSink(DiagnosticSink sink);

const char* severityName(Severity severity);

}  // namespace qf
