// Handling the messages that wait in the calling thread's queue, for a GUI
// thread that waits for something without a modal loop of its own.
#pragma once

namespace platform {

// Dispatches what is queued now (keyboard navigation goes to the dialog a
// message belongs to). A WM_QUIT taken off the queue ends the pumping and
// is posted again for the loop above, and the result is false.
bool PumpWaitingMessages();

}  // namespace platform
