// Read by ThreadSanitizer at start-up. GDAL, behind OpenCV's image encoder in
// the simulated phones' screenshots, creates its mutexes in an order the
// sanitizer takes for a deadlock; our code plays no part in it.
extern "C" const char* __tsan_default_suppressions() { return "deadlock:libgdal.so\n"; }
