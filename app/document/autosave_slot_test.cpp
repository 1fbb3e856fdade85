#include "app/document/autosave_slot.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "core/platform/system/pipe_test_support.hpp"

namespace quorvale::app {
namespace autosave_slot_test {

// A pipe where a copy's lock belongs never keeps the launch waiting: the copy counts as
// taken. Should the lock be read, the pipe's late writer names a process that is gone, and
// the stale lock would be taken over instead.
TEST(AutosaveSlot, APipeAsTheLockIsNeverRead) {
  const QTemporaryDir temporary;
  const std::filesystem::path folder = temporary.path().toStdString();
  AutosaveSlot slot = AutosaveSlot::make(folder);
  std::ofstream(slot.copyFile()) << "{}";
  const fixtures::LateWrittenPipe pipe(slot.lockFile(), "2147483646\nquorvale\nnowhere\n");
  EXPECT_TRUE(AutosaveSlot::findAbandoned(folder).empty());
  EXPECT_FALSE(slot.lock());
}

}  // namespace autosave_slot_test
}  // namespace quorvale::app
