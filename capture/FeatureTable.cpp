/*
 * Turns the cells of a user's table into rows of name and value, and looks up which node
 * parameter, if there is one, drives a feature. FromCells and NotATable each build a fresh table:
 * one fills the rows, the other only the problem text. FromCells keeps rows whose feature a
 * parameter drives; the session asks DrivingParameter about them before it writes.
 */
#include "FeatureTable.h"

#include <cstring>

namespace kestrik {

namespace {

std::string Trimmed(const std::string& text)
{
    const char* const blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The features the node's parameters write, with the label of each one's
// parameter: a name ending in '*' covers every name it begins. The node's
// own writes are the one place for them, so a row cannot undo them.
struct Driven {
    const char* name;
    const char* parameter;
};

// Searched from the top and the first match wins, so GainAuto must stand before Gain*: the other
// way round it would be reported as "Gain (dB)" instead of "Exposure".
const Driven kDriven[] = {
    {"PixelFormat", "Pixel Format"},
    {"Width", "Region"},
    {"Height", "Region"},
    {"OffsetX", "Region"},
    {"OffsetY", "Region"},
    {"Binning*", "Binning"},
    {"ExposureTime*", "Exposure Time (\xC2\xB5s)"},
    {"ExposureAuto", "Exposure"},
    {"GainAuto", "Exposure"},
    {"Gain*", "Gain (dB)"},
    {"AcquisitionFrameRate*", "Frame Rate (Hz)"},
    {"Trigger*", "Trigger"},
    {"BalanceWhiteAuto", "White Balance"},
    {"StreamBytesPerSecond", "Bandwidth (MB/s)"},
    {"DeviceLinkThroughputLimit", "Bandwidth (MB/s)"},
    {"UserSet*", "User Set"},
    {"AcquisitionStart", "Active"},
    {"AcquisitionStop", "Active"},
    {"DeviceReset", "Reset device"},
};

} // namespace

FeatureTable FeatureTable::FromCells(const std::vector<std::vector<std::string>>& cells)
{
    FeatureTable table;
    for (std::size_t row = 0; row < cells.size(); ++row) {
        const std::vector<std::string>& cell = cells[row];
        const std::string name = cell.empty() ? std::string() : Trimmed(cell[0]);
        if (name.empty() || (row == 0 && name == "name")) {
            continue;
        }
        // Repeated names stay, in table order: the session writes them in turn and runs a command
        // only at the last row of its name.
        table.rows.push_back(FeatureRow{name, cell.size() > 1 ? Trimmed(cell[1]) : std::string()});
    }
    return table;
}

FeatureTable FeatureTable::NotATable(const std::string& path)
{
    FeatureTable table;
    table.problem = "Features: \"" + path + "\" is not a table";
    return table;
}

const char* DrivingParameter(const std::string& name)
{
    for (const Driven& driven : kDriven) {
        const std::size_t length = std::strlen(driven.name);
        if (driven.name[length - 1] == '*') {
            // Compares all but the '*': for "Gain*" the first 4 characters, so "Gain" itself
            // matches and the shorter "Gai" does not.
            if (name.compare(0, length - 1, driven.name, length - 1) == 0) {
                return driven.parameter;
            }
        } else if (name == driven.name) {
            return driven.parameter;
        }
    }
    return nullptr;
}

} // namespace kestrik
