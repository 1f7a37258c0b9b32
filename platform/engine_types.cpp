/*
 * Tells a TypeRegistry how to fill the engine's component types from JSON, and holds small
 * run-time methods of some of them. registerEngineTypes() binds JSON keys to members: plain ones
 * through field(), and those that need a check, a setter or a conversion through custom(). The
 * readers above it turn JSON into rectangles, colours and click calls, and throw SceneError when
 * the form is wrong. The loaded values are then used by methods such as Shape::loaded(), which
 * makes a collider, and AudioSource::play(), which passes clip and volume to the world's audio.
 */
#include "platform/engine_types.h"

#include "platform/audio.h"
#include "platform/content_numbers.h"
#include "platform/physics.h"
#include "platform/shape.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace qf {
namespace {
using nlohmann::json;

// Size and types are checked before the values are taken, so bad content gives this SceneError and
// not one of the JSON library's own exceptions.
Rect readRect(const json& j) {
  if (!j.is_array() || j.size() != 4) throw SceneError("expected [x, y, width, height]");
  for (auto& v : j)
    if (!v.is_number()) throw SceneError("expected [x, y, width, height]");
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

Color readColor(const json& j) {
  if (!j.is_string()) throw SceneError("expected a colour like \"#ff8800\"");
  return Color::parse(j.get<std::string>());
}

// The keys shared by the widget types. It is a template because the builder needs the concrete
// type, while rect and layer are reached the same way in each.
template <class W>
void widgetFields(TypeBuilder<W>& b) {
  b.custom("rect", [](W& w, const json& j, ReferenceResolver&) { w.rect = readRect(j); });
  b.field("layer", &W::layer);
}

// Turns the JSON of a button's clicks into calls that are checked while the scene loads, so a
// wrong type, operation or argument is reported then and not at the click. Errors name the entry,
// counted from 0. One bad entry throws, and no list is returned.
std::vector<ClickCall> readClicks(const json& j, ReferenceResolver& r) {
  if (!j.is_array()) throw SceneError("expected an array of { \"target\", \"call\", \"arg\" }");
  std::vector<ClickCall> out;
  for (size_t i = 0; i < j.size(); ++i) {
    const json& e = j[i];
    const std::string at = "entry " + std::to_string(i) + ": ";
    if (!e.is_object() || !e.contains("target") || !e["target"].is_string() ||
        !e.contains("call") || !e["call"].is_string())
      throw SceneError(at + "expected { \"target\": path, \"call\": \"Type.method\" }");
    const std::string call = e["call"].get<std::string>();
    // Splits at the first dot: "Door.open" gives the type "Door" and the method "open".
    const size_t dot = call.find('.');
    if (dot == std::string::npos) throw SceneError(at + "\"call\" must be \"Type.method\"");
    const std::string type = call.substr(0, dot), method = call.substr(dot + 1);
    SceneObject& target = r.resolve(e["target"].get<std::string>());
    // The object must already have the component when the clicks are read.
    Component* c = target.getComponentByType(type);
    if (!c) throw SceneError(at + "object '" + target.path() + "' has no " + type);
    const TypeInfo* info = r.types().find(type);
    // With an unknown type there is no method table to search, so m is only a placeholder; the
    // test below checks info first and never compares it.
    auto m = info ? info->methods.find(method) : decltype(info->methods.end()){};
    if (!info || m == info->methods.end())
      throw SceneError(at + type + " has no operation '" + method + "'");
    ClickCall cc{c, method, std::nullopt};
    if (e.contains("arg")) {
      if (!e["arg"].is_number_integer()) throw SceneError(at + "\"arg\" must be an integer");
      cc.arg = e["arg"].get<int>();
    }
    // The argument must be there exactly when the operation takes one: both a missing and a
    // surplus "arg" are errors.
    if (m->second.takesInt != cc.arg.has_value())
      throw SceneError(at + call +
                       (m->second.takesInt ? " needs an \"arg\"" : " takes no \"arg\""));
    out.push_back(cc);
  }
  return out;
}
}  // namespace

// Accepts # with six or eight hex digits in either case. "#ff8800" gives 1, 136 / 255 = about
// 0.53, and 0, with alpha 1 because the last pair is absent.
Color Color::parse(const std::string& text) {
  auto hex = [&](size_t i) {
    auto digit = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      throw SceneError("'" + text + "' is not a colour like \"#ff8800\"");
    };
    return static_cast<float>(digit(text[i]) * 16 + digit(text[i + 1])) / 255.0f;
  };
  // Must come before the calls of hex(), which index the text without a bounds check; the longest
  // form reads up to index 8.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
    throw SceneError("'" + text + "' is not a colour like \"#ff8800\"");
  return {hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : 1.0f};
}

// Gives the object a Collider of the same geometry, so content can describe both in one Shape. It
// needs the geometry and collider fields to be read already. The loader lets through only three
// words, so what is neither "none" nor "trigger" is solid.
void Shape::loaded(ReferenceResolver&) {
  if (collider == "none") return;
  auto c = std::make_unique<Collider>();
  c->setGeometry(geometry_);
  c->setTrigger(collider == "trigger");
  object().addComponent(std::move(c), "Collider");
}

// Scaling by the frame's time keeps the speed the same at any frame rate: a velocity of 4 moves
// the object by 1 when deltaTime() is 0.25.
void Drift::update() {
  SceneObject& o = object();
  o.setPosition(o.position() + velocity * world().deltaTime());
}

// The time is read from the world's clock, so it can only be compared with times of that same
// clock.
void Modal::attached() { shownAt_ = world().clock().now(); }

// Scales the rectangle about its own centre with the object's overall scale. At scale 0.5, {10,
// 20, 100, 40} becomes {35, 30, 50, 20}, and the centre stays at (60, 40).
Rect shownRect(const Widget& widget) {
  const Vec3 s = widget.object().lossyScale();
  const Rect& r = widget.rect;
  const float w = r.w * s.x, h = r.h * s.y;
  return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

// The entity's id is the key for the sound, so stop() and isPlaying() find it again. The bus
// volume is multiplied in at this moment; a later change of the bus does not reach the running
// sound through this call.
void AudioSource::play() {
  world().audio().play(entityId(), clip, loop, volume * world().busVolume(bus));
}
void AudioSource::stop() { world().audio().stop(entityId()); }
bool AudioSource::isPlaying() const { return world().audio().isPlaying(entityId()); }

// The strings are the names that content uses, so renaming one breaks existing scenes. Limits
// stand beside the key they guard, and the text passed to content::number() names the value.
void registerEngineTypes(TypeRegistry& types) {
  types.add<Shape>("Shape", [](TypeBuilder<Shape>& b) {
    b.custom("geometry", [](Shape& s, const json& j, ReferenceResolver&) {
      s.setGeometry(Geometry::fromJson(j));
    });
    b.custom("color", [](Shape& s, const json& j, ReferenceResolver&) { s.color = readColor(j); });
    b.custom("outline",
             [](Shape& s, const json& j, ReferenceResolver&) { s.outline = readColor(j); });
    b.field("outlineWidth", &Shape::outlineWidth);
    b.custom("stripes",
             [](Shape& s, const json& j, ReferenceResolver&) { s.stripes = readColor(j); });
    b.custom("stripeWidth", [](Shape& s, const json& j, ReferenceResolver&) {
      s.stripeWidth = content::number(j, "the stripe width", 0, content::kMaxExtent);
    });
    b.field("layer", &Shape::layer);
    // The word is only stored here; Shape::loaded() acts on it later. The check for a string comes
    // first, so other JSON types get the same message.
    b.custom("collider", [](Shape& s, const json& j, ReferenceResolver&) {
      if (!j.is_string() || (j != "none" && j != "solid" && j != "trigger"))
        throw SceneError("expected \"none\", \"solid\" or \"trigger\"");
      s.collider = j.get<std::string>();
    });
  });
  types.add<Collider>("Collider", [](TypeBuilder<Collider>& b) {
    b.custom("geometry", [](Collider& c, const json& j, ReferenceResolver&) {
      c.setGeometry(Geometry::fromJson(j));
    });
    // The flag is set through a method, not a member, so field() cannot bind it; the boolean is
    // read with the registry's own reader.
    b.custom("trigger", [](Collider& c, const json& j, ReferenceResolver& r) {
      c.setTrigger(detail::FieldValue<bool>::read(j, r));
    });
  });
  types.add<Body>("Body", [](TypeBuilder<Body>& b) {
    // A JSON value that is not a string equals none of the words and so ends in the error as well.
    b.custom("bodyType", [](Body& body, const json& j, ReferenceResolver&) {
      if (j == "driven")
        body.setType(Body::Type::Driven);
      else if (j == "dynamic")
        body.setType(Body::Type::Dynamic);
      else if (j == "static")
        body.setType(Body::Type::Static);
      else
        throw SceneError("expected \"driven\", \"dynamic\" or \"static\"");
    });
    // The range reaches below zero, so content may turn gravity around for a body.
    b.custom("gravityScale", [](Body& body, const json& j, ReferenceResolver&) {
      body.gravityScale =
          content::number(j, "the gravity scale", -content::kMaxFactor, content::kMaxFactor);
    });
  });
  types.add<Drift>("Drift", [](TypeBuilder<Drift>& b) {
    // A third number is optional: [3, 0] becomes {3, 0, 0}. The limit holds for each axis by
    // itself, so a diagonal speed can exceed it.
    b.custom("velocity", [](Drift& d, const json& j, ReferenceResolver&) {
      if (!j.is_array() || j.size() < 2 || j.size() > 3) throw SceneError("expected [vx, vy]");
      const float m = content::kMaxSpeed;
      d.velocity = {content::number(j[0], "vx", -m, m), content::number(j[1], "vy", -m, m),
                    j.size() > 2 ? content::number(j[2], "vz", -m, m) : 0};
    });
  });
  types.add<Label>("Label", [](TypeBuilder<Label>& b) {
    widgetFields(b);
    b.field("text", &Label::text);
    b.field("fontSize", &Label::fontSize);
    b.custom("color", [](Label& l, const json& j, ReferenceResolver&) { l.color = readColor(j); });
    b.custom("align", [](Label& l, const json& j, ReferenceResolver&) {
      if (j != "left" && j != "center" && j != "right")
        throw SceneError("expected \"left\", \"center\" or \"right\"");
      l.align = j.get<std::string>();
    });
    // The lower limit of 1 keeps content from asking for a font size of zero.
    b.custom("minFontSize", [](Label& l, const json& j, ReferenceResolver&) {
      l.minFontSize = content::number(j, "the smallest font size", 1, 1000);
    });
    b.field("multiLine", &Label::multiLine);
    b.custom("padding", [](Label& l, const json& j, ReferenceResolver&) {
      l.padding = content::number(j, "the padding", 0, 1000);
    });
    b.custom("outline",
             [](Label& l, const json& j, ReferenceResolver&) { l.outline = readColor(j); });
    b.custom("outlineWidth", [](Label& l, const json& j, ReferenceResolver&) {
      l.outlineWidth = content::number(j, "the outline width", 0, 20);
    });
    b.field("textOf", &Label::textOf);
  });
  types.add<ProgressBar>("ProgressBar", [](TypeBuilder<ProgressBar>& b) {
    widgetFields(b);
    // A fraction of the whole, not a percentage: half full is 0.5.
    b.custom("value", [](ProgressBar& p, const json& j, ReferenceResolver&) {
      p.value = content::number(j, "the value", 0, 1);
    });
    b.custom("track",
             [](ProgressBar& p, const json& j, ReferenceResolver&) { p.track = readColor(j); });
    b.custom("fill",
             [](ProgressBar& p, const json& j, ReferenceResolver&) { p.fill = readColor(j); });
    b.custom("edge",
             [](ProgressBar& p, const json& j, ReferenceResolver&) { p.edge = readColor(j); });
  });
  types.add<Image>("Image", [](TypeBuilder<Image>& b) {
    widgetFields(b);
    b.field("sprite", &Image::sprite);
    b.custom("color", [](Image& i, const json& j, ReferenceResolver&) { i.color = readColor(j); });
  });
  types.add<Button>("Button", [](TypeBuilder<Button>& b) {
    widgetFields(b);
    b.field("interactable", &Button::interactable);
    // Needs the resolver, since the entries name other objects by path.
    b.custom("onClick", [](Button& btn, const json& j, ReferenceResolver& r) {
      btn.onClick = readClicks(j, r);
    });
    b.field("keys", &Button::keys);
  });
  types.add<Modal>("Modal", [](TypeBuilder<Modal>& b) {
    b.custom("pressDelay", [](Modal& m, const json& j, ReferenceResolver&) {
      m.pressDelay = content::number(j, "the press delay", 0, 10);
    });
  });
  types.add<Entrance>("Entrance", [](TypeBuilder<Entrance>& b) {
    b.custom("seconds", [](Entrance& e, const json& j, ReferenceResolver&) {
      e.seconds = content::number(j, "the entrance's seconds", 0, 10);
    });
    b.custom("fromScale", [](Entrance& e, const json& j, ReferenceResolver&) {
      e.fromScale = content::number(j, "the entrance's first scale", 0, 10);
    });
  });
  types.add<Confetti>("Confetti", [](TypeBuilder<Confetti>& b) {
    widgetFields(b);
    // The cast cuts off a fraction, so 12.7 gives 12 pieces.
    b.custom("pieces", [](Confetti& c, const json& j, ReferenceResolver&) {
      c.pieces = static_cast<int>(content::number(j, "the number of pieces", 0, 400));
    });
    // The shortest time is above zero here, while an entrance may take 0 seconds.
    b.custom("seconds", [](Confetti& c, const json& j, ReferenceResolver&) {
      c.seconds = content::number(j, "the confetti's seconds", 0.05f, 30);
    });
    b.custom("colors", [](Confetti& c, const json& j, ReferenceResolver&) {
      if (!j.is_array()) throw SceneError("expected an array of colours");
      // The list replaces the colours already there instead of adding to them; an empty array
      // leaves none.
      c.colors.clear();
      for (const json& colour : j) c.colors.push_back(readColor(colour));
    });
    // The upper limit of 1e9 fits into 32 unsigned bits, so the cast cannot overflow.
    b.custom("seed", [](Confetti& c, const json& j, ReferenceResolver&) {
      c.seed = static_cast<uint32_t>(content::number(j, "the seed", 0, 1e9f));
    });
  });
  types.add<DrawnField>("DrawnField", [](TypeBuilder<DrawnField>& b) {
    // These are halves: a value of 3 describes a field 6 wide. The lower limit is kMinExtent,
    // where the stripe width of a Shape may be 0.
    b.custom("halfWidth", [](DrawnField& d, const json& j, ReferenceResolver&) {
      d.halfWidth = content::number(j, "the half width", content::kMinExtent, content::kMaxExtent);
    });
    b.custom("halfHeight", [](DrawnField& d, const json& j, ReferenceResolver&) {
      d.halfHeight =
          content::number(j, "the half height", content::kMinExtent, content::kMaxExtent);
    });
  });
  types.add<GrabArea>("GrabArea", [](TypeBuilder<GrabArea>& b) {
    b.custom("radius", [](GrabArea& g, const json& j, ReferenceResolver&) {
      g.radius = content::number(j, "the radius", content::kMinExtent, content::kMaxExtent);
    });
  });
  types.add<AudioSource>("AudioSource", [](TypeBuilder<AudioSource>& b) {
    b.field("clip", &AudioSource::clip);
    b.field("loop", &AudioSource::loop);
    b.field("volume", &AudioSource::volume);
    // The bus decides which of the world's volumes AudioSource::play() multiplies in.
    b.custom("bus", [](AudioSource& a, const json& j, ReferenceResolver&) {
      if (j == "music")
        a.bus = AudioBus::Music;
      else if (j == "effects")
        a.bus = AudioBus::Effects;
      else
        throw SceneError("expected \"music\" or \"effects\"");
    });
  });
}

}  // namespace qf
