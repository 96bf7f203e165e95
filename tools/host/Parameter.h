// A parameter as the host holds it: what setupParameters declared, and its
// current value.

#ifndef KESTRIK_TOOLS_HOST_PARAMETER_H
#define KESTRIK_TOOLS_HOST_PARAMETER_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/v10/CPlusPlus_Common.h"

namespace kestrik::host {

struct Parameter {
    // The append call that declared it.
    enum class Kind {
        Float,
        Int,
        XY,
        XYZ,
        UV,
        UVW,
        RGB,
        RGBA,
        Toggle,
        Pulse,
        String,
        File,
        Folder,
        DAT,
        CHOP,
        TOP,
        Object,
        Menu,
        // Interface 11's further declarations.
        StringMenu, // a text with a menu of suggestions
        SOP,
        Python,
        OP,
        COMP,
        MAT,
        PanelCOMP,
        Header,
        Momentary,
        WH,
        DynamicStringMenu, // a text whose menu the operator gives (buildDynamicMenu)
        DynamicMenu, // a menu whose entries the operator gives (buildDynamicMenu)
    };

    Kind kind = Kind::Float;
    int32_t size = 1; // components
    std::string name;
    std::string label; // empty when the declaration had none
    bool hasLabel = false;
    std::string page;
    bool hasPage = false;
    // A numeric declaration as passed, with its string pointers cleared.
    ::OP_NumericParameter numeric;
    std::string defaultText; // a text declaration's default; empty when none
    std::vector<std::string> itemNames; // a menu's
    std::vector<std::string> itemLabels;

    // The value: a numeric parameter's components; a menu's selected index in
    // values[0] and that item's name in text; a text parameter's text (also
    // a string menu's and a dynamic menu's: an entry's name or any text).
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    std::string text;

    bool numericKind() const
    {
        return kind <= Kind::Pulse || kind == Kind::Momentary || kind == Kind::WH;
    }
    // Whether the operator gives its menu entries (buildDynamicMenu).
    bool dynamicMenu() const
    {
        return kind == Kind::DynamicStringMenu || kind == Kind::DynamicMenu;
    }
};

// The append call's name, e.g. "toggle" for appendToggle.
const char* kindName(Parameter::Kind kind);

// The host's rule for a custom parameter's name: a capital letter, then only
// lower case letters and digits; no spaces.
bool validParameterName(const char* name);

} // namespace kestrik::host

#endif // KESTRIK_TOOLS_HOST_PARAMETER_H
