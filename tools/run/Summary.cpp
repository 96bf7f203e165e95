#include "tools/run/Summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrik::run {

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto index
        = static_cast<std::size_t>(std::lround(share * static_cast<double>(values.size() - 1)));
    return values[std::min(index, values.size() - 1)];
}

nlohmann::json summaryJson(const RunFigures& f)
{
    nlohmann::json channels = nlohmann::json::array();
    for (const host::InfoChannel& c : f.info.channels) {
        channels.push_back({{"name", c.name}, {"value", c.value}});
    }
    return {
        {"cooks", f.cooks},
        {"seconds", f.seconds},
        {"hostThreads", f.hostThreads},
        {"framesDelivered", f.framesDelivered},
        {"deliveredFps", f.seconds > 0 ? static_cast<double>(f.framesDelivered) / f.seconds : 0.0},
        {"cookMs", {{"median", percentile(f.cookMs, 0.5)}, {"p99", percentile(f.cookMs, 0.99)}}},
        {"host",
            {{"cooks", f.host.cooks}, {"uploads", f.host.uploads},
                {"poisonedUploads", f.host.poisonedUploads}, {"errors", f.host.errors},
                {"lastLocation", f.host.lastLocation}, {"errorMessages", f.errors}}},
        {"output", {{"width", f.output.width}, {"height", f.output.height}}},
        {"pixelType", f.pixelType},
        {"listed", f.listed},
        {"namingProblems", f.namingProblems},
        {"info",
            {{"channels", channels}, {"table", f.info.table}, {"warning", f.info.warning},
                {"error", f.info.error}, {"popup", f.info.popup}}},
        {"camera",
            {{"produced", f.camera.produced}, {"delivered", f.camera.delivered},
                {"givenBack", f.camera.givenBack}, {"dropped", f.camera.dropped}}},
        {"latencyMs",
            {{"median", percentile(f.latencyMs, 0.5)}, {"p99", percentile(f.latencyMs, 0.99)}}},
        {"pngs", f.pngs},
    };
}

void printSummary(std::ostream& out, const nlohmann::json& s)
{
    char line[512];
    out << "--- summary\n";
    std::snprintf(line, sizeof line, "cooks: %ld in %.2f s\n", s["cooks"].get<long>(),
        s["seconds"].get<double>());
    out << line;
    std::snprintf(line, sizeof line, "host threads: %d\n", s["hostThreads"].get<int>());
    out << line;
    std::snprintf(line, sizeof line, "frames in the host buffer: %ld (%.1f a second)\n",
        s["framesDelivered"].get<long>(), s["deliveredFps"].get<double>());
    out << line;
    const nlohmann::json& h = s["host"];
    std::snprintf(line, sizeof line,
        "host: %llu upload(s), %llu showing bytes the cook did not write, %llu cook(s) with an "
        "error on the node; output %d x %d, pixel type %d\n",
        h["uploads"].get<unsigned long long>(), h["poisonedUploads"].get<unsigned long long>(),
        h["errors"].get<unsigned long long>(), s["output"]["width"].get<int>(),
        s["output"]["height"].get<int>(), s["pixelType"].get<int>());
    out << line;
    for (const auto& message : h["errorMessages"]) {
        out << "node error: " << message.get<std::string>() << "\n";
    }
    std::snprintf(line, sizeof line, "cook time: median %.3f ms, 99th percentile %.3f ms\n",
        s["cookMs"]["median"].get<double>(), s["cookMs"]["p99"].get<double>());
    out << line;
    std::snprintf(line, sizeof line,
        "camera frames: %llu produced, %llu given back, %llu dropped\n",
        s["camera"]["produced"].get<unsigned long long>(),
        s["camera"]["givenBack"].get<unsigned long long>(),
        s["camera"]["dropped"].get<unsigned long long>());
    out << line;
    std::snprintf(line, sizeof line,
        "arrival to delivery: median %.3f ms, 99th percentile %.3f ms\n",
        s["latencyMs"]["median"].get<double>(), s["latencyMs"]["p99"].get<double>());
    out << line;
    for (const auto& channel : s["info"]["channels"]) {
        out << "info channel " << channel["name"].get<std::string>() << ": "
            << channel["value"].get<double>() << "\n";
    }
    for (const auto& row : s["info"]["table"]) {
        out << "info table:";
        for (const auto& cell : row) {
            out << " \"" << cell.get<std::string>() << "\"";
        }
        out << "\n";
    }
    for (const char* text : {"warning", "error", "popup"}) {
        const std::string value = s["info"][text].get<std::string>();
        if (value.empty()) {
            continue;
        }
        // A text of several lines (the popup) one line each, under its name.
        if (value.find('\n') == std::string::npos) {
            out << "operator " << text << ": " << value << "\n";
            continue;
        }
        out << "operator " << text << ":\n";
        std::size_t start = 0;
        for (std::size_t end = value.find('\n'); start <= value.size();
             end = value.find('\n', start)) {
            out << "  " << value.substr(start, end - start) << "\n";
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    for (const auto& png : s["pngs"]) {
        out << "picture: " << png.get<std::string>() << "\n";
    }
    out << std::flush;
}

} // namespace kestrik::run
