// COM for one call on the calling thread. Win32 only.
#pragma once
#include <windows.h>
#include <objbase.h>

// Uninitialised only when this call initialised it (S_FALSE counts too),
// never when the thread runs another apartment model.
class ComScope {
  public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    HRESULT hr_;
};
