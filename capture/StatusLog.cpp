#include "StatusLog.h"

#include <utility>

#include "StatusLines.h"

namespace kestrik {

StatusLog::StatusLog(ResetTiming& clockToUse)
    : clock(clockToUse)
{ }

// Each line goes to standard output under historyLock, so that the lines a
// node keeps are in the order its lines were written. A line that cannot be
// kept (no memory) has still been written.

void StatusLog::Write(const char* line)
{
    MutexLock lock(historyLock);
    status::Write(line);
    try {
        Keep(line);
    } catch (...) {
    }
}

void StatusLog::Write(const char* prefix, int number)
{
    MutexLock lock(historyLock);
    status::Write(prefix, number);
    try {
        Keep(prefix + std::to_string(number));
    } catch (...) {
    }
}

void StatusLog::Write(const char* prefix, const char* name)
{
    MutexLock lock(historyLock);
    status::Write(prefix, name);
    try {
        Keep(std::string(prefix) + name);
    } catch (...) {
    }
}

void StatusLog::Raise(Problem kind, const char* line)
{
    MutexLock lock(historyLock);
    status::Write(line);
    try {
        Keep(line);
        standing[static_cast<std::size_t>(kind)] = line;
    } catch (...) {
    }
}

void StatusLog::Raise(Problem kind, const char* prefix, int number)
{
    MutexLock lock(historyLock);
    status::Write(prefix, number);
    try {
        std::string line = prefix + std::to_string(number);
        Keep(line);
        standing[static_cast<std::size_t>(kind)] = std::move(line);
    } catch (...) {
    }
}

void StatusLog::Raise(Problem kind, const char* prefix, const char* name)
{
    MutexLock lock(historyLock);
    status::Write(prefix, name);
    try {
        std::string line = std::string(prefix) + name;
        Keep(line);
        standing[static_cast<std::size_t>(kind)] = std::move(line);
    } catch (...) {
    }
}

void StatusLog::Stand(Problem kind, std::string text)
{
    MutexLock lock(historyLock);
    standing[static_cast<std::size_t>(kind)] = std::move(text);
}

void StatusLog::Resolve(Problem kind)
{
    MutexLock lock(historyLock);
    standing[static_cast<std::size_t>(kind)].clear();
}

void StatusLog::ResolveAll()
{
    MutexLock lock(historyLock);
    for (std::string& line : standing) {
        line.clear();
    }
}

std::string StatusLog::Warning() const
{
    MutexLock lock(historyLock);
    for (const std::string& line : standing) {
        if (!line.empty()) {
            return line;
        }
    }
    return {};
}

std::vector<StatusLog::Entry> StatusLog::Kept() const
{
    MutexLock lock(historyLock);
    return {kept.begin(), kept.end()};
}

std::string StatusLog::Last() const
{
    MutexLock lock(historyLock);
    return kept.empty() ? std::string() : kept.back().line;
}

void StatusLog::Keep(std::string line)
{
    const ResetTiming::TimePoint now = clock.Now();
    if (!kept.empty() && kept.back().line == line) {
        // A start retried at every cook writes the same line at every cook:
        // kept once, so that the lines before it stay in view.
        kept.back().written = now;
        ++kept.back().times;
        return;
    }
    if (kept.size() == kKept) {
        kept.pop_front();
    }
    kept.push_back(Entry{std::move(line), now, 1});
}

} // namespace kestrik
