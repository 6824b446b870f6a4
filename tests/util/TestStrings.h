// Strings between the tests' two worlds: paths that the build hands over as
// narrow macros, and wide texts that gtest prints narrow. Latin-1 both
// ways, which the build's paths and the messages' ASCII never leave.
#pragma once
#include <string>
#include <string_view>

namespace testutil {

inline std::wstring Wide(std::string_view s) {
    std::wstring w;
    w.reserve(s.size());
    for (char c : s) w.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return w;
}

// Characters above Latin-1 keep only their low byte: fit for a message.
inline std::string Narrow(std::wstring_view w) {
    std::string s;
    s.reserve(w.size());
    for (wchar_t c : w) s.push_back(static_cast<char>(c));
    return s;
}

}  // namespace testutil
