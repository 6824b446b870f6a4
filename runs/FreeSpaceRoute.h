// The free-space wipe of one drive as a run shows it: the encryption loop
// wipes marked drives with it after their files, the secure deletion wipes
// a selected drive. The caller decides what a failure means; nothing here
// shows a message.
#pragma once
#include <atomic>
#include <string>

#include "platform/CancelWord.h"
#include "platform/Outcome.h"

#include "runs/CryptView.h"

class C_WIPE_FREESPACE;
class C_LANGUAGE;

struct FreeSpaceControls {
    int icon = 0, bar = 0, sizeLabel = 0, statusLabel = 0;
};

// Overwrites the free space of root with passes passes through the
// free-space wipe engine, showing progress through view (may be null) in the
// given controls. Done, Failed when the engine failed, or Cancelled: a
// cancel releases the fill files first.
platform::Outcome WipeDriveAndFreeSpace(C_WIPE_FREESPACE& engine, const C_LANGUAGE& texts, CryptView* view,
                          const FreeSpaceControls& controls, const std::wstring& root, int passes,
                          const CancelWord& cancel, std::atomic<int>* idleSeconds);
