// Fuzzes the scene loader: the input is a scene file, assets/scenes/Fuzz.json, in a
// folder of its own beside a copy of the game's level and art files (so real includes
// resolve). A bad scene must be refused with a SceneError; nothing may crash.
#include "platform/scene_loader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/game_config.h"
#include "game/game_types.h"
#include "platform/type_registry.h"
#include "platform/world.h"

namespace fs = std::filesystem;

namespace {

struct Assets {
  fs::path root, assets;
  Assets() {
    std::string pattern = (fs::temp_directory_path() / "quillfen-fuzz-scene-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    assets = root / "assets";
    fs::create_directories(assets / "scenes");
    for (const char* folder : {"levels", "art"})
      fs::copy(fs::path(QUILLFEN_ASSETS_DIR) / folder, assets / folder,
               fs::copy_options::recursive);
  }
  ~Assets() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Assets files;
  static const qf::TypeRegistry types = [] {
    qf::TypeRegistry t;
    registerGameTypes(t);
    return t;
  }();
  {
    std::ofstream out(files.assets / "scenes" / "Fuzz.json", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  qf::World world(types, qf::Services{}, gameConfig().stage, 60);
  world.setAssetsDir(files.assets.string());
  try {
    qf::SceneLoader(world).load("Fuzz");
  } catch (const qf::SceneError&) {
    // refused, with a message: what a bad scene should get
  }
  return 0;
}
