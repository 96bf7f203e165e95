/*
 * Writes one table row to a camera feature and reads a feature back as text. WriteFeature finds
 * the feature, asks for its kind and hands the row's text to the writer for that kind, which
 * parses it, checks it against the limits the camera reports and only then sets it. Whatever the
 * camera answers passes through Outcome, so that the session can tell a refused value from a
 * feature that is not writable now. Nothing is kept between calls: retries, restarts and the
 * choice of which commands run belong to the session.
 */
#include "FeatureWriter.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CameraFeatures.h"
#include "CameraModules.h"
#include "FeatureKinds.h"

namespace kestrik {

using vmb::FeaturePtr;

namespace {

// For messages only: %g keeps six significant digits, so a limit of 1234567 reads as 1.23457e+06.
// The checks use the unrounded doubles.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

FeatureWrite Refusal(std::string reason)
{
    FeatureWrite write;
    write.result = FeatureWrite::Result::Refused;
    write.reason = std::move(reason);
    return write;
}

// What a write's result means for the row.
FeatureWrite Outcome(VmbErrorType result, const std::string& value)
{
    FeatureWrite write;
    if (result == VmbErrorSuccess) {
        write.result = FeatureWrite::Result::Written;
    } else if (result == VmbErrorInvalidAccess) {
        // Kept apart from Refused because the session acts on it: while streaming it can answer
        // NotWritable by asking for a restart, which writes the rows again with the camera
        // stopped.
        write.result = FeatureWrite::Result::NotWritable;
        write.reason = "not writable";
    } else {
        write = Refusal("the camera refused " + Quoted(value) + " ("
            + std::to_string(static_cast<int>(result)) + ")");
    }
    return write;
}

FeatureWrite WriteInteger(const FeaturePtr& feature, const std::string& value)
{
    int64_t number = 0;
    if (!ParseInteger(value, number)) {
        return Refusal(Quoted(value) + " is not an integer");
    }
    // A feature that gives no limits is not refused here; the number goes to the camera, whose
    // answer decides.
    if (const std::optional<IntegerLimits> limits = ReadLimits(feature)) {
        if (number < limits->minimum || number > limits->maximum) {
            return Refusal(value + " is out of range " + std::to_string(limits->minimum) + " to "
                + std::to_string(limits->maximum));
        }
        // Unsigned, since the distance between two int64 values can exceed INT64_MAX; the range
        // check above has made sure it is not negative. With minimum 8 and increment 4, the value
        // 18 lies 10 away, 10 % 4 is 2, and the row is refused.
        const uint64_t distance
            = static_cast<uint64_t>(number) - static_cast<uint64_t>(limits->minimum);
        if (distance % static_cast<uint64_t>(limits->increment) != 0) {
            return Refusal(value + " is off the increment " + std::to_string(limits->increment)
                + " from " + std::to_string(limits->minimum));
        }
    }
    return Outcome(SP_ACCESS(feature)->SetValue(static_cast<VmbInt64_t>(number)), value);
}

FeatureWrite WriteFloat(const FeaturePtr& feature, const std::string& value)
{
    double number = 0.0;
    if (!ParseFloat(value, number)) {
        return Refusal(Quoted(value) + " is not a number");
    }
    double minimum = 0.0;
    double maximum = 0.0;
    if (SP_ACCESS(feature)->GetRange(minimum, maximum) == VmbErrorSuccess) {
        // Written as a negation so that a limit that is not a number refuses the value too.
        if (!(number >= minimum && number <= maximum)) {
            return Refusal(
                value + " is out of range " + Number(minimum) + " to " + Number(maximum));
        }
        double increment = 0.0;
        if (SP_ACCESS(feature)->GetIncrement(increment) == VmbErrorSuccess && increment > 0.0) {
            // Within a millionth of a step, so that a decimal step (0.1),
            // which has no exact binary form, takes its own multiples.
            const double steps = (number - minimum) / increment;
            // With minimum 0 and increment 0.1, 0.3 gives about 2.9999999999999996 steps and
            // passes, while 0.25 gives 2.5 and is refused. The number is then written as parsed,
            // not moved to the step.
            if (std::fabs(steps - std::round(steps)) > 1e-6) {
                return Refusal(value + " is off the increment " + Number(increment) + " from "
                    + Number(minimum));
            }
        }
    }
    return Outcome(SP_ACCESS(feature)->SetValue(number), value);
}

FeatureWrite WriteEntry(const FeaturePtr& feature, const std::string& value)
{
    // The camera judges the name itself; the entries are listed only after it answers
    // VmbErrorInvalidValue, to word the refusal.
    const VmbErrorType result = SP_ACCESS(feature)->SetValue(value.c_str());
    if (result != VmbErrorInvalidValue) {
        return Outcome(result, value);
    }
    // The entries the camera offers now, for the user to pick from.
    std::vector<std::string> entries;
    std::string listed;
    if (EntryNames(feature, entries)) {
        for (const std::string& entry : entries) {
            listed += (listed.empty() ? "" : ", ") + entry;
        }
    }
    return Refusal(Quoted(value) + " is not one of " + (listed.empty() ? "its entries" : listed));
}

FeatureWrite WriteBoolean(const FeaturePtr& feature, const std::string& value)
{
    bool flag = false;
    if (!ParseBoolean(value, flag)) {
        return Refusal(Quoted(value) + " is not true or false");
    }
    return Outcome(SP_ACCESS(feature)->SetValue(flag), value);
}

FeatureWrite WriteString(const FeaturePtr& feature, const std::string& value)
{
    const VmbErrorType result = SP_ACCESS(feature)->SetValue(value.c_str());
    if (result == VmbErrorInvalidValue) {
        return Refusal(
            Quoted(value) + " is longer than the feature holds, or not a value it takes");
    }
    return Outcome(result, value);
}

std::string Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower) {
        // The cast to unsigned char is needed: std::tolower is undefined for a negative char,
        // which a byte of UTF-8 text can be.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

} // namespace

// Takes an optional sign, then decimal or 0x digits up to the end of the text; blanks are refused.
// "-0x10" gives -16, and "010" is decimal 10, not octal. On false, value is left unchanged.
bool ParseInteger(const std::string& text, int64_t& value)
{
    std::size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        at = 1;
    }
    int base = 10;
    if (text.size() > at + 1 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    // Catches the empty text, a lone sign and a bare "0x", which would otherwise pass as 0.
    if (at >= text.size()) {
        return false;
    }
    uint64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        int digit = 0;
        if (std::isdigit(c)) {
            digit = c - '0';
        } else if (base == 16 && std::isxdigit(c)) {
            digit = std::tolower(c) - 'a' + 10;
        } else {
            return false;
        }
        // Tests before multiplying, as the product would wrap silently. For 18446744073709551616
        // (2^64) the last digit 6 meets 1844674407370955161, above the allowed
        // 1844674407370955160, so the text is refused.
        if (magnitude > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) {
            return false;
        }
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    // The negative side reaches one further: -2^63 fits in int64_t, +2^63 does not.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (magnitude > limit) {
        return false;
    }
    // Negated while still unsigned, because 2^63 has no positive int64_t to negate.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool ParseFloat(const std::string& text, double& value)
{
    // strtod skips leading blanks by itself, so they are refused here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "1.5ms" fails. Overflow sets ERANGE, and "inf" and
    // "nan", which strtod accepts, fail the finite test.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(number)) {
        return false;
    }
    value = number;
    return true;
}

bool ParseBoolean(const std::string& text, bool& value)
{
    const std::string lower = Lower(text);
    if (lower == "true" || lower == "1" || lower == "on") {
        value = true;
        return true;
    }
    if (lower == "false" || lower == "0" || lower == "off") {
        value = false;
        return true;
    }
    return false;
}

FeatureWrite WriteFeature(vmb::Camera& camera, const FeatureRow& row, bool runCommand)
{
    const FeaturePtr feature = FindModuleFeature(camera, row.name.c_str());
    if (SP_ISNULL(feature)) {
        return Refusal("no such feature");
    }
    FeatureKind type = FeatureKind::Other;
    if (!KindOf(feature, type)) {
        return Refusal("the camera does not tell its type");
    }
    // Handled before the test for an empty value, so that a command is reported as one whatever
    // its cell holds; the session needs that flag to strike a command it has run off those still
    // owed.
    if (type == FeatureKind::Command) {
        FeatureWrite write;
        write.command = true;
        if (runCommand) {
            const VmbErrorType result = SP_ACCESS(feature)->RunCommand();
            write = Outcome(result, row.value);
            // Outcome returns a fresh FeatureWrite, so the flag has to be set again.
            write.command = true;
            // Outcome's text blames the row's value, which a command never receives, so it is
            // reworded; "not writable" stays as it is.
            if (result != VmbErrorSuccess && result != VmbErrorInvalidAccess) {
                write.reason = "the camera refused the command ("
                    + std::to_string(static_cast<int>(result)) + ")";
            }
        }
        return write;
    }
    // An empty cell means read only, so a table cannot set a string feature to the empty string.
    // The lookup comes first: an unknown name is refused even with no value.
    if (row.value.empty()) {
        return FeatureWrite{};
    }
    switch (type) {
    case FeatureKind::Integer:
        return WriteInteger(feature, row.value);
    case FeatureKind::Float:
        return WriteFloat(feature, row.value);
    case FeatureKind::Enumeration:
        return WriteEntry(feature, row.value);
    case FeatureKind::Boolean:
        return WriteBoolean(feature, row.value);
    case FeatureKind::String:
        return WriteString(feature, row.value);
    case FeatureKind::Command:
    case FeatureKind::Other:
        break;
    }
    return Refusal("a feature of a type a table cannot write");
}

std::string ReadFeature(vmb::Camera& camera, const std::string& name)
{
    const FeaturePtr feature = FindModuleFeature(camera, name.c_str());
    FeatureKind type = FeatureKind::Other;
    // The null test must come first, as KindOf is called only with a feature that was found.
    if (SP_ISNULL(feature) || !KindOf(feature, type)) {
        return {};
    }
    switch (type) {
    case FeatureKind::Integer:
        return ReadText(feature, FeatureType::Integer);
    case FeatureKind::Float:
        return ReadText(feature, FeatureType::Float);
    case FeatureKind::Boolean:
        return ReadText(feature, FeatureType::Boolean);
    case FeatureKind::Enumeration:
    case FeatureKind::String:
        // Both read as text.
        return ReadText(feature, FeatureType::Enumeration);
    case FeatureKind::Command:
    case FeatureKind::Other:
        break;
    }
    return {};
}

} // namespace kestrik
