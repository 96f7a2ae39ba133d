// Device objects, the object namespace with its symbolic links, and device stacks.
#include "kernel_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kernelsim::detail {

// One shared instance, built on first use. Every function here locks its mutex before touching the
// tables.
Objects& objects() {
    static Objects instance;
    return instance;
}

std::u16string CanonicalName(const std::u16string& name) {
    std::u16string result;
    for (char16_t c : name) {
        result += (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }
    const std::u16string dos = u"\\DOSDEVICES\\";
    if (result.compare(0, dos.size(), dos) == 0) {
        result = u"\\??\\" + result.substr(dos.size());
    }
    return result;
}

std::u16string NameOf(PCUNICODE_STRING name) {
    if (name == nullptr || name->Buffer == nullptr) {
        return {};
    }
    // Length counts bytes, so it is divided by the size of a WCHAR. A null string or buffer yields
    // an empty name, which means unnamed.
    return std::u16string(name->Buffer, name->Length / sizeof(WCHAR));
}

std::u16string Widen(const std::string& text) {
    // Each char becomes one char16_t.
    return std::u16string(text.begin(), text.end());
}

// The caller must hold the mutex. Memory is freed only once the device is both deleted and has no
// references left.
void ReleaseDeviceLocked(PDEVICE_OBJECT device) {
    auto it = objects().devices.find(device);
    if (it != objects().devices.end() && it->second.deleted && device->ReferenceCount == 0) {
        objects().devices.erase(it);
        ExFreePool(device);
    }
}

// Also true for a deleted device that is still referenced.
bool DeviceReferenced(PDEVICE_OBJECT device) {
    std::lock_guard lock(objects().mutex);
    return objects().devices.count(device) != 0;
}

bool DeviceAlive(PDEVICE_OBJECT device) {
    std::lock_guard lock(objects().mutex);
    auto it = objects().devices.find(device);
    return it != objects().devices.end() && !it->second.deleted;
}

// Empties all three tables and clears the one-shot attach failure.
void ResetIo() {
    Objects& o = objects();
    std::lock_guard lock(o.mutex);
    o.devices.clear();
    o.names.clear();
    o.links.clear();
    o.failNextAttach = false;
}

} // namespace kernelsim::detail

using namespace kernelsim::detail;

NTSTATUS NTAPI IoCreateDevice(PDRIVER_OBJECT DriverObject, ULONG DeviceExtensionSize,
                              PUNICODE_STRING DeviceName, DEVICE_TYPE DeviceType,
                              ULONG DeviceCharacteristics, BOOLEAN Exclusive,
                              PDEVICE_OBJECT* DeviceObject) {
    *DeviceObject = nullptr;
    const std::u16string name = CanonicalName(NameOf(DeviceName));
    Objects& o = objects();
    {
        std::lock_guard lock(o.mutex);
        // A name already held by a device or by a link collides. An empty name never does.
        if (!name.empty() && (o.names.count(name) != 0 || o.links.count(name) != 0)) {
            return STATUS_OBJECT_NAME_COLLISION;
        }
    }
    // Rounds the header up to a multiple of 16, so the extension starts aligned: a 200-byte header
    // becomes 208.
    const SIZE_T head = (sizeof(DEVICE_OBJECT) + 15) & ~SIZE_T(15);
    auto* device = static_cast<PDEVICE_OBJECT>(
        ExAllocatePoolWithTag(NonPagedPool, head + DeviceExtensionSize, kTagDevice));
    if (device == nullptr) {
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    RtlZeroMemory(device, head + DeviceExtensionSize);
    device->Type = IO_TYPE_DEVICE;
    // Size records the unrounded header plus the extension.
    device->Size = static_cast<USHORT>(sizeof(DEVICE_OBJECT) + DeviceExtensionSize);
    device->DriverObject = DriverObject;
    device->Flags = DO_DEVICE_INITIALIZING | (name.empty() ? 0 : DO_DEVICE_HAS_NAME) |
                    (Exclusive ? DO_EXCLUSIVE : 0);
    device->Characteristics = DeviceCharacteristics;
    device->DeviceType = DeviceType;
    // A new device is a stack of one until it is attached.
    device->StackSize = 1;
    device->DeviceExtension =
        DeviceExtensionSize != 0 ? reinterpret_cast<PCHAR>(device) + head : nullptr;
    // The lock is held from here to the end, so the second check and the insert happen together.
    std::lock_guard lock(o.mutex);
    if (!name.empty()) {
        // Checked again: another thread may have taken the name meanwhile.
        if (o.names.count(name) != 0 || o.links.count(name) != 0) {
            ExFreePool(device);
            return STATUS_OBJECT_NAME_COLLISION;
        }
        o.names[name] = device;
    }
    // The record holds the name, no lower device, and a not-deleted mark.
    o.devices[device] = DeviceInfo{name, nullptr, false};
    // The new device goes to the head of the driver's list.
    device->NextDevice = DriverObject->DeviceObject;
    DriverObject->DeviceObject = device;
    *DeviceObject = device;
    return STATUS_SUCCESS;
}

VOID NTAPI IoDeleteDevice(PDEVICE_OBJECT DeviceObject) {
    Objects& o = objects();
    std::lock_guard lock(o.mutex);
    auto it = o.devices.find(DeviceObject);
    // Deleting a device twice, or deleting an unknown one, bug checks.
    if (it == o.devices.end() || it->second.deleted) {
        KeBugCheckEx(DRIVER_VERIFIER_DETECTED_VIOLATION, 0x1001,
                     reinterpret_cast<ULONG_PTR>(DeviceObject), 0, 0);
    }
    if (!it->second.name.empty()) {
        o.names.erase(it->second.name);
    }
    // Walks the driver's list by pointer-to-pointer so the head and middle cases unlink the same
    // way.
    PDEVICE_OBJECT* link = &DeviceObject->DriverObject->DeviceObject;
    while (*link != nullptr && *link != DeviceObject) {
        link = &(*link)->NextDevice;
    }
    if (*link == DeviceObject) {
        *link = DeviceObject->NextDevice;
    }
    // The name is released at once for reuse, while the record stays until ReleaseDeviceLocked
    // finds no references.
    it->second.deleted = true;
    // Open files keep the object's memory until they are closed.
    ReleaseDeviceLocked(DeviceObject);
}

NTSTATUS NTAPI IoCreateSymbolicLink(PUNICODE_STRING SymbolicLinkName, PUNICODE_STRING DeviceName) {
    const std::u16string link = CanonicalName(NameOf(SymbolicLinkName));
    const std::u16string target = CanonicalName(NameOf(DeviceName));
    // An empty link or target name is rejected.
    if (link.empty() || target.empty()) {
        return STATUS_OBJECT_NAME_INVALID;
    }
    Objects& o = objects();
    std::lock_guard lock(o.mutex);
    // A link may not shadow another link or a device name.
    if (o.links.count(link) != 0 || o.names.count(link) != 0) {
        return STATUS_OBJECT_NAME_COLLISION;
    }
    // The target is stored without checking that a device has it.
    o.links[link] = target;
    return STATUS_SUCCESS;
}

NTSTATUS NTAPI IoDeleteSymbolicLink(PUNICODE_STRING SymbolicLinkName) {
    Objects& o = objects();
    std::lock_guard lock(o.mutex);
    // Link names are canonicalized as at creation, so any case finds the link.
    return o.links.erase(CanonicalName(NameOf(SymbolicLinkName))) != 0
               ? STATUS_SUCCESS
               : STATUS_OBJECT_NAME_NOT_FOUND;
}

PDEVICE_OBJECT NTAPI IoGetAttachedDevice(PDEVICE_OBJECT DeviceObject) {
    std::lock_guard lock(objects().mutex);
    // Returns the topmost device of the stack, or the device itself if nothing is attached.
    while (DeviceObject->AttachedDevice != nullptr) {
        DeviceObject = DeviceObject->AttachedDevice;
    }
    return DeviceObject;
}

PDEVICE_OBJECT NTAPI IoAttachDeviceToDeviceStack(PDEVICE_OBJECT SourceDevice,
                                                 PDEVICE_OBJECT TargetDevice) {
    Objects& o = objects();
    std::lock_guard lock(o.mutex);
    // A one-shot failure set by FailNextAttach, cleared as soon as it fires.
    if (o.failNextAttach) {
        o.failNextAttach = false;
        return nullptr;
    }
    auto target = o.devices.find(TargetDevice);
    auto source = o.devices.find(SourceDevice);
    // The target must be live, but the source only needs to be known.
    if (target == o.devices.end() || target->second.deleted || source == o.devices.end()) {
        return nullptr;
    }
    // Attaches on top of the whole stack, not on the target itself. If B is already attached to A,
    // attaching C to A puts C above B, returns B, and gives C B's StackSize + 1.
    PDEVICE_OBJECT top = TargetDevice;
    while (top->AttachedDevice != nullptr) {
        top = top->AttachedDevice;
    }
    top->AttachedDevice = SourceDevice;
    SourceDevice->StackSize = static_cast<CCHAR>(top->StackSize + 1);
    source->second.lower = top;
    return top;
}

VOID NTAPI IoDetachDevice(PDEVICE_OBJECT TargetDevice) {
    Objects& o = objects();
    std::lock_guard lock(o.mutex);
    // Breaks the link upward and clears the upper device's recorded lower device, if that device
    // is still known.
    PDEVICE_OBJECT upper = TargetDevice->AttachedDevice;
    TargetDevice->AttachedDevice = nullptr;
    if (upper != nullptr) {
        auto it = o.devices.find(upper);
        if (it != o.devices.end()) {
            it->second.lower = nullptr;
        }
    }
}

VOID NTAPI RtlInitUnicodeString(PUNICODE_STRING DestinationString, PCWSTR SourceString) {
    USHORT length = 0;
    if (SourceString != nullptr) {
        while (SourceString[length] != 0) {
            ++length;
        }
    }
    // Length excludes the terminator and MaximumLength includes it: u"ab" gives 4 and 6. A null
    // source gives zeros and a null buffer. The text is referenced, not copied.
    DestinationString->Length = static_cast<USHORT>(length * sizeof(WCHAR));
    DestinationString->MaximumLength =
        SourceString != nullptr ? static_cast<USHORT>((length + 1) * sizeof(WCHAR)) : 0;
    DestinationString->Buffer = const_cast<PWSTR>(SourceString);
}

BOOLEAN NTAPI RtlEqualUnicodeString(PCUNICODE_STRING String1, PCUNICODE_STRING String2,
                                    BOOLEAN CaseInSensitive) {
    std::u16string a = NameOf(String1);
    std::u16string b = NameOf(String2);
    // ASCII-only case folding. Unlike CanonicalName, there is no DOS-prefix mapping.
    if (CaseInSensitive) {
        auto upper = [](char16_t c) {
            return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
        };
        std::transform(a.begin(), a.end(), a.begin(), upper);
        std::transform(b.begin(), b.end(), b.begin(), upper);
    }
    return a == b;
}

namespace {

kernelsim::BugCheckHandler& bugCheckHandler() {
    // Empty until SetBugCheckHandler installs one.
    static kernelsim::BugCheckHandler handler;
    return handler;
}

} // namespace

VOID NTAPI KeBugCheckEx(ULONG BugCheckCode, ULONG_PTR BugCheckParameter1,
                        ULONG_PTR BugCheckParameter2, ULONG_PTR, ULONG_PTR) {
    // Only the code and the first two parameters reach the handler and the message; the last two
    // are ignored.
    if (bugCheckHandler()) {
        bugCheckHandler()(BugCheckCode, BugCheckParameter1, BugCheckParameter2);
    }
    std::fprintf(stderr, "*** STOP: 0x%08X (0x%llX, 0x%llX)\n", static_cast<unsigned>(BugCheckCode),
                 static_cast<unsigned long long>(BugCheckParameter1),
                 static_cast<unsigned long long>(BugCheckParameter2));
    // Reached whenever the handler returns, or when no handler is installed.
    std::abort();
}

namespace kernelsim {

void SetBugCheckHandler(BugCheckHandler handler) {
    bugCheckHandler() = std::move(handler);
}

void FailNextAttach() {
    std::lock_guard lock(detail::objects().mutex);
    detail::objects().failNextAttach = true;
}

PDEVICE_OBJECT LookupDevice(const std::string& objectName) {
    Objects& o = objects();
    std::lock_guard lock(o.mutex);
    std::u16string name = CanonicalName(Widen(objectName));
    // Follows links for at most 8 hops, so a loop of links ends. Stored targets are already
    // canonical.
    for (int depth = 0; depth < 8; ++depth) {
        auto link = o.links.find(name);
        if (link == o.links.end()) {
            break;
        }
        name = link->second;
    }
    auto it = o.names.find(name);
    return it == o.names.end() ? nullptr : it->second;
}

bool SymbolicLinkExists(const std::string& linkName) {
    std::lock_guard lock(objects().mutex);
    return objects().links.count(CanonicalName(Widen(linkName))) != 0;
}

std::size_t DeviceCount() {
    std::lock_guard lock(objects().mutex);
    // Deleted devices kept alive by references are not counted.
    return std::count_if(objects().devices.begin(), objects().devices.end(),
                         [](const auto& entry) { return !entry.second.deleted; });
}

void ResetKernel() {
    // The handler is cleared first, then each area is reset: objects, power count, USB driver
    // interface and pool.
    SetBugCheckHandler(nullptr);
    detail::ResetIo();
    detail::ResetPower();
    detail::ResetUsbd();
    detail::ResetPool();
}

} // namespace kernelsim
