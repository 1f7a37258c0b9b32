#pragma once
// A finger put down on the character where it waits at the start of an attempt and held
// there, through the session's script queue (as a script's press and drag would).
#include "apps/host/session.h"

namespace testhold {

inline void holdTheCharacter(host::Session& session, double time = 0) {
  host::ScriptEvent e;
  e.time = time;
  e.x = 0;
  e.y = -1.83f;  // where the character waits
  e.kind = host::ScriptEvent::Kind::Press;
  session.post(e);
  e.kind = host::ScriptEvent::Kind::Drag;
  session.post(e);
}

}  // namespace testhold
