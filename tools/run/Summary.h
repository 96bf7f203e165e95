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

struct RunFigures {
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
};

// The share-th value (0 to 1) of the sorted values, nearest rank; 0 for none.
double percentile(std::vector<double> values, double share);

nlohmann::json summaryJson(const RunFigures& figures);

// The summary's lines, from its JSON form.
void printSummary(std::ostream& out, const nlohmann::json& summary);

} // namespace kestrik::run

#endif // KESTRIK_TOOLS_RUN_SUMMARY_H
