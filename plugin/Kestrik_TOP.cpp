/*
 * Connects the host's callbacks to one capture session that begins and ends with the node.
 * getGeneralInfo tells the host the session's pixel type and records it for the calling thread.
 * execute then brings the session in line with the parameters, looks that record up and lets the
 * session write a picture into the host's buffer, described with the recorded type. The info
 * callbacks report the session's counters and read-back values, and pulses are passed on to it.
 * Where the work of a cook, a pulse or the info table may throw, the exception is caught here and
 * does not reach the host.
 */
#include "Kestrik_TOP.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "Parameters.h"
#include "PixelCopy.h"
#include "StatusLines.h"

namespace status = kestrik::status;

// The session's pixel type is cast straight to the host's enum in getGeneralInfo, with no
// translation, so the codes must agree.
static_assert(kestrik::kPixelTypeRGBA8 == static_cast<int32_t>(OP_CPUMemPixelType::RGBA8Fixed),
    "the RGBA code announced to the host");
static_assert(kestrik::kPixelTypeR8 == static_cast<int32_t>(OP_CPUMemPixelType::R8Fixed),
    "the single-channel code announced to the host");

namespace {

// Must match the cases of getInfoCHOPChan, 0 to 6.
constexpr int32_t kInfoChannels = 7;
// The fixed rows ahead of the camera list; must equal the number of pairs in getInfoDATEntries,
// since a smaller table there would leave null pointers.
constexpr int32_t kInfoRows = 17;
constexpr int32_t kInfoColumns = 2;

} // namespace

Kestrik_TOP::Kestrik_TOP(const OP_NodeInfo* /*info*/, kestrik::ResetTiming& timing)
    : session(timing)
{
    // On failure the node still exists, without a started session; the constructor returns
    // normally, so the destructor and its End still run later.
    if (!session.Begin()) {
        return; // "No Vimba" at each start
    }
    status::Write(status::kVimbaStartup);
    session.Start();
}

Kestrik_TOP::~Kestrik_TOP()
{
    session.End();
    status::Write(status::kVimbaShutdown);
}

void Kestrik_TOP::getGeneralInfo(
    TOP_GeneralInfo* ginfo, const OP_Inputs* /*inputs*/, void* /*reserved1*/)
{
    // Read once, so that the host and the record get the same value even if the camera's format
    // changes meanwhile.
    const int32_t type = session.PixelType();
    ginfo->cookEveryFrame = true;
    ginfo->clearBuffers = false;
    ginfo->mipmapAllTOPs = false;
    ginfo->cookEveryFrameIfAsked = false;
    ginfo->inputSizeIndex = 0;
    ginfo->memPixelType = static_cast<OP_CPUMemPixelType>(type);
    try {
        announcements.Record(type);
    } catch (...) {
        // Unrecorded: this thread's cook names no buffer.
    }
}

bool Kestrik_TOP::getOutputFormat(
    TOP_OutputFormat* format, const OP_Inputs* /*inputs*/, void* /*reserved1*/)
{
    // The size of the held camera's frames (1280 x 1024 with none); the host
    // may choose another, and the cook places the frames in what it chose.
    format->width = session.OutputWidth();
    format->height = session.OutputHeight();
    format->numColorBuffers = 1;
    return true;
}

void Kestrik_TOP::execute(TOP_OutputFormatSpecs* output, const OP_Inputs* inputs,
    TOP_Context* /*context*/, void* /*reserved1*/)
{
    try {
        const bool active = inputs->getParInt(kParActive, 0) != 0;
        // Comes before the buffer checks, so changed parameters take effect even in a cook that
        // has no buffer to fill. False ends the cook with no picture named.
        if (!session.Follow(kestrik::ReadSettings(*inputs), active)) {
            return;
        }
        // The type this thread was told, not the session's present one: the host sized the buffer
        // by it, and a format changed since could need more bytes per pixel.
        const std::optional<int32_t> announced = announcements.Find();
        // The sizes are signed in the host's structure; zero or less must stop here, before the
        // casts to unsigned turn a negative one into a huge extent.
        if (!announced || output->cpuPixelData[0] == nullptr || output->width <= 0
            || output->height <= 0) {
            return;
        }
        const kestrik::HostImage destination{static_cast<uint8_t*>(output->cpuPixelData[0]),
            static_cast<uint32_t>(output->width), static_cast<uint32_t>(output->height),
            *announced};
        // Buffer 0 is named only once the session reports a picture written; otherwise the
        // location stays as the host set it.
        if (session.Deliver(destination)) {
            output->newCPUPixelDataLocation = 0;
        }
    } catch (...) {
        // Nothing named: the host keeps the last picture.
    }
}

int32_t Kestrik_TOP::getNumInfoCHOPChans(void* /*reserved1*/) { return kInfoChannels; }

void Kestrik_TOP::getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void* /*reserved1*/)
{
    const kestrik::FrameCounts& counts = session.Counts();
    // Relaxed loads suffice for figures that are only displayed, so the channels may come from
    // slightly different moments. A float holds whole numbers exactly up to 16777216; larger
    // counts and ids are rounded.
    const auto count = [](const std::atomic<uint64_t>& value) {
        return static_cast<float>(value.load(std::memory_order_relaxed));
    };
    switch (index) {
    case 0:
        chan->name->setString("frames_delivered");
        chan->value = count(counts.delivered);
        break;
    case 1:
        chan->name->setString("frames_dropped");
        chan->value = count(counts.dropped);
        break;
    case 2:
        chan->name->setString("frames_incomplete");
        chan->value = count(counts.incomplete);
        break;
    case 3:
        chan->name->setString("frame_id");
        chan->value = count(counts.shownId);
        break;
    case 4: {
        // Seconds of the camera's clock: its ticks over their frequency, or
        // nanoseconds where it gives none.
        chan->name->setString("frame_time");
        const uint64_t frequency = session.TickFrequency();
        // Divides in double and narrows last, so the large tick count is not rounded beforehand.
        // For example, 5000000 ticks at a frequency of 1000000 give 5 seconds.
        chan->value = static_cast<float>(
            static_cast<double>(counts.shownTimestamp.load(std::memory_order_relaxed))
            / (frequency != 0 ? static_cast<double>(frequency) : 1e9));
        break;
    }
    case 5:
        // Measured from the frames that arrived, not those delivered, against the time of this
        // query.
        chan->name->setString("camera_fps");
        chan->value = static_cast<float>(cameraRate.Rate(
            counts.arrived.load(std::memory_order_relaxed), kestrik::RateMeter::Clock::now()));
        break;
    case 6:
        chan->name->setString("frame_age_ms");
        // Nanoseconds to milliseconds: 16700000 becomes 16.7.
        chan->value = static_cast<float>(
            static_cast<double>(counts.shownAgeNanoseconds.load(std::memory_order_relaxed)) / 1e6);
        break;
    default:
        break;
    }
}

bool Kestrik_TOP::getInfoDATSize(OP_InfoDATSize* infoSize, void* /*reserved1*/)
{
    std::size_t cameras = 0;
    try {
        cameras = session.Info().cameras.size();
    } catch (...) {
    }
    // The cap keeps the cast and the sum well within int32_t: 3 cameras give 20 rows, and the
    // table never exceeds 1017. If the list cannot be read, the fixed rows remain.
    infoSize->rows = kInfoRows + static_cast<int32_t>(std::min<std::size_t>(cameras, 1000));
    infoSize->cols = kInfoColumns;
    infoSize->byColumn = false;
    return true;
}

void Kestrik_TOP::getInfoDATEntries(
    int32_t index, int32_t nEntries, OP_InfoDATEntries* entries, void* /*reserved1*/)
{
    // Both columns are written below, so a shorter entry array is refused.
    if (nEntries < kInfoColumns || index < 0) {
        return;
    }
    try {
        // A local copy: the table below points into its strings, which must stay unchanged until
        // setString has been called.
        const kestrik::CaptureInfo info = session.Info();
        if (index >= kInfoRows) {
            // The camera list, after the key and value rows; a row the list
            // no longer has (it changed since the size was asked) is empty.
            const auto camera = static_cast<std::size_t>(index - kInfoRows);
            // Row 17 is camera 0. The index is checked against this copy of the list, not the one
            // the size was computed from.
            const bool listed = camera < info.cameras.size();
            entries->values[0]->setString(listed ? info.cameras[camera].first.c_str() : "");
            entries->values[1]->setString(listed ? info.cameras[camera].second.c_str() : "");
            return;
        }
        // Each row a name and what the camera reads back; empty while no
        // camera is held or it lacks the feature.
        const std::pair<const char*, const std::string*> rows[kInfoRows] = {
            {"camera_id", &info.cameraId},
            {"pixel_format", &info.pixelFormat},
            {"serial_number", &info.serialNumber},
            {"exposure_time", &info.exposureTime},
            {"gain", &info.gain},
            {"width", &info.width},
            {"height", &info.height},
            {"offset_x", &info.offsetX},
            {"offset_y", &info.offsetY},
            {"binning", &info.binning},
            {"frame_rate", &info.frameRate},
            {"packet_size", &info.packetSize},
            {"bandwidth", &info.bandwidth},
            {"user_set", &info.userSet},
            {"settings_file", &info.settingsFile},
            {"trigger", &info.trigger},
            {"white_balance", &info.whiteBalance},
        };
        entries->values[0]->setString(rows[index].first);
        entries->values[1]->setString(rows[index].second->c_str());
    } catch (...) {
    }
}

void Kestrik_TOP::setupParameters(OP_ParameterManager* manager, void* /*reserved1*/)
{
    kestrik::DeclareParameters(*manager);
}

void Kestrik_TOP::pulsePressed(const char* name, void* /*reserved1*/)
{
    if (name == nullptr) {
        return;
    }
    try {
        // Pulses are told apart by parameter name; other names do nothing.
        if (std::strcmp(name, kParReset) == 0) {
            status::Write(status::kResetPulsed);
            session.Reset();
        } else if (std::strcmp(name, kParSofttrigger) == 0) {
            session.SoftTrigger();
        }
    } catch (...) {
    }
}
