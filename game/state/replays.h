#pragma once
// How the play scene asks the program that runs it to show an attempt again: the program
// keeps each attempt's input and plays it again in a world of its own.
namespace game {

class Replays {
 public:
  // The attempt that just ended in a game over: its last seconds, slowly, up to the contact.
  virtual void watchEnding() = 0;
  // The attempt that just completed the level, whole; a tap ends it.
  virtual void watchWhole() = 0;
  // Whether the program can hand the player the attempt's recording as a file, and does so.
  virtual bool canSave() const = 0;
  virtual void save() = 0;

 protected:
  ~Replays() = default;
};

}  // namespace game
