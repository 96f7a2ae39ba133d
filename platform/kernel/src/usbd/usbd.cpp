// The USB driver library: configuration descriptor parsing, select-configuration requests and
// the interface version.
#include "kernel_state.h"

#include <usbdlib.h>

#include <mutex>

namespace {

// Guards `version` so USBD_GetUSBDIVersion and kernelsim::SetUsbdiVersion can run on different
// threads without one seeing a half-written pair.
std::mutex versionMutex;
// This is what USBD_GetUSBDIVersion reports until SetUsbdiVersion changes it, and ResetUsbd
// restores these same two values.
USBD_VERSION_INFORMATION version{0x500, 0x200};

// USBD_INTERFACE_INFORMATION already holds one pipe entry, so only pipes past the first add space,
// and zero pipes still take the whole struct. For example, 3 pipes need the struct plus 2 pipe
// entries.
SIZE_T InterfaceInformationSize(ULONG pipes) {
    return sizeof(USBD_INTERFACE_INFORMATION) +
           (pipes > 1 ? pipes - 1 : 0) * sizeof(USBD_PIPE_INFORMATION);
}

} // namespace

PUSB_INTERFACE_DESCRIPTOR NTAPI USBD_ParseConfigurationDescriptorEx(
    PUSB_CONFIGURATION_DESCRIPTOR ConfigurationDescriptor, PVOID StartPosition,
    LONG InterfaceNumber, LONG AlternateSetting, LONG InterfaceClass, LONG InterfaceSubClass,
    LONG InterfaceProtocol) {
    auto* begin = reinterpret_cast<PUCHAR>(ConfigurationDescriptor);
    // wTotalLength bounds the walk, and no descriptor that reaches past it is read.
    PUCHAR end = begin + ConfigurationDescriptor->wTotalLength;
    auto* at = static_cast<PUCHAR>(StartPosition);
    // A null or earlier start position begins the search at the configuration descriptor itself,
    // while a position inside the buffer resumes the walk from there.
    if (at < begin) {
        at = begin;
    }
    while (at + sizeof(USB_COMMON_DESCRIPTOR) <= end) {
        const auto* common = reinterpret_cast<PUSB_COMMON_DESCRIPTOR>(at);
        // A length shorter than the common header would stall the walk (a zero length never
        // advances), and a length overrunning the end would read out of bounds, so either ends the
        // search with no match.
        if (common->bLength < sizeof(USB_COMMON_DESCRIPTOR) || at + common->bLength > end) {
            break;
        }
        // Interface-typed descriptors too short to hold an interface are stepped over, not read as
        // interfaces.
        if (common->bDescriptorType == USB_INTERFACE_DESCRIPTOR_TYPE &&
            common->bLength >= sizeof(USB_INTERFACE_DESCRIPTOR)) {
            auto* interface = reinterpret_cast<PUSB_INTERFACE_DESCRIPTOR>(at);
            // A criterion of -1 accepts any value, and any other value must equal the descriptor
            // field exactly.
            auto matches = [](LONG wanted, UCHAR value) { return wanted == -1 || wanted == value; };
            if (matches(InterfaceNumber, interface->bInterfaceNumber) &&
                matches(AlternateSetting, interface->bAlternateSetting) &&
                matches(InterfaceClass, interface->bInterfaceClass) &&
                matches(InterfaceSubClass, interface->bInterfaceSubClass) &&
                matches(InterfaceProtocol, interface->bInterfaceProtocol)) {
                return interface;
            }
        }
        at += common->bLength;
    }
    return nullptr;
}

PURB NTAPI USBD_CreateConfigurationRequestEx(PUSB_CONFIGURATION_DESCRIPTOR ConfigurationDescriptor,
                                             PUSBD_INTERFACE_LIST_ENTRY InterfaceList) {
    // The URB type embeds one interface record, so it is taken off here and the loop adds each
    // interface's real size.
    SIZE_T size = sizeof(_URB_SELECT_CONFIGURATION) - sizeof(USBD_INTERFACE_INFORMATION);
    // The list ends at the first entry whose InterfaceDescriptor is null, so an empty list gives a
    // request with no interfaces.
    for (auto* entry = InterfaceList; entry->InterfaceDescriptor != nullptr; ++entry) {
        size += InterfaceInformationSize(entry->InterfaceDescriptor->bNumEndpoints);
    }
    // The size is stored in the URB header as a USHORT, so a larger request can't be described and
    // the function returns null.
    if (size > 0xFFFF) {
        return nullptr;
    }
    auto* urb =
        static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPool, size, kernelsim::detail::kTagUsbd));
    if (urb == nullptr) {
        return nullptr;
    }
    // Zeroing leaves every field not set below at zero, pipe fields included.
    RtlZeroMemory(urb, size);
    UsbBuildSelectConfigurationRequest(urb, static_cast<USHORT>(size), ConfigurationDescriptor);
    auto* info = &urb->UrbSelectConfiguration.Interface;
    for (auto* entry = InterfaceList; entry->InterfaceDescriptor != nullptr; ++entry) {
        const ULONG pipes = entry->InterfaceDescriptor->bNumEndpoints;
        // Each record's Length is its own size, and the cursor also advances by it to reach the
        // next record.
        info->Length = static_cast<USHORT>(InterfaceInformationSize(pipes));
        info->InterfaceNumber = entry->InterfaceDescriptor->bInterfaceNumber;
        info->AlternateSetting = entry->InterfaceDescriptor->bAlternateSetting;
        info->NumberOfPipes = pipes;
        for (ULONG i = 0; i < pipes; ++i) {
            // Only MaximumTransferSize is set per pipe, to the library default.
            info->Pipes[i].MaximumTransferSize = USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE;
        }
        // The caller finds its filled interface record through the same list entry it passed in.
        entry->Interface = info;
        info = reinterpret_cast<PUSBD_INTERFACE_INFORMATION>(reinterpret_cast<PUCHAR>(info) +
                                                             info->Length);
    }
    return urb;
}

VOID NTAPI USBD_GetUSBDIVersion(PUSBD_VERSION_INFORMATION VersionInformation) {
    // The copy is taken under the lock, so a concurrent SetUsbdiVersion is never seen half done.
    std::lock_guard lock(versionMutex);
    *VersionInformation = version;
}

namespace kernelsim {

void SetUsbdiVersion(ULONG usbdiVersion, ULONG supportedUsbVersion) {
    std::lock_guard lock(versionMutex);
    version = {usbdiVersion, supportedUsbVersion};
}

namespace detail {
void ResetUsbd() {
    // These are the same values `version` starts with.
    SetUsbdiVersion(0x500, 0x200);
}
} // namespace detail

} // namespace kernelsim
