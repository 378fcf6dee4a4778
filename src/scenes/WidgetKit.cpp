// The house recipes of the widget kit.
#include "scenes/WidgetKit.h"

#include "platform/Resources.h"
#include "ui/UIShowText.h"

namespace anvil::kit {

using namespace platform;

// Every helper here that makes a child object comes through this one. It uses the current engine,
// so one must be current before a builder runs, and `pos` is relative to the parent.
GameObject* MakeObject(GameObject* parent, const std::string& name, Vec3 pos) {
    GameObject* o = Engine::Current().CreateObject(name, parent);
    o->localPosition = pos;
    return o;
}

// Leaves raycastTarget as the component sets it. Panels, button backs and the cover are built
// directly on this; decorations go through MakeShape.
Image* MakeImage(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, Color color,
                 ImageShape shape) {
    auto* img = MakeObject(parent, name, pos)->AddComponent<Image>();
    img->size = size;
    img->color = color;
    img->shape = shape;
    return img;
}

Image* MakeShape(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, Color color,
                 ImageShape shape) {
    Image* img = MakeImage(parent, name, pos, size, color, shape);
    // Otherwise a picture or mark lying over a button could take the touch meant for the button.
    img->raycastTarget = false;
    return img;
}

Image* Icon(GameObject* parent, const std::string& name, const char* sprite, Vec3 pos, float size,
            Color tint) {
    Image* img = MakeShape(parent, name, pos, {size, size}, tint, ImageShape::Rectangle);
    img->sprite = Engine::Current().resources().FindSprite(sprite);
    return img;
}

Image* Badge(GameObject* parent, const std::string& name, Vec3 pos, float size) {
    Image* dot = MakeShape(parent, name, pos, {size, size}, palette::kRed, ImageShape::Circle);
    dot->borderWidth = 3;
    dot->borderColor = Color::White();
    return dot;
}

// With an empty `text` ShowPlain is skipped and the label stays blank for its owner to fill, as
// Caption does with ShowText.
Text* MakeText(GameObject* parent, const std::string& name, const std::string& text, Vec3 pos, Vec2 size,
               int fontSize, Color color) {
    auto* t = MakeObject(parent, name, pos)->AddComponent<Text>();
    // Built-in texts are signs, digits and names, the same in every language.
    if (!text.empty()) ShowPlain(t, text);
    t->size = size;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

Text* Label(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, int fontSize, Color color,
            TextAlign align, bool bold) {
    Text* t = MakeText(parent, name, "", pos, size, fontSize, color);
    t->alignment = align;
    t->bold = bold;
    return t;
}

Text* Caption(GameObject* parent, const std::string& name, int32_t text, Vec3 pos, Vec2 size, int fontSize,
              Color color) {
    Text* t = MakeText(parent, name, "", pos, size, fontSize, color);
    ShowText(t, text);
    return t;
}

// Built with MakeImage where Card uses MakeShape, so a panel keeps its touch setting and a card
// gives it up.
Image* Panel(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, Color border) {
    Image* panel = MakeImage(parent, name, pos, size, palette::kPanel);
    panel->borderWidth = 2;
    panel->borderColor = border;
    return panel;
}

Image* Card(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size) {
    Image* card = MakeShape(parent, name, pos, size, palette::kBackground);
    card->borderWidth = 2;
    card->borderColor = palette::kBorder;
    return card;
}

Button* MakeButton(GameObject* parent, const std::string& name, const std::string& caption, Vec3 pos,
                   Vec2 size, Color color) {
    Image* bg = MakeImage(parent, name, pos, size, color);
    auto* btn = bg->gameObject()->AddComponent<Button>();
    // The label is inset 8 at each side and 4 at top and bottom: a 250 by 96 button gets a 234 by
    // 88 caption. CaptionOf finds it by the name "text", so the two must agree.
    MakeText(bg->gameObject(), "text", caption, {}, {size.x - 16, size.y - 8}, 28);
    return btn;
}

// Needs a child still named "text" with a Text on it, as neither lookup is checked for null. A
// price button's caption has been renamed, so reach that one through PriceButton::price.
Text* CaptionOf(Button* button) { return button->gameObject()->FindChild("text")->GetComponent<Text>(); }

Button* CaptionButton(GameObject* parent, const std::string& name, int32_t text, Vec3 pos, Vec2 size,
                      Color color, int fontSize) {
    Button* b = MakeButton(parent, name, "", pos, size, color);
    Text* t = CaptionOf(b);
    t->fontSize = fontSize;
    t->bold = true;
    ShowText(t, text);
    return b;
}

PriceButton MakePriceButton(GameObject* parent, Vec3 pos, Vec2 size, float priceWidth,
                            const std::string& priceName, const std::string& coinName, const char* coin) {
    Button* button = MakeButton(parent, "btnEvent", "", pos, size, palette::kEmber);
    // Fetch the caption before the rename below, after which CaptionOf would no longer find it.
    Text* price = CaptionOf(button);
    price->gameObject()->SetName(priceName);
    price->gameObject()->localPosition = {0, -18, 0};
    price->size = {priceWidth, 34};
    price->fontSize = 24;
    price->bold = true;
    price->wrap = false;
    // The coin covers y 2 to 38 and the price line -35 to -1, so the two don't touch.
    return {button, price, Icon(button->gameObject(), coinName, coin, {0, 20, 0}, 36)};
}

Button* CloseButton(GameObject* parent, Vec3 pos) {
    Button* b = MakeButton(parent, "btnClose", "", pos, {88, 88}, palette::kSteel);
    Icon(b->gameObject(), "icon", "Icon/Button/close", {}, 56);
    return b;
}

TweenScale* PopIn(GameObject* o, PopInStyle style) {
    auto* pop = o->AddComponent<TweenScale>();
    pop->from = {style.from, style.from, 1};
    pop->to = Vec3::One();
    pop->duration = style.duration;
    pop->delay = style.delay;
    pop->ease = Ease::BackOut;
    // At the default 0.8 a panel 600 wide starts out 480 wide; z stays 1 throughout.
    o->localScale = pop->from;
    return pop;
}

Image* Cover(GameObject* parent, Vec3 pos) {
    // A plain rectangle, because the default rounded shape would leave the canvas corners
    // uncovered.
    return MakeImage(parent, "cover", pos, {720, 1280}, {0, 0, 0, 0.6f}, ImageShape::Rectangle);
}

// Only the panel is scaled by the pop-in. The cover is its sibling, not its parent, so it has its
// full size from the first frame.
Modal ModalPanel(GameObject* root, Vec2 size, ModalStyle style) {
    Cover(root, style.coverPos);
    GameObject* panel = Panel(root, "panel", style.panelPos, size, style.border)->gameObject();
    return {panel, PopIn(panel)};
}

// Builds the chain `o` > `mover` > "content" > `entries`. ListIn hands the returned rect and
// entries parent to the list, which places its slots there.
ScrollContent ScrollView(GameObject* o, Vec2 size, bool vertical, const char* mover, const char* entries) {
    auto* view = o->AddComponent<ScrollArea>();
    view->size = size;
    view->color = {0, 0, 0, 0};
    view->vertical = vertical;
    // Half the view's size puts the origin on the starting edge: a sideways view 690 wide has its
    // mover at x -345, and a vertical one 400 high at y 200.
    GameObject* moved = MakeObject(o, mover, vertical ? Vec3{0, size.y / 2, 0} : Vec3{-size.x / 2, 0, 0});
    GameObject* content = MakeObject(moved, "content");
    auto* rect = content->AddComponent<RectTransform>();
    rect->size = size;
    // Two different objects: `content` is what scrolling moves, `contentRect` the size of what it
    // holds.
    view->content = moved;
    view->contentRect = rect;
    return {rect, MakeObject(content, entries)};
}

GameObject* MakeUiRoot(Engine& engine) {
    GameObject* root = engine.CreateObject("UIRoot");
    root->SetTag("AttachUI");
    // Placed at z 10 to lie behind the interface, since pieces in front use smaller z values.
    MakeShape(root, "background", {0, 0, 10}, {720, 1280}, palette::kBackground, ImageShape::Rectangle);
    return root;
}

}  // namespace anvil::kit
