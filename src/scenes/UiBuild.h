// Small helpers for scene and template builders: panels, labels and buttons in the house style.
#pragma once

#include <string>

#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace anvil::ui {

namespace palette {
// `inline` lets many source files include this header and still share one definition of each
// colour. The kit's palette in scenes/WidgetKit.h repeats these values, so a colour changed here
// has to change there too if screens from both sets of helpers are to match.
inline const platform::Color kBackground = platform::Color::FromHex("#17141A");
inline const platform::Color kPanel = platform::Color::FromHex("#24202A");
inline const platform::Color kBorder = platform::Color::FromHex("#3A3340");
// The colour a button gets when its caller names none.
inline const platform::Color kEmber = platform::Color::FromHex("#F08A24");
inline const platform::Color kSteel = platform::Color::FromHex("#5B8FB9");
inline const platform::Color kGold = platform::Color::FromHex("#F2C94C");
inline const platform::Color kCash = platform::Color::FromHex("#4FD1C5");
inline const platform::Color kRed = platform::Color::FromHex("#E5484D");
inline const platform::Color kGreen = platform::Color::FromHex("#46A758");
// The default colour of labels, the captions of MakeButton included.
inline const platform::Color kText = platform::Color::FromHex("#F4EFE8");
inline const platform::Color kMuted = platform::Color::FromHex("#8C8494");  // secondary text
}  // namespace palette

// Without `pos` the object sits at its parent's origin.
platform::GameObject* MakeObject(platform::GameObject* parent, const std::string& name,
                                 platform::Vec3 pos = {});
// Returns the component, not the object; children are added under its gameObject(). Touch handling
// keeps the widget's default, so a purely decorative image needs raycastTarget cleared by the
// caller, as MakeUiRoot does.
platform::Image* MakeImage(platform::GameObject* parent, const std::string& name, platform::Vec3 pos,
                           platform::Vec2 size, platform::Color color,
                           platform::ImageShape shape = platform::ImageShape::RoundedRect);
// `size` is the label's box, not the size of its letters, which `fontSize` sets.
platform::Text* MakeText(platform::GameObject* parent, const std::string& name, const std::string& text,
                         platform::Vec3 pos, platform::Vec2 size, int fontSize = 28,
                         platform::Color color = palette::kText);
// A rounded button with a caption label named "text".
platform::Button* MakeButton(platform::GameObject* parent, const std::string& name, const std::string& caption,
                             platform::Vec3 pos, platform::Vec2 size, platform::Color color = palette::kEmber);
// The scene's interface root: full canvas, tagged "AttachUI".
platform::GameObject* MakeUiRoot(platform::Engine& engine);

}  // namespace anvil::ui
