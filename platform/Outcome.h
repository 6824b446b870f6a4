// How a step ended, as one value that the caller must look at: an ending
// of a step that is dropped unread is a fault the compiler reports. The
// number or text id that the message or report shows travels with it, and
// so do the system error and the path it concerns. Portable.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace platform {

enum class Ending {
    Done,
    Cancelled,     // the user (or the end of the program) stopped it
    Refused,       // not begun: a rule turned it away
    Failed,        // begun and failed
    WorkerFailed,  // its worker did not start or threw: nothing of it can be trusted
};

class [[nodiscard]] Outcome {
  public:
    // A run's ending carries the number of rows its end report lists,
    // however it ended.
    static Outcome Done(int shown = 0) { return Outcome(Ending::Done, shown); }
    static Outcome Cancelled(int shown = 0) { return Outcome(Ending::Cancelled, shown); }
    static Outcome Refused(int shown, std::wstring path = {}) {
        return Outcome(Ending::Refused, shown, 0, std::move(path));
    }
    static Outcome Failed(int shown, std::uint32_t system = 0, std::wstring path = {}) {
        return Outcome(Ending::Failed, shown, system, std::move(path));
    }
    static Outcome WorkerFailed(std::uint32_t system = 0, int shown = 0) {
        return Outcome(Ending::WorkerFailed, shown, system);
    }

    Ending Is() const { return ending_; }
    bool Ok() const { return ending_ == Ending::Done; }
    // The number or text id the message or report shows (0: none).
    int Shown() const { return shown_; }
    // The system's error code (0: none known).
    std::uint32_t System() const { return system_; }
    const std::wstring& Path() const { return path_; }

  private:
    explicit Outcome(Ending ending, int shown = 0, std::uint32_t system = 0, std::wstring path = {})
        : ending_(ending), shown_(shown), system_(system), path_(std::move(path)) {}

    Ending ending_;
    int shown_;
    std::uint32_t system_;
    std::wstring path_;
};

// Drops a result on purpose, where its failure is left untold; the caller
// says why beside it. The one way to drop a [[nodiscard]] value: a cast to
// void hides the choice, and the layer check refuses it.
template <class T>
constexpr void Ignore(const T&) noexcept {}

}  // namespace platform
