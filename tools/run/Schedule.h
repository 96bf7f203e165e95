// What kestrik-run does during the run, and when: "Active" off and on,
// "Reset" pulses, the first camera's cable pulled and plugged in again.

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
    enum class Kind { ActiveOff, ActiveOn, Reset, Unplug, Plug };
    Kind kind;
    Moment at;
    bool done = false;
};

struct EventTimes {
    std::vector<std::string> activeOff;
    std::vector<std::string> activeOn;
    std::vector<std::string> resets;
    std::vector<std::string> unplugs;
    std::vector<std::string> plugs;
};

// The events of the lists, or nothing (with a message on standard error)
// when one is no moment.
std::optional<std::vector<Event>> parseEvents(const EventTimes& times);

} // namespace kestrik::run

#endif // KESTRIK_TOOLS_RUN_SCHEDULE_H
