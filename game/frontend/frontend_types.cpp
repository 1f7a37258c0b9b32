#include "game/frontend/click_sound.h"
#include "game/frontend/close_panel.h"
#include "game/frontend/level_bests.h"
#include "game/frontend/mainscreen.h"
#include "game/frontend/rating_app.h"
#include "game/frontend/sharing_control.h"
#include "game/frontend/store_page.h"
#include "game/frontend/ui_manager.h"
#include "platform/type_registry.h"

void registerFrontendTypes(qf::TypeRegistry& types) {
  types.add<UIManager>("UIManager", [](qf::TypeBuilder<UIManager>& b) {
    using U = UIManager;
    b.required("Lockscreen", &U::Lockscreen)
        .required("PlayScreen", &U::PlayScreen)
        .required("lockSystem", &U::lockSystem)
        .required("soundButtons", &U::soundButtons, 2)
        .required("sound", &U::sound)
        .required("audioSource", &U::audioSource)
        .required("PopUp", &U::PopUp)
        .required("PopUP_text", &U::PopUP_text);
    b.method("OpenLockScreen", &U::OpenLockScreen)
        .method("closeLockScreen", &U::closeLockScreen)
        .method("gotoPlayscreen", &U::gotoPlayscreen)
        .method("play", &U::play)
        .method("setSprite", &U::setSprite)
        .method("soundManager", &U::soundManager)
        .method("unlockChecking_Start", &U::unlockChecking_Start);
  });
  types.add<ClickSound>("ClickSound", [](qf::TypeBuilder<ClickSound>& b) {
    b.required("audioSource", &ClickSound::audioSource);
    b.method("buttonClicked", &ClickSound::buttonClicked);
  });
  types.add<sounds>("sounds",
                    [](qf::TypeBuilder<sounds>& b) { b.field("audioes", &sounds::audioes); });
  types.add<Mainscreen>("Mainscreen");
  types.add<StorePage>(
      "StorePage", [](qf::TypeBuilder<StorePage>& b) { b.required("address", &StorePage::address); });
  types.add<RatingApp>("RatingApp", [](qf::TypeBuilder<RatingApp>& b) {
    b.required("storePage", &RatingApp::storePage);
    b.method("ratingToGame", &RatingApp::ratingToGame);
  });
  types.add<SharingControl>("SharingControl", [](qf::TypeBuilder<SharingControl>& b) {
    b.required("storePage", &SharingControl::storePage);
    b.method("ClickShare", &SharingControl::ClickShare);
  });
  types.add<LevelBests>("LevelBests", [](qf::TypeBuilder<LevelBests>& b) {
    b.required("labels", &LevelBests::labels);
    b.custom("completedColor", [](LevelBests& l, const nlohmann::json& j, qf::ReferenceResolver&) {
      if (!j.is_string()) throw qf::SceneError("expected a colour like \"#ff8800\"");
      l.completedColor = qf::Color::parse(j.get<std::string>());
    });
  });
  types.add<ClosePanel>(
      "ClosePanel", [](qf::TypeBuilder<ClosePanel>& b) { b.method("close", &ClosePanel::close); });
}
