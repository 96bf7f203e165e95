/*
 * Builds the readable name of a write form, in which camera row order and a prefetch of 0 leave no
 * trace.
 */
#include "WriteForm.h"

namespace kestrik {

std::string NameOf(const WriteForm& form)
{
    std::string name
        = std::string(form.isa) + (form.stores == Stores::kStreaming ? "/streaming" : "/cached");
    if (form.order == RowOrder::kHostRows) {
        name += "/host-order";
    }
    if (form.prefetchRows != 0) {
        name += "/prefetch" + std::to_string(form.prefetchRows);
    }
    return name;
}

} // namespace kestrik
