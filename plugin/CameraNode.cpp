/*
 * Answers the host's calls for one node by passing them to its capture session and turning what
 * comes back into the host's strings and numbers. Capture starts in the constructor only if the
 * session begins, follows the parameters at each Follow and ends in the destructor. The info table
 * is asked for in two steps, size and then rows, and each call takes its own snapshot, so a list
 * may change between them. Where strings are built, exceptions are caught on the spot, because one
 * leaving a noexcept function would terminate the process.
 */
#include "CameraNode.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ApiNames.h"
#include "Parameters.h"
#include "StatusLines.h"

namespace kestrik {

using namespace hostapi;

namespace {

constexpr int32_t kInfoChannels = 8;
// Must equal the number of entries in the rows array of InfoTableEntries: a missing one would be a
// null pointer there, and the camera rows start at this index.
constexpr int32_t kInfoRows = 18;
constexpr int32_t kInfoColumns = 2;

// How long ago, for a person: "4.2 s", "12 min 5 s", "3 h 20 min".
std::string Ago(ResetTiming::TimePoint then, ResetTiming::TimePoint now)
{
    // A time later than now counts as no time, giving "0.0 s".
    const double seconds = now > then ? std::chrono::duration<double>(now - then).count() : 0.0;
    char text[48];
    if (seconds < 60.0) {
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    } else if (seconds < 3600.0) {
        // Cut to whole seconds, not rounded: 725.9 s becomes 725, shown as "12 min 5 s".
        const auto whole = static_cast<long>(seconds);
        std::snprintf(text, sizeof text, "%ld min %ld s", whole / 60, whole % 60);
    } else {
        const auto minutes = static_cast<long>(seconds / 60.0);
        std::snprintf(text, sizeof text, "%ld h %ld min", minutes / 60, minutes % 60);
    }
    return text;
}

} // namespace

CameraNode::CameraNode(ResetTiming& timing, std::shared_ptr<FrameSignal> signal)
    : session(timing, std::move(signal))
{
    // When this fails the node still exists: capture is not started, and Error gives the reason.
    if (!session.Begin()) {
        return; // "No Vimba" at each start
    }
    session.Log().Write(status::kVimbaStartup);
    session.Start();
}

CameraNode::~CameraNode()
{
    // Also runs when Begin failed. The log belongs to the session, which outlives this body, so
    // the line can follow the end of capture.
    session.End();
    session.Log().Write(status::kVimbaShutdown);
}

bool CameraNode::Follow(const OP_Inputs& inputs) noexcept
{
    try {
        const bool active = inputs.getParInt(kParActive, 0) != 0;
        return session.Follow(ReadSettings(inputs), active);
    } catch (...) {
        return false; // nothing shown this cook
    }
}

int32_t CameraNode::InfoChannelCount() const { return kInfoChannels; }

void CameraNode::InfoChannel(int32_t index, OP_InfoCHOPChan& chan) noexcept
{
    const FrameCounts& counts = session.Counts();
    // Each counter is loaded on its own, so channels may come from slightly different moments. A
    // float holds whole numbers exactly up to 16777216; larger counts are rounded.
    const auto count = [](const std::atomic<uint64_t>& value) {
        return static_cast<float>(value.load(std::memory_order_relaxed));
    };
    switch (index) {
    case 0:
        chan.name->setString("frames_delivered");
        chan.value = count(counts.delivered);
        break;
    case 1:
        chan.name->setString("frames_dropped");
        chan.value = count(counts.dropped);
        break;
    case 2:
        chan.name->setString("frames_incomplete");
        chan.value = count(counts.incomplete);
        break;
    case 3:
        chan.name->setString("frame_id");
        chan.value = count(counts.shownId);
        break;
    case 4: {
        // Seconds of the camera's clock: its ticks over their frequency, or
        // nanoseconds where it gives none.
        chan.name->setString("frame_time");
        const uint64_t frequency = session.TickFrequency();
        // Divided in double and narrowed last: 5000000 ticks at 2000000 a second give 2.5.
        chan.value = static_cast<float>(
            static_cast<double>(counts.shownTimestamp.load(std::memory_order_relaxed))
            / (frequency != 0 ? static_cast<double>(frequency) : 1e9));
        break;
    }
    case 5:
        chan.name->setString("camera_fps");
        chan.value = static_cast<float>(cameraRate.Rate(
            counts.arrived.load(std::memory_order_relaxed), RateMeter::Clock::now()));
        break;
    case 6:
        chan.name->setString("frame_age_ms");
        chan.value = static_cast<float>(
            static_cast<double>(counts.shownAgeNanoseconds.load(std::memory_order_relaxed)) / 1e6);
        break;
    case 7:
        chan.name->setString("frames_refused");
        chan.value = count(counts.refused);
        break;
    // An index out of range leaves chan as it was.
    default:
        break;
    }
}

void CameraNode::InfoTableSize(OP_InfoDATSize& size) noexcept
{
    // Both stay 0 if the snapshot fails, so the fixed rows are still announced.
    std::size_t cameras = 0;
    std::size_t features = 0;
    try {
        const CaptureInfo info = session.Info();
        cameras = info.cameras.size();
        features = info.features.size();
    } catch (...) {
    }
    // The cap bounds the casts; 2 cameras and 30 features give 18 + 2 + 30 = 50 rows.
    size.rows = kInfoRows + static_cast<int32_t>(std::min<std::size_t>(cameras, 1000))
        + static_cast<int32_t>(std::min<std::size_t>(features, 1000));
    size.cols = kInfoColumns;
    size.byColumn = false;
}

void CameraNode::InfoTableEntries(
    int32_t index, int32_t nEntries, OP_InfoDATEntries& entries) noexcept
{
    // Two values are written below, and a negative index would read before the rows array.
    if (nEntries < kInfoColumns || index < 0) {
        return;
    }
    try {
        // A local copy, which must outlive the pointers into it taken below.
        const CaptureInfo info = session.Info();
        if (index >= kInfoRows) {
            // The camera list, after the key and value rows, then the table
            // of features; a row the lists no longer have (they changed
            // since the size was asked) is empty.
            const auto camera = static_cast<std::size_t>(index - kInfoRows);
            // The same cap as in InfoTableSize, or features would shift: with 2 cameras, rows 18
            // and 19 are cameras and 20 is the first feature.
            const std::size_t cameras = std::min<std::size_t>(info.cameras.size(), 1000);
            const std::pair<std::string, std::string>* row = nullptr;
            if (camera < cameras) {
                row = &info.cameras[camera];
            } else if (camera - cameras < info.features.size()) {
                row = &info.features[camera - cameras];
            }
            entries.values[0]->setString(row != nullptr ? row->first.c_str() : "");
            entries.values[1]->setString(row != nullptr ? row->second.c_str() : "");
            return;
        }
        // The status line first, where a user reading the table looks
        // first; then each row a name and what the camera reads back, empty
        // while no camera is held or it lacks the feature.
        const std::string last = index == 0 ? session.Log().Last() : std::string();
        // The position is the row number, so the order here is the table's. The log's line is
        // fetched for row 0 only, the one row that uses it.
        const std::pair<const char*, const std::string*> rows[kInfoRows] = {
            {"status", &last},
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
        entries.values[0]->setString(rows[index].first);
        entries.values[1]->setString(rows[index].second->c_str());
    } catch (...) {
    }
}

void CameraNode::Warning(OP_String& warning) noexcept
{
    try {
        const std::string line = session.Log().Warning();
        if (!line.empty()) {
            warning.setString(line.c_str());
        }
    } catch (...) {
    }
}

void CameraNode::Error(OP_String& error) noexcept
{
    try {
        const std::string failure = session.StartupFailure();
        if (!failure.empty()) {
            error.setString((std::string(ApiNames::NoApi()) + ": " + failure).c_str());
        }
    } catch (...) {
    }
}

void CameraNode::Popup(OP_String& popup) noexcept
{
    try {
        const std::vector<StatusLog::Entry> kept = session.Log().Kept();
        if (kept.empty()) {
            return;
        }
        // Read once from the log's own clock, after the copy, so all ages are measured from the
        // same moment.
        const ResetTiming::TimePoint now = session.Log().Now();
        std::string text;
        for (const StatusLog::Entry& entry : kept) {
            // Breaks go between entries, so the text neither starts nor ends with one.
            if (!text.empty()) {
                text += '\n';
            }
            text += Ago(entry.written, now) + " ago: " + entry.line;
            if (entry.times > 1) {
                text += " (" + std::to_string(entry.times) + " times)";
            }
        }
        popup.setString(text.c_str());
    } catch (...) {
    }
}

void CameraNode::SetupParameters(OP_ParameterManager& manager) noexcept
{
    try {
        DeclareParameters(manager);
    } catch (...) {
    }
}

void CameraNode::Pulse(const char* name) noexcept
{
    if (name == nullptr) {
        return;
    }
    try {
        if (std::strcmp(name, kParReset) == 0) {
            // Logged first, so that the pulse stands before whatever the reset writes.
            session.Log().Write(status::kResetPulsed);
            session.Reset();
        } else if (std::strcmp(name, kParSofttrigger) == 0) {
            session.SoftTrigger();
        }
    } catch (...) {
    }
}

} // namespace kestrik
