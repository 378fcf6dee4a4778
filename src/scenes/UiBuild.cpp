// House-style widget helpers.
#include "scenes/UiBuild.h"

namespace anvil::ui {

using namespace platform;

// The object is made in the current engine, so one has to be current before a builder runs. `pos`
// is relative to the parent.
GameObject* MakeObject(GameObject* parent, const std::string& name, Vec3 pos) {
    GameObject* o = Engine::Current().CreateObject(name, parent);
    o->localPosition = pos;
    return o;
}

Image* MakeImage(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, Color color, ImageShape shape) {
    auto* img = MakeObject(parent, name, pos)->AddComponent<Image>();
    img->size = size;
    img->color = color;
    img->shape = shape;
    return img;
}

Text* MakeText(GameObject* parent, const std::string& name, const std::string& text, Vec3 pos, Vec2 size,
               int fontSize, Color color) {
    auto* t = MakeObject(parent, name, pos)->AddComponent<Text>();
    t->text = text;
    t->size = size;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

// The background image and the button share one object, and the label is its child, 16 narrower
// and 8 lower: a 250 by 96 button gets a 234 by 88 caption.
Button* MakeButton(GameObject* parent, const std::string& name, const std::string& caption, Vec3 pos, Vec2 size,
                   Color color) {
    Image* bg = MakeImage(parent, name, pos, size, color);
    auto* btn = bg->gameObject()->AddComponent<Button>();
    MakeText(bg->gameObject(), "text", caption, {}, {size.x - 16, size.y - 8}, 28);
    return btn;
}

GameObject* MakeUiRoot(Engine& engine) {
    GameObject* root = engine.CreateObject("UIRoot");
    root->SetTag("AttachUI");
    // At z 10 the background lies behind widgets placed around z 0, and it lets touches through.
    auto* bg = MakeImage(root, "background", {0, 0, 10}, {720, 1280}, palette::kBackground, ImageShape::Rectangle);
    bg->raycastTarget = false;
    return root;
}

}  // namespace anvil::ui
