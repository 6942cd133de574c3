// Keeps a folder library valid before its sources exist.
