// Kernel events, waits, spin locks and the IRQL of each thread.
#include "kernel_state.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// One lock and one condition for every dispatcher object, as the kernel's dispatcher lock: a
// waiter never touches an event after it was signalled and its owner went away.
std::mutex dispatcherLock;
// Any change wakes every waiter on every object; each rechecks its own object's predicate and
// sleeps again if that object is still unsignalled.
std::condition_variable dispatcherChanged;

// Each thread keeps its own IRQL, starting at passive level; raising and lowering change only the
// calling thread's value.
thread_local KIRQL currentIrql = PASSIVE_LEVEL;

} // namespace

VOID NTAPI KeInitializeEvent(PRKEVENT Event, EVENT_TYPE Type, BOOLEAN State) {
    // Takes no lock, so the event must be set up before another thread can reach it.
    Event->Header.Type = static_cast<UCHAR>(Type);
    Event->Header.Size = sizeof(KEVENT) / sizeof(LONG);
    Event->Header.SignalState = State ? 1 : 0;
    // The wait list head points to itself, which is the empty circular list.
    Event->Header.WaitListHead.Flink = &Event->Header.WaitListHead;
    Event->Header.WaitListHead.Blink = &Event->Header.WaitListHead;
}

LONG NTAPI KeSetEvent(PRKEVENT Event, KPRIORITY, BOOLEAN) {
    std::lock_guard lock(dispatcherLock);
    const LONG previous = Event->Header.SignalState;
    Event->Header.SignalState = 1;
    // The previous state is returned, so 0 means this call is the one that signalled the event.
    dispatcherChanged.notify_all();
    return previous;
}

VOID NTAPI KeClearEvent(PRKEVENT Event) {
    std::lock_guard lock(dispatcherLock);
    Event->Header.SignalState = 0;
}

LONG NTAPI KeResetEvent(PRKEVENT Event) {
    std::lock_guard lock(dispatcherLock);
    const LONG previous = Event->Header.SignalState;
    Event->Header.SignalState = 0;
    return previous;
}

LONG NTAPI KeReadStateEvent(PRKEVENT Event) {
    std::lock_guard lock(dispatcherLock);
    return Event->Header.SignalState;
}

NTSTATUS NTAPI KeWaitForSingleObject(PVOID Object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN,
                                     PLARGE_INTEGER Timeout) {
    auto* header = static_cast<DISPATCHER_HEADER*>(Object);
    // A zero timeout is a poll that never sleeps, which is why it is allowed at any IRQL.
    const bool blocking = Timeout == nullptr || Timeout->QuadPart != 0;
    if (blocking && currentIrql >= DISPATCH_LEVEL) {
        KeBugCheckEx(IRQL_NOT_LESS_OR_EQUAL, 0, currentIrql, 0, 0);
    }
    std::unique_lock lock(dispatcherLock);
    auto signalled = [header] { return header->SignalState > 0; };
    if (Timeout == nullptr) {
        dispatcherChanged.wait(lock, signalled);
    } else {
        // Relative (negative) or absolute, in 100 ns units; both taken as a span from now.
        LONGLONG units = Timeout->QuadPart < 0 ? -Timeout->QuadPart : Timeout->QuadPart;
        // Example: -10,000,000 (one second, relative) becomes 1,000,000 microseconds; a zero span
        // just tests the predicate.
        if (!dispatcherChanged.wait_for(lock, std::chrono::microseconds(units / 10), signalled)) {
            return STATUS_TIMEOUT;
        }
    }
    // A synchronization event resets itself: the first woken waiter to get the lock clears it, so
    // the other woken waiters find it unsignalled and sleep again, while a notification event
    // stays signalled for all.
    if (header->Type == SynchronizationEvent) {
        header->SignalState = 0;
    }
    return STATUS_SUCCESS;
}

VOID NTAPI KeInitializeSpinLock(PKSPIN_LOCK SpinLock) {
    __atomic_store_n(SpinLock, 0, __ATOMIC_RELEASE);
}

VOID NTAPI KeAcquireSpinLockAtDpcLevel(PKSPIN_LOCK SpinLock) {
    // The lock word is 0 when free and 1 when held; the exchange returns the old value, so only
    // the thread that saw 0 owns the lock.
    while (__atomic_exchange_n(SpinLock, 1, __ATOMIC_ACQUIRE) != 0) {
        std::this_thread::yield();
    }
}

VOID NTAPI KeReleaseSpinLockFromDpcLevel(PKSPIN_LOCK SpinLock) {
    __atomic_store_n(SpinLock, 0, __ATOMIC_RELEASE);
}

KIRQL FASTCALL KfAcquireSpinLock(PKSPIN_LOCK SpinLock) {
    // IRQL is raised before spinning; the old level is returned for the caller to pass back to
    // KfReleaseSpinLock.
    const KIRQL old = KfRaiseIrql(DISPATCH_LEVEL);
    KeAcquireSpinLockAtDpcLevel(SpinLock);
    return old;
}

VOID FASTCALL KfReleaseSpinLock(PKSPIN_LOCK SpinLock, KIRQL NewIrql) {
    // Releases the lock before lowering IRQL, the reverse of the order of acquisition.
    KeReleaseSpinLockFromDpcLevel(SpinLock);
    KfLowerIrql(NewIrql);
}

KIRQL NTAPI KeGetCurrentIrql(VOID) {
    return currentIrql;
}

KIRQL FASTCALL KfRaiseIrql(KIRQL NewIrql) {
    const KIRQL old = currentIrql;
    // Raising to the same level is allowed; only a lower level bug checks.
    if (NewIrql < old) {
        KeBugCheckEx(IRQL_NOT_LESS_OR_EQUAL, NewIrql, old, 1, 0);
    }
    currentIrql = NewIrql;
    return old;
}

VOID FASTCALL KfLowerIrql(KIRQL NewIrql) {
    // Lowering to the same level is allowed; only a higher level bug checks.
    if (NewIrql > currentIrql) {
        KeBugCheckEx(IRQL_NOT_LESS_OR_EQUAL, NewIrql, currentIrql, 2, 0);
    }
    currentIrql = NewIrql;
}
