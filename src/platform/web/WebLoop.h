// What only the browser has: the frame loop handed to it, the data folder kept in IndexedDB,
// the page's visibility, its clipboard and the console the automation prints to.
#pragma once

#include <functional>
#include <string>

namespace platform::web {

// Hands `frame` to the browser, called once per display frame (requestAnimationFrame) until it
// returns false. Returns at once: the browser runs the loop.
void RunMainLoop(std::function<bool()> frame);

// The seconds between calls of the loop's frame: at the display's rate (requestAnimationFrame)
// for a turn of 1/60 s or less; for a slower one (the idle game), a timer, so that the page is not
// woken at every display frame only to be told to wait.
void SetFrameInterval(double seconds);

// Writes what the data folder holds now to IndexedDB (the page mounted it there before the game
// started); `done` runs when the browser has stored it. Syncs asked for during one are merged
// into one more after it.
void SyncDataFolder(std::function<void()> done = {});

// Puts the text on the page's clipboard; false when the browser refused it at once.
bool CopyToClipboard(const std::string& text);

// A line on the browser's console.
void ConsoleLine(const std::string& line);

// The page's address: its origin ("http://127.0.0.1:8088") and one query parameter.
std::string PageOrigin();
std::string QueryParameter(const std::string& name);

}  // namespace platform::web
