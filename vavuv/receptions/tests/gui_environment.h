#pragma once
// Fonts and the PDF writer need a GUI application; tests run on the offscreen platform. A test
// program that prints registers one `Gui` environment (support_gui.h does it on inclusion).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

namespace regies_test {

class Gui : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QGuiApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char nom_[8] = "vavuv";
    char* argv_[2] = {nom_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace regies_test
