/*
 * Turns the gathered figures of a run into one JSON object, and that object into lines of text.
 * The printer sees nothing but the JSON, so a key renamed or given another type where it is built
 * must change where it is read too. Percentiles and the delivery rate are worked out while
 * building, so both forms show the same results. The host buffer and picture parts exist only for
 * runs they apply to, and the printer tests for them before reading. Some figures appear in the
 * JSON alone.
 */
#include "tools/run/Summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrik::run {

// Takes its own copy of the values, so sorting here leaves the caller's list in its recorded
// order.
double percentile(std::vector<double> values, double share)
{
    // Must come before the rank is computed: size() - 1 is unsigned and would wrap to a huge
    // number for an empty list.
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    // The rank is a rounded position, with no interpolation between neighbours. For 10 values,
    // share 0.5 gives 4.5, which lround takes away from zero to 5, the sixth smallest; share 0.99
    // gives 8.91 and so 9, the largest.
    const auto index
        = static_cast<std::size_t>(std::lround(share * static_cast<double>(values.size() - 1)));
    return values[std::min(index, values.size() - 1)];
}

nlohmann::json summaryJson(const RunFigures& f)
{
    // Made an array explicitly, since a default json value is null: a run with no channels then
    // still gives [].
    nlohmann::json channels = nlohmann::json::array();
    for (const host::InfoChannel& c : f.info.channels) {
        channels.push_back({{"name", c.name}, {"value", c.value}});
    }
    // A run of 0 seconds gets a rate of 0.0 instead of a division by zero; 300 frames in 10
    // seconds give 30.0.
    nlohmann::json summary = {
        {"interface", f.interface},
        {"cameraApi", f.cameraApi},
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
    // Added to the existing "host" object only from interface 11 on. For lower ones the key is
    // absent rather than filled with zeros, and the printer relies on that absence.
    if (f.interface >= 11) {
        summary["host"]["buffers"]
            = {{"created", f.host.buffersCreated}, {"uploaded", f.host.buffersUploaded},
                {"returned", f.host.buffersReturned}, {"released", f.host.buffersReleased},
                {"alive", f.host.buffersAlive}, {"refused", f.host.refusedBuffers},
                {"heldAfterDestroy", f.host.buffersHeldAfterDestroy},
                {"writesAfterUpload", f.host.writesAfterUpload},
                {"uploadsWrittenOnCookThread", f.host.uploadsWrittenOnCookThread},
                {"uploadsOutsideExecute", f.host.uploadsOutsideExecute},
                {"returnsOffCookThread", f.host.returnsOffCookThread}};
    }
    // Without the check there is no "pictures" key, so a reader can tell "not checked" from
    // "checked, none wrong". The fields of a phase that only serve the counting (sawStopped,
    // newestBefore, anyBefore) are left out.
    if (f.pictures.on) {
        nlohmann::json phases = nlohmann::json::array();
        for (const Phase& p : f.pictures.phases) {
            phases.push_back({{"event", p.event}, {"cook", p.cook}, {"shown", p.shown},
                {"shownAfterRestart", p.shownAfterRestart}});
        }
        summary["pictures"] = {{"checked", f.pictures.checked}, {"wrong", f.pictures.wrong},
            {"firstWrong", f.pictures.firstWrong}, {"phases", phases}};
    }
    return summary;
}

// Expects an object shaped as summaryJson builds it: apart from the two optional parts, keys are
// read without a test, and get throws on a value of the wrong kind. The type given to each get
// must also match its printf conversion, which takes the argument as it comes.
void printSummary(std::ostream& out, const nlohmann::json& s)
{
    // Reused for each formatted line. snprintf cuts what does not fit, including the closing
    // newline, so texts of open length, such as error messages, go straight to the stream instead.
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
    // Asks for the key and not the interface number, so the rule for when buffers are reported
    // stays in summaryJson alone.
    if (h.contains("buffers")) {
        const nlohmann::json& b = h["buffers"];
        const auto count = [&b](const char* name) { return b[name].get<unsigned long long>(); };
        std::snprintf(line, sizeof line,
            "host buffers: %llu created, %llu uploaded, %llu returned, %llu released, %llu "
            "alive, %llu held after destruction; %llu write(s) after upload, %llu upload(s) "
            "written on the cook's thread, %llu upload(s) outside execute, %llu return(s) off "
            "the cook's thread\n",
            count("created"), count("uploaded"), count("returned"), count("released"),
            count("alive"), count("heldAfterDestroy"), count("writesAfterUpload"),
            count("uploadsWrittenOnCookThread"), count("uploadsOutsideExecute"),
            count("returnsOffCookThread"));
        out << line;
    }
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
    // One line per row; the quotes keep empty cells and spaces at the edges visible.
    for (const auto& row : s["info"]["table"]) {
        out << "info table:";
        for (const auto& cell : row) {
            out << " \"" << cell.get<std::string>() << "\"";
        }
        out << "\n";
    }
    // Each word serves both as the key in "info" and as the label printed.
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
        // Prints the piece between start and the next newline, then moves past it. For "a\nbc",
        // end is 1 and "a" is printed; start becomes 2, no further newline is found, and substr
        // clips the oversized length to give "bc". A text ending in a newline gives a last, empty
        // line, as start may equal the size.
        for (std::size_t end = value.find('\n'); start <= value.size();
             end = value.find('\n', start)) {
            out << "  " << value.substr(start, end - start) << "\n";
            // The way out after the last piece. It must precede the step below, because npos + 1
            // wraps to 0 and the text would be printed again from its beginning.
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    if (s.contains("pictures")) {
        const nlohmann::json& p = s["pictures"];
        std::snprintf(line, sizeof line, "pictures: %ld shown, %ld not the camera's frame\n",
            p["checked"].get<long>(), p["wrong"].get<long>());
        out << line;
        // The description of the first mismatch is printed only when there was one.
        if (p["wrong"].get<long>() > 0) {
            out << "first wrong picture: " << p["firstWrong"].get<std::string>() << "\n";
        }
        // Phases come out in the order they were recorded.
        for (const auto& phase : p["phases"]) {
            std::snprintf(line, sizeof line,
                "after %s at cook %ld: %ld frame(s) shown, %ld after capture started again\n",
                phase["event"].get<std::string>().c_str(), phase["cook"].get<long>(),
                phase["shown"].get<long>(), phase["shownAfterRestart"].get<long>());
            out << line;
        }
    }
    for (const auto& png : s["pngs"]) {
        out << "picture: " << png.get<std::string>() << "\n";
    }
    // The lines above end in plain newlines, which do not flush; this pushes the whole summary out
    // at once.
    out << std::flush;
}

} // namespace kestrik::run
