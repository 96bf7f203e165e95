/*
 * Looks interface 11's numbers up in fixed tables and a switch, and answers an unknown number with
 * an empty name or a size of 0 instead of an error, leaving the refusal to the caller.
 */
#include "tools/host/Values11.h"

#include <utility>

namespace kestrik::host::values11 {

namespace {

// N is deduced from the array, so a table can grow without a count to keep in step. In
// texDimName's table, 1 gives "e2DArray" and 7 gives an empty string.
template <std::size_t N>
std::string nameIn(const std::pair<int32_t, const char*> (&names)[N], int32_t value)
{
    for (const auto& [number, name] : names) {
        if (number == value) {
            return name;
        }
    }
    return {};
}

} // namespace

std::string texDimName(int32_t value)
{
    static const std::pair<int32_t, const char*> names[]
        = {{texDim::kInvalid, "eInvalid"}, {texDim::k2D, "e2D"}, {texDim::k2DArray, "e2DArray"},
            {texDim::k3D, "e3D"}, {texDim::kCube, "eCube"}};
    return nameIn(names, value);
}

// Having a name does not mean being accepted: 2 is named here, yet bytesPerPixel gives 0 for it.
std::string pixelFormatName(int32_t value)
{
    static const std::pair<int32_t, const char*> names[] = {{-1, "Invalid"},
        {pixelFormat::kBGRA8Fixed, "BGRA8Fixed"}, {pixelFormat::kRGBA8Fixed, "RGBA8Fixed"},
        {2, "RGBA32Float"}, {pixelFormat::kMono8Fixed, "Mono8Fixed"}, {4, "RG8Fixed"},
        {5, "Mono32Float"}, {6, "RG32Float"}, {pixelFormat::kMono16Fixed, "Mono16Fixed"},
        {101, "RG16Fixed"}, {102, "RGBA16Fixed"}, {200, "Mono16Float"}, {201, "RG16Float"},
        {202, "RGBA16Float"}, {300, "A8Fixed"}, {301, "A16Fixed"}, {302, "A16Float"},
        {303, "A32Float"}, {400, "MonoA8Fixed"}, {401, "MonoA16Fixed"}, {402, "MonoA16Float"},
        {403, "MonoA32Float"}, {600, "SBGRA8Fixed"}, {601, "SRGBA8Fixed"}, {700, "RGB10A2Fixed"},
        {701, "RGB11Float"}};
    return nameIn(names, value);
}

// A format given a size here is accepted by readUpload, so neutralType (ShownPicture.cpp) must map
// it too, or it falls into the RGBA8Fixed default.
std::size_t bytesPerPixel(int32_t format)
{
    switch (format) {
    case pixelFormat::kBGRA8Fixed:
    case pixelFormat::kRGBA8Fixed:
        return 4;
    case pixelFormat::kMono8Fixed:
        return 1;
    case pixelFormat::kMono16Fixed:
        return 2;
    default:
        return 0;
    }
}

} // namespace kestrik::host::values11
