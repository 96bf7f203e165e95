// Vimba X's EnumEntry: a name and a value, made by Feature::GetEntries; one
// made by its default constructor elsewhere describes nothing.

#include "vmbx/Impl.h"

namespace {

// The entry the next default construction on this thread takes
// (makeEntry's): the class has no other way in.
thread_local VmbCPP::EnumEntry::Impl* pendingEntry = nullptr;

} // namespace

namespace kestrik::sim::vmbx {

VmbCPP::EnumEntry makeEntry(const std::string& name, VmbInt64_t value)
{
    pendingEntry = new VmbCPP::EnumEntry::Impl{name, value};
    return VmbCPP::EnumEntry();
}

} // namespace kestrik::sim::vmbx

namespace VmbCPP {

EnumEntry::EnumEntry()
    : m_pImpl(pendingEntry)
{
    pendingEntry = nullptr;
}

EnumEntry::EnumEntry(const EnumEntry& other)
    : m_pImpl(other.m_pImpl != nullptr ? new Impl(*other.m_pImpl) : nullptr)
{ }

EnumEntry& EnumEntry::operator=(const EnumEntry& other)
{
    if (this != &other) {
        Impl* copy = other.m_pImpl != nullptr ? new Impl(*other.m_pImpl) : nullptr;
        delete m_pImpl;
        m_pImpl = copy;
    }
    return *this;
}

EnumEntry::~EnumEntry() { delete m_pImpl; }

VmbErrorType EnumEntry::GetName(std::string& name) const
{
    if (m_pImpl == nullptr) {
        return VmbErrorNotFound;
    }
    name = m_pImpl->name;
    return VmbErrorSuccess;
}

VmbErrorType EnumEntry::GetValue(VmbInt64_t& value) const
{
    if (m_pImpl == nullptr) {
        return VmbErrorNotFound;
    }
    value = m_pImpl->value;
    return VmbErrorSuccess;
}

} // namespace VmbCPP
