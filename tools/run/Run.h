// One run of kestrik-run: loads the plug-in into the host emulator, prints
// the operator's description, creates it, cooks it at the options' rate on
// one or two host threads while the schedule's events happen, writes the
// pictures the host shows, destroys it and gathers the figures.

#ifndef KESTRIK_TOOLS_RUN_RUN_H
#define KESTRIK_TOOLS_RUN_RUN_H

#include <nlohmann/json.hpp>

#include <ostream>

#include "tools/run/Options.h"

namespace kestrik::run {

enum ExitCode {
    kExitOk = 0,
    kExitUsage = 2,
    kExitCannotLoad = 3,
    kExitMissingExport = 4,
    kExitRefused = 5, // another interface version, or an execute mode without CPU buffers
    kExitNoInstance = 6,
};

// Runs as the options say; the host's reports go to report (standard error
// in --json mode). On kExitOk, summary holds the figures (summaryJson).
int runPlugin(const Options& options, std::ostream& report, nlohmann::json& summary);

} // namespace kestrik::run

#endif // KESTRIK_TOOLS_RUN_RUN_H
