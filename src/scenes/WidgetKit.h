// The widget kit of the scene and template builders: each house recipe (panels, labels,
// captioned buttons, pictures, the modal cover and panel, the pop-in) built by one helper, so
// every screen looks the same and a recipe changes in one place.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "ui/UIList.h"

namespace anvil::kit {

namespace palette {
inline const platform::Color kBackground = platform::Color::FromHex("#17141A");
inline const platform::Color kPanel = platform::Color::FromHex("#24202A");
inline const platform::Color kBorder = platform::Color::FromHex("#3A3340");
inline const platform::Color kEmber = platform::Color::FromHex("#F08A24");
inline const platform::Color kSteel = platform::Color::FromHex("#5B8FB9");
inline const platform::Color kGold = platform::Color::FromHex("#F2C94C");
inline const platform::Color kCash = platform::Color::FromHex("#4FD1C5");
inline const platform::Color kRed = platform::Color::FromHex("#E5484D");
inline const platform::Color kGreen = platform::Color::FromHex("#46A758");
inline const platform::Color kText = platform::Color::FromHex("#F4EFE8");
inline const platform::Color kMuted = platform::Color::FromHex("#8C8494");  // secondary text
}  // namespace palette

// ---- a screen's field built under its own name

// The object name of a field: the text after the last "->" or "." of the field's expression.
constexpr const char* FieldName(const char* expression) {
    const char* name = expression;
    for (const char* c = expression; *c; ++c)
        if (*c == '.' || (*c == '>' && c != expression && c[-1] == '-')) name = c + 1;
    return name;
}

// Stores what a maker built in a screen's field: the piece itself, or its object when the field
// holds an object (a picture kept only to be shown and hidden). Gives back the piece.
template <class Field, class Made>
Made* Keep(Field*& field, Made* made) {
    if constexpr (std::is_convertible_v<Made*, Field*>)
        field = made;
    else
        field = made ? made->gameObject() : nullptr;
    return made;
}

}  // namespace anvil::kit

// `ANVIL_BUILD(dlg->btnClose, kit::MakeButton, top, "", pos, size, color)` is
// `dlg->btnClose = kit::MakeButton(top, "btnClose", "", pos, size, color)` with the name typed once:
// the object a screen's code finds and the field the builder fills cannot drift apart.
#define ANVIL_BUILD(field, maker, parent, ...) \
    ::anvil::kit::Keep(field, maker(parent, ::anvil::kit::FieldName(#field) __VA_OPT__(, ) __VA_ARGS__))

namespace anvil::kit {

// ---- the pieces

platform::GameObject* MakeObject(platform::GameObject* parent, const std::string& name,
                                 platform::Vec3 pos = {});
platform::Image* MakeImage(platform::GameObject* parent, const std::string& name, platform::Vec3 pos,
                           platform::Vec2 size, platform::Color color,
                           platform::ImageShape shape = platform::ImageShape::RoundedRect);
// A flat shape that takes no touches (backs, marks, glows, sparks).
platform::Image* MakeShape(platform::GameObject* parent, const std::string& name, platform::Vec3 pos,
                           platform::Vec2 size, platform::Color color,
                           platform::ImageShape shape = platform::ImageShape::RoundedRect);
// A square picture ("Icon/...") that takes no touches, tinted by `tint`.
platform::Image* Icon(platform::GameObject* parent, const std::string& name, const char* sprite,
                      platform::Vec3 pos, float size, platform::Color tint = platform::Color::White());
platform::Text* MakeText(platform::GameObject* parent, const std::string& name, const std::string& text,
                         platform::Vec3 pos, platform::Vec2 size, int fontSize = 28,
                         platform::Color color = palette::kText);
// An empty label of the builders' own texts, aligned `align`, bold or not.
platform::Text* Label(platform::GameObject* parent, const std::string& name, platform::Vec3 pos,
                      platform::Vec2 size, int fontSize, platform::Color color,
                      platform::TextAlign align = platform::TextAlign::Left, bool bold = false);
// The alarm badge of a tab or button: a red dot with a white border, no touches.
platform::Image* Badge(platform::GameObject* parent, const std::string& name, platform::Vec3 pos, float size);
// A label that reads text `text` of the text table (and again after a language change).
platform::Text* Caption(platform::GameObject* parent, const std::string& name, int32_t text,
                        platform::Vec3 pos, platform::Vec2 size, int fontSize,
                        platform::Color color = palette::kText);

// ---- panels and cards

// A panel: panel colour, 2 px border in `border`.
platform::Image* Panel(platform::GameObject* parent, const std::string& name, platform::Vec3 pos,
                       platform::Vec2 size, platform::Color border = palette::kBorder);
// A card inside a panel (a list row, a day, a product): background colour, 2 px border, no touches.
platform::Image* Card(platform::GameObject* parent, const std::string& name, platform::Vec3 pos,
                      platform::Vec2 size);

// ---- buttons

// A rounded button with a caption label named "text".
platform::Button* MakeButton(platform::GameObject* parent, const std::string& name,
                             const std::string& caption, platform::Vec3 pos, platform::Vec2 size,
                             platform::Color color = palette::kEmber);
// The caption label of a button made by the kit.
platform::Text* CaptionOf(platform::Button* button);
// A button whose bold caption reads text `text` of the text table.
platform::Button* CaptionButton(platform::GameObject* parent, const std::string& name, int32_t text,
                                platform::Vec3 pos, platform::Vec2 size, platform::Color color, int fontSize);
// A price button: the button "btnEvent" of `size` at `pos`, its caption renamed `priceName` as one
// bold 24 px line `priceWidth` wide in its lower half, under a coin `coinName` showing `coin`.
struct PriceButton {
    platform::Button* button;
    platform::Text* price;
    platform::Image* coin;
};
PriceButton MakePriceButton(platform::GameObject* parent, platform::Vec3 pos, platform::Vec2 size,
                            float priceWidth, const std::string& priceName, const std::string& coinName,
                            const char* coin);
// The round close button "btnClose" of a dialog, with the close picture (the font has no cross).
platform::Button* CloseButton(platform::GameObject* parent, platform::Vec3 pos);

// ---- dialogs

struct PopInStyle {
    float from = 0.8f;  // the scale it grows from
    float duration = 0.2f;
    float delay = 0;
};
// The pop-in of a dialog or mark: a scale from `from` to 1 with a slight overshoot, played when the
// object is made (or restarted by its screen). The object starts at `from`, so it never shows at
// full size before it pops.
platform::TweenScale* PopIn(platform::GameObject* o, PopInStyle style = {});

// A tween of kind `T` (TweenScale, TweenPosition) on `o` going back and forth between `from` and
// `to` for as long as it lives: a breathing glow, a bobbing gift.
template <class T>
T* PingPong(platform::GameObject* o, platform::Vec3 from, platform::Vec3 to, float duration) {
    auto* t = o->AddComponent<T>();
    t->from = from;
    t->to = to;
    t->duration = duration;
    t->style = platform::TweenStyle::PingPong;
    t->ease = platform::Ease::EaseInOut;
    return t;
}

// The modal cover "cover": black at 60% over the whole canvas, taking every touch meant for what
// lies below it.
platform::Image* Cover(platform::GameObject* parent, platform::Vec3 pos = {});

struct ModalStyle {
    platform::Vec3 panelPos{};
    platform::Vec3 coverPos{};
    platform::Color border = palette::kBorder;
};
struct Modal {
    platform::GameObject* panel;  // "panel": the dialog's widgets go here
    platform::TweenScale* popIn;  // for the screen to restart at each opening
};
// The frame of a modal dialog under `root`: the cover, then the panel "panel" of `size` in front
// of it, popping in.
Modal ModalPanel(platform::GameObject* root, platform::Vec2 size, ModalStyle style = {});

// A dialog's template: the root `name` with the modal frame of `size`, and the screen `T` on it.
template <class T>
struct Dialog {
    T* screen;
    platform::GameObject* panel;  // the dialog's widgets go here
    platform::TweenScale* popIn;  // for the screen to restart at each opening
};
template <class T>
Dialog<T> ModalDialog(platform::Engine& engine, const std::string& name, platform::Vec2 size,
                      ModalStyle style = {}) {
    platform::GameObject* root = engine.CreateObject(name);
    const Modal modal = ModalPanel(root, size, style);
    return {root->AddComponent<T>(), modal.panel, modal.popIn};
}

// ---- templates

// The root `name` of a list entry's template: a card of `size` carrying the entry component `T`,
// which is returned (its game object is the root).
template <class T>
T* CardEntry(platform::Engine& engine, const char* name, platform::Vec2 size) {
    platform::GameObject* root = engine.CreateObject(name);
    Card(root, "card", {}, size);
    return root->AddComponent<T>();
}

// ---- lists

// A clear scroll area of `size` on `o`, scrolling up and down or sideways. What scrolling moves,
// `mover`, stands at the view's top (or left) edge and holds "content" (sized `size`, growing with
// the list), in which `entries` is the parent of the list's entries.
struct ScrollContent {
    platform::RectTransform* rect;
    platform::GameObject* entries;
};
ScrollContent ScrollView(platform::GameObject* o, platform::Vec2 size, bool vertical, const char* mover,
                         const char* entries);

// The list `L` on `owner` filling `view` with `slotPath` entries `pitch` apart along `axis`, at
// least `minWidth` long.
template <class L>
L* ListIn(platform::GameObject* owner, ScrollContent view, float pitch, float minWidth, const char* slotPath,
          UIList::eAxis axis) {
    auto* list = owner->AddComponent<L>();
    list->listRectTras = view.rect;
    list->attachRectTras = view.entries;
    list->width = pitch;
    list->minWidth = minWidth;
    list->createSlotName = slotPath;
    list->rectAxis = axis;
    return list;
}

// A vertical scroll area on `scrollObject` ("top/content/slots") and its list `L` on `owner`.
template <class L>
L* VerticalList(platform::GameObject* scrollObject, platform::GameObject* owner, platform::Vec2 size,
                float pitch, const char* slotPath = L::kSlotPath) {
    return ListIn<L>(owner, ScrollView(scrollObject, size, true, "top", "slots"), pitch, size.y, slotPath,
                     UIList::eAxis::vertical);
}

// A sideways scroll area ("viewport/content/attach") and its list `L`, both on `o`.
template <class L>
L* SideList(platform::GameObject* o, platform::Vec2 size, float pitch, const char* slotPath) {
    return ListIn<L>(o, ScrollView(o, size, false, "viewport", "attach"), pitch, size.x, slotPath,
                     UIList::eAxis::horizontal);
}

// ---- scenes

// The scene's interface root: full canvas, tagged "AttachUI".
platform::GameObject* MakeUiRoot(platform::Engine& engine);

}  // namespace anvil::kit

namespace anvil {
// The builders name the palette's colours briefly: pal::kGold.
namespace pal = kit::palette;
}  // namespace anvil
