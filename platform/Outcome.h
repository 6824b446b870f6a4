// How a step ended, as one value that the caller must look at: an ending
// of a step that is dropped unread is a fault the compiler reports. The
// text the user is told travels with it, and so do the system error and
// the path it concerns. Portable.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace platform {

// A system error code (0: none known). A type of its own, so that it is
// never passed where the text shown belongs, nor the other way round.
struct SystemError {
    constexpr SystemError() = default;
    explicit constexpr SystemError(std::uint32_t c) : code(c) {}
    std::uint32_t code = 0;
    friend constexpr bool operator==(SystemError, SystemError) = default;
};

enum class Ending {
    Done,
    Cancelled,     // the user (or the end of the program) stopped it
    Refused,       // not begun: a rule turned it away
    Failed,        // begun and failed
    WorkerFailed,  // its worker did not start or threw: nothing of it can be trusted
};

class [[nodiscard]] Outcome {
  public:
    static Outcome Done() { return Outcome(Ending::Done); }
    static Outcome Cancelled() { return Outcome(Ending::Cancelled); }
    static Outcome Refused(int shown = 0, std::wstring path = {}) {
        return Outcome(Ending::Refused, shown, {}, std::move(path));
    }
    static Outcome Failed(int shown = 0, SystemError system = {}, std::wstring path = {}) {
        return Outcome(Ending::Failed, shown, system, std::move(path));
    }
    static Outcome WorkerFailed(SystemError system = {}, int shown = 0) {
        return Outcome(Ending::WorkerFailed, shown, system);
    }

    Ending Is() const { return ending_; }
    bool Ok() const { return ending_ == Ending::Done; }
    // The id of the text the user is told, in the program's own text
    // table (0: none). Nothing else: what a step gives is its own value
    // (Result), and no caller decides on it.
    int Shown() const { return shown_; }
    SystemError System() const { return system_; }
    const std::wstring& Path() const { return path_; }

  private:
    explicit Outcome(Ending ending, int shown = 0, SystemError system = {}, std::wstring path = {})
        : ending_(ending), shown_(shown), system_(system), path_(std::move(path)) {}

    Ending ending_;
    int shown_;
    SystemError system_;
    std::wstring path_;
};

// What a step gives beside how it ended: the value it made when it ended
// Done, and what its function says otherwise.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(Outcome ended, T value = T{}) : ended_(std::move(ended)), value_(std::move(value)) {}

    const Outcome& Ended() const { return ended_; }
    bool Ok() const { return ended_.Ok(); }
    const T& Value() const { return value_; }

  private:
    Outcome ended_;
    T value_;
};

// Drops a result on purpose, where its failure is left untold; the caller
// says why beside it. The one way to drop a [[nodiscard]] value: a cast to
// void hides the choice, and the layer check refuses it.
template <class T>
constexpr void Ignore(const T&) noexcept {}

}  // namespace platform
