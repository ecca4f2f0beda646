/*
 * Checks that is_image looks only at the extension of the last path component, ignoring case, and
 * that a bare name, a trailing dot or a dotted folder name does not count.
 */
#include "agents/image_files.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(IsImage, ChecksTheLowerCasedExtension) {
  EXPECT_TRUE(is_image("photo.PNG"));
  EXPECT_TRUE(is_image("/in/report.webp"));
  EXPECT_TRUE(is_image("a.JpEg"));
  EXPECT_FALSE(is_image("notes.txt"));
  EXPECT_FALSE(is_image("png"));
  EXPECT_FALSE(is_image("picture."));
  EXPECT_FALSE(is_image("/in/photo.png/notes"));
}

}  // namespace
}  // namespace orvane
