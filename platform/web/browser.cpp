/*
 * Carries the engine's calls to the page's host object and brings the answers back. The C++
 * methods flatten their arguments to C strings, numbers and pointers for the EM_JS functions,
 * whose JavaScript bodies read them out of WebAssembly memory. Text answers come back as malloc'd
 * copies that the C++ side must free exactly once, and storage answers start with a letter that
 * tells a value, an absence and a failure apart.
 */
#include "platform/web/browser.h"

#include <emscripten.h>

#include <cstdlib>
#include <vector>

// clang-format off
EM_JS(char*, qf_js_storage_read, (const char* key), {
  var answer = pageHost.storageRead(UTF8ToString(key));
  var size = lengthBytesUTF8(answer) + 1;
  var copy = _malloc(size);
  stringToUTF8(answer, copy, size);
  return copy;
});
// lengthBytesUTF8 leaves out the closing zero, hence the + 1: the two-byte answer "ok" takes three
// bytes. The caller owns the copy.
EM_JS(char*, qf_js_storage_write, (const char* key, const char* value), {
  var answer = pageHost.storageWrite(UTF8ToString(key), UTF8ToString(value));
  var size = lengthBytesUTF8(answer) + 1;
  var copy = _malloc(size);
  stringToUTF8(answer, copy, size);
  return copy;
});
// The source id crosses as a double, which is exact for whole numbers up to 2^53; ids must stay
// within that to remain distinct.
EM_JS(void, qf_js_audio_play, (double source, const char* clip, int loop, double volume), {
  pageHost.audioPlay(source, UTF8ToString(clip), loop !== 0, volume);
});
EM_JS(void, qf_js_audio_stop, (double source), { pageHost.audioStop(source); });
EM_JS(int, qf_js_audio_playing, (double source), {
  return pageHost.audioIsPlaying(source) ? 1 : 0;
});
EM_JS(void, qf_js_audio_volume, (double source, double volume), {
  pageHost.audioVolume(source, volume);
});
EM_JS(int, qf_js_reduced_motion, (), { return pageHost.reducedMotion() ? 1 : 0; });
EM_JS(int, qf_js_online, (), { return pageHost.online() ? 1 : 0; });
EM_JS(int, qf_js_share, (const char* subject, const char* text), {
  return pageHost.share(UTF8ToString(subject), UTF8ToString(text)) ? 1 : 0;
});
EM_JS(char*, qf_js_own_address, (), {
  var answer = pageHost.ownAddress();
  var size = lengthBytesUTF8(answer) + 1;
  var copy = _malloc(size);
  stringToUTF8(answer, copy, size);
  return copy;
});
// HEAP32 is indexed in 4-byte units, so the byte address is shifted: 4096 becomes index 1024. The
// times are copied into a JavaScript array, so the page keeps no view of the caller's memory.
EM_JS(void, qf_js_vibrate, (const int* pattern, int count), {
  var times = [];
  for (var k = 0; k < count; ++k) times.push(HEAP32[(pattern >> 2) + k]);
  pageHost.vibrate(times);
});
EM_JS(void, qf_js_open, (const char* url), { pageHost.openUrl(UTF8ToString(url)); });
EM_JS(void, qf_js_quit, (), { pageHost.quit(); });
EM_JS(void, qf_js_log, (const char* line), { pageHost.log(UTF8ToString(line)); });
EM_JS(void, qf_js_save_file, (const char* name, const char* text), {
  pageHost.saveFile(UTF8ToString(name), UTF8ToString(text));
});
EM_JS(void, qf_js_diagnostic, (int isError, const char* line), {
  var text = UTF8ToString(line);
  if (isError) console.error(text); else console.warn(text);
});
// The strings are read through their 4-byte pointers, while the command words are not copied: the
// page gets a start index that fits both heap views, so it can read a word as an integer or as a
// float.
EM_JS(void, qf_js_draw, (const uint32_t* words, int count, const char* const* strings, int stringCount), {
  var texts = [];
  for (var k = 0; k < stringCount; ++k) texts.push(UTF8ToString(HEAPU32[(strings >> 2) + k]));
  pageHost.drawCommands(HEAPU32, HEAPF32, words >> 2, count, texts);
});
EM_JS(int, qf_js_image_available, (const char* file), {
  return pageHost.imageAvailable(UTF8ToString(file)) ? 1 : 0;
});
EM_JS(double, qf_js_text_width, (const char* line, int size), {
  return pageHost.measureText(UTF8ToString(line), size);
});
// clang-format on

namespace qf {
namespace {

// "v<value>", "n" (nothing stored) or "e<why>", from the page.
std::string take(char* answer) {
  // A null answer becomes a bare "e", which the callers report as "refused". Freeing null does
  // nothing.
  std::string s = answer ? answer : "e";
  std::free(answer);
  return s;
}

}  // namespace

std::optional<std::string> LocalStorage::read(const std::string& key, std::string& error) {
  const std::string a = take(qf_js_storage_read(key.c_str()));
  // A bare "v" is a stored empty string and comes back as "", not as nullopt. When nothing is
  // stored, nullopt comes back with error left untouched, which is how a caller tells absence from
  // refusal.
  if (a[0] == 'v') return a.substr(1);
  if (a[0] == 'e') error = a.size() > 1 ? a.substr(1) : "refused";
  return std::nullopt;
}

bool LocalStorage::write(const std::string& key, const std::string& value, std::string& error) {
  const std::string a = take(qf_js_storage_write(key.c_str(), value.c_str()));
  // Only an answer starting with "e" is a failure; whatever follows the letter is the reason.
  if (a[0] == 'e') {
    error = a.size() > 1 ? a.substr(1) : "refused";
    return false;
  }
  return true;
}

void WebAudio::play(uint64_t source, const std::string& clip, bool loop, float volume) {
  qf_js_audio_play(static_cast<double>(source), clip.c_str(), loop ? 1 : 0, volume);
}

void WebAudio::stop(uint64_t source) { qf_js_audio_stop(static_cast<double>(source)); }

bool WebAudio::isPlaying(uint64_t source) const {
  return qf_js_audio_playing(static_cast<double>(source)) != 0;
}

void WebAudio::setVolume(uint64_t source, float volume) {
  qf_js_audio_volume(static_cast<double>(source), volume);
}

bool BrowserPreferences::reducedMotion() const { return qf_js_reduced_motion() != 0; }

Reachability BrowserNetwork::reachability() const {
  return qf_js_online() ? Reachability::LocalArea : Reachability::NotReachable;
}

void BrowserShare::share(const std::string& subject, const std::string& text) {
  // The page answers false when the text did not go to a share sheet. The callback may be empty,
  // and calling an empty std::function would throw.
  if (!qf_js_share(subject.c_str(), text.c_str()) && copied_) copied_();
}

std::string BrowserShare::ownAddress() const {
  char* answer = qf_js_own_address();
  std::string address = answer ? answer : "";
  std::free(answer);
  return address;
}

void WebHaptics::vibrate(const std::vector<int>& pattern) {
  if (!pattern.empty()) qf_js_vibrate(pattern.data(), static_cast<int>(pattern.size()));
}

void BrowserUrls::open(const std::string& url) { qf_js_open(url.c_str()); }

void BrowserApp::quit() { qf_js_quit(); }

void drawOnCanvas(const CanvasPainter& painter) {
  // Kept from frame to frame (one page, one painter), so a frame allocates nothing.
  static std::vector<const char*> strings;
  strings.clear();
  // These pointers are only borrowed: qf_js_draw turns each into a JavaScript string before it
  // returns, and the next frame clears the list before filling it again.
  for (const std::string& s : painter.strings()) strings.push_back(s.c_str());
  qf_js_draw(painter.commands().data(), static_cast<int>(painter.commands().size()), strings.data(),
             static_cast<int>(strings.size()));
}

bool canvasImageAvailable(const std::string& file) {
  return qf_js_image_available(file.c_str()) != 0;
}

float canvasTextWidth(const std::string& line, int pixelSize) {
  return static_cast<float>(qf_js_text_width(line.c_str(), pixelSize));
}

void logToConsole(const std::string& line) { qf_js_log(line.c_str()); }

void saveTextFile(const std::string& name, const std::string& text) {
  qf_js_save_file(name.c_str(), text.c_str());
}

void diagnosticToConsole(Severity severity, const std::string& message) {
  // Only Error goes to console.error; any other severity is shown as a warning.
  qf_js_diagnostic(severity == Severity::Error ? 1 : 0, message.c_str());
}

}  // namespace qf
