// Declarations of the host's C++ plug-in interface, version 11 (host builds
// 2023.10000 and later), that are shared by every operator family: text
// objects, the operator description, counted references, the context, the
// texture description, the inputs object and the parameter manager. Every
// type is in namespace TD, as the host's own.
//
// Written by us from the host's published interface: the names, signatures
// of what the plug-in calls and virtual slot orders are the host's, and every
// byte offset the plug-in relies on is pinned below, so that a header of the
// host's own can take this file's place without a change to the plug-in.
// Where the interface leaves a detail open to us (a field's type, an enum
// value that no one exchanges with the host), the stricter plausible choice
// is made and marked "ours".

#ifndef KESTRIK_HOST_V11_CPLUSPLUS_COMMON_H
#define KESTRIK_HOST_V11_CPLUSPLUS_COMMON_H

#include <cstddef>
#include <cstdint>

namespace TD {

// Objects of the host that are handed through but never read by this plug-in.
class OP_TOPInput;
class OP_CHOPInput;
class OP_DATInput;
class OP_SOPInput;
class OP_ObjectInput;
class OP_TimeInfo;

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
    // Whether the operator cooks as the host starts.
    bool cookOnStart;
    // The operator's Python hooks (methods, attributes, callbacks) for an
    // operator that offers Python; their types and names are ours: this
    // plug-in offers none and leaves them null.
    void* pythonHooks[4];

    int32_t reserved[88];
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
static_assert(offsetof(OP_CustomOPInfo, cookOnStart) == 64, "layout of OP_CustomOPInfo");
static_assert(offsetof(OP_CustomOPInfo, pythonHooks) == 72, "layout of OP_CustomOPInfo");
static_assert(offsetof(OP_CustomOPInfo, reserved) == 104, "layout of OP_CustomOPInfo");
static_assert(sizeof(OP_CustomOPInfo) == 456, "size of OP_CustomOPInfo");

// Pixel formats of an uploaded texture. Fixed formats are unsigned
// normalised integers, Float ones floating point; Mono has one channel, RG
// two, the others the channels they name. The values are the host's
// (pinned below); the names of the 16-bit and alpha families follow the
// pattern of the named ones (ours). This plug-in uploads BGRA8Fixed,
// Mono8Fixed and Mono16Fixed only.
enum class OP_PixelFormat : int32_t {
    // Ours: the value a texture description starts with, which the host
    // refuses; no real format has it.
    Invalid = -1,
    BGRA8Fixed = 0, // four bytes a pixel: B, G, R, A; the host's preferred order
    RGBA8Fixed = 1, // four bytes a pixel: R, G, B, A; only if there is no other way
    RGBA32Float = 2,
    Mono8Fixed = 3, // one byte a pixel
    RG8Fixed = 4,
    Mono32Float = 5,
    RG32Float = 6,
    Mono16Fixed = 100, // two bytes a pixel, native byte order
    RG16Fixed = 101,
    RGBA16Fixed = 102,
    Mono16Float = 200,
    RG16Float = 201,
    RGBA16Float = 202,
    // Alpha only.
    A8Fixed = 300,
    A16Fixed = 301,
    A16Float = 302,
    A32Float = 303,
    // One channel and alpha.
    MonoA8Fixed = 400,
    MonoA16Fixed = 401,
    MonoA16Float = 402,
    MonoA32Float = 403,
    // sRGB-encoded colour.
    SBGRA8Fixed = 600,
    SRGBA8Fixed = 601,
    // Packed: four bytes a pixel.
    RGB10A2Fixed = 700,
    RGB11Float = 701,
};

static_assert(static_cast<int32_t>(OP_PixelFormat::Invalid) == -1, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::BGRA8Fixed) == 0, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::RGBA8Fixed) == 1, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::RGBA32Float) == 2, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::Mono8Fixed) == 3, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::RG8Fixed) == 4, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::Mono32Float) == 5, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::RG32Float) == 6, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::Mono16Fixed) == 100, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::RG16Fixed) == 101, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::RGBA16Fixed) == 102, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::Mono16Float) == 200, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::RG16Float) == 201, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::RGBA16Float) == 202, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::A8Fixed) == 300, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::A16Fixed) == 301, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::A16Float) == 302, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::A32Float) == 303, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::MonoA8Fixed) == 400, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::MonoA16Fixed) == 401, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::MonoA16Float) == 402, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::MonoA32Float) == 403, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::SBGRA8Fixed) == 600, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::SRGBA8Fixed) == 601, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::RGB10A2Fixed) == 700, "value of OP_PixelFormat");
static_assert(static_cast<int32_t>(OP_PixelFormat::RGB11Float) == 701, "value of OP_PixelFormat");

// The dimensionality of a texture; a texture description starts invalid.
// This plug-in uploads e2D textures only.
enum class OP_TexDim : int32_t {
    eInvalid = -1,
    e2D = 0,
    e2DArray = 1,
    e3D = 2,
    eCube = 3,
};

static_assert(static_cast<int32_t>(OP_TexDim::eInvalid) == -1, "value of OP_TexDim");
static_assert(static_cast<int32_t>(OP_TexDim::e2D) == 0, "value of OP_TexDim");
static_assert(static_cast<int32_t>(OP_TexDim::e2DArray) == 1, "value of OP_TexDim");
static_assert(static_cast<int32_t>(OP_TexDim::e3D) == 2, "value of OP_TexDim");
static_assert(static_cast<int32_t>(OP_TexDim::eCube) == 3, "value of OP_TexDim");

// What a texture is: its size, dimensionality and pixel format. The format
// and dimensionality start invalid and must be set. The size fields are
// unsigned (ours: a negative size cannot be written).
class OP_TextureDesc {
public:
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1; // 1 for a two-dimensional texture
    OP_TexDim texDim = OP_TexDim::eInvalid;
    OP_PixelFormat pixelFormat = OP_PixelFormat::Invalid;
    float aspectX = 0.0F; // 0: the pixels are square
    float aspectY = 0.0F;

    int32_t reserved[32] = {};
};

static_assert(offsetof(OP_TextureDesc, width) == 0, "layout of OP_TextureDesc");
static_assert(offsetof(OP_TextureDesc, height) == 4, "layout of OP_TextureDesc");
static_assert(offsetof(OP_TextureDesc, depth) == 8, "layout of OP_TextureDesc");
static_assert(offsetof(OP_TextureDesc, texDim) == 12, "layout of OP_TextureDesc");
static_assert(offsetof(OP_TextureDesc, pixelFormat) == 16, "layout of OP_TextureDesc");
static_assert(offsetof(OP_TextureDesc, aspectX) == 20, "layout of OP_TextureDesc");
static_assert(offsetof(OP_TextureDesc, aspectY) == 24, "layout of OP_TextureDesc");
static_assert(sizeof(OP_TextureDesc) == 156, "size of OP_TextureDesc");

// An object of the host's whose life is counted: acquire adds a reference,
// release drops one, and the last release frees it. Held through
// OP_SmartRef; only the host creates one.
class OP_RefCount {
protected:
    OP_RefCount() = default;
    virtual ~OP_RefCount() = default;

public:
    OP_RefCount(const OP_RefCount&) = delete;
    OP_RefCount& operator=(const OP_RefCount&) = delete;

    virtual void acquire() = 0;
    virtual void release() = 0;

private:
    // Slots kept for later versions of the interface.
    virtual void reserved0() = 0;
    virtual void reserved1() = 0;
    virtual void reserved2() = 0;
    virtual void reserved3() = 0;
    virtual void reserved4() = 0;
};

// A counted reference to an object of the host's: one pointer. Made from a
// pointer or copied, it acquires a reference; moved, it takes the other's
// and leaves it empty; destroyed or released, it drops its reference.
//
// Thread context: one SmartRef is used by one thread at a time; the count
// itself is the host's to keep safe.
template <class T> class OP_SmartRef {
public:
    OP_SmartRef() = default;
    OP_SmartRef(T* object)
        : object_(object)
    {
        if (object_ != nullptr) {
            object_->acquire();
        }
    }
    OP_SmartRef(const OP_SmartRef& other)
        : object_(other.object_)
    {
        if (object_ != nullptr) {
            object_->acquire();
        }
    }
    OP_SmartRef(OP_SmartRef&& other) noexcept
        : object_(other.object_)
    {
        other.object_ = nullptr;
    }
    ~OP_SmartRef() { release(); }

    OP_SmartRef& operator=(const OP_SmartRef& other)
    {
        if (other.object_ != nullptr) {
            other.object_->acquire();
        }
        release();
        object_ = other.object_;
        return *this;
    }
    OP_SmartRef& operator=(OP_SmartRef&& other) noexcept
    {
        if (this != &other) {
            release();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }

    // Drops the reference; the SmartRef is empty after.
    void release()
    {
        T* object = object_;
        object_ = nullptr;
        if (object != nullptr) {
            object->release();
        }
    }

    explicit operator bool() const { return object_ != nullptr; }
    T* operator->() const { return object_; }
    T* get() const { return object_; }

private:
    T* object_ = nullptr;
};

static_assert(sizeof(OP_SmartRef<OP_RefCount>) == sizeof(void*), "size of OP_SmartRef");

// The host's context of one node, given to the operator at creation and valid
// for the node's life. Owned by the host.
class OP_Context {
protected:
    OP_Context() = default;
    virtual ~OP_Context() = default;

public:
    OP_Context(const OP_Context&) = delete;
    OP_Context& operator=(const OP_Context&) = delete;

    // Python and CUDA services, which this plug-in does not use; the
    // parameter and return types are ours (opaque).
    virtual void* createArgumentsTuple(int32_t count, void* reserved1) = 0;
    virtual void* callPythonCallback(
        const char* name, void* arguments, void* keywords, void* reserved1)
        = 0;
    virtual bool beginCUDAOperations(void* reserved1) = 0;
    virtual void endCUDAOperations(void* reserved1) = 0;

private:
    // Slots kept for later versions of the interface.
    virtual void reservedFunc0() = 0;
    virtual void reservedFunc1() = 0;
    virtual void reservedFunc2() = 0;
    virtual void reservedFunc3() = 0;
    virtual void reservedFunc4() = 0;
    virtual void reservedFunc5() = 0;
    virtual void reservedFunc6() = 0;
    virtual void reservedFunc7() = 0;
    virtual void reservedFunc8() = 0;
    virtual void reservedFunc9() = 0;
    virtual void reservedFunc10() = 0;
    virtual void reservedFunc11() = 0;
    virtual void reservedFunc12() = 0;
    virtual void reservedFunc13() = 0;
    virtual void reservedFunc14() = 0;
};

// Who the node is, given to CreateTOPInstance; owned by the host and valid
// during that call (the context it names lives as long as the node).
class OP_NodeInfo {
public:
    // The node's path in the host's project, its id and the plug-in
    // library's path, owned by the host. The types of opPath and opId are
    // ours.
    const char* opPath;
    uint32_t opId;
#ifdef _WIN32
    // The host's main window (a handle; its name and type are ours).
    void* mainWindowHandle;
#endif
    const char* pluginPath;
    OP_Context* context;
    // How many times the node has cooked (its meaning at creation is not
    // stated; this plug-in does not read it).
    int32_t cookCount;
#ifdef _WIN32
    // The host process's module (a handle; its type is ours).
    void* processHInstance;
#endif

    // As many as the record's size on each platform leaves (ours).
#ifdef _WIN32
    int32_t reserved[12];
#else
    int32_t reserved[15];
#endif
};

static_assert(offsetof(OP_NodeInfo, opPath) == 0, "layout of OP_NodeInfo");
static_assert(offsetof(OP_NodeInfo, opId) == 8, "layout of OP_NodeInfo");
#ifdef _WIN32
static_assert(offsetof(OP_NodeInfo, mainWindowHandle) == 16, "layout of OP_NodeInfo");
static_assert(offsetof(OP_NodeInfo, pluginPath) == 24, "layout of OP_NodeInfo");
static_assert(offsetof(OP_NodeInfo, context) == 32, "layout of OP_NodeInfo");
static_assert(offsetof(OP_NodeInfo, cookCount) == 40, "layout of OP_NodeInfo");
static_assert(offsetof(OP_NodeInfo, processHInstance) == 48, "layout of OP_NodeInfo");
static_assert(offsetof(OP_NodeInfo, reserved) == 56, "layout of OP_NodeInfo");
static_assert(sizeof(OP_NodeInfo) == 104, "size of OP_NodeInfo");
#else
static_assert(offsetof(OP_NodeInfo, pluginPath) == 16, "layout of OP_NodeInfo");
static_assert(offsetof(OP_NodeInfo, context) == 24, "layout of OP_NodeInfo");
static_assert(offsetof(OP_NodeInfo, cookCount) == 32, "layout of OP_NodeInfo");
static_assert(offsetof(OP_NodeInfo, reserved) == 36, "layout of OP_NodeInfo");
static_assert(sizeof(OP_NodeInfo) == 96, "size of OP_NodeInfo");
#endif

// Result of declaring a parameter.
enum class OP_ParAppendResult : int32_t {
    Success = 0,
    InvalidName = 1, // the name is not a valid parameter name, or is taken
    InvalidSize = 2, // the component count is out of range
};

static_assert(
    static_cast<int32_t>(OP_ParAppendResult::Success) == 0, "value of OP_ParAppendResult");
static_assert(
    static_cast<int32_t>(OP_ParAppendResult::InvalidName) == 1, "value of OP_ParAppendResult");
static_assert(
    static_cast<int32_t>(OP_ParAppendResult::InvalidSize) == 2, "value of OP_ParAppendResult");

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
// gives the selected item's index and the string getter its name. Every
// operation is declared, in the host's slot order; the parameter and return
// types of those this plug-in does not call are ours where they are not
// the host's own types.
class OP_Inputs {
public:
    virtual int32_t getNumInputs() const = 0;

private:
    // Deprecated: the OpenGL texture of an input.
    virtual const void* getInputTOPOpenGL(int32_t index) const = 0;

public:
    virtual const OP_CHOPInput* getInputCHOP(int32_t index) const = 0;
    virtual const OP_DATInput* getParDAT(const char* name) const = 0;

private:
    virtual const void* getParTOPOpenGL(const char* name) const = 0;

public:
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
    // A file parameter's value as a full path, owned by the host and valid
    // during the call.
    virtual const char* getParFilePath(const char* name) const = 0;
    virtual bool getRelativeTransform(
        const char* from, const char* to, double matrix[4][4]) const = 0;
    virtual void enablePar(const char* name, bool onoff) const = 0;
    virtual const OP_DATInput* getDAT(const char* path) const = 0;

private:
    virtual const void* getTOPOpenGL(const char* path) const = 0;

public:
    virtual const OP_CHOPInput* getCHOP(const char* path) const = 0;
    virtual const OP_ObjectInput* getObject(const char* path) const = 0;

private:
    virtual const void* getTOPDataInCPUMemory(const void* top, const void* options) const = 0;

public:
    virtual const OP_SOPInput* getParSOP(const char* name) const = 0;
    virtual const OP_SOPInput* getInputSOP(int32_t index) const = 0;
    virtual const OP_SOPInput* getSOP(const char* path) const = 0;
    virtual const OP_DATInput* getInputDAT(int32_t index) const = 0;
    virtual void* getParPython(const char* name) const = 0;
    virtual const OP_TimeInfo* getTimeInfo() const = 0;
    virtual const OP_TOPInput* getTOP(const char* path) const = 0;
    virtual const OP_TOPInput* getInputTOP(int32_t index) const = 0;
    virtual const OP_TOPInput* getParTOP(const char* name) const = 0;

protected:
    OP_Inputs() = default;
    ~OP_Inputs() = default;
};

// The host's parameter declaration interface, passed to setupParameters.
// A parameter name begins with a capital letter, the rest lower case letters
// and digits, no spaces. Every operation is declared, in the host's slot
// order.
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
    // A text with a menu of suggestions: the value is any text.
    virtual OP_ParAppendResult appendStringMenu(
        const OP_StringParameter& sp, int32_t nItems, const char** names, const char** labels)
        = 0;
    virtual OP_ParAppendResult appendSOP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendPython(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendOP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendCOMP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendMAT(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendPanelCOMP(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendHeader(const OP_StringParameter& sp) = 0;
    virtual OP_ParAppendResult appendMomentary(const OP_NumericParameter& np) = 0;
    virtual OP_ParAppendResult appendWH(const OP_NumericParameter& np) = 0;
    // A text parameter whose menu the host asks the operator for, whenever
    // it shows it, through buildDynamicMenu: the value is any text (the
    // entry's name when the user picks one).
    virtual OP_ParAppendResult appendDynamicStringMenu(const OP_StringParameter& sp) = 0;
    // A menu parameter whose entries the host asks the operator for through
    // buildDynamicMenu.
    virtual OP_ParAppendResult appendDynamicMenu(const OP_NumericParameter& np) = 0;

protected:
    OP_ParameterManager() = default;
    ~OP_ParameterManager() = default;
};

// The host's request for the entries of a dynamic menu, passed to
// buildDynamicMenu: name is the parameter's. Owned by the host; valid
// during the call.
class OP_BuildDynamicMenuInfo {
public:
    OP_BuildDynamicMenuInfo(const OP_BuildDynamicMenuInfo&) = delete;
    OP_BuildDynamicMenuInfo& operator=(const OP_BuildDynamicMenuInfo&) = delete;

    // The operator instance asked (its type is ours: opaque) and the
    // parameter's name, owned by the host.
    void* instance = nullptr;
    const char* name = nullptr;

    int32_t reserved[20] = {};

    // Adds one entry: its name (the value it gives) and its label (what the
    // user sees); both copied during the call. False when the host refuses it.
    virtual bool addMenuEntry(const char* entryName, const char* label) = 0;

protected:
    OP_BuildDynamicMenuInfo() = default;
    ~OP_BuildDynamicMenuInfo() = default;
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

// A class with virtual functions is not standard layout; its offsets are
// still fixed by the ABIs the host uses, and pinned here all the same.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
static_assert(
    offsetof(OP_BuildDynamicMenuInfo, instance) == 8, "layout of OP_BuildDynamicMenuInfo");
static_assert(offsetof(OP_BuildDynamicMenuInfo, name) == 16, "layout of OP_BuildDynamicMenuInfo");
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
static_assert(sizeof(OP_BuildDynamicMenuInfo) == 104, "size of OP_BuildDynamicMenuInfo");
static_assert(offsetof(OP_InfoDATSize, rows) == 0, "layout of OP_InfoDATSize");
static_assert(offsetof(OP_InfoDATSize, cols) == 4, "layout of OP_InfoDATSize");
static_assert(offsetof(OP_InfoDATSize, byColumn) == 8, "layout of OP_InfoDATSize");
static_assert(sizeof(OP_InfoDATSize) == 52, "size of OP_InfoDATSize");
static_assert(offsetof(OP_InfoCHOPChan, name) == 0, "layout of OP_InfoCHOPChan");
static_assert(offsetof(OP_InfoCHOPChan, value) == 8, "layout of OP_InfoCHOPChan");
static_assert(offsetof(OP_InfoDATEntries, values) == 0, "layout of OP_InfoDATEntries");

} // namespace TD

#endif // KESTRIK_HOST_V11_CPLUSPLUS_COMMON_H
