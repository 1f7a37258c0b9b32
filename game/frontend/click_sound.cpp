/*
 * Answers a button click by starting its audio source, or stopping it while the sound switch is
 * Off.
 */
#include "game/frontend/click_sound.h"

#include "game/state/sound_switch.h"
#include "platform/world.h"

// The switch is read afresh on each click, so a change counts from the next one.
void ClickSound::buttonClicked() {
  qf::AudioSource* source = audioSource.get();
  if (!source) return;
  if (game::soundSwitch(world().settings()) == game::SoundSwitch::Off)
    source->stop();
  else
    source->play();
}
