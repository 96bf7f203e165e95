/*
 * Turns the command line's texts into events, each with a moment that is either a cook number or a
 * time. parseEvents gives up at the first text Moment::parse refuses, so a caller gets the whole
 * schedule or none. The events come out grouped by kind, not sorted by moment.
 */
#include "tools/run/Schedule.h"

#include <iostream>
#include <utility>

namespace kestrik::run {

std::optional<Moment> Moment::parse(const std::string& text)
{
    Moment m;
    std::string number = text;
    if (!number.empty() && number.back() == 's') {
        m.inSeconds = true;
        number.pop_back();
    }
    try {
        std::size_t used = 0;
        m.value = std::stod(number, &used);
        // stod stops at the first character it cannot use: "12x" uses 2 of 3 and is refused. Empty
        // text and "s" alone make it throw.
        if (used != number.size() || m.value < 0) {
            return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return m;
}

bool Moment::reached(long cook, double elapsed) const
{
    // Stays true once passed, so the caller must remember what it has fired. A moment of "2.5"
    // cooks is reached at cook 3.
    return inSeconds ? elapsed >= value : static_cast<double>(cook) >= value;
}

std::optional<std::vector<Event>> parseEvents(const EventTimes& times)
{
    std::vector<Event> events;
    const std::pair<const std::vector<std::string>*, Event::Kind> lists[]
        = {{&times.activeOff, Event::Kind::ActiveOff}, {&times.activeOn, Event::Kind::ActiveOn},
            {&times.resets, Event::Kind::Reset}, {&times.unplugs, Event::Kind::Unplug},
            {&times.plugs, Event::Kind::Plug}};
    for (const auto& [texts, kind] : lists) {
        for (const std::string& text : *texts) {
            const std::optional<Moment> at = Moment::parse(text);
            if (!at) {
                std::cerr << "kestrik-run: '" << text
                          << "' is not a moment: give a cook number (120) or seconds (2.5s)\n";
                return std::nullopt;
            }
            events.push_back(Event{kind, *at});
        }
    }
    return events;
}

} // namespace kestrik::run
