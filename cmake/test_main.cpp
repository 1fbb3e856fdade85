// Test entry point: takes the process locale from the environment, as the application does,
// so that tests run under LC_ALL=de_DE.UTF-8 see a decimal comma wherever code leaks it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>

#if defined(__SANITIZE_THREAD__)
#include <tbb/global_control.h>

// The thread checker only sees synchronisation in code built with it. The task scheduler's
// joins, libvips' worker pool (with the codec and text libraries it drives) and GLib's locks
// happen in prebuilt libraries, so every hand-over through them looks like a race. The task
// scheduler is kept to the calling thread (see main); the rest is named here. Races between
// our own threads and locks stay visible.
// A longer history lets the checker name both sides of a report, so the suppressions below
// can recognise a hand-over through the task scheduler.
extern "C" const char* __tsan_default_options() {
  return "history_size=7";
}
extern "C" const char* __tsan_default_suppressions() {
  return "race:libtbb.so\n"
         "race:libvips.so\n"
         "race:libglib-2.0.so\n"
         "race:libgobject-2.0.so\n"
         "race:libpango\n"
         "race:libharfbuzz.so\n"
         "race:libfontconfig.so\n"
         "race:libcairo.so\n"
         // The codecs libvips' workers run.
         "race:libpng16.so\n"
         "race:libz.so\n"
         "race:libjpeg.so\n"
         "race:libheif.so\n"
         "race:libde265.so\n"
         "race:libx265.so\n"
         "race:libaom.so\n"
         "race:libdav1d.so\n"
         "race:libtiff.so\n"
         "race:libwebp.so\n"
         "race:libwebpmux.so\n"
         "race:libcgif.so\n"
         "race:libimagequant.so\n"
         "race:liblcms2.so\n"
         "race:libexif.so\n"
         "race:liborc-0.4.so\n"
         // Orc takes its code-memory lock in a way the checker reads as locking twice.
         "mutex:liborc-0.4.so\n"
         // So does GLib's type system with the recursive lock of a type's first registration.
         "mutex:libgobject-2.0.so\n"
         "called_from_lib:libvips.so\n"
         "called_from_lib:libglib-2.0.so\n";
}
#endif

int main(int argc, char** argv) {
  // Tests never need a display; a developer may still choose another platform.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::setlocale(LC_ALL, "");
  try {
    std::locale::global(std::locale(""));
  } catch (const std::runtime_error&) {
    // An unknown locale leaves the classic one in place.
  }
#if defined(__SANITIZE_THREAD__)
  // Parallel loops then run on the thread that starts them, which the checker can follow;
  // threads of our own (caches, prefetching, exports) still meet as they do in use.
  const tbb::global_control serialLoops(tbb::global_control::max_allowed_parallelism, 1);
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
