// I/O request packets: allocation, passing down a device stack, completion with completion
// routines, requests built for drivers, memory descriptor lists and the power manager's calls.
#include "kernel_state.h"

#include <atomic>

using namespace kernelsim::detail;

namespace {

// Counts PoStartNextPowerIrp calls. It is atomic so calls from several threads are all counted;
// PowerIrpsStarted reads it and ResetPower zeroes it.
std::atomic<unsigned> powerIrpsStarted{0};

// Cancel wins over status: a cancelled request runs its routine only with SL_INVOKE_ON_CANCEL,
// even when its status is success.
bool ShouldInvoke(UCHAR control, PIRP irp) {
    if (irp->Cancel) {
        return (control & SL_INVOKE_ON_CANCEL) != 0;
    }
    return NT_SUCCESS(irp->IoStatus.Status) ? (control & SL_INVOKE_ON_SUCCESS) != 0
                                            : (control & SL_INVOKE_ON_ERROR) != 0;
}

// The end of a request the I/O manager built: results to the caller, then the packet is freed.
void FinishBuiltIrp(PIRP irp) {
    // The block and event are saved first because IoFreeIrp releases the packet. The event is
    // signalled last, so a waiter finds the status already written.
    PIO_STATUS_BLOCK iosb = irp->UserIosb;
    PKEVENT event = irp->UserEvent;
    if ((irp->Flags & IRP_BUFFERED_IO) != 0) {
        // Results are copied back only for buffered requests with an output buffer, and only when
        // the status is not an error.
        if ((irp->Flags & IRP_INPUT_OPERATION) != 0 && !NT_ERROR(irp->IoStatus.Status) &&
            irp->UserBuffer != nullptr) {
            // IoBuildDeviceIoControlRequest stored the output length here. The copy is capped by
            // it: Information 100 with an output of 64 copies 64 bytes.
            const ULONG outLength = static_cast<ULONG>(irp->Overlay.AllocationSize.QuadPart);
            ULONG_PTR count = irp->IoStatus.Information;
            RtlCopyMemory(irp->UserBuffer, irp->AssociatedIrp.SystemBuffer,
                          count < outLength ? count : outLength);
        }
        if ((irp->Flags & IRP_DEALLOCATE_BUFFER) != 0) {
            ExFreePool(irp->AssociatedIrp.SystemBuffer);
        }
    }
    // Frees every MDL in the chain, not just the first.
    while (irp->MdlAddress != nullptr) {
        PMDL next = irp->MdlAddress->Next;
        IoFreeMdl(irp->MdlAddress);
        irp->MdlAddress = next;
    }
    if (iosb != nullptr) {
        *iosb = irp->IoStatus;
    }
    IoFreeIrp(irp);
    if (event != nullptr) {
        KeSetEvent(event, IO_NO_INCREMENT, FALSE);
    }
}

} // namespace

PIRP NTAPI IoAllocateIrp(CCHAR StackSize, BOOLEAN) {
    // One allocation holds the packet followed by StackSize stack locations.
    const USHORT size = IoSizeOfIrp(StackSize);
    auto* irp = static_cast<PIRP>(ExAllocatePoolWithTag(NonPagedPool, size, kTagIrp));
    if (irp != nullptr) {
        IoInitializeIrp(irp, size, StackSize);
    }
    return irp;
}

VOID NTAPI IoInitializeIrp(PIRP Irp, USHORT PacketSize, CCHAR StackSize) {
    RtlZeroMemory(Irp, PacketSize);
    Irp->Type = IO_TYPE_IRP;
    Irp->Size = PacketSize;
    Irp->StackCount = StackSize;
    // The location starts one past the last. IofCallDriver steps down before dispatching: with
    // StackSize 2, calls land on locations 2 and 1, and a third call reaches 0 and bug checks.
    Irp->CurrentLocation = static_cast<CHAR>(StackSize + 1);
    Irp->Tail.Overlay.CurrentStackLocation =
        reinterpret_cast<PIO_STACK_LOCATION>(Irp + 1) + StackSize;
}

VOID NTAPI IoFreeIrp(PIRP Irp) {
    ExFreePool(Irp);
}

NTSTATUS FASTCALL IofCallDriver(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
    // Deleted devices that are still referenced remain in the table, so they pass this check.
    if (!DeviceReferenced(DeviceObject)) {
        // A request sent to a device object that is gone: a use after free on Windows. A deleted
        // device that open files still reference keeps receiving their requests.
        KeBugCheckEx(DRIVER_VERIFIER_DETECTED_VIOLATION, 0x1002,
                     reinterpret_cast<ULONG_PTR>(DeviceObject), reinterpret_cast<ULONG_PTR>(Irp),
                     0);
    }
    IoSetNextIrpStackLocation(Irp);
    if (Irp->CurrentLocation <= 0) {
        KeBugCheckEx(NO_MORE_IRP_STACK_LOCATIONS, reinterpret_cast<ULONG_PTR>(Irp), 0, 0, 0);
    }
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
    stack->DeviceObject = DeviceObject;
    // The handler is chosen by the MajorFunction the caller filled into what is now the current
    // location.
    PDRIVER_DISPATCH dispatch = DeviceObject->DriverObject->MajorFunction[stack->MajorFunction];
    return dispatch(DeviceObject, Irp);
}

VOID FASTCALL IofCompleteRequest(PIRP Irp, CCHAR) {
    // A packet already above its top location, or one whose status is still pending, stops the
    // system.
    if (Irp->CurrentLocation > Irp->StackCount || Irp->IoStatus.Status == STATUS_PENDING) {
        KeBugCheckEx(MULTIPLE_IRP_COMPLETE_REQUESTS, reinterpret_cast<ULONG_PTR>(Irp),
                     static_cast<ULONG_PTR>(Irp->CurrentLocation), 0, 0);
    }
    // Walks up the stack, one location per pass, until the packet is past the top.
    while (Irp->CurrentLocation <= Irp->StackCount) {
        PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
        // Each level's pending mark is read from the location being left.
        Irp->PendingReturned = (stack->Control & SL_PENDING_RETURNED) != 0;
        const UCHAR control = stack->Control;
        PIO_COMPLETION_ROUTINE routine = stack->CompletionRoutine;
        PVOID context = stack->Context;
        // The location is cleared before its routine runs, so it can be reused.
        stack->Control = 0;
        stack->CompletionRoutine = nullptr;
        stack->Context = nullptr;
        // Steps up before calling the routine, so the routine receives the device above the driver
        // that set it.
        IoSkipCurrentIrpStackLocation(Irp);
        const bool top = Irp->CurrentLocation > Irp->StackCount;
        // At the top there is no upper device, and the routine receives nullptr.
        PDEVICE_OBJECT upper = top ? nullptr : IoGetCurrentIrpStackLocation(Irp)->DeviceObject;
        if (routine != nullptr && ShouldInvoke(control, Irp)) {
            // The routine keeps the packet: nothing more is done with it here, no status is
            // reported, and nothing is freed.
            if (routine(upper, Irp, context) == STATUS_MORE_PROCESSING_REQUIRED) {
                return;
            }
        } else if (Irp->PendingReturned && !top) {
            IoMarkIrpPending(Irp);
        }
    }
    // Packets built by IoBuildDeviceIoControlRequest are finished and freed here. Others only
    // report their status and event, and freeing them is left to whoever allocated them.
    if ((Irp->Flags & IRP_SIM_BUILT) != 0) {
        FinishBuiltIrp(Irp);
        return;
    }
    if (Irp->UserIosb != nullptr) {
        *Irp->UserIosb = Irp->IoStatus;
    }
    if (Irp->UserEvent != nullptr) {
        KeSetEvent(Irp->UserEvent, IO_NO_INCREMENT, FALSE);
    }
}

PIRP NTAPI IoBuildDeviceIoControlRequest(ULONG IoControlCode, PDEVICE_OBJECT DeviceObject,
                                         PVOID InputBuffer, ULONG InputBufferLength,
                                         PVOID OutputBuffer, ULONG OutputBufferLength,
                                         BOOLEAN InternalDeviceIoControl, PKEVENT Event,
                                         PIO_STATUS_BLOCK IoStatusBlock) {
    // Sized for the target device's stack depth.
    PIRP irp = IoAllocateIrp(DeviceObject->StackSize, FALSE);
    if (irp == nullptr) {
        return nullptr;
    }
    // The next location is filled because IofCallDriver advances into it.
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction =
        InternalDeviceIoControl ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IoControlCode;
    next->Parameters.DeviceIoControl.InputBufferLength = InputBufferLength;
    next->Parameters.DeviceIoControl.OutputBufferLength = OutputBufferLength;
    irp->Flags = IRP_SIM_BUILT;
    irp->UserIosb = IoStatusBlock;
    irp->UserEvent = Event;
    irp->UserBuffer = OutputBuffer;
    // Stashed for FinishBuiltIrp to cap the copy-back.
    irp->Overlay.AllocationSize.QuadPart = OutputBufferLength;
    const ULONG method = METHOD_FROM_CTL_CODE(IoControlCode);
    // METHOD_NEITHER hands the caller's input pointer through as-is, with no system buffer and no
    // MDL.
    if (method == METHOD_NEITHER) {
        next->Parameters.DeviceIoControl.Type3InputBuffer = InputBuffer;
        return irp;
    }
    // Buffered requests share one buffer for input and output, so it takes the larger size: input
    // 16 with output 64 gives 64. Direct methods size it by input only.
    const ULONG systemLength =
        method == METHOD_BUFFERED
            ? (InputBufferLength > OutputBufferLength ? InputBufferLength : OutputBufferLength)
            : InputBufferLength;
    if (systemLength != 0) {
        PVOID buffer = ExAllocatePoolWithTag(NonPagedPool, systemLength, kTagSystemBuffer);
        if (buffer == nullptr) {
            IoFreeIrp(irp);
            return nullptr;
        }
        if (InputBuffer != nullptr && InputBufferLength != 0) {
            RtlCopyMemory(buffer, InputBuffer, InputBufferLength);
        }
        irp->AssociatedIrp.SystemBuffer = buffer;
        irp->Flags |= IRP_BUFFERED_IO | IRP_DEALLOCATE_BUFFER;
        // Marks the buffer for copying back to OutputBuffer when the request finishes.
        if (method == METHOD_BUFFERED && OutputBuffer != nullptr && OutputBufferLength != 0) {
            irp->Flags |= IRP_INPUT_OPERATION;
        }
    }
    // Direct methods describe the output buffer with an MDL instead of copying it.
    if (method != METHOD_BUFFERED && OutputBuffer != nullptr && OutputBufferLength != 0) {
        if (IoAllocateMdl(OutputBuffer, OutputBufferLength, FALSE, FALSE, irp) == nullptr) {
            // On MDL failure, the system buffer from the step above is freed along with the
            // packet.
            if (irp->AssociatedIrp.SystemBuffer != nullptr) {
                ExFreePool(irp->AssociatedIrp.SystemBuffer);
            }
            IoFreeIrp(irp);
            return nullptr;
        }
        MmBuildMdlForNonPagedPool(irp->MdlAddress);
    }
    return irp;
}

PMDL NTAPI IoAllocateMdl(PVOID VirtualAddress, ULONG Length, BOOLEAN SecondaryBuffer, BOOLEAN,
                         PIRP Irp) {
    auto* mdl = static_cast<PMDL>(ExAllocatePoolWithTag(NonPagedPool, sizeof(MDL), kTagMdl));
    if (mdl == nullptr) {
        return nullptr;
    }
    RtlZeroMemory(mdl, sizeof(MDL));
    mdl->Size = sizeof(MDL);
    mdl->StartVa = PAGE_ALIGN(VirtualAddress);
    mdl->ByteOffset = BYTE_OFFSET(VirtualAddress);
    mdl->ByteCount = Length;
    if (Irp != nullptr) {
        // A primary buffer, or the first MDL of a packet, becomes the head; a secondary buffer is
        // appended at the end of the chain.
        if (!SecondaryBuffer || Irp->MdlAddress == nullptr) {
            Irp->MdlAddress = mdl;
        } else {
            PMDL last = Irp->MdlAddress;
            while (last->Next != nullptr) {
                last = last->Next;
            }
            last->Next = mdl;
        }
    }
    return mdl;
}

VOID NTAPI IoFreeMdl(PMDL Mdl) {
    ExFreePool(Mdl);
}

// User and kernel share one address space on the host: the pages of a buffer are its bytes.
VOID NTAPI MmBuildMdlForNonPagedPool(PMDL MemoryDescriptorList) {
    MemoryDescriptorList->MdlFlags |= MDL_SOURCE_IS_NONPAGED_POOL;
    // The mapped address is just the buffer's own virtual address.
    MemoryDescriptorList->MappedSystemVa = MmGetMdlVirtualAddress(MemoryDescriptorList);
}

PVOID NTAPI MmMapLockedPages(PMDL MemoryDescriptorList, KPROCESSOR_MODE) {
    MemoryDescriptorList->MdlFlags |= MDL_MAPPED_TO_SYSTEM_VA;
    // Mapping only sets the flag; the returned address is the buffer's own.
    MemoryDescriptorList->MappedSystemVa = MmGetMdlVirtualAddress(MemoryDescriptorList);
    return MemoryDescriptorList->MappedSystemVa;
}

PVOID NTAPI MmMapLockedPagesSpecifyCache(PMDL MemoryDescriptorList, KPROCESSOR_MODE AccessMode,
                                         MEMORY_CACHING_TYPE, PVOID, ULONG, ULONG) {
    // The cache type and the other arguments are ignored.
    return MmMapLockedPages(MemoryDescriptorList, AccessMode);
}

VOID NTAPI MmUnmapLockedPages(PVOID, PMDL MemoryDescriptorList) {
    // Only the flag is cleared; nothing is released.
    MemoryDescriptorList->MdlFlags &= ~MDL_MAPPED_TO_SYSTEM_VA;
}

VOID NTAPI PoStartNextPowerIrp(PIRP) {
    // Only counts the call, for PowerIrpsStarted to report.
    ++powerIrpsStarted;
}

NTSTATUS NTAPI PoCallDriver(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
    // Power requests take the same path as any other request.
    return IofCallDriver(DeviceObject, Irp);
}

namespace kernelsim {

unsigned PowerIrpsStarted() {
    return powerIrpsStarted.load();
}

namespace detail {
// Called from ResetKernel.
void ResetPower() {
    powerIrpsStarted = 0;
}
} // namespace detail

} // namespace kernelsim
