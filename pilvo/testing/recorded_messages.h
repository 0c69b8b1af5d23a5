#pragma once
// A message box for window tests that only need to know what was said: every text recorded as the
// window wrote it, every message answered "OK", every list answered with nothing chosen.
#include <QStringList>

#include "framework/message_dialog.h"

namespace qor::pilvo::pilvo_test {

class Messages : public MessageDialog {
  public:
    QStringList textes;

  protected:
    int Execute(const MessageRequest& r) override {
        textes << r.text;
        return mrOk;
    }
    ListAnswer ExecuteList(const ListRequest&) override { return {}; }
};

}  // namespace qor::pilvo::pilvo_test
