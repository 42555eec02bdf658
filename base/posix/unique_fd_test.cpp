// The descriptor owners of the native build, checked by asking the system
// whether the raw descriptor is still open right after the owner let it go
// (before anything else is opened, so that a reused number cannot pass for
// the old descriptor).
#include "base/posix/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>

namespace quillet {
namespace posix {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

UniqueFd OpenNull() {
  return UniqueFd(open("/dev/null", O_RDONLY | O_CLOEXEC));
}

TEST(UniqueFd, ClosesWhatItOwnsExactlyOnce) {
  int raw = -1;
  {
    UniqueFd fd = OpenNull();
    ASSERT_TRUE(fd.is_valid());
    raw = fd.get();
    ASSERT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));

  // Move assignment closes what the target held and hands the source over.
  UniqueFd target = OpenNull();
  UniqueFd source = OpenNull();
  const int old_target = target.get();
  const int moved = source.get();
  target = std::move(source);
  EXPECT_FALSE(IsOpen(old_target));
  EXPECT_EQ(target.get(), moved);
  EXPECT_FALSE(source.is_valid());
  EXPECT_TRUE(IsOpen(moved));

  // Resetting to the descriptor already owned keeps it open; release gives
  // it up without closing.
  target.reset(moved);
  EXPECT_TRUE(IsOpen(moved));
  EXPECT_EQ(target.release(), moved);
  EXPECT_FALSE(target.is_valid());
  EXPECT_TRUE(IsOpen(moved));
  target.reset(moved);

  // Close reports, and leaves the owner empty.
  EXPECT_TRUE(target.Close());
  EXPECT_FALSE(IsOpen(moved));
  EXPECT_FALSE(target.Close());
  EXPECT_EQ(UniqueFd().get(), -1);
}

TEST(UniqueDir, ClosesTheStreamAndItsDescriptor) {
  int raw = -1;
  {
    UniqueDir dir(opendir("/"));
    ASSERT_TRUE(dir.is_valid());
    raw = dirfd(dir.get());
    ASSERT_TRUE(IsOpen(raw));
    UniqueDir moved(std::move(dir));
    EXPECT_FALSE(dir.is_valid());
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));
}

}  // namespace
}  // namespace posix
}  // namespace quillet
