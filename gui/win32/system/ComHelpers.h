#pragma once

// The calling thread's COM apartment, made once per thread for the code that needs one
// (drag and drop, the data objects) and given back when the thread ends.

namespace Orvel::GUI
{

// Initialises an apartment-threaded apartment for the calling thread on its first call
// and answers whether that succeeded (S_OK or S_FALSE); later calls answer the same.
// A successful initialisation is undone when the thread ends; one refused (the thread
// already has an apartment of the other model) is not.
bool EnsureThreadCoInitialized();

} // namespace Orvel::GUI
