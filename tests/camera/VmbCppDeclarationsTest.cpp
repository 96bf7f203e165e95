// Our declarations of Vimba X's C++ API (VmbCPP over VmbC), checked against
// what is known of the vendor's: the values the runtime and the plug-in
// exchange, the members that are gone (a plug-in written against a
// declaration that still had them would not build against the vendor's
// headers), the overloads that are deleted, the path character, and the
// pointer helpers, which are function templates and not macros.
//
// Included by the SDK's include root, as the plug-in includes them, so that
// this file can be compiled against the vendor's own headers too.

#include <VmbC/VmbC.h>
#include <VmbCPP/VmbCPP.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

// The pointer helpers are functions in namespace VmbCPP: a macro of the same
// name would hide them.
#if defined(SP_SET) || defined(SP_RESET) || defined(SP_ISEQUAL) || defined(SP_ISNULL)              \
    || defined(SP_ACCESS) || defined(SP_DYN_CAST)
#error "the shared pointer helpers are macros, not function templates in namespace VmbCPP"
#endif

// Result codes: -1 to -20 as in Vimba, and VmbC's own.
static_assert(VmbErrorSuccess == 0, "");
static_assert(VmbErrorInternalFault == -1, "");
static_assert(VmbErrorApiNotStarted == -2, "");
static_assert(VmbErrorNotFound == -3, "");
static_assert(VmbErrorBadHandle == -4, "");
static_assert(VmbErrorDeviceNotOpen == -5, "");
static_assert(VmbErrorInvalidAccess == -6, "");
static_assert(VmbErrorBadParameter == -7, "");
static_assert(VmbErrorStructSize == -8, "");
static_assert(VmbErrorMoreData == -9, "");
static_assert(VmbErrorWrongType == -10, "");
static_assert(VmbErrorInvalidValue == -11, "");
static_assert(VmbErrorTimeout == -12, "");
static_assert(VmbErrorOther == -13, "");
static_assert(VmbErrorResources == -14, "");
static_assert(VmbErrorInvalidCall == -15, "");
static_assert(VmbErrorNoTL == -16, "");
static_assert(VmbErrorNotImplemented == -17, "");
static_assert(VmbErrorNotSupported == -18, "");
static_assert(VmbErrorIncomplete == -19, "");
static_assert(VmbErrorIO == -20, "");
static_assert(VmbErrorBusy == -24, "");
static_assert(VmbErrorNoData == -25, "");
static_assert(VmbErrorInUse == -27, "");
static_assert(VmbErrorUnknown == -28, "");
static_assert(VmbErrorNotAvailable == -30, "");
static_assert(VmbErrorNotInitialized == -31, "");
static_assert(VmbErrorAlready == -33, "");
static_assert(VmbErrorTLNotFound == -37, "");
static_assert(VmbErrorAmbiguous == -39, "");
static_assert(VmbErrorRetriesExceeded == -40, "");
static_assert(VmbErrorInsufficientBufferCount == -41, "");
static_assert(VmbErrorCustom == 1, "");
static_assert(std::is_same<VmbError_t, VmbInt32_t>::value, "");

// Frame statuses and pixel formats, as in Vimba.
static_assert(VmbFrameStatusComplete == 0, "");
static_assert(VmbFrameStatusIncomplete == -1, "");
static_assert(VmbFrameStatusTooSmall == -2, "");
static_assert(VmbFrameStatusInvalid == -3, "");
static_assert(VmbPixelFormatMono8 == 0x01080001, "");
static_assert(VmbPixelFormatBayerGR8 == 0x01080008, "");
static_assert(VmbPixelFormatBayerRG8 == 0x01080009, "");
static_assert(VmbPixelFormatBayerGB8 == 0x0108000A, "");
static_assert(VmbPixelFormatBayerBG8 == 0x0108000B, "");
static_assert(VmbPixelFormatMono10 == 0x01100003, "");
static_assert(VmbPixelFormatMono12 == 0x01100005, "");
static_assert(VmbPixelFormatMono12Packed == 0x010C0006, "");
static_assert(VmbPixelFormatMono14 == 0x01100025, "");
static_assert(VmbPixelFormatMono16 == 0x01100007, "");
static_assert(VmbPixelFormatRgb8 == 0x02180014, "");

// Access modes (Vimba's 4 and 8 were Config and Lite) and transport-layer
// types (Vimba's interface types were Firewire 1, Ethernet 2, Usb 3, CL 4).
static_assert(VmbAccessModeNone == 0, "");
static_assert(VmbAccessModeFull == 1, "");
static_assert(VmbAccessModeRead == 2, "");
static_assert(VmbAccessModeUnknown == 4, "");
static_assert(VmbAccessModeExclusive == 8, "");
static_assert(VmbTransportLayerTypeGEV == 1, "");
static_assert(VmbTransportLayerTypeCL == 2, "");
static_assert(VmbTransportLayerTypeIIDC == 3, "");
static_assert(VmbTransportLayerTypeUVC == 4, "");
static_assert(VmbTransportLayerTypeCXP == 5, "");
static_assert(VmbTransportLayerTypeCLHS == 6, "");
static_assert(VmbTransportLayerTypeU3V == 7, "");
static_assert(VmbTransportLayerTypeEthernet == 8, "");
static_assert(VmbTransportLayerTypePCI == 9, "");
static_assert(VmbTransportLayerTypeCustom == 10, "");
static_assert(VmbTransportLayerTypeMixed == 11, "");

// Settings files: which features, which modules, and the record's fields in
// their order.
static_assert(VmbFeaturePersistAll == 0, "");
static_assert(VmbFeaturePersistStreamable == 1, "");
static_assert(VmbFeaturePersistNoLUT == 2, "");
static_assert(VmbModulePersistFlagsNone == 0, "");
static_assert(VmbModulePersistFlagsTransportLayer == 1, "");
static_assert(VmbModulePersistFlagsInterface == 2, "");
static_assert(VmbModulePersistFlagsRemoteDevice == 4, "");
static_assert(VmbModulePersistFlagsLocalDevice == 8, "");
static_assert(VmbModulePersistFlagsStreams == 0x10, "");
static_assert(VmbModulePersistFlagsAll == 0xff, "");
constexpr VmbFeaturePersistSettings_t kDeviceAndStreamSettings{VmbFeaturePersistNoLUT,
    VmbModulePersistFlagsRemoteDevice | VmbModulePersistFlagsLocalDevice
        | VmbModulePersistFlagsStreams,
    10, 0};
static_assert(kDeviceAndStreamSettings.persistType == VmbFeaturePersistNoLUT, "");
static_assert(kDeviceAndStreamSettings.modulePersistFlags == 0x1c, "");
static_assert(kDeviceAndStreamSettings.maxIterations == 10, "");
static_assert(kDeviceAndStreamSettings.loggingLevel == 0, "");
static_assert(offsetof(VmbFeaturePersistSettings_t, persistType)
            < offsetof(VmbFeaturePersistSettings_t, modulePersistFlags)
        && offsetof(VmbFeaturePersistSettings_t, modulePersistFlags)
            < offsetof(VmbFeaturePersistSettings_t, maxIterations)
        && offsetof(VmbFeaturePersistSettings_t, maxIterations)
            < offsetof(VmbFeaturePersistSettings_t, loggingLevel),
    "persistType, modulePersistFlags, maxIterations, loggingLevel");

// File paths: UTF-16 on Windows, narrow elsewhere.
#if defined(_WIN32)
using ExpectedPathChar = wchar_t;
#else
using ExpectedPathChar = char;
#endif
static_assert(std::is_same<VmbFilePathChar_t, ExpectedPathChar>::value, "");
static_assert(
    std::is_same<std::remove_cv_t<std::remove_extent_t<
                     std::remove_reference_t<decltype(VMB_FILE_PATH_LITERAL("camera.xml"))>>>,
        VmbFilePathChar_t>::value,
    "VMB_FILE_PATH_LITERAL makes a literal of VmbFilePathChar_t");

// The camera list's reasons, as in Vimba.
static_assert(VmbCPP::UpdateTriggerPluggedIn == 0, "");
static_assert(VmbCPP::UpdateTriggerPluggedOut == 1, "");
static_assert(VmbCPP::UpdateTriggerOpenStateChanged == 3, "");

namespace kestrik::test {
namespace {

using VmbCPP::Camera;
using VmbCPP::CameraPtr;
using VmbCPP::FeaturePtr;
using VmbCPP::Frame;
using VmbCPP::LocalDevice;
using VmbCPP::Stream;
using VmbCPP::StreamPtr;
using VmbCPP::VmbSystem;

// Whether Op<Args...> is a valid type (the detection idiom): a call that
// names a deleted or missing overload is not.
template <class AlwaysVoid, template <class...> class Op, class... Args>
struct Detector : std::false_type { };
template <template <class...> class Op, class... Args>
struct Detector<std::void_t<Op<Args...>>, Op, Args...> : std::true_type { };
template <template <class...> class Op, class... Args>
constexpr bool kValid = Detector<void, Op, Args...>::value;

// Whether a class declares a member of that name, of any kind, signature or
// access: the name is then ambiguous between the class and a second base
// that has it.
#define KESTRIK_MEMBER_NAME_DETECTOR(Name)                                                         \
    struct Name##Fallback {                                                                        \
        int Name;                                                                                  \
    };                                                                                             \
    template <class T> struct Name##Probe : T, Name##Fallback { };                                 \
    template <class T> using Name##Unambiguous = decltype(&Name##Probe<T>::Name);                  \
    template <class T> constexpr bool kDeclares##Name = !kValid<Name##Unambiguous, T>;

KESTRIK_MEMBER_NAME_DETECTOR(GetImage)
KESTRIK_MEMBER_NAME_DETECTOR(GetImageSize)
KESTRIK_MEMBER_NAME_DETECTOR(GetAncillarySize)
KESTRIK_MEMBER_NAME_DETECTOR(GetAncillaryData)
KESTRIK_MEMBER_NAME_DETECTOR(LoadSettings)
KESTRIK_MEMBER_NAME_DETECTOR(LoadCameraSettings)
KESTRIK_MEMBER_NAME_DETECTOR(SaveCameraSettings)
KESTRIK_MEMBER_NAME_DETECTOR(LoadSaveSettingsSetup)
KESTRIK_MEMBER_NAME_DETECTOR(GetAffectedFeatures)

static_assert(kDeclaresGetImage<Frame> && kDeclaresLoadSettings<Camera>,
    "the detector finds the members that are there");
static_assert(!kDeclaresGetImageSize<Frame>, "Frame::GetImageSize is gone");
static_assert(!kDeclaresGetAncillarySize<Frame> && !kDeclaresGetAncillaryData<Frame>,
    "Frame's ancillary data is gone");
static_assert(
    !kDeclaresLoadCameraSettings<
        Camera> && !kDeclaresSaveCameraSettings<Camera> && !kDeclaresLoadSaveSettingsSetup<Camera>,
    "Camera's settings calls are LoadSettings and SaveSettings");
static_assert(
    !kDeclaresGetAffectedFeatures<VmbCPP::Feature>, "Feature::GetAffectedFeatures is gone");

// The calls, as the plug-in would make them.
template <class T, class... Args>
using GetFeatureByNameCall = decltype(std::declval<T&>().GetFeatureByName(std::declval<Args>()...));
template <class T, class... Args>
using LoadSettingsCall = decltype(std::declval<const T&>().LoadSettings(std::declval<Args>()...));
template <class T, class... Args>
using SaveSettingsCall = decltype(std::declval<const T&>().SaveSettings(std::declval<Args>()...));
template <class T, class... Args>
using SetValueCall = decltype(std::declval<T&>().SetValue(std::declval<Args>()...));
template <class T, class... Args>
using IsValueAvailableCall = decltype(std::declval<T&>().IsValueAvailable(std::declval<Args>()...));
template <class T, class... Args>
using StartupCall = decltype(std::declval<T&>().Startup(std::declval<Args>()...));
template <class T, class... Args>
using GetCameraByIDCall = decltype(std::declval<T&>().GetCameraByID(std::declval<Args>()...));
template <class T, class... Args>
using OpenCameraByIDCall = decltype(std::declval<T&>().OpenCameraByID(std::declval<Args>()...));
template <class T, class... Args>
using GetInterfaceTypeCall
    = decltype(std::declval<const T&>().GetInterfaceType(std::declval<Args>()...));
template <class T, class... Args>
using StartAcquisitionCall
    = decltype(std::declval<T&>().StartContinuousImageAcquisition(std::declval<Args>()...));
template <class T>
using GetStreamsCall
    = decltype(std::declval<T&>().GetStreams(std::declval<VmbCPP::StreamPtrVector&>()));
template <class T>
using GetLocalDeviceCall
    = decltype(std::declval<T&>().GetLocalDevice(std::declval<VmbCPP::LocalDevicePtr&>()));
template <class T>
using CaptureCalls = decltype(std::declval<T&>().AnnounceFrame(VmbCPP::FramePtr()),
    std::declval<T&>().RevokeFrame(VmbCPP::FramePtr()),
    std::declval<T&>().QueueFrame(VmbCPP::FramePtr()), std::declval<T&>().FlushQueue(),
    std::declval<T&>().StartCapture(), std::declval<T&>().EndCapture());

// Each module is a feature container of its own, with settings files; a
// null literal for a name or a path names a deleted overload.
template <class Module> constexpr bool IsPersistableContainer()
{
    return std::is_base_of<VmbCPP::PersistableFeatureContainer, Module>::value
        && std::is_base_of<VmbCPP::FeatureContainer, Module>::value
        && std::is_same<GetFeatureByNameCall<Module, const char*, FeaturePtr&>, VmbErrorType>::value
        && !kValid<GetFeatureByNameCall, Module, std::nullptr_t,
            FeaturePtr&> && std::is_same<LoadSettingsCall<Module, const VmbFilePathChar_t*>, VmbErrorType>::value
        && kValid<LoadSettingsCall, Module,
            const VmbFilePathChar_t*, VmbFeaturePersistSettings_t*> && kValid<SaveSettingsCall, Module, const VmbFilePathChar_t*> && kValid<SaveSettingsCall, Module, const VmbFilePathChar_t*, VmbFeaturePersistSettings_t*> && !kValid<LoadSettingsCall, Module, std::nullptr_t> && !kValid<SaveSettingsCall, Module, std::nullptr_t>;
}
static_assert(IsPersistableContainer<Camera>(), "Camera");
static_assert(IsPersistableContainer<Stream>(), "Stream");
static_assert(IsPersistableContainer<LocalDevice>(), "LocalDevice");
#if defined(_WIN32)
static_assert(!kValid<LoadSettingsCall, Camera, const char*>, "a path is wide on Windows");
#endif

// The camera and its streams capture; the camera's calls go to its first
// stream, and the streams and the local device are the open camera's.
static_assert(std::is_base_of<VmbCPP::ICapturingModule, Camera>::value, "");
static_assert(std::is_base_of<VmbCPP::ICapturingModule, Stream>::value, "");
static_assert(kValid<CaptureCalls, Camera> && kValid<CaptureCalls, Stream>, "");
static_assert(kValid<GetStreamsCall, Camera> && kValid<GetLocalDeviceCall, Camera>, "");
static_assert(
    kValid<StartAcquisitionCall, Camera, int,
        const VmbCPP::
            IFrameObserverPtr&> && kValid<StartAcquisitionCall, Camera, int, const VmbCPP::IFrameObserverPtr&, VmbCPP::FrameAllocationMode>,
    "StartContinuousImageAcquisition keeps its signature");
static_assert(kValid<GetInterfaceTypeCall, Camera, VmbTransportLayerType&>,
    "the camera's interface type is a transport-layer type");

// Features: a null literal names a deleted overload.
static_assert(kValid<SetValueCall, VmbCPP::Feature,
                  const char*> && !kValid<SetValueCall, VmbCPP::Feature, std::nullptr_t>,
    "");
static_assert(kValid<IsValueAvailableCall, VmbCPP::Feature, const char*,
                  bool&> && !kValid<IsValueAvailableCall, VmbCPP::Feature, std::nullptr_t, bool&>,
    "");

// The system: its instance never throws; start-up with the default
// configuration (null too) or a path of VmbFilePathChar_t.
static_assert(noexcept(VmbSystem::GetInstance()), "GetInstance is noexcept");
static_assert(std::is_same<decltype(VmbSystem::GetInstance()), VmbSystem&>::value, "");
static_assert(!std::is_copy_constructible<VmbSystem>::value, "");
static_assert(
    kValid<StartupCall,
        VmbSystem> && kValid<StartupCall, VmbSystem, std::nullptr_t> && kValid<StartupCall, VmbSystem, const VmbFilePathChar_t*>,
    "");
static_assert(kValid<GetCameraByIDCall, VmbSystem, const char*,
                  CameraPtr&> && !kValid<GetCameraByIDCall, VmbSystem, std::nullptr_t, CameraPtr&>,
    "");
static_assert(
    kValid<OpenCameraByIDCall, VmbSystem, const char*, VmbAccessModeType,
        CameraPtr&> && !kValid<OpenCameraByIDCall, VmbSystem, std::nullptr_t, VmbAccessModeType, CameraPtr&>,
    "");

// A frame is made with its buffer's size, allocation mode and alignment.
static_assert(std::is_constructible<Frame, VmbInt64_t>::value, "");
static_assert(std::is_constructible<Frame, VmbInt64_t, VmbCPP::FrameAllocationMode>::value, "");
static_assert(
    std::is_constructible<Frame, VmbInt64_t, VmbCPP::FrameAllocationMode, VmbUint32_t>::value, "");
static_assert(!std::is_copy_constructible<Frame>::value, "");

// A frame observer observes a camera's first stream or a stream named, and
// keeps it in m_pStream; there is no default constructor to derive with.
class StreamObserver : public VmbCPP::IFrameObserver {
public:
    explicit StreamObserver(const CameraPtr& camera)
        : IFrameObserver(camera)
    { }
    StreamObserver(const CameraPtr& camera, const StreamPtr& stream)
        : IFrameObserver(camera, stream)
    { }
    void FrameReceived(const VmbCPP::FramePtr) override { }

    static constexpr bool kKeepsStream = std::is_same<decltype(m_pStream), StreamPtr>::value;
};
static_assert(StreamObserver::kKeepsStream, "m_pStream is the stream's pointer");
struct DefaultObserver : VmbCPP::IFrameObserver {
    void FrameReceived(const VmbCPP::FramePtr) override { }
};
static_assert(!std::is_default_constructible<DefaultObserver>::value,
    "IFrameObserver's default constructor is deleted");
static_assert(std::is_abstract<VmbCPP::IFrameObserver>::value, "");
static_assert(std::is_abstract<VmbCPP::ICameraListObserver>::value, "");

// The helpers, unqualified from another namespace (found by
// argument-dependent lookup) and qualified.
struct Base {
    virtual ~Base() = default;
};
struct Derived : Base { };
struct Other : Base { };

TEST(VmbCppDeclarations, PointerHelpersAreFoundByArgumentDependentLookup)
{
    VmbCPP::shared_ptr<Base> pointer;
    EXPECT_TRUE(SP_ISNULL(pointer));
    SP_SET(pointer, new Derived);
    ASSERT_FALSE(SP_ISNULL(pointer));
    EXPECT_NE(SP_ACCESS(pointer), nullptr);

    VmbCPP::shared_ptr<Base> copy = pointer;
    EXPECT_TRUE(SP_ISEQUAL(copy, pointer));
    EXPECT_EQ(copy.use_count(), 2);

    const VmbCPP::shared_ptr<Derived> derived = VmbCPP::SP_DYN_CAST<Derived>(pointer);
    EXPECT_EQ(SP_ACCESS(derived), SP_ACCESS(pointer));
    EXPECT_EQ(pointer.use_count(), 3) << "the cast shares ownership";
    EXPECT_TRUE(SP_ISNULL(VmbCPP::SP_DYN_CAST<Other>(pointer)));

    SP_RESET(copy);
    EXPECT_TRUE(SP_ISNULL(copy));
    EXPECT_FALSE(SP_ISEQUAL(copy, pointer));
    EXPECT_EQ(pointer.use_count(), 2);
    VmbCPP::SP_RESET(pointer);
    EXPECT_TRUE(VmbCPP::SP_ISNULL(pointer));
    EXPECT_EQ(derived.use_count(), 1);
}

TEST(VmbCppDeclarations, PathLiteralIsThePlatformsPathText)
{
    const VmbFilePathChar_t* path = VMB_FILE_PATH_LITERAL("settings.xml");
    const std::basic_string<VmbFilePathChar_t> expected{
        's', 'e', 't', 't', 'i', 'n', 'g', 's', '.', 'x', 'm', 'l'};
    EXPECT_EQ(std::basic_string<VmbFilePathChar_t>(path), expected);
}

} // namespace
} // namespace kestrik::test
