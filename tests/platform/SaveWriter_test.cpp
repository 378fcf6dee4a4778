// Save points below the game: a set of files written together, its journal, what a start does
// with an interrupted one, and the writer thread's order, catching up and retries.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/SaveWriter.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace platform;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct Folder : TempFolder {
    Folder() : TempFolder("savewriter") {}
};

// The journal is read back without looking at the files it lists, so the second entry's hash can
// be any number.
std::vector<SaveJournalEntry> TwoFiles() {
    return {{"A.bytes.tmp-12-0", "A.bytes", 3, SaveFileHash("new")}, {"B.bytes.tmp-12-1", "B.bytes", 4, 77}};
}

}  // namespace

TEST(SaveJournal, ReadsBackWhatItWroteAndNothingElse) {
    const std::string text = WriteSaveJournal(TwoFiles());
    const auto back = ReadSaveJournal(text);
    // ASSERT stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[1].temporary, "B.bytes.tmp-12-1");
    EXPECT_EQ((*back)[1].name, "B.bytes");
    EXPECT_EQ((*back)[1].size, 4u);
    EXPECT_EQ((*back)[1].hash, 77u);
    // Any cut of it is not a journal: a torn one is never trusted.
    for (size_t n = 0; n < text.size(); ++n) EXPECT_FALSE(ReadSaveJournal(text.substr(0, n))) << n;
    struct Case {
        const char* what;
        std::vector<SaveJournalEntry> entries;
    } refused[] = {
        {"no file", {}},
        {"a name with a folder", {{"../A.bytes.tmp-1-2", "../A.bytes", 1, 1}}},
        {"a temporary of another file", {{"B.bytes.tmp-1-2", "A.bytes", 1, 1}}},
        {"a temporary that is no temporary", {{"A.bytes.old", "A.bytes", 1, 1}}},
        {"one file twice", {{"A.bytes.tmp-1-2", "A.bytes", 1, 1}, {"A.bytes.tmp-1-3", "A.bytes", 1, 1}}},
    };
    // These journals come from the same writer as the good one, so the fault lies in the entries:
    // the folder in a name, the pairing of temporary and target, or a repeat.
    for (const auto& c : refused) EXPECT_FALSE(ReadSaveJournal(WriteSaveJournal(c.entries))) << c.what;
    std::string flipped = text;
    // The newline in the search skips A.bytes.tmp-12-0 and finds the name where it ends a line.
    // One past its start is the dot, so the name becomes AXbytes.
    flipped[text.find("A.bytes\n") + 1] = 'X';  // the check line no longer matches
    EXPECT_FALSE(ReadSaveJournal(flipped));
}

TEST(SaveJournal, TemporaryNames) {
    for (const char* yes : {"GameData.bytes.tmp-123-0", "prefs.json.tmp-1-99", "savepoint.journal.tmp-7-7"})
        EXPECT_TRUE(IsTemporaryName(yes)) << yes;
    // A temporary name is a name, ".tmp-", a number, a dash and a number, with nothing after it.
    // Here x.tmp-a-1 has a letter in place of the first number, .tmp-1-2 has no name in front, and
    // a .corrupt ending makes it a file to keep.
    for (const char* no : {"GameData.bytes", "GameData.bytes.tmp-", "GameData.bytes.tmp-12", "x.tmp-a-1",
                           ".tmp-1-2", "GameData.bytes.tmp-1-2.corrupt", "GameData.bytes.corrupt-638"})
        EXPECT_FALSE(IsTemporaryName(no)) << no;
}

// What a start finds of a save point that a crash interrupted, and what it leaves.
TEST(SaveRecovery, FinishesOrDropsAnInterruptedSetAsAWhole) {
    enum class Kind { Nothing, Ready, HalfRenamed, DamagedTemporary, DamagedJournal };
    struct Case {
        const char* what;
        Kind kind;
        bool isNew;  // both files hold the set's bytes afterwards (else both the old ones)
        // Counts the renames recovery itself had to do: 1 when renamed halfway, because A was
        // already in place.
        int finished;
        // Set only when there was a journal whose set could not be completed; stray temporaries
        // alone are no set to drop.
        bool dropped;
        // 3 stands for the temporaries of A, B and C. A finished set has renamed its own away,
        // which leaves C's.
        int removed;  // temporaries left to remove afterwards, the other file's among them
    } cases[] = {
        {"no journal: stray temporaries only", Kind::Nothing, false, 0, false, 3},
        {"every temporary written, none renamed", Kind::Ready, true, 2, false, 1},
        {"renamed halfway", Kind::HalfRenamed, true, 1, false, 1},
        {"a temporary damaged before any rename", Kind::DamagedTemporary, false, 0, true, 3},
        {"a damaged journal", Kind::DamagedJournal, false, 0, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        WriteBytes(f.dir / "A.bytes", "old A");
        WriteBytes(f.dir / "B.bytes", "old B");
        WriteBytes(f.dir / "A.bytes.corrupt-5", "kept");
        const std::vector<SaveJournalEntry> entries = {
            {"A.bytes.tmp-9-0", "A.bytes", 5, SaveFileHash("new A")},
            {"B.bytes.tmp-9-1", "B.bytes", 5, SaveFileHash("new B")},
        };
        // The damaged temporary has 4 bytes where the journal says 5. B's is whole, yet B must
        // stay old too.
        WriteBytes(f.dir / "A.bytes.tmp-9-0", c.kind == Kind::DamagedTemporary ? "new " : "new A");
        if (c.kind == Kind::HalfRenamed) {
            // This is the state between the two renames. Recovery must count A as done, not as a
            // set with a lost temporary.
            WriteBytes(f.dir / "A.bytes", "new A");
            fs::remove(f.dir / "A.bytes.tmp-9-0");
        }
        WriteBytes(f.dir / "B.bytes.tmp-9-1", "new B");
        WriteBytes(f.dir / "C.bytes.tmp-3-4", "a killed save of another file");
        if (c.kind != Kind::Nothing) {
            std::string journal = WriteSaveJournal(entries);
            // Only the last byte changes, yet nothing the journal says may be used: both
            // temporaries are whole and still neither is renamed.
            if (c.kind == Kind::DamagedJournal) journal.back() = 'x';
            WriteBytes(f.dir / kSaveJournal, journal);
        }
        // Must exist before the recovery runs, or its lines would be missed.
        LogCapture log;
        const SaveRecovery r = RecoverSaveSets(f.dir);
        EXPECT_EQ(r.finished, c.finished);
        EXPECT_EQ(r.dropped, c.dropped);
        EXPECT_EQ(ReadBytes(f.dir / "A.bytes"), c.isNew ? "new A" : "old A");
        EXPECT_EQ(ReadBytes(f.dir / "B.bytes"), c.isNew ? "new B" : "old B");
        // A copy set aside earlier is no temporary, so the clean-up must pass it by.
        EXPECT_EQ(ReadBytes(f.dir / "A.bytes.corrupt-5"), "kept");
        // Gone in every case, or the next start would handle the same journal again.
        EXPECT_FALSE(fs::exists(f.dir / kSaveJournal));
        std::vector<std::string> left = FilesStartingWith(f.dir, "");
        std::erase_if(left, [](const std::string& n) { return !IsTemporaryName(n); });
        // front() is evaluated only when the check fails, and then the list has an entry.
        EXPECT_TRUE(left.empty()) << left.front();
        if (c.kind == Kind::DamagedJournal) {
            EXPECT_EQ(FilesStartingWith(f.dir, "savepoint.journal.corrupt").size(), 1u);
        }
        EXPECT_EQ(log.Count(LogLevel::Error, "dropped an interrupted save point"), c.dropped ? 1u : 0u);
        // One line for the whole set, even when two files were renamed.
        EXPECT_EQ(log.Count(LogLevel::Warning, "finished an interrupted save point"),
                  c.finished > 0 ? 1u : 0u);
        EXPECT_EQ(r.removed, c.removed);
        EXPECT_TRUE(
            log.Has(LogLevel::Info, "SaveWriter::Recover()[ removed " + std::to_string(c.removed) +
                                        " temporary files of an interrupted save ] : " + f.dir.string()));
    }
}

// A save file and its backup hold the same bytes: when one temporary of such a pair is damaged and
// its twin is intact, both names get the intact bytes, so the set is never half new (new gold in
// the main copy, the old inventory beside it).
TEST(SaveRecovery, ADamagedTemporaryTakesItsTwinsBytes) {
    struct Case {
        const char* what;
        bool twinRenamed;   // the intact twin already stands under its name
        bool otherRenamed;  // the set's other file too
    } cases[] = {
        {"before any rename", false, false},
        {"after the twin's rename", true, false},
        {"after every other rename", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        for (const char* n : {"G.bytes", "G_1.bytes", "I.bytes"}) WriteBytes(f.dir / n, "old");
        const std::vector<SaveJournalEntry> entries = {
            {"G.bytes.tmp-9-0", "G.bytes", 5, SaveFileHash("new G")},
            {"G_1.bytes.tmp-9-1", "G_1.bytes", 5, SaveFileHash("new G")},
            {"I.bytes.tmp-9-2", "I.bytes", 5, SaveFileHash("new I")},
        };
        WriteBytes(f.dir / "G.bytes.tmp-9-0", "new X");  // damaged
        WriteBytes(f.dir / (c.twinRenamed ? "G_1.bytes" : "G_1.bytes.tmp-9-1"), "new G");
        WriteBytes(f.dir / (c.otherRenamed ? "I.bytes" : "I.bytes.tmp-9-2"), "new I");
        WriteBytes(f.dir / kSaveJournal, WriteSaveJournal(entries));
        const SaveRecovery r = RecoverSaveSets(f.dir);
        EXPECT_FALSE(r.dropped);
        EXPECT_EQ(ReadBytes(f.dir / "G.bytes"), "new G");
        EXPECT_EQ(ReadBytes(f.dir / "G_1.bytes"), "new G");
        EXPECT_EQ(ReadBytes(f.dir / "I.bytes"), "new I");
        EXPECT_TRUE(r.problem.empty()) << r.problem;
        EXPECT_FALSE(fs::exists(f.dir / kSaveJournal));
    }
}

TEST(SaveSet, ACommittedSetLeavesOnlyItsFiles) {
    Folder f;
    WriteBytes(f.dir / "A.bytes", "old A");
    std::vector<std::string> steps;
    const auto r =
        CommitSaveSet(f.dir, {{"A.bytes", "new A"}, {"B.bytes", "new B"}}, [&](std::string_view s) {
            steps.emplace_back(s);
            return std::string();
        });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ReadBytes(f.dir / "A.bytes"), "new A");
    EXPECT_EQ(ReadBytes(f.dir / "B.bytes"), "new B");
    EXPECT_EQ(FilesStartingWith(f.dir, ""), (std::vector<std::string>{"A.bytes", "B.bytes"}));
    // Every new file is synced before the journal, and the journal is in place before a rename.
    EXPECT_EQ(steps,
              (std::vector<std::string>{"write A.bytes", "sync A.bytes", "write B.bytes", "sync B.bytes",
                                        "write savepoint.journal", "sync savepoint.journal",
                                        "rename savepoint.journal", "sync folder", "rename A.bytes",
                                        "rename B.bytes", "remove journal", "sync folder"}));
    // A name that leaves the folder is refused, and nothing is written (in a folder of the test's
    // own, so that nothing else's "x" can stand there).
    fs::create_directories(f.dir / "in");
    EXPECT_FALSE(CommitSaveSet(f.dir / "in", {{"../x", "y"}}).ok);
    EXPECT_FALSE(fs::exists(f.dir / "x"));
}

// The worker commits in order; what waits while it is busy goes in as one set, later bytes winning.
TEST(SaveWriterThread, CommitsInOrderAndCatchesUpInOneSet) {
    Folder f;
    // Shared by the test and the worker, with m guarding the rest. Once open is set it stays set,
    // so the worker is held only at its first step.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false, entered = false;
        std::vector<std::string> renames;
    };
    // The probe holds a share too, and the test still reads renames after the writer is gone.
    auto gate = std::make_shared<Gate>();
    {
        SaveWriter writer(f.dir);
        writer.SetProbe([gate](std::string_view step) {
            std::unique_lock lock(gate->m);
            gate->entered = true;
            gate->cv.notify_all();
            // The predicate lets later steps through at once and ignores false wake-ups.
            gate->cv.wait(lock, [&] { return gate->open; });
            // The journal's own rename is left out; substr(7) cuts off "rename ".
            if (step.starts_with("rename ") && step != "rename savepoint.journal")
                gate->renames.emplace_back(step.substr(7));
            return std::string();
        });
        writer.Stage("A.bytes", "A1");
        writer.Commit();  // the worker takes it and waits at its first step
        {
            std::unique_lock lock(gate->m);
            // Without this wait the worker could take A1 together with the later sets, and the
            // first of the expected renames would be missing.
            gate->cv.wait(lock, [&] { return gate->entered; });
        }
        writer.Stage("A.bytes", "A2");
        writer.Stage("B.bytes", "B1");
        writer.Commit();
        writer.Stage("C.bytes", "C1");
        writer.Stage("A.bytes", "A3");  // staged again: new bytes, same place
        // The waiting sets {A2, B1} and {C1, A3} merge into A3, B1, C1.
        writer.Commit();
        // The worker is still held by the gate, so this cannot race with it finishing.
        EXPECT_FALSE(writer.Idle());
        {
            // Changed under the mutex, so that a worker between testing the predicate and sleeping
            // cannot miss the wake-up.
            std::lock_guard lock(gate->m);
            gate->open = true;
        }
        gate->cv.notify_all();
        writer.Flush();
        EXPECT_TRUE(writer.Idle());
        const auto outcomes = writer.TakeOutcomes();
        // Three commits give at most three outcomes; sets that were merged can make it fewer.
        EXPECT_LE(outcomes.size(), 3u);
        for (const auto& o : outcomes) EXPECT_TRUE(o.ok) << o.error;
    }
    EXPECT_EQ(ReadBytes(f.dir / "A.bytes"), "A3");
    EXPECT_EQ(ReadBytes(f.dir / "B.bytes"), "B1");
    EXPECT_EQ(ReadBytes(f.dir / "C.bytes"), "C1");
    // The first set alone, then the two that waited as one, in the order their files were staged.
    EXPECT_EQ(gate->renames, (std::vector<std::string>{"A.bytes", "A.bytes", "B.bytes", "C.bytes"}));
}

// A preference store saved after each of many changes in a frame is encoded once, when the save
// point is handed over, with what it holds then, in the place of its first staging; bytes staged
// for it directly win; a store that goes away first leaves the bytes it had.
TEST(SaveWriterThread, AFileStagedForLaterIsMadeOnceAtTheHandOver) {
    Folder f;
    std::vector<std::string> renames;
    {
        SaveWriter writer(f.dir);
        writer.SetProbe([&renames](std::string_view step) {
            if (step.starts_with("rename ") && step != "rename savepoint.journal")
                renames.emplace_back(step.substr(7));
            return std::string();
        });
        int made = 0;
        std::string value = "1";
        auto make = [&] {
            ++made;
            return "P" + value;
        };
        writer.Stage("A.bytes", "A1");
        writer.StageLater("P.json", make);
        writer.Stage("B.bytes", "B1");
        value = "2";
        writer.StageLater("P.json", make);
        EXPECT_EQ(made, 0);
        writer.Flush();
        EXPECT_EQ(made, 1);
        EXPECT_EQ(ReadBytes(f.dir / "P.json"), "P2");
        EXPECT_EQ(renames, (std::vector<std::string>{"A.bytes", "P.json", "B.bytes"}));

        writer.StageLater("P.json", make);
        writer.Stage("P.json", "given");
        writer.Flush();
        EXPECT_EQ(made, 1);
        EXPECT_EQ(ReadBytes(f.dir / "P.json"), "given");

        // Through a real store: the values of the hand-over, also when the store is gone by then.
        {
            PlainPrefs prefs(f.dir / "prefs.json");
            prefs.WriteThrough(&writer);
            prefs.SetInt("grade", 5);
            prefs.Save();
            prefs.SetInt("grade", 6);
            prefs.Save();
        }
        writer.Flush();
    }
    PlainPrefs back(f.dir / "prefs.json");
    EXPECT_EQ(back.GetInt("grade"), 6);
}

TEST(SaveWriterThread, AFailedSetIsWrittenWithTheNextOneOrAtTheEnd) {
    Folder f;
    // Atomic because the test switches it while the worker reads it.
    auto failing = std::make_shared<std::atomic<bool>>(true);
    {
        SaveWriter writer(f.dir);
        writer.SetProbe([failing](std::string_view step) {
            // "write A.bytes" is the first step of the set, so the failure comes there and the
            // outcome names A.
            return failing->load() && step.starts_with("write") ? std::string("Input/output error")
                                                                : std::string();
        });
        writer.Stage("A.bytes", "A1");
        writer.Stage("B.bytes", "B1");
        // There was no Commit before this: Flush sends what is staged, and it returns after a
        // failed try instead of waiting for success.
        writer.Flush();
        auto outcomes = writer.TakeOutcomes();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_FALSE(outcomes[0].ok);
        EXPECT_EQ(outcomes[0].file, (f.dir / "A.bytes").string());
        EXPECT_EQ(outcomes[0].error, "Input/output error");
        // A failed set leaves neither temporaries nor a journal.
        EXPECT_TRUE(FilesStartingWith(f.dir, "").empty());
        // The next save point carries the failed one.
        failing->store(false);
        writer.Stage("C.bytes", "C1");
        writer.Flush();
        outcomes = writer.TakeOutcomes();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_TRUE(outcomes[0].ok);
        // Only C was staged this time, so A and B come from the set the writer kept in memory.
        EXPECT_EQ(FilesStartingWith(f.dir, ""), (std::vector<std::string>{"A.bytes", "B.bytes", "C.bytes"}));
        // Failing again, then quitting: the end tries once more.
        failing->store(true);
        writer.Stage("D.bytes", "D1");
        writer.Flush();
        // Cleared only after D's first try has failed. The writer's destructor at the closing
        // brace makes the last try, and it must be done before D is read.
        failing->store(false);
    }
    EXPECT_EQ(ReadBytes(f.dir / "D.bytes"), "D1");
}

// Without a worker (the browser build) a save point is written at the end of the frame that
// handed it over, on the calling thread, with the same retries as the worker's.
TEST(SaveWriterBetweenFrames, WritesAtTheFrameEndAndRetriesWithTheNextSet) {
    Folder f;
    bool failing = false;
    std::vector<SaveWriter::Outcome> outcomes;
    {
        SaveWriter writer(f.dir, /*worker=*/false);
        writer.onOutcome = [&outcomes](const SaveWriter::Outcome& o) { outcomes.push_back(o); };
        writer.SetProbe([&failing](std::string_view step) {
            return failing && step.starts_with("write") ? std::string("Input/output error") : std::string();
        });
        writer.Stage("A.bytes", "A1");
        writer.Commit();
        EXPECT_TRUE(FilesStartingWith(f.dir, "").empty()) << "handed over, not yet written";
        writer.EndFrame();
        EXPECT_EQ(ReadBytes(f.dir / "A.bytes"), "A1");
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_TRUE(outcomes[0].ok);

        failing = true;
        writer.Stage("B.bytes", "B1");
        writer.EndFrame();
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_FALSE(outcomes[1].ok);
        failing = false;
        writer.EndFrame();  // nothing new: the failed set waits for the next one
        EXPECT_FALSE(fs::exists(f.dir / "B.bytes"));
        writer.Stage("C.bytes", "C1");
        writer.EndFrame();
        EXPECT_EQ(FilesStartingWith(f.dir, ""), (std::vector<std::string>{"A.bytes", "B.bytes", "C.bytes"}));

        writer.Stage("D.bytes", "D1");
        writer.Flush();
        EXPECT_EQ(ReadBytes(f.dir / "D.bytes"), "D1");
        EXPECT_TRUE(writer.Idle());
        writer.Stage("E.bytes", "E1");
    }
    EXPECT_EQ(ReadBytes(f.dir / "E.bytes"), "E1") << "the end writes what was staged";
}
