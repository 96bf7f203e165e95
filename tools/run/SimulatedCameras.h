// The simulated cameras kestrik-run puts in the camera list.

#ifndef KESTRIK_TOOLS_RUN_SIMULATEDCAMERAS_H
#define KESTRIK_TOOLS_RUN_SIMULATEDCAMERAS_H

#include "tools/run/Options.h"

namespace kestrik::run {

// Adds options.cameras cameras as the options describe them to the
// simulated runtime; the options are checked already.
void addSimulatedCameras(const Options& options);

} // namespace kestrik::run

#endif // KESTRIK_TOOLS_RUN_SIMULATEDCAMERAS_H
