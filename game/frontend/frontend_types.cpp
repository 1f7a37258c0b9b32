/*
 * Registers the menu's component types, so that scene content can name a type, fill its fields and
 * bind button calls to its methods. Each add call ties text keys to class members in a builder
 * callback. Content is matched against those strings, so a C++ member can be renamed as long as
 * its string stays the same. Keys added with required or require have to be given; those added
 * with field may be left out, and the class's own default then stands.
 */
#include "game/frontend/click_sound.h"
#include "game/frontend/close_panel.h"
#include "game/frontend/level_bests.h"
#include "game/frontend/level_grid.h"
#include "game/frontend/mainscreen.h"
#include "game/frontend/menu_life.h"
#include "game/frontend/rating_app.h"
#include "game/frontend/settings_panel.h"
#include "game/frontend/sharing_control.h"
#include "game/frontend/store_page.h"
#include "game/frontend/ui_manager.h"
#include "platform/content_numbers.h"
#include "platform/type_registry.h"

void registerFrontendTypes(qf::TypeRegistry& types) {
  types.add<UIManager>("UIManager", [](qf::TypeBuilder<UIManager>& b) {
    using U = UIManager;
    // The two sprites of soundButtons are the switch's looks: entry 0 for sound on, entry 1 for
    // off. settingsPanel may be left out because UIManager counts an empty reference as not
    // showing.
    b.required("Lockscreen", &U::Lockscreen)
        .required("PlayScreen", &U::PlayScreen)
        .required("levelGrid", &U::levelGrid)
        .required("soundButtons", &U::soundButtons, 2)
        .required("sound", &U::sound)
        .required("audioSource", &U::audioSource)
        .required("PopUp", &U::PopUp)
        .required("PopUP_text", &U::PopUP_text)
        .required("videoPrompt", &U::videoPrompt)
        .required("videoPromptText", &U::videoPromptText)
        .field("settingsPanel", &U::settingsPanel);
    // play takes a level number. For buttons on the grid's tiles, LevelGrid writes that number
    // into the call when it builds the tile. showMessage has no entry here, as it is reached from
    // the ad listeners and not from a button.
    b.method("OpenLockScreen", &U::OpenLockScreen)
        .method("closeLockScreen", &U::closeLockScreen)
        .method("gotoPlayscreen", &U::gotoPlayscreen)
        .method("play", &U::play)
        .method("watchVideo", &U::watchVideo)
        .method("closeVideoPrompt", &U::closeVideoPrompt)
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
  // The address is only read here. checkedStorePage tests it when a button needs it, so a refused
  // address costs a warning at the press and does not stop the menu from loading.
  types.add<StorePage>("StorePage", [](qf::TypeBuilder<StorePage>& b) {
    b.required("address", &StorePage::address);
  });
  types.add<RatingApp>("RatingApp", [](qf::TypeBuilder<RatingApp>& b) {
    b.required("storePage", &RatingApp::storePage);
    b.method("ratingToGame", &RatingApp::ratingToGame);
  });
  types.add<SharingControl>("SharingControl", [](qf::TypeBuilder<SharingControl>& b) {
    b.required("storePage", &SharingControl::storePage);
    b.method("ClickShare", &SharingControl::ClickShare);
  });
  types.add<LevelGrid>("LevelGrid", [](qf::TypeBuilder<LevelGrid>& b) {
    using G = LevelGrid;
    // The content holds a string, which readLevelCatalogue turns into the catalogue, hence a
    // reader of its own. LevelGrid::loaded counts its tiles from this value.
    b.custom("catalogue",
             [](G& g, const nlohmann::json& j, qf::ReferenceResolver& r) {
               g.catalogue =
                   game::readLevelCatalogue(r, qf::detail::FieldValue<std::string>::read(j, r));
             })
        .require("catalogue")
        .required("tile", &G::tile)
        .required("tileName", &G::tileName)
        .required("columns", &G::columns)
        .custom("step",
                [](G& g, const nlohmann::json& j, qf::ReferenceResolver&) {
                  // The pair is read in order, so [150, 180] puts tiles 150 px apart across and
                  // rows 180 px apart down.
                  if (!j.is_array() || j.size() != 2)
                    throw qf::SceneError("expected [across, down] in canvas pixels");
                  // One limit serves both directions, so negative steps are accepted here. With
                  // `bottom` set and more than one row, a negative down step still fails the
                  // spacing test in LevelGrid::loaded.
                  const float far = qf::content::kMaxCoordinate;
                  g.step = {qf::content::number(j[0], "across", -far, far),
                            qf::content::number(j[1], "down", -far, far)};
                })
        .require("step")
        .field("bottom", &G::bottom)
        .field("numberLabels", &G::numberLabels)
        .required("marker", &G::marker)
        .required("best", &G::best)
        .field("slowerMark", &G::slowerMark);
  });
  types.add<LevelBests>("LevelBests", [](qf::TypeBuilder<LevelBests>& b) {
    b.required("levelGrid", &LevelBests::levelGrid);
    // Not marked as required: without the key, the colour set in the class stays.
    b.custom("completedColor", [](LevelBests& l, const nlohmann::json& j, qf::ReferenceResolver&) {
      if (!j.is_string()) throw qf::SceneError("expected a colour like \"#ff8800\"");
      l.completedColor = qf::Color::parse(j.get<std::string>());
    });
  });
  types.add<SettingsPanel>("SettingsPanel", [](qf::TypeBuilder<SettingsPanel>& b) {
    using P = SettingsPanel;
    b.required("menu", &P::menu)
        .required("soundValue", &P::soundValue)
        .required("musicValue", &P::musicValue)
        .required("effectsValue", &P::effectsValue)
        .required("hapticsValue", &P::hapticsValue)
        .required("speedValue", &P::speedValue)
        .required("motionValue", &P::motionValue);
    // musicVolume, effectsVolume and gameSpeed take a signed number from the button's call, so one
    // method serves both the up and the down button.
    b.method("open", &P::open)
        .method("close", &P::close)
        .method("toggleSound", &P::toggleSound)
        .method("musicVolume", &P::musicVolume)
        .method("effectsVolume", &P::effectsVolume)
        .method("toggleHaptics", &P::toggleHaptics)
        .method("gameSpeed", &P::gameSpeed)
        .method("toggleReducedMotion", &P::toggleReducedMotion);
  });
  // Only the character has to be there. MenuLife keeps a place for the eyes even when they are not
  // given, and no leaves simply means none fall.
  types.add<MenuLife>("MenuLife", [](qf::TypeBuilder<MenuLife>& b) {
    b.required("character", &MenuLife::character)
        .field("eyes", &MenuLife::eyes)
        .field("leaves", &MenuLife::leaves)
        .field("top", &MenuLife::top)
        .field("bottom", &MenuLife::bottom);
  });
  types.add<ClosePanel>(
      "ClosePanel", [](qf::TypeBuilder<ClosePanel>& b) { b.method("close", &ClosePanel::close); });
}
