// Input dispatcher: touches (press, move, release) on canvas coordinates, the back key and the
// wheel. A release on the control that was pressed clicks it; a move beyond the drag threshold
// turns the press into a drag of the scroll area below it.
#pragma once

#include <deque>

#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {

class Engine;
class Selectable;
class ScrollArea;
class Widget;
class InputField;

class Input {
public:
    // Distance in screen pixels a press may move before it counts as a drag.
    float dragThreshold = 10;
    // Screen pixels per canvas unit (the backend sets it from the window; 1 headless).
    float pixelsPerUnit = 1;
    // Width of the screen in pixels (the canvas width headless).
    float screenWidthPixels = 720;

    // Queue events; they are handled at the start of the next frame's update.
    void PointerDown(Vec2 canvasPos);
    void PointerMove(Vec2 canvasPos);
    void PointerUp(Vec2 canvasPos);
    void Wheel(Vec2 canvasPos, float delta);
    void BackKey();
    // Text typed (committed), the input method's composition so far, and the editing keys; they
    // go to the field with the text focus at once (nothing without one).
    void TextInput(const std::string& utf8);
    void TextEditing(const std::string& utf8);
    void TextBackspace();
    void TextSubmit();
    void SetTextFocus(InputField* field);
    InputField* textFocus() const { return m_textFocus.Get(); }

    // True during the frame after the back key was pressed.
    bool GetBackKeyDown() const { return m_backDown; }
    bool pointerHeld() const { return m_held; }
    Vec2 pointerPosition() const { return m_pos; }

    // The front-most widget that takes touches at the point, or none.
    static Widget* HitTest(const Engine& engine, Vec2 canvasPos);
    // The control that acts for a hit widget: the nearest Selectable on it or above it.
    static Selectable* ControlFor(Widget* hit);

    void Dispatch(Engine& engine);
    void EndFrame() { m_backDown = false; }

private:
    enum class Kind { Down, Move, Up, Wheel, Back };
    struct Ev {
        Kind kind;
        Vec2 pos;
        float delta = 0;
    };
    std::deque<Ev> m_queue;
    bool m_backDown = false;
    bool m_held = false;
    bool m_dragging = false;
    Vec2 m_pos, m_pressPos, m_lastPos;
    Weak<Selectable> m_pressed;
    Weak<ScrollArea> m_dragTarget;
    Weak<InputField> m_textFocus;
};

}  // namespace platform
