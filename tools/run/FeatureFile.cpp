/*
 * Reads the whole feature file at each call, compares its text with the copy kept from the last
 * read, and parses it into rows of one or two cells only when the two differ.
 */
#include "tools/run/FeatureFile.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace kestrik::run {

host::HostDAT parseFeatureTable(const std::string& text)
{
    host::HostDAT dat;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The file is read in binary mode, so a CRLF line still carries its '\r' here.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') {
            continue;
        }
        const std::size_t split = line.find_first_of("\t,");
        if (split == std::string::npos) {
            dat.rows.push_back({line});
        } else {
            // Later separators stay in the value: "Gain,1,5" gives "Gain" and "1,5".
            dat.rows.push_back({line.substr(0, split), line.substr(split + 1)});
        }
    }
    return dat;
}

FeatureFile::FeatureFile(std::string path)
    : path_(std::move(path))
{ }

std::optional<host::HostDAT> FeatureFile::changed()
{
    std::ifstream in(path_, std::ios::binary);
    // last_ is kept, so a file that vanishes and returns with the same text counts as unchanged.
    if (!in) {
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (last_ && *last_ == text) {
        return std::nullopt;
    }
    last_ = text;
    return parseFeatureTable(text);
}

} // namespace kestrik::run
