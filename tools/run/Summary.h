// The figures of a run of kestrik-run, as one JSON object and as the lines a
// person reads.

#ifndef KESTRIK_TOOLS_RUN_SUMMARY_H
#define KESTRIK_TOOLS_RUN_SUMMARY_H

#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "camera/sim/control/SimRuntime.h"
#include "tools/host/HostEmulator.h"

namespace kestrik::run {

// The frames the host showed from one scheduled event (or the start) to the
// next, with --check-pictures.
struct Phase {
    std::string event; // "start", "Active = 0", "Active = 1", "Reset", "unplug", "plug"
    long cook = 0; // the cook it came before
    long shown = 0; // new pictures the host showed, each the camera's frame
    // Of those, frames newer than any shown before the event, shown once the
    // first camera's capture had been seen stopped since the event and
    // running again: frames of a capture started after it.
    long shownAfterRestart = 0;
    bool sawStopped = false;
    uint32_t newestBefore = 0; // the newest frame number shown before the event
    bool anyBefore = false;
};

struct PictureCheck {
    bool on = false;
    long checked = 0; // new pictures the host showed
    long wrong = 0; // of those, not the camera's frame they carry
    std::string firstWrong; // "cook N: what differs"
    std::vector<Phase> phases;
};

struct RunFigures {
    int interface = 11; // the host's interface the run spoke
    std::string cameraApi; // "vimbax" or "vimba": the SDK of the library asked for
    long cooks = 0;
    double seconds = 0.0;
    int hostThreads = 1;
    long framesDelivered = 0; // new camera frames the host showed, whole
    std::vector<double> cookMs; // execute times
    std::vector<double> latencyMs; // frame arrival to the end of the execute that showed it
    host::HostCounters host;
    std::vector<std::string> errors; // the host's errors on the node, each once
    host::NodeInfo info; // what the last cook read
    int32_t pixelType = -1; // announced by the last cook
    host::OutputSize output; // chosen by the host for the last cook
    bool listed = false;
    std::vector<std::string> namingProblems;
    sim::CameraCounts camera; // of the first camera
    std::vector<std::string> pngs;
    PictureCheck pictures;
};

// The share-th value (0 to 1) of the sorted values, nearest rank; 0 for none.
double percentile(std::vector<double> values, double share);

nlohmann::json summaryJson(const RunFigures& figures);

// The summary's lines, from its JSON form.
void printSummary(std::ostream& out, const nlohmann::json& summary);

} // namespace kestrik::run

#endif // KESTRIK_TOOLS_RUN_SUMMARY_H
