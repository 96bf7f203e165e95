// PNG files of what the host shows.

#ifndef KESTRIK_TOOLS_RUN_PICTURES_H
#define KESTRIK_TOOLS_RUN_PICTURES_H

#include <cstdint>
#include <optional>
#include <string>

#include "tools/host/ShownPicture.h"

namespace kestrik::run {

// Writes the picture upright: RGBA8Fixed and BGRA8Fixed as colour with
// alpha, R8Fixed as grey, R16Fixed as 8-bit grey (each value's high byte).
// False for other pixel types, an empty picture or a file that cannot be
// written.
bool writePng(const std::string& path, const host::ShownPicture& picture);

// The frame number the simulated camera stamped into the first four bytes
// of its image, read from the shown picture's top-left pixels; nothing for a
// picture too small to hold it or of another pixel type.
std::optional<uint32_t> cameraStamp(const host::ShownPicture& picture);

// "" when the host shows, whole, the frame of the simulated camera whose
// number the picture carries: the camera's picture (its whole sensor,
// "RGB8Packed" as RGBA8Fixed with alpha 255, or "Mono8" as R8Fixed) anchored
// at the top-left corner, cut where the host's picture ends, the rest black.
// Otherwise what differs: the pixel type, a missing frame number, or the
// first pixel that differs and how many do.
std::string frameDifference(
    const host::ShownPicture& picture, uint32_t cameraWidth, uint32_t cameraHeight, bool mono);

} // namespace kestrik::run

#endif // KESTRIK_TOOLS_RUN_PICTURES_H
