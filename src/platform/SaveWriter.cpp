// Save points: sets of files committed together, on a worker thread, and their recovery at start.
#include "platform/SaveWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <set>
#include <utility>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace platform {

namespace {

// Matched byte for byte when a journal is read: a text that starts any other way counts as
// damaged.
constexpr std::string_view kJournalHeader = "anvil save point 1\n";
constexpr size_t kMaxJournalFiles = 1000;
constexpr size_t kMaxNameBytes = 255;

std::string Reason(int err) { return std::strerror(err); }

CommitResult Fail(std::string file, std::string error) { return {false, std::move(file), std::move(error)}; }

// Writes and syncs a new file; the system's reason on failure (the file is then removed).
std::string WriteSynced(const std::filesystem::path& path, std::string_view bytes, const std::string& name,
                        const CommitProbe& probe) {
    // A text the probe returns is taken as this step's failure. Nothing has been opened yet, so
    // there is nothing to remove.
    if (probe)
        if (std::string e = probe("write " + name); !e.empty()) return e;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Reason(errno);
    // The reason arrives already turned into text, so close and unlink may overwrite errno without
    // losing it.
    auto fail = [&](std::string reason) {
        ::close(fd);
        ::unlink(path.c_str());
        return reason;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered: of 10000 bytes with 4096 taken, the next call
        // offers the remaining 5904. EINTR means none were taken, so the same range is offered
        // again.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Reason(errno));
        }
        done += static_cast<size_t>(n);
    }
    if (probe)
        if (std::string e = probe("sync " + name); !e.empty()) return fail(e);
    // The bytes must be on disk before the caller renames the file. Otherwise a power loss could
    // leave the final name on a file without its content.
    if (::fsync(fd) != 0) return fail(Reason(errno));
    // A late write error can surface here. The fail helper is not used because Linux has released
    // the descriptor even when close reports an error, and closing it twice could hit another open
    // file.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        return Reason(err);
    }
    return {};
}

// Both paths lie in one folder, so the rename replaces the old file in a single step. `name`
// serves only the probe.
std::string Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                   const std::string& name, const CommitProbe& probe) {
    if (probe)
        if (std::string e = probe("rename " + name); !e.empty()) return e;
    if (::rename(from.c_str(), to.c_str()) != 0) return Reason(errno);
    return {};
}

void SyncFolder(const std::filesystem::path& folder, const CommitProbe& probe) {
    if (probe) probe("sync folder");  // a folder sync that fails is not a failed save
    FileUtil::SyncFolder(folder);
}

// A name is joined to the folder and also written into the tab-separated journal, so a slash could
// lead out of the folder, and a tab or line break would split the record.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
    for (const char c : name)
        if (c == '/' || c == '\0' || c == '\t' || c == '\n' || c == '\r') return false;
    return true;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Fills the digits from the right, so 0x2f gives "000000000000002f". The fixed width and lower
// case are what ParseHex16 insists on.
std::string Hex16(uint64_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
    return s;
}

// Takes exactly 16 lower-case digits. They fill the 64 bits, so the shifts drop nothing.
std::optional<uint64_t> ParseHex16(std::string_view s) {
    if (s.size() != 16) return std::nullopt;
    uint64_t v = 0;
    for (const char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return std::nullopt;
        v = v << 4 | static_cast<uint64_t>(d);
    }
    return v;
}

std::optional<uint64_t> ParseDecimal(std::string_view s) {
    // Nineteen digits at most: 9999999999999999999 still fits in 64 bits, so from_chars cannot
    // overflow and its result needs no check.
    if (!AllDigits(s) || s.size() > 19) return std::nullopt;
    uint64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Splits off the next line (without its "\n"); nothing when no whole line is left.
std::optional<std::string_view> NextLine(std::string_view& text) {
    // A last line without "\n" is not accepted, which is how a journal cut short in its last line
    // is noticed.
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return line;
}

// Empty fields are kept: "a", tab, tab, "b" gives three parts with an empty middle one. Callers
// rely on this to check the exact number of fields.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t tab = line.find('\t');
        parts.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return parts;
        line.remove_prefix(tab + 1);
    }
}

// Later files of `more` replace the bytes of the same name and keep its place.
void Merge(std::vector<SaveFile>& set, std::vector<SaveFile> more) {
    // Merging {b2, c1} into {a1, b1} gives {a1, b2, c1}, so each name stays in the set once, with
    // its newest bytes.
    for (SaveFile& f : more) {
        bool found = false;
        for (SaveFile& g : set)
            if (g.name == f.name) {
                g.bytes = std::move(f.bytes);
                found = true;
                break;
            }
        if (!found) set.push_back(std::move(f));
    }
}

}  // namespace

// Both halves of the key are fixed because the sums are compared in a later run. Changing either
// would make a journal left on disk fail its check.
uint64_t SaveFileHash(std::string_view bytes) {
    return SipHash24(0x616e76696c2d7361ULL, 0x76652d706f696e74ULL, bytes.data(), bytes.size());
}

// True for "prefs.json.tmp-12-3"; false for "prefs.json.tmp-12" (no second number) and for
// ".tmp-12-3" (nothing before the mark). Recovery deletes files by this test, and a journal is
// refused unless its temporaries pass it, so it has to agree with the names
// FileUtil::TemporaryPath makes.
bool IsTemporaryName(std::string_view fileName) {
    const size_t at = fileName.rfind(".tmp-");
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view rest = fileName.substr(at + 5);
    const size_t dash = rest.find('-');
    return dash != std::string_view::npos && AllDigits(rest.substr(0, dash)) &&
           AllDigits(rest.substr(dash + 1));
}

// Layout: the header, the number of files, one line per file (size, hash, temporary name, final
// name, split by tabs), then "end" with a hash. ReadSaveJournal checks the same layout, so the two
// change together.
std::string WriteSaveJournal(const std::vector<SaveJournalEntry>& entries) {
    std::string text(kJournalHeader);
    text += std::to_string(entries.size()) + "\n";
    for (const SaveJournalEntry& e : entries)
        text += std::to_string(e.size) + "\t" + Hex16(e.hash) + "\t" + e.temporary + "\t" + e.name + "\n";
    // The hash is worked out before the append, so it covers everything above the end line and not
    // the line itself.
    text += "end\t" + Hex16(SaveFileHash(text)) + "\n";
    return text;
}

// Any deviation gives nothing rather than a partial list, since recovery renames files on the
// strength of these entries.
std::optional<std::vector<SaveJournalEntry>> ReadSaveJournal(std::string_view text) {
    const std::string_view whole = text;
    if (!text.starts_with(kJournalHeader)) return std::nullopt;
    text.remove_prefix(kJournalHeader.size());
    const auto countLine = NextLine(text);
    if (!countLine) return std::nullopt;
    const auto count = ParseDecimal(*countLine);
    if (!count || *count == 0 || *count > kMaxJournalFiles) return std::nullopt;
    std::vector<SaveJournalEntry> entries;
    // Holds final and temporary names together, so that no name can occur twice in either role.
    // The views point into the caller's text.
    std::set<std::string_view> names;
    for (uint64_t i = 0; i < *count; ++i) {
        const auto line = NextLine(text);
        if (!line) return std::nullopt;
        const auto parts = SplitTabs(*line);
        if (parts.size() != 4) return std::nullopt;
        const auto size = ParseDecimal(parts[0]);
        const auto hash = ParseHex16(parts[1]);
        const std::string_view temporary = parts[2], name = parts[3];
        // A final name that looked temporary would be deleted by the sweep that ends recovery. The
        // temporary must extend its own final name, as "prefs.json.tmp-7-1" does for "prefs.json".
        if (!size || !hash || !IsPlainName(temporary) || !IsPlainName(name) || IsTemporaryName(name) ||
            !IsTemporaryName(temporary) || !temporary.starts_with(std::string(name) + ".tmp-") ||
            !names.insert(name).second || !names.insert(temporary).second)
            return std::nullopt;
        entries.push_back({std::string(temporary), std::string(name), *size, *hash});
    }
    // What has been consumed so far, which is what the writer hashed: a journal of 200 bytes with
    // its 21-byte end line still unread gives 179.
    const size_t checked = whole.size() - text.size();
    const auto end = NextLine(text);
    if (!end || !text.empty()) return std::nullopt;
    const auto parts = SplitTabs(*end);
    if (parts.size() != 2 || parts[0] != "end") return std::nullopt;
    const auto sum = ParseHex16(parts[1]);
    if (!sum || *sum != SaveFileHash(whole.substr(0, checked))) return std::nullopt;
    return entries;
}

// Writes every file under a temporary name first, then moves them into place. A failure before the
// journal has its final name leaves the existing files untouched; after that point RecoverSaveSets
// can finish the set from the journal. An empty set succeeds without touching the disk.
CommitResult CommitSaveSet(const std::filesystem::path& folder, const std::vector<SaveFile>& files,
                           const CommitProbe& probe) {
    if (files.empty()) return {};
    // Names are checked before the first write, so a bad one leaves nothing to clean up. The
    // journal's own name is refused because the commit itself writes and removes that file.
    for (const SaveFile& f : files)
        if (!IsPlainName(f.name) || f.name == kSaveJournal)
            return Fail(f.name, "not a file name of the folder");
    struct Written {
        std::filesystem::path temporary, path;
        const SaveFile* file;
    };
    // Lists only completed temporaries, as WriteSynced removes the one it fails on. The entries
    // point into `files`, which has to stay unchanged during the commit.
    std::vector<Written> written;
    auto removeTemporaries = [&] {
        for (const Written& w : written) ::unlink(w.temporary.c_str());
    };
    for (const SaveFile& f : files) {
        const std::filesystem::path path = folder / f.name;
        const std::filesystem::path temporary = FileUtil::TemporaryPath(path);
        if (std::string e = WriteSynced(temporary, f.bytes, f.name, probe); !e.empty()) {
            removeTemporaries();
            return Fail(path.string(), e);
        }
        written.push_back({temporary, path, &f});
    }
    // A single rename is already all or nothing, so one file needs no journal.
    if (written.size() == 1) {
        const Written& w = written.front();
        if (std::string e = Rename(w.temporary, w.path, w.file->name, probe); !e.empty()) {
            removeTemporaries();
            return Fail(w.path.string(), e);
        }
        SyncFolder(folder, probe);
        return {};
    }

    // Every new file is on disk: the journal makes the set one commit.
    std::vector<SaveJournalEntry> entries;
    entries.reserve(written.size());
    for (const Written& w : written)
        entries.push_back({w.temporary.filename().string(), w.file->name, w.file->bytes.size(),
                           SaveFileHash(w.file->bytes)});
    const std::filesystem::path journal = folder / kSaveJournal;
    // The journal too is written under a temporary name, so its final name appears only once the
    // content is complete and synced. The rename below is the moment the set becomes committed.
    const std::filesystem::path journalTemporary = FileUtil::TemporaryPath(journal);
    std::string e = WriteSynced(journalTemporary, WriteSaveJournal(entries), kSaveJournal, probe);
    if (e.empty()) {
        e = Rename(journalTemporary, journal, kSaveJournal, probe);
        if (!e.empty()) ::unlink(journalTemporary.c_str());
    }
    if (!e.empty()) {
        removeTemporaries();
        return Fail(journal.string(), e);
    }
    // Makes the journal's name durable before the first file moves. Otherwise a power loss could
    // leave some files new and no journal to finish the rest.
    SyncFolder(folder, probe);

    // Committed: every file goes in place. A rename that fails (something else took the name)
    // does not stop the others; the set is reported failed and written again.
    CommitResult result;
    for (const Written& w : written) {
        if (std::string r = Rename(w.temporary, w.path, w.file->name, probe); !r.empty()) {
            ::unlink(w.temporary.c_str());
            // Keeps the first failure only; the loop still places the remaining files.
            if (result.ok) result = Fail(w.path.string(), r);
        }
    }
    // The probe's answer is ignored here. If the program ends before the journal is removed, the
    // next start finds the placed files done and only drops the journal.
    if (probe) probe("remove journal");
    ::unlink(journal.c_str());
    SyncFolder(folder, probe);
    return result;
}

// Has to run before anything reads the folder's files and before a SaveWriter commits there,
// because the closing sweep deletes every temporary it finds. Runtime::Create keeps that order.
SaveRecovery RecoverSaveSets(const std::filesystem::path& folder) {
    SaveRecovery rec;
    const std::filesystem::path journal = folder / kSaveJournal;
    std::string error;
    bool missing = false;
    if (auto text = FileUtil::Read(journal, &error, &missing)) {
        if (auto entries = ReadSaveJournal(*text)) {
            // Twin: damaged, but another file of the set was to hold the same bytes (a save file
            // and its backup) and they are intact, so they go under this name as well.
            enum class State { Ready, Done, Damaged, Twin };
            std::vector<State> states;
            std::vector<std::optional<std::string>> intact;  // the bytes of a Ready or Done file
            int done = 0, damaged = 0;
            for (const SaveJournalEntry& e : *entries) {
                auto matches = [&e](const std::optional<std::string>& bytes) {
                    return bytes && bytes->size() == e.size && SaveFileHash(*bytes) == e.hash;
                };
                // A rename takes the temporary away, so a missing temporary with matching bytes
                // under the final name means that file was already placed. A temporary that is
                // present but does not match counts as damaged.
                bool temporaryMissing = false;
                auto temporary = FileUtil::Read(folder / e.temporary, nullptr, &temporaryMissing);
                State s = State::Damaged;
                std::optional<std::string> bytes;
                if (matches(temporary)) {
                    s = State::Ready;
                    bytes = std::move(temporary);
                } else if (temporaryMissing) {
                    if (auto placed = FileUtil::Read(folder / e.name); matches(placed)) {
                        s = State::Done;
                        bytes = std::move(placed);
                    }
                }
                done += s == State::Done;
                states.push_back(s);
                intact.push_back(std::move(bytes));
            }
            // Points into `intact`, which no longer changes size from here on.
            std::vector<const std::string*> twinBytes(entries->size(), nullptr);
            for (size_t i = 0; i < entries->size(); ++i) {
                if (states[i] != State::Damaged) continue;
                for (size_t j = 0; j < entries->size(); ++j)
                    if (intact[j] && (*entries)[j].size == (*entries)[i].size &&
                        (*entries)[j].hash == (*entries)[i].hash) {
                        states[i] = State::Twin;
                        twinBytes[i] = &*intact[j];
                        break;
                    }
                damaged += states[i] == State::Damaged;
            }
            // Dropping is possible only while no new file is in place. With one file done, one
            // ready and one damaged, the ready one is still placed, since leaving it out would mix
            // old and new further; with none done, nothing is moved and the sweep removes the
            // temporaries.
            if (damaged > 0 && done == 0) {
                // Nothing of it is in place yet: leaving it all out keeps every file as it was.
                rec.dropped = true;
                rec.problem = std::to_string(damaged) + " of its files are damaged";
            } else {
                for (size_t i = 0; i < entries->size(); ++i) {
                    const SaveJournalEntry& e = (*entries)[i];
                    if (states[i] == State::Twin) {
                        // The bytes come from memory, so it does not matter whether the other file
                        // of the pair has been renamed already.
                        if (FileUtil::WriteAtomic(folder / e.name, *twinBytes[i])) ++rec.finished;
                        continue;
                    }
                    if (states[i] != State::Ready) continue;
                    if (::rename((folder / e.temporary).c_str(), (folder / e.name).c_str()) == 0)
                        ++rec.finished;
                }
                if (damaged > 0) rec.problem = std::to_string(damaged) + " of its files are damaged";
                // The renames should reach the disk before the journal that could repeat them is
                // removed.
                FileUtil::SyncFolder(folder);
            }
            ::unlink(journal.c_str());
        } else {
            rec.dropped = true;
            const auto kept = FileUtil::KeepAside(journal, ".corrupt");
            rec.problem = "the journal is damaged, kept as " +
                          (kept ? kept->string() : std::string("(could not be kept)"));
        }
    } else if (!missing) {
        rec.problem = "cannot read " + journal.string() + " (" + error + ")";
    }

    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The journal has been dealt with by now, so temporaries still here are leftovers. A
        // folder with such a name is left alone.
        if (!IsTemporaryName(name) || !entry.is_regular_file(ec)) continue;
        if (std::filesystem::remove(entry.path(), ec)) ++rec.removed;
    }

    const std::string where = " : " + folder.string();
    // A start that finds nothing to repair or remove logs nothing, and so does a journal whose
    // files were all in place.
    if (rec.finished > 0 && rec.problem.empty())
        Log::Warning("SaveWriter::Recover()[ finished an interrupted save point, " +
                     std::to_string(rec.finished) + " files ]" + where);
    if (rec.dropped)
        Log::Error("SaveWriter::Recover()[ dropped an interrupted save point: " + rec.problem + " ]" + where);
    else if (!rec.problem.empty())
        Log::Error("SaveWriter::Recover()[ interrupted save point: " + rec.problem + ", " +
                   std::to_string(rec.finished) + " files put in place ]" + where);
    if (rec.removed > 0)
        Log::Info("SaveWriter::Recover()[ removed " + std::to_string(rec.removed) +
                  " temporary files of an interrupted save ]" + where);
    return rec;
}

// ---- the writer -------------------------------------------------------------------------------

SaveWriter::SaveWriter(std::filesystem::path folder, bool worker)
    : m_folder(std::move(folder)), m_worker(worker) {}

// Finish returns at once if it has already run. The stop flag is set under the lock so that the
// worker cannot miss it between testing its condition and falling asleep. The thread may never
// have been started, hence the joinable test.
SaveWriter::~SaveWriter() {
    Finish();
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

bool SaveWriter::Finish() {
    // The first answer is kept, so calling this from both Runtime::Close and the destructor does
    // the work once.
    if (m_finished) return *m_finished;
    Commit();
    std::string names;
    if (!m_worker) {
        // No thread to wait for: what waits, and a set that failed, are written here and now.
        std::lock_guard lock(m_lock);
        if (!m_retry.empty()) m_retryNow = true;
        WriteHere();
        for (const SaveFile& f : m_retry) names += (names.empty() ? "" : ", ") + f.name;
    } else {
        std::unique_lock lock(m_lock);
        // A failed set is otherwise retried only along with new files; the flag makes the worker
        // take it up even with an empty queue.
        if (!m_retry.empty()) m_retryNow = true;
        m_wake.notify_one();
        // The flag is part of the condition because, until the worker wakes, the queue can be
        // empty and nothing busy while the retry is still to come.
        m_done.wait(lock, [this] { return m_queue.empty() && !m_busy && !m_retryNow; });
        for (const SaveFile& f : m_retry) names += (names.empty() ? "" : ", ") + f.name;
    }
    m_finished = names.empty();
    if (!names.empty())
        Log::Error("SaveWriter::~SaveWriter()[ a save point could not be written before the end ] : " +
                   names);
    return *m_finished;
}

// The staged files and their makers are used without the lock, so staging, settling and committing
// belong to one thread. The worker sees only what Commit has queued.
void SaveWriter::Stage(std::string name, std::string bytes) {
    // Bytes given now replace any still to be made.
    std::erase_if(m_later, [&](const auto& l) { return l.first == name; });
    std::vector<SaveFile> one;
    one.push_back({std::move(name), std::move(bytes)});
    Merge(m_staged, std::move(one));
}

// Stages an empty placeholder that holds the file's place, and keeps `make` until the set is
// committed. A store changed many times in between is therefore encoded once, and the latest maker
// for a name wins.
void SaveWriter::StageLater(std::string name, std::function<std::string()> make) {
    std::vector<SaveFile> one;
    one.push_back({name, {}});
    Merge(m_staged, std::move(one));
    for (auto& l : m_later)
        if (l.first == name) {
            l.second = std::move(make);
            return;
        }
    m_later.emplace_back(std::move(name), std::move(make));
}

void SaveWriter::Settle(const std::string& name) {
    for (auto it = m_later.begin(); it != m_later.end(); ++it) {
        if (it->first != name) continue;
        std::function<std::string()> make = std::move(it->second);
        // Erased before Stage is called, because Stage removes entries of the same name itself and
        // would invalidate the iterator.
        m_later.erase(it);
        Stage(name, make());
        return;
    }
}

// Takes the whole list first, then fills each placeholder. A maker must not stage files itself, as
// the loop holds a reference into the staged set while it runs.
void SaveWriter::MakeLater() {
    for (auto& [name, make] : std::exchange(m_later, {}))
        for (SaveFile& f : m_staged)
            if (f.name == name) {
                f.bytes = make();
                break;
            }
}

std::vector<SaveFile> SaveWriter::TakeStaged() {
    MakeLater();
    return std::exchange(m_staged, {});
}

// Everything staged since the last call becomes one queue entry, so those files are committed
// together. With nothing staged no entry is made and no write follows.
void SaveWriter::Commit() {
    MakeLater();
    if (m_staged.empty()) return;
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back(std::exchange(m_staged, {}));
        // Without a worker the set waits in the queue until EndFrame, Flush or Finish writes it.
        if (!m_worker) return;
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
}

// Returns once the queue has been attempted, which does not mean it succeeded: failures show up in
// the outcomes.
void SaveWriter::Flush() {
    Commit();
    if (!m_worker) {
        std::lock_guard lock(m_lock);
        if (!m_retry.empty()) m_retryNow = true;
        WriteHere();
        return;
    }
    std::unique_lock lock(m_lock);
    m_done.wait(lock, [this] { return m_queue.empty() && !m_busy && !m_retryNow; });
}

// Files staged but not committed do not count, nor does a failed set waiting for its retry.
bool SaveWriter::Idle() const {
    std::lock_guard lock(m_lock);
    return m_queue.empty() && !m_busy;
}

std::vector<SaveWriter::Outcome> SaveWriter::TakeOutcomes() {
    std::lock_guard lock(m_lock);
    return std::exchange(m_outcomes, {});
}

// The worker copies the probe as it takes a set, so a new one applies from the next commit.
void SaveWriter::SetProbe(CommitProbe probe) {
    std::lock_guard lock(m_lock);
    m_probe = std::move(probe);
}

void SaveWriter::EndFrame() {
    Commit();
    if (!m_worker) {
        // The lock is released at the end of this block because TakeOutcomes takes it again. The
        // callbacks below then run without it, on the thread that calls EndFrame, and may use the
        // writer.
        std::lock_guard lock(m_lock);
        WriteHere();
    }
    for (const Outcome& o : TakeOutcomes())
        if (onOutcome) onOutcome(o);
}

// The caller holds the lock. The failed set goes first and the queue follows from oldest to
// newest, so newer bytes win: a retry of {a1} with {a2, b1} and {b2} queued is written as {a2,
// b2}, with one outcome for all.
void SaveWriter::WriteHere() {
    if (m_queue.empty() && !m_retryNow) return;
    std::vector<SaveFile> set = std::exchange(m_retry, {});
    m_retryNow = false;
    while (!m_queue.empty()) {
        Merge(set, std::move(m_queue.front()));
        m_queue.pop_front();
    }
    const CommitResult r = CommitSaveSet(m_folder, set, m_probe);
    if (!r) m_retry = std::move(set);
    m_outcomes.push_back({r.ok, r.file, r.error});
}

// The lock is held only to take work and to report, never during the commit, so the game can go on
// staging and committing while the disk is busy.
void SaveWriter::Run() {
    for (;;) {
        std::vector<SaveFile> set;
        CommitProbe probe;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty() || m_retryNow; });
            // A stop request alone does not end the loop: sets still queued are written first.
            if (m_queue.empty() && !m_retryNow) return;  // stopping, nothing left
            // What waits is written as one set: the disk only ever moves forward through the
            // save points, and a writer that falls behind catches up in one commit.
            set = std::exchange(m_retry, {});
            m_retryNow = false;
            while (!m_queue.empty()) {
                Merge(set, std::move(m_queue.front()));
                m_queue.pop_front();
            }
            // Set under the same lock that emptied the queue, so a waiting Flush or Finish cannot
            // mistake a set in hand for finished work.
            m_busy = true;
            probe = m_probe;
        }
        const CommitResult r = CommitSaveSet(m_folder, set, probe);
        {
            std::lock_guard lock(m_lock);
            m_busy = false;
            // Kept whole, but the retry flag stays off, so a full disk does not make the loop
            // spin. The set goes out again with the next commit, or when Finish asks for it.
            if (!r) m_retry = std::move(set);
            m_outcomes.push_back({r.ok, r.file, r.error});
        }
        m_done.notify_all();
    }
}

}  // namespace platform
