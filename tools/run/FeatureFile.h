// The runner's table of features (--features FILE): a text file of rows, each
// a feature's name and its value separated by a tab or a comma (the first of
// either on the line; a line with neither is a name alone, which only reads
// its feature), that the runner hands the operator as a table DAT and reads
// again when the file changes while it runs. Blank lines and lines starting
// with '#' are skipped; cells are kept as they are (the operator trims them).
//
// Thread context: one thread at a time.

#ifndef KESTRIK_TOOLS_RUN_FEATUREFILE_H
#define KESTRIK_TOOLS_RUN_FEATUREFILE_H

#include <optional>
#include <string>

#include "tools/host/HostInputs.h"

namespace kestrik::run {

// The path the runner's DAT has in the host's network.
inline constexpr char kFeaturesDAT[] = "/kestrik-run/features";

// The rows of such a text.
host::HostDAT parseFeatureTable(const std::string& text);

class FeatureFile {
public:
    explicit FeatureFile(std::string path);

    // The file's table when its text differs from the text read last (the
    // first call: whenever it can be read); nothing when it is the same or
    // cannot be read.
    std::optional<host::HostDAT> changed();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::optional<std::string> last_;
};

} // namespace kestrik::run

#endif // KESTRIK_TOOLS_RUN_FEATUREFILE_H
