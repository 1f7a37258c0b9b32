#pragma once
// The level select's grid: one tile a level of the catalogue, each built from one tile
// template when the menu loads, numbered, and laid out in rows from where the template
// stands. A call of a tile's buttons that takes an argument gets the tile's level.
#include <string>
#include <vector>

#include "game/state/level_catalogue.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

class LevelGrid : public qf::Cloneable<LevelGrid> {
 public:
  game::LevelCatalogue catalogue;
  std::string tile;      // the tile template's file, as it stands for level 1
  std::string tileName;  // tile n is named tileName followed by n
  int columns = 1;
  qf::Vec2 step{};  // canvas pixels from one tile to the next across and down
  // The canvas y that no tile goes below: rows are drawn closer to stay above it.
  float bottom = 0;
  // Paths inside a tile: the labels that show its level's number, its lock marker, the
  // label of its level's best score and (when given) the mark shown beside a best reached
  // at a slower game speed.
  std::vector<std::string> numberLabels;
  std::string marker;
  std::string best;
  std::string slowerMark;

  void loaded(qf::ReferenceResolver& content) override;

  // Entry k is level k + 1's.
  std::vector<qf::ObjectRef> markers() const { return parts(marker); }
  std::vector<qf::Handle<qf::Label>> bestLabels() const;
  // Empty handles when the grid names no mark.
  std::vector<qf::ObjectRef> slowerMarks() const {
    return slowerMark.empty() ? std::vector<qf::ObjectRef>(tiles_.size()) : parts(slowerMark);
  }

 private:
  std::vector<qf::ObjectRef> parts(const std::string& path) const;
  std::vector<qf::ObjectRef> tiles_;
};
