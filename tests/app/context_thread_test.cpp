/*
 * Tests build_context_on_thread, which runs a context factory on a thread started through the
 * given runner. The tests check the three outcomes: the built AppContext, an exception thrown by
 * the factory, and a runner that refuses to start the thread. The last two each come back as one
 * fatal message string.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "platform/platform.h"

namespace orvane {
namespace {

// Sets one visible field so the test can tell that the returned context is the one this factory
// built.
AppContext named_context() {
  AppContext context;
  context.island.label = "built";
  return context;
}

TEST(ContextThread, BuildsOnAThreadOfItsOwn) {
  const auto context = build_context_on_thread(run_on_thread_with_stack, named_context);
  ASSERT_TRUE(context.has_value()) << context.error();
  EXPECT_EQ(context->island.label, "built");
}

// An exception on the context thread would end the process with an abort; it
// is the fatal message instead.
TEST(ContextThread, AnExceptionWhileBuildingIsTheFatalMessage) {
  const auto context = build_context_on_thread(run_on_thread_with_stack, []() -> AppContext {
    throw std::runtime_error("no icon resource");
  });
  ASSERT_FALSE(context.has_value());
  EXPECT_EQ(context.error(), "the application context could not be built: no icon resource");
}

TEST(ContextThread, AThreadThatCannotStartIsTheFatalMessage) {
  // The runner fails without running anything, and its own failure text is expected verbatim after
  // the builder's prefix.
  const auto refuse = [](std::size_t, std::function<void()>) -> Status {
    return fail("Resource temporarily unavailable");
  };
  const auto context = build_context_on_thread(refuse, named_context);
  ASSERT_FALSE(context.has_value());
  EXPECT_EQ(context.error(),
            "unable to create thread with 8MiB stack: Resource temporarily unavailable");
}

}  // namespace
}  // namespace orvane
