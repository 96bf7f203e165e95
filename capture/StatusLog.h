// The status lines of one node: each goes to standard output exactly as
// StatusLines.h says, and the node keeps its last lines, with the time each
// was written, and the lines of the problems that stand, for the host's
// warning, info popup and info table.
//
// Thread context: any thread (host threads, the session's reset worker); the
// calls are serialised by historyLock, which is taken after the session's
// captureLock and never before it. No call on the camera API.

#ifndef KESTRIK_CAPTURE_STATUSLOG_H
#define KESTRIK_CAPTURE_STATUSLOG_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Mutex.h"
#include "ResetTiming.h"

namespace kestrik {

class StatusLog {
public:
    // Lines kept; a line written again at once is kept once, counted.
    static constexpr std::size_t kKept = 10;

    struct Entry {
        std::string line;
        ResetTiming::TimePoint written; // when it was last written
        uint64_t times = 1; // written this many times in a row
    };

    // A problem that stands until what it says is over. Capture: what
    // keeps capture from starting ("Cannot find cameras!", "Cannot open
    // camera: " and the camera API's result, "Cannot set pixel format",
    // "Reset timed out"), until a start opens a camera again.
    // UserSet and SettingsFile: a start that could not load what it was asked
    // to, until a start that loads it or is asked for none. Reset: "Reset
    // device: ..." (the reset did not run), until a reset runs or a start
    // finds the camera again. Frames: "Frames stopped: ..." (a running
    // capture delivered nothing for the stall time), until a frame arrives.
    // Features: the rows of the table of features the camera refused at its
    // last write, until a write in which it refuses none, or a table with no
    // refused row.
    enum class Problem { Capture, Reset, Frames, SettingsFile, UserSet, Features, kCount };

    // clock is borrowed for the log's life; it stamps the lines.
    explicit StatusLog(ResetTiming& clock);
    StatusLog(const StatusLog&) = delete;
    StatusLog& operator=(const StatusLog&) = delete;

    // Writes a status line (see status::Write) and keeps it.
    void Write(const char* line) EXCLUDES(historyLock);
    void Write(const char* prefix, int number) EXCLUDES(historyLock);
    void Write(const char* prefix, const char* name) EXCLUDES(historyLock);

    // Writes and keeps the line, which then stands as the problem of its
    // kind, in place of the one before.
    void Raise(Problem kind, const char* line) EXCLUDES(historyLock);
    void Raise(Problem kind, const char* prefix, int number) EXCLUDES(historyLock);
    void Raise(Problem kind, const char* prefix, const char* name) EXCLUDES(historyLock);
    // Makes text, which may hold several lines, the problem of that kind
    // that stands, without writing it (its lines were written one by one).
    void Stand(Problem kind, std::string text) EXCLUDES(historyLock);
    // Ends the problem of that kind, or all of them.
    void Resolve(Problem kind) EXCLUDES(historyLock);
    void ResolveAll() EXCLUDES(historyLock);

    // The line of the problem that stands, the first of Capture, Reset,
    // Frames, SettingsFile, UserSet and Features (what keeps frames away before what
    // changes them); empty when none stands.
    std::string Warning() const EXCLUDES(historyLock);
    // The lines kept, oldest first.
    std::vector<Entry> Kept() const EXCLUDES(historyLock);
    // The line written last; empty before the first.
    std::string Last() const EXCLUDES(historyLock);
    // The clock the lines are stamped with.
    ResetTiming::TimePoint Now() const { return clock.Now(); }

private:
    static constexpr std::size_t kProblems = static_cast<std::size_t>(Problem::kCount);

    void Keep(std::string line) REQUIRES(historyLock);

    ResetTiming& clock;
    mutable Mutex historyLock;
    std::deque<Entry> kept GUARDED_BY(historyLock); // oldest first, at most kKept
    // The line of each kind of problem that stands; empty where none does.
    std::array<std::string, kProblems> standing GUARDED_BY(historyLock);
};

} // namespace kestrik

#endif // KESTRIK_CAPTURE_STATUSLOG_H
