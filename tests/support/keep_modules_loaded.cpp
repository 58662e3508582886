// Preloaded into the desktop program when the desktop tests run it under
// AddressSanitizer: libraries it opens stay loaded until it exits. The GL
// driver otherwise unloads before the leak check at exit runs, and the
// allocations it leaves behind then come from an unknown module, which no
// suppression can name; kept loaded, they are found reachable or named by
// their library.
extern "C" int dlclose(void* handle) {
  (void)handle;
  return 0;
}
