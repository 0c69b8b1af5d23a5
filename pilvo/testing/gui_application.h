#pragma once
// The one Qt Gui application of a test binary whose reports lay their texts out with the platform's
// fonts: created on first use under the binary's name (as its own argv[0] would give it), never
// destroyed (Qt's own statics go first).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

namespace qor::pilvo::pilvo_test {

inline void DemarrerApplicationGui(const char* nom) {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static QByteArray stocke(nom);
    static char* argv[] = {stocke.data(), nullptr};
    new QGuiApplication(argc, argv);
}

// The same, started before the binary's first test: ::testing::AddGlobalTestEnvironment(new
// EnvironnementGui("test_x")).
class EnvironnementGui : public ::testing::Environment {
  public:
    explicit EnvironnementGui(const char* nom) : nom_(nom) {}
    void SetUp() override { DemarrerApplicationGui(nom_); }

  private:
    const char* nom_;
};

}  // namespace qor::pilvo::pilvo_test
