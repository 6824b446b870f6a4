// How a modal window ended: closed, with the value it ended with; ended by
// a fault in its procedure; or never made, with the system's error. A
// window that failed did nothing that its caller can trust.
#pragma once
#include <windows.h>

#include "platform/Outcome.h"

class [[nodiscard]] DialogEnd {
  public:
    enum class How { Closed, Fault, NotMade };
    static DialogEnd Closed(INT_PTR result) { return DialogEnd(How::Closed, result, 0); }
    static DialogEnd Fault() { return DialogEnd(How::Fault, 0, 0); }
    static DialogEnd NotMade(DWORD system) { return DialogEnd(How::NotMade, 0, system); }

    How Is() const { return how_; }
    bool Failed() const { return how_ != How::Closed; }
    // What the window ended with; onFailure when it failed.
    INT_PTR ResultOr(INT_PTR onFailure) const { return Failed() ? onFailure : result_; }
    // True when it closed with result.
    bool EndedWith(INT_PTR result) const { return !Failed() && result_ == result; }
    DWORD System() const { return system_; }
    // As the vocabulary says it: Done once closed, Failed after a fault or
    // when it could not be made (with the system's error).
    platform::Outcome Ended() const {
        switch (how_) {
            case How::NotMade: return platform::Outcome::Failed(0, platform::SystemError(system_));
            case How::Fault: return platform::Outcome::Failed();
            case How::Closed: break;
        }
        return platform::Outcome::Done();
    }

  private:
    DialogEnd(How how, INT_PTR result, DWORD system) : how_(how), result_(result), system_(system) {}
    How how_;
    INT_PTR result_;
    DWORD system_;
};
