// Start-up: makes sure the data files exist and any legacy JSON import is done.
#pragma once

// Removes the "<name>.tmp" files a save left behind when the process ended between writing the
// temporary file and moving it into place (the final file is whole either way; this only tidies).
void data_files_clean_leftovers();

// Cleans the leftovers, loads and saves the pins, loads and saves the history (under the history
// lock), loads the menu usage counts. Runs once after the window exists and before the message loop.
void data_files_ensure();
