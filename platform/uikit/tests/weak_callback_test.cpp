/*
 * Checks that a weak callback runs only while its SupportWeakCallback owner lives, gives a default
 * result afterward, and that a copied owner carries its own lifetime flag.
 */
#include "nbase/weak_callback.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Owner : nbase::SupportWeakCallback {
  int calls = 0;
};

TEST(WeakCallback, RunsWhileTheOwnerLivesAndNotAfter) {
  auto owner = std::make_unique<Owner>();
  int* calls = &owner->calls;
  auto bump = owner->ToWeakCallback([calls](int by) { *calls += by; });
  bump(2);
  EXPECT_EQ(owner->calls, 2);
  owner.reset();
  EXPECT_TRUE(bump.Expired());
  // The owner is gone, so the call is skipped and calls is never written.
  bump(5);  // would write freed memory if it ran
}

TEST(WeakCallback, GivesADefaultResultOnceTheOwnerIsGone) {
  auto owner = std::make_unique<Owner>();
  auto answer = owner->ToWeakCallback([] { return true; });
  EXPECT_TRUE(answer());
  owner.reset();
  // The default-constructed bool result is false.
  EXPECT_FALSE(answer());
}

TEST(WeakCallback, ACopyOfTheOwnerHasItsOwnLifetime) {
  auto original = std::make_unique<Owner>();
  // Copying builds a new flag, so destroying the original leaves the copy's callbacks live.
  auto copy = std::make_unique<Owner>(*original);
  auto fromCopy = copy->ToWeakCallback([] {});
  original.reset();
  EXPECT_FALSE(fromCopy.Expired());
  copy.reset();
  EXPECT_TRUE(fromCopy.Expired());
}

}  // namespace
