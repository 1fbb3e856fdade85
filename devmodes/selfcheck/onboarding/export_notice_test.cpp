/*
 * Feeds the notice predicates hand-made lists, so the counting and the wording are tested without
 * running an export.
 */
#include "devmodes/selfcheck/onboarding/export_notice.hpp"

#include <gtest/gtest.h>

namespace quorvale::devmodes {
namespace {

using Notices = std::vector<app::ExportNotice>;

TEST(ExportNoticeStage, RowsCountOnlyNoticesAfterTheirStart) {
  const app::ExportNotice earlier{QStringLiteral("Export finished"), QStringLiteral("Old.mp4")};
  const app::ExportNotice finished{QStringLiteral("Export finished"),
                                   QStringLiteral("Background.mp4 · 6 s · 480×270")};
  const app::ExportNotice failed{QStringLiteral("Export of \u201cUntitled\u201d failed"),
                                 QStringLiteral("No such folder")};

  // With one notice before the start, two in the list mean exactly one new one, and its body only
  // has to contain the file name.
  EXPECT_TRUE(announcedOnce({earlier, finished}, 1, "Background.mp4"));
  EXPECT_FALSE(announcedOnce({earlier, finished, finished}, 1, "Background.mp4"));  // twice
  EXPECT_FALSE(announcedOnce({earlier}, 1, "Background.mp4"));                      // none
  EXPECT_FALSE(announcedOnce({earlier, earlier}, 1, "Background.mp4"));             // another file

  // Two notices exceed the start of 1, and the last title contains "failed".
  EXPECT_TRUE(announcedFailure({finished, failed}, 1));
  // A failure notice from before the failing export doesn't count for it.
  EXPECT_FALSE(announcedFailure({failed, finished}, 2));
  // The list has grown, but the last title lacks the word.
  EXPECT_FALSE(announcedFailure({finished, {QStringLiteral("Export ended"), {}}}, 1));

  EXPECT_EQ(noticeText({}), "nil");
  EXPECT_EQ(noticeText({earlier}), "ExportNotice(title: \"Export finished\", body: \"Old.mp4\")");
}

}  // namespace
}  // namespace quorvale::devmodes
