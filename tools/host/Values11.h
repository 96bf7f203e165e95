// The numbers interface 11 exchanges in its records and calls, as the host
// knows them. Declared here apart from the interface's declarations
// (host/v11), which the operator is built on: the host judges the numbers an
// operator sends against these, so that a wrong value in those declarations
// makes the host refuse what an operator built on them sends, as the real
// host would, instead of agreeing with it by name.
//
// Where the host's published interface gives a name but no number (the
// first pixel), the number is the one our declarations give, and no other is
// taken.

#ifndef KESTRIK_TOOLS_HOST_VALUES11_H
#define KESTRIK_TOOLS_HOST_VALUES11_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrik::host::values11 {

// TOP_PluginInfo::apiVersion.
constexpr int32_t kApiVersion = 11;

// TOP_ExecuteMode.
namespace executeMode {
constexpr int32_t kUnsupported = 0;
constexpr int32_t kCPUMem = 1;
constexpr int32_t kReserved = 2;
constexpr int32_t kCUDA = 3;
} // namespace executeMode

// OP_TexDim.
namespace texDim {
constexpr int32_t kInvalid = -1;
constexpr int32_t k2D = 0;
constexpr int32_t k2DArray = 1;
constexpr int32_t k3D = 2;
constexpr int32_t kCube = 3;
} // namespace texDim

// OP_PixelFormat: the four formats the host emulator makes textures of. Every
// other value of the interface is known by name (pixelFormatName) and
// refused.
namespace pixelFormat {
constexpr int32_t kBGRA8Fixed = 0;
constexpr int32_t kRGBA8Fixed = 1;
constexpr int32_t kMono8Fixed = 3;
constexpr int32_t kMono16Fixed = 100;
} // namespace pixelFormat

// TOP_FirstPixel (numbers ours, see above).
namespace firstPixel {
constexpr int32_t kBottomLeft = 0;
constexpr int32_t kTopLeft = 1;
} // namespace firstPixel

// TOP_BufferFlags.
namespace bufferFlags {
constexpr int32_t kNone = 0;
constexpr int32_t kReadable = 1;
} // namespace bufferFlags

// A value's name in the interface, for the host's messages; empty for a
// number that is none of the interface's.
std::string texDimName(int32_t value);
std::string pixelFormatName(int32_t value);

// Bytes per pixel of a format the host emulator makes textures of; 0 for any
// other number.
std::size_t bytesPerPixel(int32_t pixelFormat);

} // namespace kestrik::host::values11

#endif // KESTRIK_TOOLS_HOST_VALUES11_H
