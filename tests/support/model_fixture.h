// The fixture of the model's tests: a session over the scripted platform,
// its registry holding only the first record, and the cell metrics of the
// table font (8 x 19 pixels), with the rows and columns of the current table
// by their place.
#pragma once

#include <gtest/gtest.h>

#include "model/registry.h"
#include "model/session.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk::test {

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry(s);
    s.CharWidth = 8;
    s.LineHeight = 19;
  }

  // The i-th row and column (from 0) of the current context.
  uzel* Row(int i) { return Nth(s.FirstRow, i); }
  uzel* Col(int i) { return Nth(s.FirstCol, i); }

  ScriptedPlatform platform;
  Session s{platform};
};

}  // namespace velk::test
