// The table of features a user sets by name, as the session writes it: at
// each start after the node's own settings, and row by row as it changes
// while capturing, on the cook that sees the change.

#include <chrono>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CaptureSession.h"
#include "FeatureWriter.h"
#include "StatusLines.h"

namespace kestrik {

namespace {

// The rows read again at most this often while capturing (at least as
// often, as long as the host cooks).
constexpr std::chrono::seconds kReadInterval{1};

// The values a table's rows give one feature, in row order.
std::vector<std::string> ValuesOf(const FeatureTable& table, const std::string& name)
{
    std::vector<std::string> values;
    for (const FeatureRow& row : table.Rows()) {
        if (row.name == name) {
            values.push_back(row.value);
        }
    }
    return values;
}

// Whether row index is the last of its feature's rows.
bool LastOfItsName(const std::vector<FeatureRow>& rows, std::size_t index)
{
    for (std::size_t later = index + 1; later < rows.size(); ++later) {
        if (rows[later].name == rows[index].name) {
            return false;
        }
    }
    return true;
}

std::string DrivenReason(const char* parameter)
{
    return std::string("set by the \"") + parameter + "\" parameter";
}

} // namespace

bool CaptureSession::WriteFeatureTable(const FeatureTable* before)
{
    const bool streaming = before != nullptr;
    const std::vector<FeatureRow>& rows = settings.features.Rows();
    vmb::Camera& held = *SP_ACCESS(camera);

    // The features to write, and the commands to run: at a start every row
    // and the commands owed; while streaming the features whose rows
    // changed, and the commands among them whose (last) value changed from
    // one it had before to another that is not empty.
    std::set<std::string> writing;
    std::set<std::string> running;
    if (streaming) {
        for (const FeatureRow& row : rows) {
            if (writing.count(row.name) != 0) {
                continue;
            }
            const std::vector<std::string> now = ValuesOf(settings.features, row.name);
            const std::vector<std::string> was = ValuesOf(*before, row.name);
            if (now != was) {
                writing.insert(row.name);
                if (!was.empty() && now.back() != was.back() && !now.back().empty()) {
                    running.insert(row.name);
                }
            }
        }
    } else {
        featureRefusals.clear();
        running.swap(commandsDue);
    }

    if (streaming) {
        for (auto refused = featureRefusals.begin(); refused != featureRefusals.end();) {
            refused = writing.count(refused->first.name) != 0 ? featureRefusals.erase(refused)
                                                              : std::next(refused);
        }
    }
    std::vector<std::string> lines; // refused in this write
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const FeatureRow& row = rows[index];
        if (DrivingParameter(row.name) != nullptr || (streaming && writing.count(row.name) == 0)) {
            continue;
        }
        const bool run = running.count(row.name) != 0 && LastOfItsName(rows, index);
        const FeatureWrite write = WriteFeature(held, row, run);
        if (write.command && run) {
            running.erase(row.name);
        }
        if (write.result == FeatureWrite::Result::NotWritable && streaming
            && notWritableStopped.count(row.name) == 0) {
            // Locked while streaming, as far as can be told: the restart
            // writes every row while stopped, and runs what is owed.
            commandsDue = running;
            return true;
        }
        if (write.result == FeatureWrite::Result::NotWritable && !streaming) {
            notWritableStopped.insert(row.name);
        } else if (write.result == FeatureWrite::Result::Written) {
            notWritableStopped.erase(row.name);
        }
        if (write.result == FeatureWrite::Result::Refused
            || write.result == FeatureWrite::Result::NotWritable) {
            featureRefusals[row] = write.reason;
            lines.push_back(row.name + ": " + write.reason);
        }
    }
    for (const std::string& line : lines) {
        statusLog.Write(status::kCannotSetFeature, line.c_str());
    }
    // Rows a parameter drives are refused without a camera call, at each
    // start and as they change.
    for (const FeatureRow& row : rows) {
        const char* parameter = DrivingParameter(row.name);
        if (parameter != nullptr && (!streaming || writing.count(row.name) != 0)) {
            statusLog.Write(
                status::kCannotSetFeature, (row.name + ": " + DrivenReason(parameter)).c_str());
        }
    }
    const std::string& problem = settings.features.Problem();
    if (!problem.empty() && (!streaming || before->Problem() != problem)) {
        statusLog.Write(problem.c_str());
    }
    StandFeatureRefusals();

    // Read back where written: while streaming only the features written
    // now; the other rows keep what was read of them last.
    CaptureInfo shown = Info();
    std::map<std::string, std::string> kept;
    if (streaming) {
        for (auto& [label, value] : shown.features) {
            kept.emplace(std::move(label), std::move(value));
        }
    }
    shown.features.clear();
    for (const FeatureRow& row : rows) {
        std::string label = "feature:" + row.name;
        const auto last = kept.find(label);
        std::string value = last != kept.end() && writing.count(row.name) == 0
            ? last->second
            : ReadFeature(held, row.name);
        shown.features.emplace_back(std::move(label), std::move(value));
    }
    SetInfo(std::move(shown));
    featuresReadAt = resetTiming.Now();
    featuresShown = settings.features;
    return false;
}

void CaptureSession::StandFeatureRefusals()
{
    std::string text = settings.features.Problem();
    const auto add = [&text](const std::string& line) {
        text += (text.empty() ? "" : "\n") + std::string(status::kCannotSetFeature) + line;
    };
    for (const FeatureRow& row : settings.features.Rows()) {
        if (const char* parameter = DrivingParameter(row.name)) {
            add(row.name + ": " + DrivenReason(parameter));
            continue;
        }
        const auto refused = featureRefusals.find(row);
        if (refused != featureRefusals.end()) {
            add(row.name + ": " + refused->second);
        }
    }
    if (text.empty()) {
        statusLog.Resolve(StatusLog::Problem::Features);
    } else {
        statusLog.Stand(StatusLog::Problem::Features, std::move(text));
    }
}

void CaptureSession::RefreshFeatureReads()
{
    const std::vector<FeatureRow>& rows = settings.features.Rows();
    bool reading = false;
    for (const FeatureRow& row : rows) {
        reading = reading || row.value.empty();
    }
    if (!reading || resetTiming.Now() - featuresReadAt < kReadInterval) {
        return;
    }
    featuresReadAt = resetTiming.Now();
    CaptureInfo shown = Info();
    if (shown.features.size() != rows.size()) {
        return; // not written yet: its write reads every row
    }
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (rows[index].value.empty()) {
            shown.features[index].second = ReadFeature(*SP_ACCESS(camera), rows[index].name);
        }
    }
    SetInfo(std::move(shown));
}

void CaptureSession::ShowFeatureTable()
{
    if (featuresShown == settings.features) {
        return;
    }
    featuresShown = settings.features;
    // What the camera refused of rows no longer there, or of another
    // camera, is not known now.
    featureRefusals.clear();
    StandFeatureRefusals();
    CaptureInfo shown = Info();
    shown.features.clear();
    for (const FeatureRow& row : settings.features.Rows()) {
        shown.features.emplace_back("feature:" + row.name, std::string());
    }
    SetInfo(std::move(shown));
}

} // namespace kestrik
