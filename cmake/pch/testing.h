// Test binaries: GoogleTest and GoogleMock on top of their folder's set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
