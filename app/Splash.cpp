/*
 * Decides whether start-up shows the splash and how much of its minimum time is left; a negative
 * shown time counts as nothing shown yet.
 */
#include "app/Splash.h"

bool SplashWanted(int viewSplash, bool pathGiven, bool bitmapExists) {
    return viewSplash == 1 && !pathGiven && bitmapExists;
}

std::chrono::milliseconds SplashTimeLeft(std::chrono::steady_clock::duration shownFor,
                                         std::chrono::milliseconds minimum) {
    const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(shownFor);
    if (shown.count() < 0) return minimum;
    return shown >= minimum ? std::chrono::milliseconds{0} : minimum - shown;
}
