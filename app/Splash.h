// The splash window's rules: when start-up shows it, and how much longer
// it stays. Portable; the window is in Splash_win.cpp.
#pragma once
#include <chrono>

inline constexpr std::chrono::milliseconds kSplashMinimum{2000};

// Shown only when the settings ask for it, no path came on the command
// line (a run without a window needs no splash) and the picture exists.
bool SplashWanted(int viewSplash, bool pathGiven, bool bitmapExists);

// What is left of the minimum time after the splash has been shown for
// shownFor; zero once it has passed. Measured on a monotonic clock, so a
// change of the time of day neither cuts nor stretches it.
std::chrono::milliseconds SplashTimeLeft(std::chrono::steady_clock::duration shownFor,
                                         std::chrono::milliseconds minimum = kSplashMinimum);
