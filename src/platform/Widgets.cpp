// Widget geometry, toggles and groups, scroll areas, and the draw order.
#include "platform/Widgets.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Utf8.h"

namespace platform {

// Works out where widgets sit and how faded they are, keeps toggle groups consistent, scrolls
// content, builds meshes and edits text fields. Toggles and their group call each other: a toggle
// that goes on tells the group, which switches the others off through the same setter. Scrolling
// and text editing change their state first and then push it to the content object or label.
// CollectWidgets walks the live object tree and returns raw pointers in drawing order.
Rect Widget::WorldRect() const {
    const Vec3 p = gameObject()->WorldPosition();
    const Vec3 s = gameObject()->WorldScale();
    return {p.x, p.y, size.x * std::abs(s.x), size.y * std::abs(s.y)};
}

// Starts at the widget's own object and climbs to the root, so a group on the same object counts
// too. Colour alpha 0.5 under groups of 0.5 and 0.8 gives 0.2.
float Widget::WorldAlpha() const {
    float a = color.a;
    for (const GameObject* o = gameObject(); o; o = o->parent())
        if (auto* g = o->GetComponent<AlphaGroup>()) a *= g->alpha;
    return a;
}

bool Selectable::CanAct() const { return m_interactable && isActiveAndEnabled(); }

void Toggle::Awake() {
    if (group) {
        group->Join(this);
        // A toggle can be switched on before its group is assigned; announcing it here turns the
        // others off.
        if (m_isOn) group->NotifyOn(this);
    }
    ShowGraphic();
}

void Toggle::OnDestroy() {
    // The group holds raw pointers, so a toggle must leave the list before it goes away.
    if (group && group->IsAlive()) std::erase(group->toggles, this);
}

void Toggle::ShowGraphic() {
    if (graphic) graphic->SetActive(m_isOn);
}

void Toggle::SetIsOn(bool on, bool notify) {
    // Joining comes first so that ActiveToggle counts this toggle in the check below.
    if (group) group->Join(this);
    if (!on && group && !group->allowSwitchOff && m_isOn && group->ActiveToggle() == this) {
        // The last toggle on in a group stays on.
        return;
    }
    if (m_isOn == on) return;
    // Must be set before NotifyOn. With A on and B going on, both are on when A is told to go off,
    // so ActiveToggle returns null and A may switch off; otherwise A would refuse as the last one
    // on.
    m_isOn = on;
    ShowGraphic();
    if (on && group) group->NotifyOn(this);
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::Click() {
    // Pressing the lit toggle does nothing here, whereas SetIsOn refuses only when it is the sole
    // one on.
    if (group && m_isOn && !group->allowSwitchOff) return;
    SetIsOn(!m_isOn);
}

void ToggleGroup::Join(Toggle* t) {
    if (std::find(toggles.begin(), toggles.end(), t) == toggles.end()) toggles.push_back(t);
}

void ToggleGroup::NotifyOn(Toggle* on) {
    // Iterates over a copy because listeners run inside the loop and may make another toggle join,
    // which can reallocate the list.
    for (Toggle* t : std::vector<Toggle*>(toggles))
        if (t != on && t->isOn()) t->SetIsOn(false);  // allowed: `on` is now the one lit
}

Toggle* ToggleGroup::ActiveToggle() const {
    Toggle* found = nullptr;
    int count = 0;
    for (Toggle* t : toggles)
        if (t->isOn()) {
            found = t;
            ++count;
        }
    // With two on (during a switch) neither is "the last one".
    return count == 1 ? found : nullptr;
}

float ScrollArea::MaxOffset() const {
    const Vec2 c = contentRect ? contentRect->size : contentSize;
    // Content 1000 high in a viewport of 600 can move 400; shorter content gives 0, which also
    // keeps the clamp's bounds in order.
    return std::max(0.0f, vertical ? c.y - size.y : c.x - size.x);
}

void ScrollArea::ScrollBy(float delta) { SetScrollOffset(m_offset + delta); }

void ScrollArea::SetScrollOffset(float offset) {
    m_offset = std::clamp(offset, 0.0f, MaxOffset());
    Apply();
}

void ScrollArea::Apply() {
    if (!content) return;
    if (!m_restKnown) {
        // The rest position is taken once, on the first scroll with content set. Later offsets are
        // added to it rather than to the current position, so they don't accumulate.
        m_rest = content->localPosition;
        m_restKnown = true;
    }
    // Scrolling down a column lifts the content; scrolling along a row moves it left.
    content->localPosition = vertical ? m_rest + Vec3{0, m_offset, 0} : m_rest - Vec3{m_offset, 0, 0};
}

void Mesh::AddTriangle(Vec3 a, Vec3 b, Vec3 c, Color faceColor) { faces.push_back({a, b, c, faceColor}); }

// Splits along the a-c diagonal; both triangles keep the winding of the four corners.
void Mesh::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color faceColor) {
    AddTriangle(a, b, c, faceColor);
    AddTriangle(a, c, d, faceColor);
}

void Mesh::AddBox(Vec3 centre, Vec3 extent, std::initializer_list<Color> faceColors) {
    std::vector<Color> colors(faceColors);
    if (colors.empty()) colors.push_back(Color::White());
    // Faces without a colour of their own take the first: with two given, only the back gets the
    // second.
    auto color = [&](size_t i) { return colors[i < colors.size() ? i : 0]; };
    // The extent is the full edge length, so 2 puts corners 1 either side of the centre.
    const Vec3 h = extent * 0.5f;
    auto p = [&](float sx, float sy, float sz) { return centre + Vec3{sx * h.x, sy * h.y, sz * h.z}; };
    // Counter-clockwise as seen from outside each face (z grows away from the viewer).
    AddQuad(p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1), color(0));  // front (z-)
    AddQuad(p(1, -1, 1), p(-1, -1, 1), p(-1, 1, 1), p(1, 1, 1), color(1));      // back (z+)
    AddQuad(p(-1, -1, 1), p(-1, -1, -1), p(-1, 1, -1), p(-1, 1, 1), color(2));  // left (x-)
    AddQuad(p(1, -1, -1), p(1, -1, 1), p(1, 1, 1), p(1, 1, -1), color(3));      // right (x+)
    AddQuad(p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1), color(4));      // top (y+)
    AddQuad(p(-1, -1, 1), p(1, -1, 1), p(1, -1, -1), p(-1, -1, -1), color(5));  // bottom (y-)
}

std::vector<Widget*> CollectWidgets(const Engine& engine) {
    struct Entry {
        Widget* w;
        float z;
        size_t order;
    };
    std::vector<Entry> entries;
    size_t order = 0;
    std::vector<const GameObject*> stack;
    auto visit = [&](auto&& self, const GameObject* o, float z) -> void {
        // Returning here drops the whole subtree, while a disabled widget below hides only itself.
        if (!o->activeInHierarchy() || o->destroyPending()) return;
        const float wz = z + o->localPosition.z;
        for (auto& c : o->components())
            if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->enabled() && w->IsAlive())
                entries.push_back({w, wz, order++});
        // Children follow their parent, and the stable sort keeps that order at equal depth, so
        // they draw over it.
        for (size_t i = 0; i < o->childCount(); ++i) self(self, o->child(i), wz);
    };
    engine.ForEachRoot([&](GameObject* r) { visit(visit, r, 0.0f); });
    // Smaller z is nearer the viewer, so it draws later.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.z > b.z; });
    std::vector<Widget*> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(e.w);
    return out;
}

// ---- the text field

namespace {

// Code points of valid UTF-8, or nothing (with `out` untouched) for broken text.
bool SplitUtf8(const std::string& s, std::vector<std::string>& out) {
    std::vector<std::string> pieces;
    for (size_t i = 0; i < s.size();) {
        const utf8::Decoded d = utf8::Next(s, i);
        if (!d.valid) return false;
        pieces.push_back(s.substr(i, d.length));
        i += d.length;
    }
    out = std::move(pieces);
    return true;
}

bool IsControl(const std::string& cp) {
    // Unsigned, since a signed char would make bytes from 0x80 up negative and break both
    // comparisons.
    const auto c = static_cast<unsigned char>(cp[0]);
    if (cp.size() == 1) return c < 0x20 || c == 0x7F;
    // U+0080..U+009F are C2 80..C2 9F.
    return cp.size() == 2 && c == 0xC2 && static_cast<unsigned char>(cp[1]) <= 0x9F;
}

}  // namespace

void InputField::Focus() { engine().input().SetTextFocus(this); }

bool InputField::focused() const { return engine().input().textFocus() == this; }

void InputField::Insert(const std::string& utf8) {
    std::vector<std::string> have, add;
    // Broken text on either side leaves the field and its composition unchanged.
    if (!SplitUtf8(text, have) || !SplitUtf8(utf8, add)) return;
    for (const std::string& cp : add) {
        // Counts code points, not bytes: with 15 held and a limit of 16, "ab" adds only "a".
        // Skipped control characters use no room.
        if (have.size() >= maxChars) break;
        if (IsControl(cp)) continue;
        have.push_back(cp);
        text += cp;
    }
    composition.clear();
    Refresh();
}

void InputField::SetComposition(const std::string& utf8) {
    std::vector<std::string> pieces;
    composition = SplitUtf8(utf8, pieces) ? utf8 : std::string();
    Refresh();
}

void InputField::Backspace() {
    std::vector<std::string> have;
    if (!SplitUtf8(text, have) || have.empty()) return;
    // Removes all bytes of the last code point, three for a Hangul syllable, so the text stays
    // valid UTF-8.
    text.resize(text.size() - have.back().size());
    Refresh();
}

// Also runs on every Update, which makes the caret follow focus changes; anything else written to
// the label's text is overwritten.
void InputField::Refresh() {
    if (!label) return;
    if (text.empty() && composition.empty()) {
        label->text = placeholder + (focused() ? "|" : "");
        return;
    }
    label->text = text + composition + (focused() ? "|" : "");
}

}  // namespace platform
