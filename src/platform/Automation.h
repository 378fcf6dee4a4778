// The automation script: drives a run headless from a text of commands, one per line, and
// prints what it is asked about. Paths name objects by their names joined with "/".
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace platform {

class Runtime;
class GameObject;
class Engine;

struct AutomationHooks {
    // Text form of the management saved under a key; nothing when none is registered.
    std::function<std::optional<std::string>(const std::string& key)> state;
    // Writes the current frame to a PNG; returns an error text, empty on success.
    std::function<std::string(const std::string& file)> screenshot;
    // Extra commands added by the game ("store-buy SKU" ...): return false when unknown;
    // set `error` to fail the line.
    std::function<bool(const std::string& command, const std::string& args, std::string& output,
                       std::string& error)>
        extra;
};

// Finds an object: "a/b/c" from a root of the scene or a kept root; "*/a/b" anywhere, each name
// somewhere below the one before it. Hidden objects are found too.
GameObject* FindPath(const Engine& engine, const std::string& path);

// Writes `\n` for newlines so a text is one line.
std::string OneLine(const std::string& text);

class ScriptRunner {
public:
    ScriptRunner(Runtime& runtime, AutomationHooks hooks, std::ostream& out, std::ostream& err);
    // Runs until the end or `quit`. 0 on success; 1 with a message naming the line on failure.
    // Either way the save points of the run are on disk when it returns.
    int Run(std::istream& script);
    // One command; false with `error` set when it fails. `quit` is reported through `quit`.
    bool Execute(const std::string& line, std::string& error, bool& quit);

private:
    Runtime& m_rt;
    AutomationHooks m_hooks;
    std::ostream& m_out;
    std::ostream& m_err;

    void PrintTree(const GameObject* obj, int depth);
};

}  // namespace platform
