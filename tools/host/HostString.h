// A text object of the host's: what an operator fills through setString, for
// either interface (HostString: interface 10, HostString11: 11).
//
// Thread context: used by one thread at a time.

#ifndef KESTRIK_TOOLS_HOST_HOSTSTRING_H
#define KESTRIK_TOOLS_HOST_HOSTSTRING_H

#include <string>

#include "host/v10/CPlusPlus_Common.h"
#include "host/v11/CPlusPlus_Common.h"

namespace kestrik::host {

template <class Interface> class BasicHostString final : public Interface {
public:
    BasicHostString() = default;
    ~BasicHostString() override = default;

    // Copies val; null is kept as an empty text.
    void setString(const char* val) override
    {
        value_ = val != nullptr ? val : "";
        set_ = true;
    }

    const std::string& value() const { return value_; }
    // Whether setString was called at all.
    bool set() const { return set_; }

private:
    std::string value_;
    bool set_ = false;
};

using HostString = BasicHostString<::OP_String>;
using HostString11 = BasicHostString<TD::OP_String>;

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_HOSTSTRING_H
