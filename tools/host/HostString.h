// A text object of the host's: what an operator fills through setString.
//
// Thread context: used by one thread at a time.

#ifndef KESTRIK_TOOLS_HOST_HOSTSTRING_H
#define KESTRIK_TOOLS_HOST_HOSTSTRING_H

#include <string>

#include "host/v10/CPlusPlus_Common.h"

namespace kestrik::host {

class HostString final : public OP_String {
public:
    HostString() = default;
    ~HostString() override = default;

    // Copies val; null is kept as an empty text.
    void setString(const char* val) override;

    const std::string& value() const { return value_; }
    // Whether setString was called at all.
    bool set() const { return set_; }

private:
    std::string value_;
    bool set_ = false;
};

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_HOSTSTRING_H
