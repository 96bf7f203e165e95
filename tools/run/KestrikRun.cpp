// kestrik-run: the host, on a machine without it. Loads the plug-in library
// into the host emulator, describes, creates and cooks its operator at a
// fixed rate on the simulated camera, changes its parameters on a schedule,
// writes what the host shows as PNG files, and ends with a summary.

#include <cstdio>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <io.h>
#define KESTRIK_DUP _dup
#define KESTRIK_DUP2 _dup2
#define KESTRIK_FDOPEN _fdopen
#else
#include <unistd.h>
#define KESTRIK_DUP dup
#define KESTRIK_DUP2 dup2
#define KESTRIK_FDOPEN fdopen
#endif

#include "ApiLibrary.h"
#include "camera/sim/control/SimRuntime.h"
#include "tools/run/Options.h"
#include "tools/run/Run.h"
#include "tools/run/Summary.h"

int main(int argc, char** argv)
{
    using namespace kestrik::run;
    Options options;
    if (const std::optional<int> done = parseOptions(argc, argv, options)) {
        return *done;
    }

    // In --json mode the plug-in's status lines and the reports share standard
    // error, and standard output carries the JSON alone.
    FILE* jsonOut = stdout;
    if (options.json) {
        std::fflush(stdout);
        const int saved = KESTRIK_DUP(1);
        KESTRIK_DUP2(2, 1);
        jsonOut = KESTRIK_FDOPEN(saved, "w");
    }

    nlohmann::json summary;
    const int code = runPlugin(options, std::cout, summary);
    if (code == kExitOk) {
        if (options.json) {
            std::fprintf(jsonOut, "%s\n", summary.dump().c_str());
            std::fflush(jsonOut);
        } else {
            printSummary(std::cout, summary);
        }
    }
    std::string missing;
    if (kestrik::ApiLibrary::Load(missing)) {
        kestrik::sim::Runtime::instance().reset();
    }
    return code;
}
