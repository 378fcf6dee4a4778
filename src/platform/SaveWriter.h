// SaveWriter: the game's files written off the frame, as save points. A save point is a set of
// whole files of the data folder that become visible together: each is written to a temporary
// "<name>.tmp-PID-N" and synced, then a small journal naming them is put in place, then the
// temporaries are renamed over their files and the journal goes. A start finishes a set whose
// journal is in place and drops one whose journal is not (RecoverSaveSets), so after a crash at
// any moment the folder holds every file of a set or none of them.
//
// One worker thread commits the sets strictly in the order they are handed over. The frame loop
// stages files during a frame and hands the set over at its end without waiting; quitting waits
// for the queue. A set that fails is kept and written again with the next one, never dropped.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/FileUtil.h"

namespace platform {

// One file of a set: a plain file name inside the set's folder, and its whole new content.
struct SaveFile {
    std::string name;
    std::string bytes;
};

// Called before each step of a commit with its name ("write GameData.bytes", "sync GameData.bytes",
// "journal", "sync folder", "rename GameData.bytes", ...). A non-empty answer fails that step
// with the answer as its reason. Tests stop or fail a save at any step with it.
using CommitProbe = std::function<std::string(std::string_view step)>;

// What a commit did. On failure `file` names the file (or the journal) whose step failed.
struct CommitResult {
    bool ok = true;
    std::string file;
    std::string error;
    explicit operator bool() const { return ok; }
};

// Writes one set on the calling thread. A set of one file is a plain atomic write. When it fails
// before the journal is in place nothing visible has changed and its temporaries are removed.
CommitResult CommitSaveSet(const std::filesystem::path& folder, const std::vector<SaveFile>& files,
                           const CommitProbe& probe = {});

// The journal of a set in `folder`, and its text.
inline constexpr const char* kSaveJournal = "savepoint.journal";
struct SaveJournalEntry {
    std::string temporary, name;
    uint64_t size = 0, hash = 0;
};
std::string WriteSaveJournal(const std::vector<SaveJournalEntry>& entries);
// Nothing when the text is not a whole journal (outside bytes: every count and name is checked).
std::optional<std::vector<SaveJournalEntry>> ReadSaveJournal(std::string_view text);
// The content check the journal carries for each file.
uint64_t SaveFileHash(std::string_view bytes);
// "<name>.tmp-<digits>-<digits>", the temporaries of every atomic write.
bool IsTemporaryName(std::string_view fileName);

// What a start found of an interrupted save.
struct SaveRecovery {
    int finished = 0;      // files of an interrupted set put in place
    bool dropped = false;  // a set whose journal could not be trusted was left out as a whole
    int removed = 0;       // temporaries of killed saves removed
    std::string problem;   // why a set was dropped or only partly finished
};
// Run at start, before any file of the folder is read: finishes or drops an interrupted set and
// removes every temporary left by a killed save. Logs one line for each thing it did.
SaveRecovery RecoverSaveSets(const std::filesystem::path& folder);

class SaveWriter {
public:
    // What became of one commit, reported on the main thread (TakeOutcomes).
    struct Outcome {
        bool ok = true;
        std::string file;   // on failure: the file whose step failed
        std::string error;  // on failure: the system's reason
    };

    // Without `worker` (a build without threads: the browser's) the sets are written on the main
    // thread at the end of the frame that handed them over, between frames.
    explicit SaveWriter(std::filesystem::path folder, bool worker = true);
    // Finish, if it has not run, and the worker stops.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }

    // ---- main thread
    // Adds a file of the data folder to the save point being collected. A file staged again
    // takes its new bytes and keeps its place.
    void Stage(std::string name, std::string bytes);
    // The same for a file whose bytes are made when the save point is handed over (Commit,
    // TakeStaged): a store staged after each of many changes in one frame is encoded once, as it
    // stands at the hand-over. Staging it again either way keeps its place. `make` must stay
    // callable until then, or its owner settles the file first.
    void StageLater(std::string name, std::function<std::string()> make);
    // Makes the bytes of a file staged for later now (its maker is going away).
    void Settle(const std::string& name);
    bool HasStaged() const { return !m_staged.empty(); }
    // The save point collected so far, taken away (a forked child commits it itself).
    std::vector<SaveFile> TakeStaged();
    // Hands the save point collected so far to the worker; never waits for the disk.
    void Commit();
    // Commit, then wait until every save point handed over is written or has failed (a failed
    // one waits for the next save point). Only quitting, a scene change and the automation's
    // readers wait; the frame never does.
    void Flush();
    // The end of the run: hands over what is staged and waits for the queue; a save point that
    // failed is tried once more, and logged when it still cannot be written (false then).
    bool Finish();
    // Nothing waiting and nothing being written.
    bool Idle() const;
    // Commits finished since the last call, in order.
    std::vector<Outcome> TakeOutcomes();
    // Each commit asks the probe before each of its steps (tests; runs on the worker thread).
    void SetProbe(CommitProbe probe);
    // The end of a frame: Commit, then the outcomes to `onOutcome`.
    void EndFrame();
    // Told of each finished commit on the main thread, at the end of a frame.
    std::function<void(const Outcome&)> onOutcome;

private:
    std::filesystem::path m_folder;
    std::vector<SaveFile> m_staged;  // main thread only
    // Files of m_staged whose bytes are still to be made, by name (main thread only).
    std::vector<std::pair<std::string, std::function<std::string()>>> m_later;

    mutable std::mutex m_lock;
    std::condition_variable m_wake, m_done;
    std::deque<std::vector<SaveFile>> m_queue;
    std::vector<SaveFile> m_retry;  // a set that failed, written again with the next one
    bool m_retryNow = false;
    bool m_busy = false;
    bool m_stop = false;
    std::optional<bool> m_finished;  // what Finish found
    std::vector<Outcome> m_outcomes;
    CommitProbe m_probe;
    std::thread m_thread;  // started on the first commit
    bool m_worker = true;

    void Run();
    // Makes the bytes of every file staged for later.
    void MakeLater();
    void WriteHere();  // without a worker: writes what waits, on the calling thread
};

}  // namespace platform
