/*
 * Drives one free-space wipe through the engine in steps: start, reserve the free space, write
 * each pass, then release. Status and progress go to the given controls only when a view and a
 * nonzero control id are present. The cancel word is polled between steps. The release steps run
 * in every case, with the close button disabled while they run.
 */
#include "runs/FreeSpaceRoute.h"

#include "runs/RunTexts.h"
#include "engine/WipeFreeSpace.h"
#include "platform/File.h"
#include "settings/DialogHelpers.h"
#include "settings/Language.h"

platform::Outcome WipeDriveAndFreeSpace(C_WIPE_FREESPACE& fs, const C_LANGUAGE& texts, CryptView* view,
                          const FreeSpaceControls& c, const std::wstring& root, int passes,
                          const std::atomic<std::int32_t>& cancel, std::atomic<int>* idleSeconds) {
    auto text = [&](int control, const std::wstring& t) {
        if (view && control) view->SetText(control, t);
    };
    auto cancelled = [&] { return cancel.load() != 0; };
    if (view && c.icon) view->SetDriveIcon(c.icon, root);

    std::uint64_t freeBytes = 0, total = 0;
    std::uint32_t err = 0;
    // An unreadable volume shows zero free bytes.
    if (!platform::VolumeSpace(root, freeBytes, total, err)) freeBytes = 0;
    text(c.sizeLabel, FormatByteSize(freeBytes));
    text(c.statusLabel, texts.GetText(txt::kPreparing) + L" " + texts.GetText(txt::kWipeFreeSpace));

    int r = fs.StartFreeSpace(root, passes);
    if (r == 0) {
        // ReserveStep returns 1 while work remains; r starts at 1 to enter the loop.
        r = 1;
        while (r == 1 && !cancelled()) r = fs.ReserveStep();
        // A cancel leaves r at 1; resetting it lets the cancel, not a failure, decide the result.
        if (r == 1) r = 0;  // cancelled while reserving
    }
    if (r != 0 || cancelled()) {
        text(c.statusLabel, texts.GetText(txt::kCleaningUp));
    } else if (fs.GetReservedBytes() >= 1) {
        text(c.sizeLabel, FormatByteSize(fs.GetReservedBytes()));
        text(c.statusLabel, texts.GetText(txt::kWipeFreeSpace));
        int shown = -1;
        for (int pass = 1; pass <= passes; ++pass) {
            r = fs.BeginFreeSpacePass(pass);
            if (passes > 1)
                text(c.statusLabel, texts.GetText(txt::kWipeFreeSpace) + L" ( " + std::to_wstring(pass) + L"/" +
                                        std::to_wstring(passes) + L" )");
            while (r == 0 && !cancelled() && !fs.IsFreeSpacePassDone()) {
                if (idleSeconds) idleSeconds->store(0);
                r = fs.FreeSpaceWriteStep();
                // The bar moves only when the percent rises: 40 then 40 is shown once, and 41
                // follows.
                if (view && c.bar && fs.GetFreeSpaceProgressFlag() && fs.GetFreeSpacePercent() > shown) {
                    shown = fs.GetFreeSpacePercent();
                    view->SetBar(c.bar, shown);
                }
            }
            if (r != 0 || cancelled()) break;
        }
        text(c.statusLabel, texts.GetText(cancelled() ? txt::kProcessCancelled
                                          : r != 0    ? txt::kCleaningUp
                                                      : txt::kCompleting));
    }
    if (view) view->EnableClose(false);
    // A cancel releases the fill files with truncation (1); otherwise 0.
    const int truncate = cancelled() ? 1 : 0;
    while (fs.ReleaseStep(truncate) == 1) {
    }
    if (view) view->EnableClose(true);
    if (truncate) return platform::Outcome::Cancelled();
    // Any nonzero engine code is reported as a failure on root, without its code.
    return r == 0 ? platform::Outcome::Done() : platform::Outcome::Failed(0, {}, root);
}
