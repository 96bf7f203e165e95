// Declarations of the host's C++ plug-in interface, version 10, that are shared
// by every operator family: text objects, the operator description, the inputs
// object and the parameter manager.
//
// Written by us from the host's published interface: the names, signatures and
// virtual slot orders are the host's, and every byte offset the plug-in relies
// on is pinned below, so that a header of the host's own can take this file's
// place without a change to the plug-in.

#ifndef CPLUSPLUS_COMMON_H
#define CPLUSPLUS_COMMON_H

#include <cstddef>
#include <cstdint>

// Objects of the host that are handed through but never read by this plug-in.
class OP_NodeInfo;
class OP_TOPInput;
class OP_CHOPInput;
class OP_DATInput;
class OP_ObjectInput;
class OP_InfoCHOPChan;
class OP_InfoDATEntries;

// A text owned by the host; the plug-in hands it a NUL-terminated string and
// keeps nothing. Only the host creates and destroys it.
class OP_String {
protected:
    OP_String() = default;
    virtual ~OP_String() = default;

public:
    OP_String(const OP_String&) = delete;
    OP_String& operator=(const OP_String&) = delete;

    virtual void setString(const char* val) = 0;
};

// The part of the operator description common to every operator family.
class OP_CustomOPInfo {
public:
    OP_String* opType;
    OP_String* opLabel;
    OP_String* opIcon;
    int32_t minInputs;
    int32_t maxInputs;
    OP_String* authorName;
    OP_String* authorEmail;
    // Versions of the operator, which projects saved with it compare, and
    // the Python version of an operator that uses Python objects. This
    // plug-in leaves them as the host set them.
    int32_t majorVersion;
    int32_t minorVersion;
    OP_String* pythonVersion;

    int32_t reserved[98];
};

static_assert(offsetof(OP_CustomOPInfo, opType) == 0, "layout of OP_CustomOPInfo");
static_assert(offsetof(OP_CustomOPInfo, opLabel) == 8, "layout of OP_CustomOPInfo");
static_assert(offsetof(OP_CustomOPInfo, opIcon) == 16, "layout of OP_CustomOPInfo");
static_assert(offsetof(OP_CustomOPInfo, minInputs) == 24, "layout of OP_CustomOPInfo");
static_assert(offsetof(OP_CustomOPInfo, maxInputs) == 28, "layout of OP_CustomOPInfo");
static_assert(offsetof(OP_CustomOPInfo, authorName) == 32, "layout of OP_CustomOPInfo");
static_assert(offsetof(OP_CustomOPInfo, authorEmail) == 40, "layout of OP_CustomOPInfo");
static_assert(offsetof(OP_CustomOPInfo, majorVersion) == 48, "layout of OP_CustomOPInfo");
static_assert(offsetof(OP_CustomOPInfo, minorVersion) == 52, "layout of OP_CustomOPInfo");
static_assert(offsetof(OP_CustomOPInfo, pythonVersion) == 56, "layout of OP_CustomOPInfo");
static_assert(sizeof(OP_CustomOPInfo) == 456, "size of OP_CustomOPInfo");

// Pixel layouts of an operator's CPU memory output. Fixed types are
// unsigned normalised integers, Float types IEEE floats, of 8, 16 or 32 bits a
// channel.
enum class OP_CPUMemPixelType : int32_t {
    BGRA8Fixed = 0, // four bytes a pixel: B, G, R, A; the host's preferred order
    RGBA8Fixed = 1, // four bytes a pixel: R, G, B, A
    RGBA32Float = 2, // four floats a pixel
    R8Fixed = 3, // one byte a pixel
    RG8Fixed = 4,
    R32Float = 5,
    RG32Float = 6,
    R16Fixed = 100,
    RG16Fixed = 101,
    RGBA16Fixed = 102,
    R16Float = 200,
    RG16Float = 201,
    RGBA16Float = 202,
};

// Result of declaring a parameter.
enum class OP_ParAppendResult : int32_t {
    Success = 0,
    InvalidName = 1, // the name is not a valid parameter name, or is taken
    InvalidSize = 2, // the component count is out of range
};

// Declaration of a numeric parameter of up to four components. The host copies
// what it needs during the append call; the strings are borrowed for that call.
class OP_NumericParameter {
public:
    explicit OP_NumericParameter(const char* iname = nullptr)
        : name(iname)
    {
        for (int i = 0; i < 4; ++i) {
            defaultValues[i] = 0.0;
            minValues[i] = 0.0;
            maxValues[i] = 1.0;
            clampMins[i] = false;
            clampMaxes[i] = false;
            minSliders[i] = 0.0;
            maxSliders[i] = 1.0;
        }
        for (int32_t& r : reserved) {
            r = 0;
        }
    }

    const char* name;
    const char* label = nullptr;
    const char* page = nullptr;

    double defaultValues[4];
    double minValues[4];
    double maxValues[4];
    bool clampMins[4];
    bool clampMaxes[4];
    double minSliders[4];
    double maxSliders[4];

    int32_t reserved[20];
};

static_assert(offsetof(OP_NumericParameter, name) == 0, "layout of OP_NumericParameter");
static_assert(offsetof(OP_NumericParameter, label) == 8, "layout of OP_NumericParameter");
static_assert(offsetof(OP_NumericParameter, page) == 16, "layout of OP_NumericParameter");
static_assert(offsetof(OP_NumericParameter, defaultValues) == 24, "layout of OP_NumericParameter");
static_assert(offsetof(OP_NumericParameter, minValues) == 56, "layout of OP_NumericParameter");
static_assert(offsetof(OP_NumericParameter, maxValues) == 88, "layout of OP_NumericParameter");
static_assert(offsetof(OP_NumericParameter, clampMins) == 120, "layout of OP_NumericParameter");
static_assert(offsetof(OP_NumericParameter, clampMaxes) == 124, "layout of OP_NumericParameter");
static_assert(offsetof(OP_NumericParameter, minSliders) == 128, "layout of OP_NumericParameter");
static_assert(offsetof(OP_NumericParameter, maxSliders) == 160, "layout of OP_NumericParameter");
static_assert(sizeof(OP_NumericParameter) == 272, "size of OP_NumericParameter");

// Declaration of a parameter whose value is text: a string, a file or folder
// path, an operator reference or a menu. The host copies what it needs during
// the append call; the strings are borrowed for that call.
class OP_StringParameter {
public:
    explicit OP_StringParameter(const char* iname = nullptr)
        : name(iname)
    {
        for (int32_t& r : reserved) {
            r = 0;
        }
    }

    const char* name;
    const char* label = nullptr;
    const char* page = nullptr;
    // For a menu, the name of the item selected at first.
    const char* defaultValue = nullptr;

    int32_t reserved[20];
};

static_assert(offsetof(OP_StringParameter, name) == 0, "layout of OP_StringParameter");
static_assert(offsetof(OP_StringParameter, label) == 8, "layout of OP_StringParameter");
static_assert(offsetof(OP_StringParameter, page) == 16, "layout of OP_StringParameter");
static_assert(offsetof(OP_StringParameter, defaultValue) == 24, "layout of OP_StringParameter");
static_assert(sizeof(OP_StringParameter) == 112, "size of OP_StringParameter");

// A DAT of the host's, as a DAT parameter (getParDAT) hands it to the
// operator: its path and ID, its size, whether it is a table, and its cells
// as text. Owned by the host; valid only during the call that handed it over,
// so a reader copies what it needs before returning. Written by us: the
// plug-in relies on nothing but the names opPath, opId, numRows, numCols,
// isTable and getCell (an inline reader of a row-major array of cells); the
// member holding that array is ours, for the host emulator to fill, and no
// byte offset of this record is relied on.
class OP_DATInput {
public:
    const char* opPath;
    uint32_t opId;
    int32_t numRows;
    int32_t numCols;
    bool isTable; // false: a text DAT, whose cells a reader must not ask for
    // The cell's text (UTF-8, NUL-terminated), row by row; row and col must
    // lie within numRows and numCols.
    const char* getCell(int32_t row, int32_t col) const { return cells[row * numCols + col]; }

    const char* const* cells; // ours: numRows * numCols texts, row-major
};

// The host's view of an operator's inputs and parameter values during a call.
// Owned by the host; valid for the duration of the call it is passed to.
// Every getter works on a parameter of any type: for a menu, the int getter
// gives the selected item's index and the string getter its name.
// Only the leading operations are declared, in the host's slot order.
class OP_Inputs {
public:
    virtual int32_t getNumInputs() const = 0;
    virtual const OP_TOPInput* getInputTOP(int32_t index) const = 0;
    virtual const OP_CHOPInput* getInputCHOP(int32_t index) const = 0;
    virtual const OP_DATInput* getParDAT(const char* name) const = 0;
    virtual const OP_TOPInput* getParTOP(const char* name) const = 0;
    virtual const OP_CHOPInput* getParCHOP(const char* name) const = 0;
    virtual const OP_ObjectInput* getParObject(const char* name) const = 0;
    virtual double getParDouble(const char* name, int32_t index = 0) const = 0;
    virtual void getParDouble2(const char* name, double& v0, double& v1) const = 0;
    virtual void getParDouble3(const char* name, double& v0, double& v1, double& v2) const = 0;
    virtual void getParDouble4(
        const char* name, double& v0, double& v1, double& v2, double& v3) const = 0;
    virtual int32_t getParInt(const char* name, int32_t index = 0) const = 0;
    virtual void getParInt2(const char* name, int32_t& v0, int32_t& v1) const = 0;
    virtual void getParInt3(const char* name, int32_t& v0, int32_t& v1, int32_t& v2) const = 0;
    virtual void getParInt4(
        const char* name, int32_t& v0, int32_t& v1, int32_t& v2, int32_t& v3) const = 0;
    // The value as text, owned by the host and valid during the call.
    virtual const char* getParString(const char* name) const = 0;

protected:
    OP_Inputs() = default;
    ~OP_Inputs() = default;
};

// The host's parameter declaration interface, passed to setupParameters.
// A parameter name begins with a capital letter, the rest lower case letters
// and digits, no spaces. Only the leading operations are declared, in the
// host's slot order.
class OP_ParameterManager {
public:
    virtual OP_ParAppendResult appendFloat(const OP_NumericParameter& np, int32_t size = 1) = 0;
    virtual OP_ParAppendResult appendInt(const OP_NumericParameter& np, int32_t size = 1) = 0;
    virtual OP_ParAppendResult appendXY(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendXYZ(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendUV(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendUVW(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendRGB(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendRGBA(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendToggle(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendPulse(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendString(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendFile(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendFolder(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendDAT(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendCHOP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendTOP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendObject(const OP_StringParameter& sp) = 0;
    // A menu of nItems items, each with a name (what the string getter
    // gives) and a label (what the user sees).
    virtual OP_ParAppendResult appendMenu(
        const OP_StringParameter& sp, int32_t nItems, const char** names, const char** labels)
        = 0;

protected:
    OP_ParameterManager() = default;
    ~OP_ParameterManager() = default;
};

// One channel of an operator's info channels, filled by the operator.
class OP_InfoCHOPChan {
public:
    OP_String* name;
    float value;

    int32_t reserved[10];
};

// The entries of one row (or column) of an operator's info table, filled by
// the operator: values holds as many host text objects as the table has
// columns (or rows).
class OP_InfoDATEntries {
public:
    OP_String** values;

    int32_t reserved[10];
};

// Size of an operator's info table.
class OP_InfoDATSize {
public:
    int32_t rows;
    int32_t cols;
    bool byColumn; // false: entries are given row by row

    int32_t reserved[10];
};

static_assert(offsetof(OP_InfoDATSize, rows) == 0, "layout of OP_InfoDATSize");
static_assert(offsetof(OP_InfoDATSize, cols) == 4, "layout of OP_InfoDATSize");
static_assert(offsetof(OP_InfoDATSize, byColumn) == 8, "layout of OP_InfoDATSize");
static_assert(sizeof(OP_InfoDATSize) == 52, "size of OP_InfoDATSize");
static_assert(offsetof(OP_InfoCHOPChan, name) == 0, "layout of OP_InfoCHOPChan");
static_assert(offsetof(OP_InfoCHOPChan, value) == 8, "layout of OP_InfoCHOPChan");
static_assert(offsetof(OP_InfoDATEntries, values) == 0, "layout of OP_InfoDATEntries");

#endif // CPLUSPLUS_COMMON_H
