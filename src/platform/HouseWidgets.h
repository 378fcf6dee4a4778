// The few widgets the local services (house advertisements, the development store's payment
// sheet) draw for themselves, in the game's palette, without any of the game's screens.
#pragma once

#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"

namespace platform::house {

// In front of every screen and dialog of the game.
constexpr float kFront = -3000;
inline const Color kCharcoal = Color::FromHex("#17141A");
inline const Color kPanel = Color::FromHex("#24202A");
inline const Color kEmber = Color::FromHex("#F08A24");
inline const Color kSteel = Color::FromHex("#5B8FB9");
inline const Color kTextColor = Color::FromHex("#F4EFE8");
inline const Color kMuted = Color::FromHex("#8C8494");

inline GameObject* Child(Engine& e, GameObject* parent, const std::string& name, Vec3 pos) {
    GameObject* o = e.CreateObject(name, parent);
    o->localPosition = pos;
    return o;
}

inline Image* AddImage(Engine& e, GameObject* parent, const std::string& name, Vec3 pos, Vec2 size,
                       Color color, ImageShape shape) {
    auto* img = Child(e, parent, name, pos)->AddComponent<Image>();
    img->size = size;
    img->color = color;
    img->shape = shape;
    return img;
}

inline Text* AddText(Engine& e, GameObject* parent, const std::string& name, const std::string& s, Vec3 pos,
                     Vec2 size, int fontSize, Color color) {
    auto* t = Child(e, parent, name, pos)->AddComponent<Text>();
    t->text = s;
    t->size = size;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

}  // namespace platform::house
