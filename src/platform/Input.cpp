// Touch dispatch: hit testing, click on release, drag threshold, wheel scrolling, back key.
#include "platform/Input.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"

namespace platform {

// Queues pointer, wheel and back events and turns them into presses, clicks and scrolling when
// Dispatch drains the queue in arrival order. A press picks its control and its scroll area
// through HitTest; later moves and the release work on those remembered targets. Both are weak
// handles, as is the text focus, so an object destroyed in between reads as absent. Text calls
// skip the queue and go straight to the focused field.
void Input::PointerDown(Vec2 p) { m_queue.push_back({Kind::Down, p}); }
void Input::PointerMove(Vec2 p) { m_queue.push_back({Kind::Move, p}); }
void Input::PointerUp(Vec2 p) { m_queue.push_back({Kind::Up, p}); }
void Input::Wheel(Vec2 p, float d) { m_queue.push_back({Kind::Wheel, p, d}); }
void Input::BackKey() { m_queue.push_back({Kind::Back, {}}); }

namespace {
// A list entry scrolled out of its area is not drawn there, so it cannot be touched there.
bool OutsideScrollAreas(const Widget* w, Vec2 p) {
    // Starts at the parent, so an area's own widget is not tested against it. With nested areas
    // the point must lie in every enabled one.
    for (const GameObject* o = w->gameObject()->parent(); o; o = o->parent())
        if (auto* area = o->GetComponent<ScrollArea>();
            area && area->enabled() && !area->WorldRect().Contains(p))
            return true;
    return false;
}
}  // namespace

Widget* Input::HitTest(const Engine& engine, Vec2 p) {
    auto widgets = CollectWidgets(engine);
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->WorldRect().Contains(p) && !OutsideScrollAreas(*it, p)) return *it;
    return nullptr;
}

Selectable* Input::ControlFor(Widget* hit) {
    if (!hit) return nullptr;
    for (GameObject* o = hit->gameObject(); o; o = o->parent())
        if (auto* s = o->GetComponent<Selectable>()) return s;
    return nullptr;
}

namespace {
ScrollArea* ScrollAreaFor(Widget* hit) {
    if (!hit) return nullptr;
    for (GameObject* o = hit->gameObject(); o; o = o->parent())
        if (auto* s = o->GetComponent<ScrollArea>()) return s;
    return nullptr;
}
}  // namespace

void Input::Dispatch(Engine& engine) {
    while (!m_queue.empty()) {
        const Ev ev = m_queue.front();
        m_queue.pop_front();
        m_pos = ev.pos;
        switch (ev.kind) {
            case Kind::Back: m_backDown = true; break;
            case Kind::Down: {
                Widget* hit = HitTest(engine, ev.pos);
                Selectable* s = ControlFor(hit);
                // A nearest control that can't act ends the search: the press gets no target and
                // isn't passed on to a control above it.
                m_pressed = (s && s->CanAct()) ? s : nullptr;
                if (m_pressed) m_pressed->SetPressed(true);
                m_dragTarget = ScrollAreaFor(hit);
                m_held = true;
                m_dragging = false;
                m_pressPos = m_lastPos = ev.pos;
                break;
            }
            case Kind::Move: {
                if (!m_held) break;
                // Measured from the press point in screen pixels: at 2 pixels per unit and a
                // threshold of 10, 5 units is still a press and 6 units a drag. Once set,
                // m_dragging lasts until the next press, so moving back doesn't restore the click.
                if (!m_dragging && (ev.pos - m_pressPos).Length() * pixelsPerUnit > dragThreshold) {
                    m_dragging = true;
                    if (m_pressed) m_pressed->SetPressed(false);
                    m_pressed.Reset();
                }
                if (m_dragging && m_dragTarget) {
                    // Steps from the previous move, not from the press: with moves at 6 and 12
                    // units (1 pixel per unit, threshold 10), the drag starts at 12 and scrolls by
                    // 6.
                    const Vec2 d = ev.pos - m_lastPos;
                    m_dragTarget->ScrollBy(m_dragTarget->vertical ? d.y : -d.x);
                }
                m_lastPos = ev.pos;
                break;
            }
            case Kind::Up: {
                m_held = false;
                Selectable* pressed = m_pressed.Get();
                m_pressed.Reset();
                // Null when no control was pressed, when a drag took the press over, or when the
                // control was destroyed meanwhile.
                if (!pressed) break;
                pressed->SetPressed(false);
                if (m_dragging) break;
                // A click needs the release over the same control, still able to act.
                if (ControlFor(HitTest(engine, ev.pos)) == pressed && pressed->CanAct()) pressed->Click();
                break;
            }
            case Kind::Wheel: {
                if (ScrollArea* s = ScrollAreaFor(HitTest(engine, ev.pos))) s->ScrollBy(ev.delta);
                break;
            }
        }
    }
}

// A null field clears the focus.
void Input::SetTextFocus(InputField* field) { m_textFocus = field; }

void Input::TextInput(const std::string& utf8) {
    if (InputField* f = m_textFocus.Get()) f->Insert(utf8);
}

void Input::TextEditing(const std::string& utf8) {
    if (InputField* f = m_textFocus.Get()) f->SetComposition(utf8);
}

void Input::TextBackspace() {
    if (InputField* f = m_textFocus.Get()) f->Backspace();
}

void Input::TextSubmit() {
    if (InputField* f = m_textFocus.Get()) f->onSubmit.Invoke();
}

}  // namespace platform
