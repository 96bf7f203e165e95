// The table of camera features a user sets by name ("Features"): its rows,
// each a feature's name and the value to write (empty: only read it), in the
// order they go to the camera, and the rules that refuse a row before any
// camera call: a name that one of the node's own parameters drives.
//
// A plain value, copied from the host's DAT during a cook; no call on the
// camera API. Any thread.

#ifndef KESTRIK_CAPTURE_FEATURETABLE_H
#define KESTRIK_CAPTURE_FEATURETABLE_H

#include <string>
#include <vector>

namespace kestrik {

struct FeatureRow {
    std::string name;
    std::string value; // empty: the feature is only read

    bool operator==(const FeatureRow& other) const
    {
        return name == other.name && value == other.value;
    }
    bool operator!=(const FeatureRow& other) const { return !(*this == other); }
    bool operator<(const FeatureRow& other) const
    {
        return name != other.name ? name < other.name : value < other.value;
    }
};

class FeatureTable {
public:
    // No table: nothing is written.
    FeatureTable() = default;

    // The rows of a table DAT, each row its cells in order: the first cell
    // the name, the second the value (none: empty), further cells ignored;
    // both trimmed of surrounding blanks. A first row whose first cell is
    // "name" is a header; rows with an empty name are skipped.
    static FeatureTable FromCells(const std::vector<std::vector<std::string>>& cells);
    // A DAT that is not a table: no rows, and the line of the problem it
    // stands for ("Features: \"/project1/text1\" is not a table").
    static FeatureTable NotATable(const std::string& path);

    const std::vector<FeatureRow>& Rows() const { return rows; }
    bool Empty() const { return rows.empty() && problem.empty(); }
    // Why the DAT gives no rows, for the node's warning; empty when it gives
    // them (or there is none).
    const std::string& Problem() const { return problem; }

    bool operator==(const FeatureTable& other) const
    {
        return rows == other.rows && problem == other.problem;
    }
    bool operator!=(const FeatureTable& other) const { return !(*this == other); }

private:
    std::vector<FeatureRow> rows;
    std::string problem;
};

// The label of the node's parameter that drives the feature of that name
// ("Pixel Format" for "PixelFormat", "Gain (dB)" for any name beginning
// "Gain", ...), the one place for it; null for a feature no parameter
// drives, which a row may set.
const char* DrivingParameter(const std::string& name);

} // namespace kestrik

#endif // KESTRIK_CAPTURE_FEATURETABLE_H
