#pragma once
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/entity.h"

// The button click: played with each press unless sound is switched off.
class ClickSound : public qf::Behaviour {
 public:
  qf::Handle<qf::AudioSource> audioSource;

  void buttonClicked();
};

// A holder of the menu's audio sources.
class sounds : public qf::Behaviour {
 public:
  std::vector<qf::Handle<qf::AudioSource>> audioes;
};
