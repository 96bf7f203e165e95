#include "tools/host/Parameter.h"

namespace kestrik::host {

const char* kindName(Parameter::Kind kind)
{
    switch (kind) {
    case Parameter::Kind::Float:
        return "float";
    case Parameter::Kind::Int:
        return "int";
    case Parameter::Kind::XY:
        return "xy";
    case Parameter::Kind::XYZ:
        return "xyz";
    case Parameter::Kind::UV:
        return "uv";
    case Parameter::Kind::UVW:
        return "uvw";
    case Parameter::Kind::RGB:
        return "rgb";
    case Parameter::Kind::RGBA:
        return "rgba";
    case Parameter::Kind::Toggle:
        return "toggle";
    case Parameter::Kind::Pulse:
        return "pulse";
    case Parameter::Kind::String:
        return "string";
    case Parameter::Kind::File:
        return "file";
    case Parameter::Kind::Folder:
        return "folder";
    case Parameter::Kind::DAT:
        return "dat";
    case Parameter::Kind::CHOP:
        return "chop";
    case Parameter::Kind::TOP:
        return "top";
    case Parameter::Kind::Object:
        return "object";
    case Parameter::Kind::Menu:
        return "menu";
    case Parameter::Kind::StringMenu:
        return "stringmenu";
    case Parameter::Kind::SOP:
        return "sop";
    case Parameter::Kind::Python:
        return "python";
    case Parameter::Kind::OP:
        return "op";
    case Parameter::Kind::COMP:
        return "comp";
    case Parameter::Kind::MAT:
        return "mat";
    case Parameter::Kind::PanelCOMP:
        return "panelcomp";
    case Parameter::Kind::Header:
        return "header";
    case Parameter::Kind::Momentary:
        return "momentary";
    case Parameter::Kind::WH:
        return "wh";
    case Parameter::Kind::DynamicStringMenu:
        return "dynamicstringmenu";
    case Parameter::Kind::DynamicMenu:
        return "dynamicmenu";
    }
    return "?";
}

bool validParameterName(const char* name)
{
    // Null must be ruled out before name[0] is read. An empty name fails here too, so the loop can
    // start at name + 1: "Gain2" passes it, "GainDb" stops at 'D'.
    if (name == nullptr || !(name[0] >= 'A' && name[0] <= 'Z')) {
        return false;
    }
    for (const char* c = name + 1; *c != '\0'; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))) {
            return false;
        }
    }
    return true;
}

} // namespace kestrik::host
