#pragma once
// The establishment's flag of a document edition in progress (mémoires, rectificatifs): one user
// prints a kind of document at a time. The guard takes the flag when it is free and gives it back
// when it goes out of scope, on every path.
#include <QString>

namespace qor {
class TdmMain;
}

namespace qor::pilvo::revenues {

class TFlagEdition {
  public:
    TFlagEdition(TdmMain& dm, QString etablissement, QString flag);
    ~TFlagEdition();
    TFlagEdition(const TFlagEdition&) = delete;
    TFlagEdition& operator=(const TFlagEdition&) = delete;
    // False when another user holds the flag: nothing is to be printed then.
    bool Pose() const { return pose_; }

  private:
    TdmMain& dm_;
    QString etablissement_, flag_;
    bool pose_ = false;
};

}  // namespace qor::pilvo::revenues
