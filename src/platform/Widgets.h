// The widget model: state the backends draw and the input dispatcher hits. Positions are canvas
// units (720 x 1280, origin at the centre, y up); a widget's rectangle is centred on its object.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"

namespace platform {

struct Sprite;
class Engine;

class Widget : public Component {
public:
    Vec2 size{100, 100};
    Color color = Color::White();
    bool raycastTarget = true;  // takes touches (and so blocks what lies behind it)

    // Centre and size on the canvas, after the parents' positions and scales.
    Rect WorldRect() const;
    // Product of this object's and its parents' alpha multipliers (CanvasGroup-like fades).
    float WorldAlpha() const;
};

// Multiplies the alpha of every widget below it.
class AlphaGroup : public Component {
public:
    float alpha = 1;
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

class Text : public Widget {
public:
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 28;
    TextAlign alignment = TextAlign::Center;
    TextVAlign verticalAlignment = TextVAlign::Middle;
    bool wrap = true;  // wrap at the width; lines that still do not fit shrink
    bool bold = false;
};

enum class FillMethod { Horizontal, Vertical, Radial360 };
enum class ImageShape { Rectangle, RoundedRect, Circle };

class Image : public Widget {
public:
    std::shared_ptr<const Sprite> sprite;  // none: a flat shape in `color`
    ImageShape shape = ImageShape::Rectangle;
    float cornerRadius = 16;
    float borderWidth = 0;
    Color borderColor = Color::FromHex("#3A3340");
    float fillAmount = 1;  // 0..1 of the picture shown, along fillMethod
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = true;
};

// Flat-shaded triangles in the object's own space (x right, y up, z away from the viewer),
// turned by the object's rotation and seen straight on: simple 3D shapes such as dice or a
// turning anvil. Faces are wound counter-clockwise as seen from outside; faces turned away are
// not drawn, the others far to near. The widget's colour multiplies the faces' colours.
class Mesh : public Widget {
public:
    struct Face {
        Vec3 a, b, c;
        Color color;
    };
    Mesh() { raycastTarget = false; }
    std::vector<Face> faces;
    bool lit = true;  // shade each face by its angle to a light above and to the left

    void AddTriangle(Vec3 a, Vec3 b, Vec3 c, Color faceColor);
    // Four corners in order around the face.
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color faceColor);
    // An axis-aligned box; `faceColors` front, back, left, right, top, bottom (one colour for all
    // when only one is given).
    void AddBox(Vec3 centre, Vec3 extent, std::initializer_list<Color> faceColors);
};

// A pressable control. Its hit area is the Widget on the same object, or the first one below it.
class Selectable : public Component {
public:
    bool interactable() const { return m_interactable; }
    virtual void SetInteractable(bool on) { m_interactable = on; }
    bool pressed() const { return m_pressed; }
    void SetPressed(bool on) { m_pressed = on; }
    // Shown in the hierarchy and interactable.
    bool CanAct() const;
    virtual void Click() = 0;

private:
    bool m_interactable = true;
    bool m_pressed = false;
};

class Button : public Selectable {
public:
    Event<> onClick;
    void Click() override { onClick.Invoke(); }
};

// A one-line text field: committed text plus the input method's composition (Korean, Japanese),
// drawn into `label` with a caret while it has the text focus. At most `maxChars` code points;
// control characters never enter.
class InputField : public Component {
public:
    Text* label = nullptr;
    std::string text;
    std::string composition;
    std::string placeholder;
    size_t maxChars = 16;
    Event<> onSubmit;

    // Takes the engine's text focus: typed text comes here until another field takes it.
    void Focus();
    bool focused() const;
    void Insert(const std::string& utf8);
    void SetComposition(const std::string& utf8);
    void Backspace();
    // Replaces what the field holds (what was typed, tidied up) and shows it.
    void SetText(std::string utf8) {
        text = std::move(utf8);
        Refresh();
    }
    void Refresh();
    void Update(float seconds) override { Refresh(); }
};

class ToggleGroup;

class Toggle : public Selectable {
public:
    Event<bool> onValueChanged;
    ToggleGroup* group = nullptr;
    GameObject* graphic = nullptr;  // shown while on (a check mark, a lit tab)

    bool isOn() const { return m_isOn; }
    // Changing the value notifies listeners unless `notify` is false; a group keeps one on.
    void SetIsOn(bool on, bool notify = true);
    void Click() override;
    void Awake() override;
    void OnDestroy() override;

private:
    bool m_isOn = false;
    void ShowGraphic();
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    std::vector<Toggle*> toggles;
    // Toggles join when they wake or first change, whichever comes first.
    void Join(Toggle* t);
    void NotifyOn(Toggle* on);
    Toggle* ActiveToggle() const;
};

// A size without a picture: the extent of a layout area (list contents, entry parents).
class RectTransform : public Component {
public:
    Vec2 size{0, 0};
};

// A clipped viewport. Drags and the wheel move `content` along one axis from where it rests;
// how far it can go comes from `contentRect` (or `contentSize` when there is none).
class ScrollArea : public Widget {
public:
    GameObject* content = nullptr;
    RectTransform* contentRect = nullptr;
    bool vertical = true;
    Vec2 contentSize{0, 0};

    float scrollOffset() const { return m_offset; }
    void ScrollBy(float delta);
    void SetScrollOffset(float offset);
    float MaxOffset() const;

private:
    float m_offset = 0;
    bool m_restKnown = false;
    Vec3 m_rest;
    void Apply();
};

// Widgets in draw order (far to near; equal depth in tree order), active ones only.
std::vector<Widget*> CollectWidgets(const Engine& engine);

}  // namespace platform
