// Script commands, object paths and the tree printer.
#include "platform/Automation.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Runtime.h"
#include "platform/Widgets.h"

namespace platform {

namespace {

// Runs a text script against the game, one command per line, and reports the first line that
// fails. Run feeds each line to Execute, which strips the comment, cuts off the command word and
// works through a chain of comparisons; a false return carries its message in the error argument.
// Commands that act on an object resolve its path through FindPath, then look for a label or
// control on it or below it. Game time moves only where a command runs frames, so the order of the
// script lines decides what later commands see.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// First object in tree order that ends a chain matching names[k..] downwards.
GameObject* MatchBelow(GameObject* o, const std::vector<std::string>& names, size_t k) {
    // An object waiting to be destroyed hides its whole subtree from the search.
    if (o->destroyPending()) return nullptr;
    if (o->name() == names[k]) {
        if (k + 1 == names.size()) return o;
        // The names need not be direct parent and child: with A > B > C in the tree, "A/C" still
        // finds C. k is a copy, so the step forward counts only below this object and its siblings
        // still look for the earlier name.
        ++k;
    }
    for (size_t i = 0; i < o->childCount(); ++i)
        if (auto* f = MatchBelow(o->child(i), names, k)) return f;
    return nullptr;
}

Text* LabelAt(GameObject* o) {
    if (auto* t = o->GetComponent<Text>()) return t;
    return o->GetComponentInChildren<Text>(true);
}

Selectable* ControlAt(GameObject* o) {
    if (auto* s = o->GetComponent<Selectable>()) return s;
    return o->GetComponentInChildren<Selectable>(true);
}

bool ParseInt64(const std::string& s, int64_t& v) {
    // The whole string has to be the number: "12x" stops at the x and is refused, as are an empty
    // string and a leading plus sign.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseDouble(const std::string& s, double& v) {
    // stod throws on text with no number and on values out of range; both become a plain false
    // here. It also reads "inf" and "nan", which the finite check turns away.
    try {
        size_t used = 0;
        v = std::stod(s, &used);
        return used == s.size() && std::isfinite(v);
    } catch (const std::exception&) {
        return false;
    }
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    // A non-blank character is known to exist by now, so this search cannot fail. Including the
    // carriage return lets scripts with Windows line ends work.
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// A "#" at the start or after a blank begins a comment.
std::string StripComment(const std::string& line) {
    // A "#" inside a word is kept, so "tap Menu/Item#2 # open it" becomes "tap Menu/Item#2 ".
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

}  // namespace

GameObject* FindPath(const Engine& engine, const std::string& path) {
    if (path.empty()) return nullptr;
    auto names = Split(path);
    // Refuses leading, trailing and doubled slashes, each of which leaves an empty part, as in
    // "A//B".
    for (auto& n : names)
        if (n.empty()) return nullptr;
    GameObject* found = nullptr;
    // A leading "*" lets the rest of the path start at any depth under any root; alone it names
    // nothing. Elsewhere in a path it is an ordinary name.
    if (names[0] == "*") {
        names.erase(names.begin());
        if (names.empty()) return nullptr;
        engine.ForEachRoot([&](GameObject* r) {
            if (!found) found = MatchBelow(r, names, 0);
        });
        return found;
    }
    engine.ForEachRoot([&](GameObject* r) {
        // Several roots may share a name. When the rest of the path fails under one of them, found
        // stays null and the next root gets its turn; after a hit the remaining roots are passed
        // over.
        if (found || r->destroyPending() || r->name() != names[0]) return;
        GameObject* cur = r;
        for (size_t i = 1; i < names.size() && cur; ++i) cur = cur->FindChild(names[i]);
        found = cur;
    });
    return found;
}

// Gives each text a single-line form, so printed output stays one line per answer and a script
// line can spell out a label of several lines. Carriage returns vanish, and existing backslashes
// are not escaped.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

ScriptRunner::ScriptRunner(Runtime& runtime, AutomationHooks hooks, std::ostream& out, std::ostream& err)
    : m_rt(runtime), m_hooks(std::move(hooks)), m_out(out), m_err(err) {}

// Returns 0 when the script ends or quits and 1 at the first failing line, after which nothing
// more is run. Blank and comment lines count towards the reported line number.
int ScriptRunner::Run(std::istream& script) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        std::string error;
        bool quit = false;
        if (!Execute(line, error, quit)) {
            // A failed script also leaves its saves written, and its output goes out ahead of the
            // error message.
            m_rt.saveWriter().Flush();
            m_out.flush();
            m_err << "script line " << number << ": " << error << "\n";
            return 1;
        }
        // The game asked to end (its quit question): stop as `quit` does.
        if (quit || m_rt.engine().quitRequested()) break;
    }
    // Whoever reads the data folder after the script finds every save point of it there.
    m_rt.saveWriter().Flush();
    m_out.flush();
    return 0;
}

void ScriptRunner::PrintTree(const GameObject* o, int depth) {
    // Objects about to be destroyed are left out with their children, matching what FindPath can
    // reach. Inactive ones are printed and marked, since paths can still name them.
    if (o->destroyPending()) return;
    m_out << std::string(static_cast<size_t>(depth) * 2, ' ') << o->name();
    if (!o->activeSelf()) m_out << " [inactive]";
    if (auto* t = o->GetComponent<Text>()) m_out << " \"" << OneLine(t->text) << "\"";
    if (auto* s = o->GetComponent<Selectable>()) {
        if (auto* tg = dynamic_cast<Toggle*>(s)) m_out << (tg->isOn() ? " (on)" : " (off)");
        if (!s->interactable()) m_out << " (disabled)";
    }
    m_out << "\n";
    for (size_t i = 0; i < o->childCount(); ++i) PrintTree(o->child(i), depth + 1);
}

bool ScriptRunner::Execute(const std::string& rawLine, std::string& error, bool& quit) {
    const std::string line = Trim(StripComment(rawLine));
    if (line.empty()) return true;
    const size_t sp = line.find_first_of(" \t");
    const std::string cmd = line.substr(0, sp);
    const std::string args = sp == std::string::npos ? "" : Trim(line.substr(sp + 1));
    // First argument (a path) and the rest of the line.
    const size_t asp = args.find_first_of(" \t");
    const std::string arg0 = args.substr(0, asp);
    const std::string rest = asp == std::string::npos ? "" : Trim(args.substr(asp + 1));
    Engine& engine = m_rt.engine();

    auto needObject = [&](GameObject*& o) {
        if (arg0.empty()) {
            error = cmd + ": a path is needed";
            return false;
        }
        o = FindPath(engine, arg0);
        if (!o) error = cmd + ": no object at " + arg0;
        return o != nullptr;
    };
    // The button or toggle at the path (on the object or below it).
    auto needControl = [&](Selectable*& s) {
        GameObject* o;
        if (!needObject(o)) return false;
        s = ControlAt(o);
        if (!s) error = cmd + ": no button or toggle at " + arg0;
        return s != nullptr;
    };

    // One day of game time at the most per command: more would run for hours or overflow.
    constexpr double kMostSeconds = 86400;
    constexpr double kNetWaitSeconds = 10;
    constexpr int64_t kMostFrames = 86400 * 60;
    // An amount from 0 to `most` read from the arguments by `parse`; otherwise the error names
    // what was expected, or the limit (`mostText`).
    auto needUpTo = [&](auto& value, auto parse, auto most, const char* what, const std::string& mostText) {
        if (!parse(args, value) || value < 0) {
            error = cmd + ": " + what + " is needed, got '" + args + "'";
            return false;
        }
        if (value > most) {
            error = cmd + ": at most " + mostText + " (one day of game time), got " + args;
            return false;
        }
        return true;
    };
    if (cmd == "frames") {
        int64_t n = 0;
        if (!needUpTo(n, ParseInt64, kMostFrames, "a count of frames", std::to_string(kMostFrames)))
            return false;
        m_rt.RunFrames(static_cast<int>(n));
        return true;
    }
    if (cmd == "wait") {
        double s = 0;
        if (!needUpTo(s, ParseDouble, kMostSeconds, "a number of seconds", "86400 seconds")) return false;
        const double until = engine.time() + s;
        while (engine.time() + 1e-9 < until) m_rt.RunFrames(1);
        return true;
    }
    if (cmd == "clock") {
        if (!args.empty() && args[0] == '+') {
            double s = 0;
            if (!ParseDouble(args.substr(1), s) || s < 0) {
                error = "clock: '+SECONDS' or TICKS expected, got '" + args + "'";
                return false;
            }
            if (s > kMostSeconds) {
                error = "clock: at most +86400 seconds (one day) at a time, got " + args;
                return false;
            }
            m_rt.device().AdvanceClock(s);
            return true;
        }
        int64_t ticks = 0;
        if (!ParseInt64(args, ticks) || ticks < 0) {
            error = "clock: '+SECONDS' or TICKS expected, got '" + args + "'";
            return false;
        }
        if (ticks > Device::kLastTick) {
            error = "clock: at most " + std::to_string(Device::kLastTick) + " ticks (the end of 9999), got " +
                    args;
            return false;
        }
        m_rt.device().SetClock(ticks);
        return true;
    }
    if (cmd == "tap") {
        Selectable* s;
        if (!needControl(s)) return false;
        if (!s->gameObject()->activeInHierarchy()) {
            error = "tap: " + arg0 + " is hidden";
            return false;
        }
        if (!s->CanAct()) {
            error = "tap: " + arg0 + " is not interactable";
            return false;
        }
        // Press where a finger would: the centre of its hit area, if it has one.
        Widget* area = s->gameObject()->GetComponent<Widget>();
        if (!area) area = s->gameObject()->GetComponentInChildren<Widget>();
        if (area && area->raycastTarget) {
            const Rect r = area->WorldRect();
            const Vec2 at{r.x, r.y};
            Widget* hit = Input::HitTest(engine, at);
            if (Input::ControlFor(hit) != s) {
                error = "tap: " + arg0 + " is covered by " +
                        (hit ? hit->gameObject()->name() : std::string("nothing"));
                return false;
            }
            engine.input().PointerDown(at);
            engine.input().PointerUp(at);
            m_rt.RunFrames(1);
        } else {
            s->Click();
        }
        return true;
    }
    if (cmd == "print" || cmd == "expect") {
        GameObject* o;
        if (!needObject(o)) return false;
        Text* t = LabelAt(o);
        if (!t) {
            error = cmd + ": no label at " + arg0;
            return false;
        }
        const std::string shown = OneLine(t->text);
        if (cmd == "print") {
            m_out << shown << "\n";
            return true;
        }
        if (shown != rest) {
            error = "expect: " + arg0 + " reads \"" + shown + "\", expected \"" + rest + "\"";
            return false;
        }
        return true;
    }
    // A question that cannot fail, for scripts that react to what they see.
    if (cmd == "exists") {
        if (arg0.empty()) {
            error = "exists: a path is needed";
            return false;
        }
        m_out << (FindPath(engine, arg0) ? "true" : "false") << "\n";
        return true;
    }
    if (cmd == "visible") {
        GameObject* o;
        if (!needObject(o)) return false;
        m_out << (o->activeInHierarchy() ? "true" : "false") << "\n";
        return true;
    }
    if (cmd == "interactable") {
        Selectable* s;
        if (!needControl(s)) return false;
        m_out << (s->interactable() ? "true" : "false") << "\n";
        return true;
    }
    if (cmd == "tree") {
        if (args.empty()) {
            engine.ForEachRoot([&](GameObject* r) { PrintTree(r, 0); });
            return true;
        }
        GameObject* o;
        if (!needObject(o)) return false;
        PrintTree(o, 0);
        return true;
    }
    if (cmd == "state") {
        if (args.empty()) {
            error = "state: a key is needed";
            return false;
        }
        std::optional<std::string> text = m_hooks.state ? m_hooks.state(args) : std::nullopt;
        if (!text) {
            error = "state: no management is registered under '" + args + "'";
            return false;
        }
        m_out << OneLine(*text) << "\n";
        return true;
    }
    if (cmd == "pref") {
        if (args.empty()) {
            error = "pref: a key is needed";
            return false;
        }
        auto v = m_rt.prefs().Describe(args);
        if (!v) v = m_rt.securePrefs().Describe(args);
        m_out << (v ? OneLine(*v) : std::string("(missing)")) << "\n";
        return true;
    }
    if (cmd == "clipboard") {
        // What the game copied last (headless keeps it here; a window also gave it to the system).
        if (!args.empty()) {
            error = "clipboard: takes no argument, got '" + args + "'";
            return false;
        }
        m_out << OneLine(m_rt.device().clipboardText()) << "\n";
        return true;
    }
    if (cmd == "scene") {
        m_out << engine.activeSceneName() << "\n";
        return true;
    }
    if (cmd == "back") {
        engine.input().BackKey();
        m_rt.RunFrames(1);
        return true;
    }
    if (cmd == "screenshot") {
        if (args.empty()) {
            error = "screenshot: a file name is needed";
            return false;
        }
        if (!m_hooks.screenshot) {
            error = "screenshot: this build has no renderer";
            return false;
        }
        if (auto e = m_hooks.screenshot(args); !e.empty()) {
            error = "screenshot: " + e;
            return false;
        }
        return true;
    }
    if (cmd == "type") {
        // Text as typed on the keyboard (or committed by an input method) into the focused field.
        if (!engine.input().textFocus()) {
            error = "type: no text field has the focus";
            return false;
        }
        engine.input().TextInput(args);
        return true;
    }
    if (cmd == "net-wait") {
        // Headless frames outrun the network: the script waits, in real time, for the replies.
        if (!args.empty()) {
            error = "net-wait: takes no argument, got '" + args + "'";
            return false;
        }
        if (!m_rt.http().WaitIdle(kNetWaitSeconds)) {
            error = "net-wait: " + std::to_string(m_rt.http().InFlight()) +
                    " request(s) still in flight after 10 s";
            return false;
        }
        return true;
    }
    if (cmd == "quit") {
        quit = true;
        return true;
    }
    if (m_hooks.extra) {
        std::string output;
        if (m_hooks.extra(cmd, args, output, error)) {
            if (!error.empty()) return false;
            if (!output.empty()) m_out << output << "\n";
            return true;
        }
    }
    error = "unknown command '" + cmd + "'";
    return false;
}

}  // namespace platform
