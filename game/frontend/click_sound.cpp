#include "game/frontend/click_sound.h"

#include "game/state/settings_keys.h"
#include "platform/world.h"

void ClickSound::buttonClicked() {
  qf::AudioSource* source = audioSource.get();
  if (!source) return;
  if (world().settings().getInt(keys::kSound, 0) == 1)
    source->stop();
  else
    source->play();
}
