#include <windows.h>
#include <objbase.h>
#include <process.h>

#include "platform/WorkerThread.h"

#include "platform/MessagePump.h"
#include "platform/UniqueHandleWin.h"

namespace platform {

namespace {

struct WorkerJob {
    const std::function<void()>* work;
    WorkerEnd end = WorkerEnd::Threw;
};

// The thread entry: COM for the thread's lifetime, and no exception leaves it.
unsigned __stdcall WorkerEntry(void* p) {
    auto* job = static_cast<WorkerJob*>(p);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    try {
        (*job->work)();
        job->end = WorkerEnd::Finished;
    } catch (...) {
        job->end = WorkerEnd::Threw;
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

}  // namespace

WorkerOutcome RunWorkerAndPump(const std::function<void()>& work) {
    WorkerJob job{&work};
    // _beginthreadex sets up the C runtime for the thread.
    const uintptr_t started = _beginthreadex(nullptr, 0, WorkerEntry, &job, 0, nullptr);
    if (started == 0) return {WorkerEnd::NotStarted, GetLastError() ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY};
    const UniqueHandle thread(reinterpret_cast<HANDLE>(started));
    const HANDLE waitOn = thread.get();

    bool quit = false;
    for (;;) {
        // After a WM_QUIT (posted again by the pump) the posted messages stay
        // queued for the loop above us; messages that the worker sends to
        // our windows are still answered, or the worker would wait for us
        // forever.
        const DWORD wake = quit ? QS_SENDMESSAGE : QS_ALLINPUT;
        const DWORD r = MsgWaitForMultipleObjectsEx(1, &waitOn, INFINITE, wake, MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) break;
        if (r == WAIT_FAILED) {
            WaitForSingleObject(waitOn, INFINITE);
            break;
        }
        if (quit) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        } else if (!PumpWaitingMessages()) {
            quit = true;
        }
    }
    return {job.end, 0};
}

}  // namespace platform
