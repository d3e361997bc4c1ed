// Waiting for another process (or any waitable handle) on the window thread without
// looking hung.
#pragma once
#include <windows.h>

#include <functional>

namespace forms {

// Returns when `handle` is signalled; no time-out. Meanwhile windows that need painting
// are painted and messages that other threads or programs send to our windows are
// answered. Nothing else is taken from the queue: input, timer ticks and posted messages
// stay queued, in their order, for the message loop after the wait.
void WaitResponsive(HANDLE handle);
// The same, but input wakes the wait too: `onInput` is called then (and once at the start)
// and takes the input from the queue itself.
void WaitResponsive(HANDLE handle, const std::function<void()>& onInput);

} // namespace forms
