// Vimba X's Feature over the simulated runtime: every call is the runtime's
// (the Vimba face's), on the feature of the module it was looked up on.

#include <vector>

#include "vmbx/Impl.h"

namespace vmbx = kestrik::sim::vmbx;
using vmbx::result;

namespace VmbCPP {

// Takes ownership of pImpl, as the destructor deletes it. The Impl holds a reference to the
// runtime's feature, not to the face's Camera or LocalDevice it was looked up on.
Feature::Feature(Impl* pImpl)
    : m_pImpl(pImpl)
{ }

Feature::~Feature() { delete m_pImpl; }

// A string literal picks this overload, since array to pointer ranks as an exact match. Without it
// the literal could convert to bool and be set as true.
VmbErrorType Feature::SetValue(const char* pValue)
{
    return result(vmbx::bridge::setText(*m_pImpl->feature, pValue));
}

VmbErrorType Feature::GetValue(double& value) const
{
    return result(vmbx::bridge::getFloat(*m_pImpl->feature, value));
}

VmbErrorType Feature::SetValue(double value)
{
    return result(vmbx::bridge::setFloat(*m_pImpl->feature, value));
}

VmbErrorType Feature::GetRange(double& minimum, double& maximum) const
{
    return result(vmbx::bridge::floatRange(*m_pImpl->feature, minimum, maximum));
}

VmbErrorType Feature::GetIncrement(double& increment) const
{
    return result(vmbx::bridge::floatIncrement(*m_pImpl->feature, increment));
}

VmbErrorType Feature::GetValue(std::string& value) const
{
    return result(vmbx::bridge::getText(*m_pImpl->feature, value));
}

// Entries as the runtime lists them, valued by their place in the list (the
// runtime's enumerations have names only).
VmbErrorType Feature::GetEntries(EnumEntryVector& entries)
{
    // Names are read into a local first, so a failure leaves the caller's entries as they were,
    // and success replaces them instead of adding to them.
    std::vector<std::string> names;
    const VmbErrorType got = result(vmbx::bridge::getEntries(*m_pImpl->feature, names));
    if (got != VmbErrorSuccess) {
        return got;
    }
    entries.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names get the values 0, 1 and 2. A value is thus a position in this one listing,
        // not a number reported by the device.
        entries.push_back(vmbx::makeEntry(names[i], static_cast<VmbInt64_t>(i)));
    }
    return VmbErrorSuccess;
}

VmbErrorType Feature::IsValueAvailable(const char* pValue, bool& available) const
{
    return result(vmbx::bridge::isValueAvailable(*m_pImpl->feature, pValue, available));
}

VmbErrorType Feature::GetValue(VmbInt64_t& value) const
{
    // The local is needed because int64_t and VmbInt64_t can be different types of the same width,
    // and a reference to one does not bind to the other. The copy back is unconditional: if the
    // call fails without writing, value becomes 0.
    int64_t read = 0;
    const VmbErrorType got = result(vmbx::bridge::getInt(*m_pImpl->feature, read));
    value = read;
    return got;
}

VmbErrorType Feature::SetValue(VmbInt64_t value)
{
    return result(vmbx::bridge::setInt(*m_pImpl->feature, value));
}

VmbErrorType Feature::GetRange(VmbInt64_t& minimum, VmbInt64_t& maximum) const
{
    // Both ends are overwritten even on failure, possibly with 0 and 0, so test the result before
    // clamping to them.
    int64_t low = 0;
    int64_t high = 0;
    const VmbErrorType got = result(vmbx::bridge::intRange(*m_pImpl->feature, low, high));
    minimum = low;
    maximum = high;
    return got;
}

VmbErrorType Feature::GetIncrement(VmbInt64_t& increment) const
{
    // A failed call can leave increment at 0; check the result before dividing by it.
    int64_t step = 0;
    const VmbErrorType got = result(vmbx::bridge::intIncrement(*m_pImpl->feature, step));
    increment = step;
    return got;
}

VmbErrorType Feature::GetValue(bool& value) const
{
    return result(vmbx::bridge::getBool(*m_pImpl->feature, value));
}

VmbErrorType Feature::SetValue(bool value)
{
    return result(vmbx::bridge::setBool(*m_pImpl->feature, value));
}

VmbErrorType Feature::RunCommand() { return result(vmbx::bridge::runCommand(*m_pImpl->feature)); }

// The answer is in isDone, while the returned code tells whether the question itself succeeded. A
// polling loop has to test both, or a failing call could keep it waiting forever.
VmbErrorType Feature::IsCommandDone(bool& isDone) const
{
    return result(vmbx::bridge::isCommandDone(*m_pImpl->feature, isDone));
}

VmbErrorType Feature::IsReadable(bool& readable)
{
    return result(vmbx::bridge::isReadable(*m_pImpl->feature, readable));
}

VmbErrorType Feature::IsWritable(bool& writable)
{
    return result(vmbx::bridge::isWritable(*m_pImpl->feature, writable));
}

VmbErrorType Feature::IsStreamable(bool& streamable)
{
    return result(vmbx::bridge::isStreamable(*m_pImpl->feature, streamable));
}

} // namespace VmbCPP
