// Returns zero without reading or changing any state.
int extra() { return 0; }
