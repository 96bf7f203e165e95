// What kestrik-run does to the operator during the run, and when: "Active"
// off and on, "Reset" pulses.

#ifndef KESTRIK_TOOLS_RUN_SCHEDULE_H
#define KESTRIK_TOOLS_RUN_SCHEDULE_H

#include <optional>
#include <string>
#include <vector>

namespace kestrik::run {

// A moment of the run: a cook number ("120"), or seconds from the first
// cook ("2.5s").
struct Moment {
    bool inSeconds = false;
    double value = 0.0;

    static std::optional<Moment> parse(const std::string& text);
    bool reached(long cook, double elapsed) const;
};

struct Event {
    enum class Kind { ActiveOff, ActiveOn, Reset };
    Kind kind;
    Moment at;
    bool done = false;
};

// The events of the three lists, or nothing (with a message on standard
// error) when one is no moment.
std::optional<std::vector<Event>> parseEvents(const std::vector<std::string>& activeOff,
    const std::vector<std::string>& activeOn, const std::vector<std::string>& resets);

} // namespace kestrik::run

#endif // KESTRIK_TOOLS_RUN_SCHEDULE_H
